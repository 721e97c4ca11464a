-- What the client handed over for a payment in cash, from which the change follows; the payments
-- registered before it was kept have none.
ALTER TABLE recebimentos ADD COLUMN valor_dado INTEGER;

-- An order's receipts are labelled "k/n" by the order they were registered in, as a sale's are;
-- those kept before were all "1/1".
UPDATE recebimentos
SET parcela = (SELECT COUNT(*) FROM recebimentos r
               WHERE r.os_id = recebimentos.os_id AND r.id <= recebimentos.id) || '/' ||
              (SELECT COUNT(*) FROM recebimentos r WHERE r.os_id = recebimentos.os_id)
WHERE os_id IS NOT NULL;
