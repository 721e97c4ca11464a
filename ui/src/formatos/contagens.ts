/** A count with its noun in agreement: "1 OS entregue", "2 OS entregues", "0 dias". */
export function contagem(n: number, singular: string, plural: string): string {
  return `${n} ${Math.abs(n) === 1 ? singular : plural}`;
}
