/** The most instalments a bill or a purchase's payable is split into (the core's bound). */
export const MAXIMO_PARCELAS = 60;

/** The refusal of an instalment count as typed, or '' for a whole count from 1 to 60. */
export function erroParcelas(n: number): string {
  return Number.isInteger(n) && n >= 1 && n <= MAXIMO_PARCELAS
    ? ''
    : `Número de parcelas deve ficar entre 1 e ${MAXIMO_PARCELAS}.`;
}
