import {type Escritas, baseDasEscritas, rede} from '../ponte';

/**
 * Reloads the page, so everything starts over; never settles, so a dialog stays busy until then.
 * Given the writes that made it start over (`apos`), the program first forgets them as seen: the
 * new page says what they did in its own words, and telling them again as writes left without an
 * answer would only contradict it.
 */
export async function recomecar(apos?: Escritas): Promise<never> {
  const base = apos ? baseDasEscritas(apos) : null;
  if (base !== null) await rede.mostradas([base]).catch(() => undefined);
  window.location.reload();
  return new Promise<never>(() => undefined);
}
