// Dates travel as local YYYY-MM-DD texts and are shown day/month/year.

const dois = (n: number) => String(n).padStart(2, '0');

/** The local date text of a date-time value. */
export function dataIso(d: Date): string {
  return `${d.getFullYear()}-${dois(d.getMonth() + 1)}-${dois(d.getDate())}`;
}

export function hoje(): string {
  return dataIso(new Date());
}

export function inicioMes(): string {
  return `${hoje().slice(0, 7)}-01`;
}

/** day/month/year; a year-month text gives month/year. */
export function dataBr(data: string): string {
  return data.split('-').reverse().join('/');
}

/** day/month/year hours:minutes of the core's date-time text; empty for an empty value. */
export function dataHoraBr(dataHora: string | null | undefined): string {
  if (!dataHora) return '';
  return `${dataBr(dataHora.slice(0, 10))} ${dataHora.slice(11, 16)}`.trim();
}

/** The latest day a date field takes: a year of four digits, as the core reads dates. */
export const DATA_MAXIMA = '9999-12-31';

/** Whether the text is a day of the calendar written YYYY-MM-DD, its year of four digits. */
export function dataValida(texto: string): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(texto);
  if (!m) return false;
  const [a, mes, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  return a >= 1 && mes >= 1 && mes <= 12 && d >= 1 && d <= new Date(a, mes, 0).getDate();
}

/** The refusal of a date as typed, in the core's words, or '' for a day of the calendar. */
export function erroData(texto: string): string {
  if (!texto) return 'Informe a data.';
  return dataValida(texto) ? '' : `Data inválida: ${texto}`;
}

/** The date n months later, cut back to the target month's last day. */
export function somarMeses(data: string, n: number): string {
  const [a, m, d] = data.split('-').map(Number);
  const alvo = a * 12 + (m - 1) + n;
  const ano = Math.floor(alvo / 12);
  const mes = alvo - ano * 12;
  const ultimo = new Date(ano, mes + 1, 0).getDate();
  return `${String(ano).padStart(4, '0')}-${dois(mes + 1)}-${dois(Math.min(d, ultimo))}`;
}

function meioDia(data: string): number {
  const [a, m, d] = data.split('-').map(Number);
  return new Date(a, m - 1, d, 12).getTime();
}

/** Whole days from today to the date (negative for past dates), unaffected by clock changes. */
export function diasAte(data: string): number {
  return Math.round((meioDia(data) - meioDia(hoje())) / 86_400_000);
}
