// The dashboard and the reports.
import {executar} from '../invocar';
import {type Cmd, type Data, type Id, type Registro, type SemArgs, declarar} from './definicao';

export type Painel = Registro;
export type RelComissoes = Registro;
export type RelFaturamento = Registro;

export interface ComandosRelatorios {
  painel: Cmd<SemArgs, Painel>;
  rel_comissoes: Cmd<{inicio: Data; fim: Data; usuarioId: Id | null}, RelComissoes>;
  rel_os_status: Cmd<{inicio: Data; fim: Data}, Registro[]>;
  rel_faturamento: Cmd<{inicio: Data; fim: Data}, RelFaturamento>;
  rel_parados: Cmd<{dias: number}, Registro[]>;
  rel_mais_vendidos: Cmd<{inicio: Data; fim: Data}, Registro[]>;
  rel_compras_fornecedor: Cmd<{inicio: Data; fim: Data}, Registro[]>;
}

export const chavesRelatorios = declarar<ComandosRelatorios>()({
  painel: [],
  rel_comissoes: ['inicio', 'fim', 'usuarioId'],
  rel_os_status: ['inicio', 'fim'],
  rel_faturamento: ['inicio', 'fim'],
  rel_parados: ['dias'],
  rel_mais_vendidos: ['inicio', 'fim'],
  rel_compras_fornecedor: ['inicio', 'fim'],
});

export const cmdRelatorios = {
  painel: () => executar('painel'),
  relComissoes: (inicio: Data, fim: Data, usuarioId: Id | null) =>
    executar('rel_comissoes', {inicio, fim, usuarioId}),
  relOsStatus: (inicio: Data, fim: Data) => executar('rel_os_status', {inicio, fim}),
  relFaturamento: (inicio: Data, fim: Data) => executar('rel_faturamento', {inicio, fim}),
  relParados: (dias: number) => executar('rel_parados', {dias}),
  relMaisVendidos: (inicio: Data, fim: Data) => executar('rel_mais_vendidos', {inicio, fim}),
  relComprasFornecedor: (inicio: Data, fim: Data) =>
    executar('rel_compras_fornecedor', {inicio, fim}),
};
