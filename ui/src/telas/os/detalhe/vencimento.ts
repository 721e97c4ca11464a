// The due date offered for a payment a prazo on an order.
import {hoje, somarMeses} from '../../../formatos';
import type {OsDetalhe} from '../../../ponte';

/**
 * A month after today, or a month after the order's last receivable still open when that one is
 * due later: a second a prazo follows the first instead of falling on its day.
 */
export function vencimentoProposto(os: Pick<OsDetalhe, 'recebimentos'>, dia = hoje()): string {
  const ultimo = os.recebimentos
    .filter((r) => r.pago_em === null && r.vencimento)
    .reduce((u, r) => (r.vencimento! > u ? r.vencimento! : u), '');
  return somarMeses(ultimo > dia ? ultimo : dia, 1);
}
