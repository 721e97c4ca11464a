/** Reloads the page, so everything starts over; never settles, so a dialog stays busy until then. */
export function recomecar(): Promise<never> {
  window.location.reload();
  return new Promise<never>(() => undefined);
}
