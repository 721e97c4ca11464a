// The company record.
import {type Enviar, executar} from '../invocar';
import type {CamposEmpresa} from './gerado';

export const CAMPOS_EMPRESA = [
  'nome_fantasia',
  'razao_social',
  'cnpj_cpf',
  'inscricao_estadual',
  'inscricao_municipal',
  'responsavel',
  'telefone',
  'whatsapp',
  'email',
  'site',
  'cep',
  'logradouro',
  'numero',
  'complemento',
  'bairro',
  'cidade',
  'uf',
  'texto_rodape',
  'logo',
] as const satisfies readonly (keyof CamposEmpresa)[];

/** Nineteen texts; `logo` is a data URL or empty. Also what `empresa_salvar` takes. */
export type Empresa = Record<keyof CamposEmpresa, string>;
export type CampoEmpresa = keyof Empresa;
/** Compiles only while the list names every field of the core's record. */
export const camposEmpresaCompletos: Exclude<
  CampoEmpresa,
  (typeof CAMPOS_EMPRESA)[number]
> extends never
  ? true
  : never = true;

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasEmpresa {
  empresa_obter: Empresa;
  empresa_salvar: Empresa;
}

export const cmdEmpresa = {
  empresaObter: () => executar('empresa_obter'),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasEmpresa = (enviar: Enviar) => ({
  empresaSalvar: (e: Empresa) => enviar('empresa_salvar', {e}),
});
