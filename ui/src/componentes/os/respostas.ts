// What an intake check-list answer says of the device. An item names either something that works
// ("Liga", "Touch funciona"), where "Sim" is fine, or a defect ("Tela trincada", "Molhado /
// oxidado"), where "Sim" is the warning; the words of the shop's own items tell which.

/** A fine answer, a warning (a defect present, or something that does not work), or none. */
export type SentidoResposta = 'bom' | 'alerta' | '';

// Stems of the words that name a defect, without accents.
const DEFEITO =
  /\b(trincad|quebrad|rachad|lascad|oxidad|molhad|umidade|amassad|riscad|arranhad|manchad|queimad|empenad|estufad|inchad|vazament|vazand|anormal|superaquec|esquent|defeit|danificad|travad|violad|falh)/;

const semAcentos = (t: string) =>
  t
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();

/** Whether the item names a defect: "Sim" then means the defect is there. */
export function itemDefeito(item: string): boolean {
  return DEFEITO.test(semAcentos(item));
}

export function sentidoResposta(item: string, resp: string): SentidoResposta {
  if (resp !== 'sim' && resp !== 'nao') return '';
  return (resp === 'sim') === itemDefeito(item) ? 'alerta' : 'bom';
}
