// What the company screen decides without drawing anything.
import {cpfCnpjValido, soDigitos} from '../../formatos';
import type {Empresa} from '../../ponte';
import {CAMPOS_EMPRESA} from '../../ponte/comandos';

export const ERRO_NOME = 'Informe o nome da assistência (nome fantasia).';
export const ERRO_DOCUMENTO = 'CNPJ ou CPF inválido. Confira os números.';
export const OK_SALVO = 'Dados da empresa salvos. As próximas impressões já saem com eles.';

/** Whether the form differs from the stored record in any field. */
export function empresaMudou(form: Empresa, salva: Empresa): boolean {
  return CAMPOS_EMPRESA.some((c) => form[c] !== salva[c]);
}

/** The hint while typing: a whole CPF or CNPJ (11 or 14 digits) whose check digits fail. */
export function numeroInvalido(doc: string): boolean {
  const n = soDigitos(doc).length;
  return doc !== '' && (n === 11 || n === 14) && !cpfCnpjValido(doc);
}

/** The page's own refusal before anything is sent, or ''. */
export function recusaEmpresa(e: Empresa): string {
  if (!e.nome_fantasia.trim()) return ERRO_NOME;
  if (e.cnpj_cpf && !cpfCnpjValido(e.cnpj_cpf)) return ERRO_DOCUMENTO;
  return '';
}

export interface ItemAmostra {
  descricao: string;
  qtd: number;
  valor: number;
}

/** The items of the print preview (values in centavos). */
export const ITENS_AMOSTRA: readonly ItemAmostra[] = [
  {descricao: 'Troca de tela (serviço)', qtd: 1, valor: 8000},
  {descricao: 'Tela compatível iPhone 11', qtd: 1, valor: 32000},
  {descricao: 'Película 3D', qtd: 1, valor: 2500},
];

export const totalItens = (itens: readonly ItemAmostra[]) =>
  itens.reduce((s, i) => s + i.qtd * i.valor, 0);

/** The rows of the sample report: status, count, value in centavos. */
export const RELATORIO_AMOSTRA: readonly [string, number, number][] = [
  ['Aberta', 6, 0],
  ['Em diagnóstico', 3, 0],
  ['Aguardando aprovação', 4, 128000],
  ['Em execução', 5, 214500],
  ['Pronta para retirada', 2, 61000],
  ['Entregue', 31, 1187400],
];
