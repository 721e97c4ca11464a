// Brazilian documents, phone numbers and service-order numbers.

export function soDigitos(texto: string): string {
  return texto.replace(/[^0-9]/g, '');
}

export function numeroOs(numero: number): string {
  return String(numero).padStart(6, '0');
}

const LETRA = /[A-Za-z]/;

/** "CPF" for 11 digits without a letter; any letter makes the text a CNPJ. */
export function tipoDocumento(doc: string): 'CPF' | 'CNPJ' {
  return soDigitos(doc).length === 11 && !LETRA.test(doc) ? 'CPF' : 'CNPJ';
}

/**
 * The characters a CPF or CNPJ keeps: digits, and ASCII letters (in upper case) among the first
 * 12, where the alphanumeric CNPJ may hold them; at most 14.
 */
function caracteresDocumento(texto: string): string {
  let saida = '';
  for (const ch of texto) {
    if (saida.length >= 14) break;
    const c = ch >= 'a' && ch <= 'z' ? ch.toUpperCase() : ch;
    if (c >= '0' && c <= '9') saida += c;
    else if (c >= 'A' && c <= 'Z' && saida.length < 12) saida += c;
  }
  return saida;
}

/** Characters laid into a shape ("#" one of them); a separator appears once one follows it. */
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
  const d = caracteresDocumento(texto);
  const cpf = d.length <= 11 && !LETRA.test(d);
  return moldar(d, cpf ? '###.###.###-##' : '##.###.###/####-##');
}

/** How a message greets a client: a company (PJ) by its whole name, a person by the first. */
export function nomeSaudacao(nome: string, tipo?: string | null): string {
  const n = nome.trim();
  return tipo === 'PJ' ? n : n.split(/\s+/)[0];
}

/** The most digits of an international number (the country code included). */
export const DIGITOS_INTERNACIONAL = 15;

/**
 * A Brazilian number laid as (DD) # ####-####; one that starts with "+" is a foreign number, kept
 * as typed: the "+" and its digits.
 */
export function mascaraTelefone(texto: string): string {
  if (texto.trimStart().startsWith('+')) {
    return `+${soDigitos(texto).slice(0, DIGITOS_INTERNACIONAL)}`;
  }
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

/**
 * The alphanumeric CNPJ: exactly 14 ASCII letters and digits, a letter among the first 12, the
 * last 2 digits; each character is worth its code minus 48 and the check digits follow the
 * numeric rule.
 */
function cnpjAlfanumericoValido(texto: string): boolean {
  const s = texto.replace(/[^0-9A-Za-z]/g, '').toUpperCase();
  if (!/^[0-9A-Z]{12}[0-9]{2}$/.test(s) || !LETRA.test(s)) return false;
  const d = [...s].map((c) => c.charCodeAt(0) - 48);
  return digitoCnpj(d, PESOS_CNPJ_1) === d[12] && digitoCnpj(d, PESOS_CNPJ_2) === d[13];
}

/**
 * Check digits of a CPF (11 digits) or CNPJ (14 digits, or the alphanumeric CNPJ), with or
 * without punctuation.
 */
export function cpfCnpjValido(texto: string): boolean {
  if (cnpjAlfanumericoValido(texto)) return true;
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
