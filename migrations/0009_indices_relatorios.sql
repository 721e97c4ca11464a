-- Indexes for the dashboard and the reports of a period.

-- Delivered orders by delivery date: the month's sales on the dashboard, and the billing, best
-- sellers and commissions of a period (all of them look only at orders still delivered).
CREATE INDEX ix_os_status_entrega ON ordens_servico (status_id, data_entrega);

-- Receipts by payment date, holding every column that the period's sums read, so that a year of
-- receipts is summed from the index alone, already in the order of its groups.
CREATE INDEX ix_receb_pago_forma ON recebimentos (pago_em, forma_pagamento_id, valor, taxa, os_id, venda_id);

-- The receipts still to be paid, by due date: the dashboard's overdue amount.
CREATE INDEX ix_receb_aberto ON recebimentos (vencimento, valor, venda_id, pago_em) WHERE pago_em IS NULL;
