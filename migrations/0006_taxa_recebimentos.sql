ALTER TABLE recebimentos ADD COLUMN taxa INTEGER NOT NULL DEFAULT 0;

-- Receipts paid before the fee was recorded take it from their method's rate as it stands now;
-- from here on the fee is fixed at payment, so later rate changes leave old receipts alone.
-- A method id that names no row (possible only if references were ever unenforced) keeps 0
-- instead of failing the whole step on a NULL fee.
UPDATE recebimentos
SET taxa = CAST(ROUND(valor * (SELECT f.taxa_pct FROM formas_pagamento f
                               WHERE f.id = recebimentos.forma_pagamento_id) / 100.0) AS INTEGER)
WHERE pago_em IS NOT NULL
  AND forma_pagamento_id IN (SELECT id FROM formas_pagamento);
