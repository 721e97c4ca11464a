// The company record.
import {executar} from '../invocar';
import {type Cmd, type Entrada, type SemArgs, declarar} from './definicao';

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
] as const;

export type CampoEmpresa = (typeof CAMPOS_EMPRESA)[number];
/** Nineteen texts; `logo` is a data URL or empty. */
export type Empresa = Record<CampoEmpresa, string>;
/** What `empresa_salvar` takes: an absent field is stored empty. */
export type EmpresaIn = Entrada<Empresa>;

export interface ComandosEmpresa {
  empresa_obter: Cmd<SemArgs, Empresa>;
  empresa_salvar: Cmd<{e: EmpresaIn}, Empresa>;
}

export const chavesEmpresa = declarar<ComandosEmpresa>()({
  empresa_obter: [],
  empresa_salvar: ['e'],
});

export const cmdEmpresa = {
  empresaObter: () => executar('empresa_obter'),
  empresaSalvar: (e: EmpresaIn) => executar('empresa_salvar', {e}),
};
