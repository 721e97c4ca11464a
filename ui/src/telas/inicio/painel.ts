// The dashboard's derived figures.
import {dinheiro} from '../../formatos';
import type {PainelFinanceiro} from '../../ponte';

/** The small line under the month's receipts: the net when there were fees, then today's. */
export function linhaRecebido(f: PainelFinanceiro): string {
  const liquido = f.taxas_mes > 0 ? `líquido ${dinheiro(f.recebido_mes - f.taxas_mes)} · ` : '';
  return `${liquido}hoje: ${dinheiro(f.recebido_hoje)}`;
}

/** The filled share of a status's bar, in percent of the orders in progress. */
export function larguraBarra(qtd: number, emAndamento: number): number {
  return emAndamento > 0 ? (qtd / emAndamento) * 100 : 0;
}
