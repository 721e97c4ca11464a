-- The sum of each order's commissionable lines (qtd * valor_unit - desconto of its items marked
-- comissionavel), kept in the order's own row, so that a report of commissions reads one column
-- per order instead of summing its items again. The items stay the truth: only this step and the
-- triggers below write the column, inside the statement that changed an item, so a statement or
-- transaction rolled back takes its change with it.
ALTER TABLE ordens_servico ADD COLUMN soma_comissionavel INTEGER NOT NULL DEFAULT 0;

-- Writing a row here moves an order's sum by one item's share, joining it (sinal 1) or leaving it
-- (sinal -1). No item write is refused for it: a sum that leaves the 64-bit range (only stored
-- lines out of every bound can) turns into a floating-point value and stays one, and its readers
-- then sum the lines again (ZANTU_OS_SOMA_COMISSIONAVEL).
CREATE VIEW v_comissionavel_lancar (os_id, valor, sinal) AS
SELECT NULL, NULL, NULL WHERE 0;

CREATE TRIGGER tg_comissionavel_lancar INSTEAD OF INSERT ON v_comissionavel_lancar
BEGIN
  UPDATE ordens_servico SET soma_comissionavel =
    CASE WHEN NEW.sinal = 1 THEN soma_comissionavel + NEW.valor
      ELSE soma_comissionavel - NEW.valor END
  WHERE id = NEW.os_id;
END;

-- The lines already stored join their orders' sums the same way.
INSERT INTO v_comissionavel_lancar
SELECT os_id, qtd * valor_unit - desconto, 1 FROM os_itens WHERE comissionavel = 1;

CREATE TRIGGER tg_comissionavel_item_inserir AFTER INSERT ON os_itens
WHEN NEW.comissionavel = 1
BEGIN
  INSERT INTO v_comissionavel_lancar VALUES (NEW.os_id, NEW.qtd * NEW.valor_unit - NEW.desconto, 1);
END;

CREATE TRIGGER tg_comissionavel_item_excluir AFTER DELETE ON os_itens
WHEN OLD.comissionavel = 1
BEGIN
  INSERT INTO v_comissionavel_lancar VALUES (OLD.os_id, OLD.qtd * OLD.valor_unit - OLD.desconto, -1);
END;

-- The old row's share leaves its order, the new row's share joins its (possibly other) order.
CREATE TRIGGER tg_comissionavel_item_alterar AFTER UPDATE OF os_id, qtd, valor_unit, desconto,
  comissionavel ON os_itens
BEGIN
  INSERT INTO v_comissionavel_lancar
  SELECT OLD.os_id, OLD.qtd * OLD.valor_unit - OLD.desconto, -1 WHERE OLD.comissionavel = 1;
  INSERT INTO v_comissionavel_lancar
  SELECT NEW.os_id, NEW.qtd * NEW.valor_unit - NEW.desconto, 1 WHERE NEW.comissionavel = 1;
END;
