// The markers of the print and message texts, filled with an order's and the company's data.
import type {Empresa, OsDetalhe} from '../../ponte';
import {dataBr, dinheiro, nomeSaudacao, numeroOs} from '../../formatos';
import {campoEmpresa} from './empresa';

interface Marcador {
  marcador: string;
  descricao: string;
  valor: (os: OsDetalhe, empresa: Empresa) => string;
}

function aparelho(os: OsDetalhe): string {
  const partes = [os.equipamento.marca, os.equipamento.modelo].map((p) => (p ?? '').trim());
  return partes.filter(Boolean).join(' ') || 'aparelho';
}

function itens(os: OsDetalhe): string {
  const linhas = os.itens.map(
    (i) => `• ${i.qtd > 1 ? `${i.qtd}x ` : ''}${i.descricao}: ${dinheiro(i.total)}`,
  );
  if (os.desconto !== 0) linhas.push(`• Desconto: -${dinheiro(os.desconto)}`);
  return linhas.join('\n');
}

const MARCADORES: Marcador[] = [
  {
    marcador: '{cliente}',
    descricao: 'primeiro nome do cliente',
    valor: (os) => nomeSaudacao(os.cliente.nome, os.cliente.tipo),
  },
  {marcador: '{cliente_completo}', descricao: 'nome completo', valor: (os) => os.cliente.nome},
  {marcador: '{numero}', descricao: 'nº da OS', valor: (os) => numeroOs(os.numero)},
  {marcador: '{aparelho}', descricao: 'marca e modelo', valor: aparelho},
  {marcador: '{defeito}', descricao: 'defeito relatado', valor: (os) => os.defeito_relatado},
  {marcador: '{itens}', descricao: 'lista de serviços e peças com valores', valor: itens},
  {marcador: '{total}', descricao: 'total da OS', valor: (os) => dinheiro(os.total)},
  {
    marcador: '{previsao}',
    descricao: 'previsão de entrega',
    valor: (os) => (os.previsao_entrega ? dataBr(os.previsao_entrega) : 'a combinar'),
  },
  {
    marcador: '{garantia_dias}',
    descricao: 'dias de garantia',
    valor: (os) => String(os.garantia_dias),
  },
  {
    marcador: '{garantia_ate}',
    descricao: 'último dia da garantia',
    valor: (os) =>
      os.garantia_ate ? dataBr(os.garantia_ate) : `${os.garantia_dias} dias após a entrega`,
  },
  {
    marcador: '{taxa}',
    descricao: 'taxa de diagnóstico (orçamento não aprovado)',
    valor: (os) => (os.taxa_diagnostico ? dinheiro(os.taxa_diagnostico) : 'isenta'),
  },
  {
    marcador: '{empresa}',
    descricao: 'nome da sua assistência',
    valor: (_os, e) => campoEmpresa(e, 'nome_fantasia') || 'nossa assistência',
  },
  {
    marcador: '{telefone_empresa}',
    descricao: 'telefone da assistência',
    valor: (_os, e) => campoEmpresa(e, 'whatsapp') || campoEmpresa(e, 'telefone'),
  },
];

/** The markers with their descriptions, as the texts screen lists them. */
export const listaMarcadores: {marcador: string; descricao: string}[] = MARCADORES.map(
  ({marcador, descricao}) => ({marcador, descricao}),
);

// A Map: a name such as "constructor" must not reach an object's inherited members.
const PORNOME = new Map(MARCADORES.map((m) => [m.marcador, m.valor]));
const PADRAO = /\{[a-z_]+\}/g;

/**
 * Every marker of the table replaced in one left-to-right pass; values are not filled again and
 * anything else in braces stays exactly as written.
 */
export function preencherMarcadores(modelo: string, os: OsDetalhe, empresa: Empresa): string {
  return modelo.replace(PADRAO, (achado) => {
    const valor = PORNOME.get(achado);
    return valor ? valor(os, empresa) : achado;
  });
}
