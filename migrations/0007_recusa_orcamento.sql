ALTER TABLE ordens_servico ADD COLUMN recusado_em TEXT;
ALTER TABLE ordens_servico ADD COLUMN motivo_recusa TEXT NOT NULL DEFAULT '';
ALTER TABLE ordens_servico ADD COLUMN taxa_diagnostico INTEGER NOT NULL DEFAULT 0;

-- Before refusals were recorded, an unapproved order sent back without repair was the refused
-- quote: it keeps its last change as the refusal time and charges nothing.
UPDATE ordens_servico
SET recusado_em = atualizado_em, total = 0
WHERE aprovado_em IS NULL
  AND status_id IN (SELECT id FROM status_os WHERE papel = 'devolucao');
