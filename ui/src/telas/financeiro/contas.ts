// The few sums and checks the finance screens add to the commands' answers.
import {dataBr, dataIso, dinheiro, hoje, inicioMes, nomeSaudacao} from '../../formatos';
import type {FiltroPeriodo, TipoLinhaCaixa} from '../../ponte';

/** The filter of a list as its tab opens: open items, from the first day of the month, no end. */
export function filtroInicial(): FiltroPeriodo {
  return {situacao: 'abertas', inicio: inicioMes(), fim: ''};
}

/**
 * The filter as sent: paid or all items with an empty end are asked up to today, since the core
 * lists nothing between a start and an empty end; open items with an empty end are all of them.
 */
export function filtroEnviado(f: FiltroPeriodo, dataHoje = hoje()): FiltroPeriodo {
  if (f.situacao !== 'abertas' && f.fim === '') return {...f, fim: dataHoje};
  return f;
}

/** +1 for money that comes in (receipts, supplies), −1 for money that goes out. */
export function sinalLinha(tipo: TipoLinhaCaixa): 1 | -1 {
  return tipo === 'recebimento' || tipo === 'suprimento' ? 1 : -1;
}

/** The calendar day `n` days from `data` (months and years roll over). */
export function somarDias(data: string, n: number): string {
  const [a, m, d] = data.split('-').map(Number);
  return dataIso(new Date(a, m - 1, d + n, 12));
}

export function somaValores(linhas: readonly {valor: number}[]): number {
  return linhas.reduce((s, l) => s + l.valor, 0);
}

/** The text of the payment reminder sent through WhatsApp. */
export function textoLembrete(
  clienteNome: string,
  clienteTipo: string | null,
  valor: number,
  origem: string,
  vencimento: string,
): string {
  const nome = nomeSaudacao(clienteNome, clienteTipo);
  return `Olá, ${nome}! Lembrete: o valor de ${dinheiro(valor)} referente à ${origem} vence em ${dataBr(vencimento)}.`;
}

/** A fee as typed, in percent: a text that is not a number is 0. */
export function taxaDigitada(texto: string): number {
  const n = Number(texto.replace(',', '.'));
  return texto.trim() !== '' && Number.isFinite(n) ? n : 0;
}
