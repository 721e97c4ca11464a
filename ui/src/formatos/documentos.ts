// Brazilian documents, phone numbers and service-order numbers.

export function soDigitos(texto: string): string {
  return texto.replace(/[^0-9]/g, '');
}

export function numeroOs(numero: number): string {
  return String(numero).padStart(6, '0');
}

export function tipoDocumento(doc: string): 'CPF' | 'CNPJ' {
  return soDigitos(doc).length === 11 ? 'CPF' : 'CNPJ';
}

/** Digits laid into a shape ("#" a digit); a separator appears once a digit follows it. */
function moldar(digitos: string, molde: string): string {
  let saida = '';
  let i = 0;
  for (const c of molde) {
    if (i >= digitos.length) break;
    saida += c === '#' ? digitos[i++] : c;
  }
  return saida;
}

export function mascaraCpfCnpj(texto: string): string {
  const d = soDigitos(texto).slice(0, 14);
  return moldar(d, d.length <= 11 ? '###.###.###-##' : '##.###.###/####-##');
}

export function mascaraTelefone(texto: string): string {
  const d = soDigitos(texto).slice(0, 11);
  if (d.length <= 2) return d && `(${d}`;
  return moldar(d, d.length === 11 ? '(##) # ####-####' : '(##) ####-####');
}

export function mascaraCep(texto: string): string {
  return moldar(soDigitos(texto).slice(0, 8), '#####-###');
}

function digitoCpf(d: number[], k: number): number {
  let soma = 0;
  for (let i = 0; i < k; i++) soma += d[i] * (k + 1 - i);
  const r = (soma * 10) % 11;
  return r === 10 ? 0 : r;
}

const PESOS_CNPJ_1 = [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];
const PESOS_CNPJ_2 = [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2];

function digitoCnpj(d: number[], pesos: number[]): number {
  const r = pesos.reduce((s, p, i) => s + p * d[i], 0) % 11;
  return r < 2 ? 0 : 11 - r;
}

/** Check digits of a CPF (11 digits) or CNPJ (14 digits), with or without punctuation. */
export function cpfCnpjValido(texto: string): boolean {
  const s = soDigitos(texto);
  if (!s || /^(\d)\1*$/.test(s)) return false;
  const d = [...s].map(Number);
  if (d.length === 11) return digitoCpf(d, 9) === d[9] && digitoCpf(d, 10) === d[10];
  if (d.length === 14) {
    return digitoCnpj(d, PESOS_CNPJ_1) === d[12] && digitoCnpj(d, PESOS_CNPJ_2) === d[13];
  }
  return false;
}

/** The states of the federation, in the order the company screen offers them. */
export const ufs = [
  'AC',
  'AL',
  'AP',
  'AM',
  'BA',
  'CE',
  'DF',
  'ES',
  'GO',
  'MA',
  'MT',
  'MS',
  'MG',
  'PA',
  'PB',
  'PR',
  'PE',
  'PI',
  'RJ',
  'RN',
  'RS',
  'RO',
  'RR',
  'SC',
  'SP',
  'SE',
  'TO',
] as const;
