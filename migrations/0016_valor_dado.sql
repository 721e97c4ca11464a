-- What the client handed over for a payment in cash, from which the change follows; the payments
-- registered before it was kept have none.
ALTER TABLE recebimentos ADD COLUMN valor_dado INTEGER;
