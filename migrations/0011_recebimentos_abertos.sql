-- The receipts still to be paid in the order the receivables list shows them (by due date, then
-- id): the list's open rows, of a period or all of them, are read without a sort and without
-- passing over the paid ones.
CREATE INDEX ix_receb_abertos ON recebimentos (vencimento) WHERE pago_em IS NULL;
