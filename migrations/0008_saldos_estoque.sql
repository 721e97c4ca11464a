-- The balances of v_saldos kept as one row per catalogue item, so that reading them for the whole
-- catalogue does not sum every movement. The movements stay the truth: only this step and the
-- triggers below write the table, inside the statement that changed a movement or an item, so a
-- statement or transaction rolled back takes its balance changes with it.
CREATE TABLE estoque_saldos (
  catalogo_id INTEGER PRIMARY KEY REFERENCES catalogo (id),
  fisico INTEGER NOT NULL,
  reservado INTEGER NOT NULL
);

INSERT INTO estoque_saldos (catalogo_id, fisico, reservado)
SELECT catalogo_id, fisico, reservado FROM v_saldos;

-- A new item starts from the movements that already name its id (none, while foreign keys hold).
CREATE TRIGGER tg_saldos_catalogo_inserir AFTER INSERT ON catalogo
BEGIN
  INSERT OR REPLACE INTO estoque_saldos (catalogo_id, fisico, reservado)
  SELECT catalogo_id, fisico, reservado FROM v_saldos WHERE catalogo_id = NEW.id;
END;

CREATE TRIGGER tg_saldos_catalogo_excluir AFTER DELETE ON catalogo
BEGIN
  DELETE FROM estoque_saldos WHERE catalogo_id = OLD.id;
END;

-- Writing a row here moves an item's balances by one movement's share, joining them (sinal 1) or
-- leaving them (sinal -1): the one place besides v_saldos that knows which type moves which
-- balance. A sum beyond the 64-bit range would turn into a floating-point value; v_saldos refuses
-- such a sum with "integer overflow", and so does this.
CREATE VIEW v_saldos_lancar (catalogo_id, tipo, qtd, sinal) AS
SELECT NULL, NULL, NULL, NULL WHERE 0;

CREATE TRIGGER tg_saldos_lancar INSTEAD OF INSERT ON v_saldos_lancar
BEGIN
  UPDATE estoque_saldos SET
    fisico = CASE WHEN NEW.tipo NOT IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN fisico
      WHEN NEW.sinal = 1 THEN fisico + NEW.qtd ELSE fisico - NEW.qtd END,
    reservado = CASE WHEN NEW.tipo NOT IN ('reserva', 'liberacao') THEN reservado
      WHEN NEW.sinal = 1 THEN reservado + NEW.qtd ELSE reservado - NEW.qtd END
  WHERE catalogo_id = NEW.catalogo_id;
  SELECT RAISE(ABORT, 'integer overflow') FROM estoque_saldos
  WHERE catalogo_id = NEW.catalogo_id
    AND (typeof(fisico) <> 'integer' OR typeof(reservado) <> 'integer');
END;

CREATE TRIGGER tg_saldos_movimento_inserir AFTER INSERT ON estoque_movimentos
BEGIN
  INSERT INTO v_saldos_lancar VALUES (NEW.catalogo_id, NEW.tipo, NEW.qtd, 1);
END;

CREATE TRIGGER tg_saldos_movimento_excluir AFTER DELETE ON estoque_movimentos
BEGIN
  INSERT INTO v_saldos_lancar VALUES (OLD.catalogo_id, OLD.tipo, OLD.qtd, -1);
END;

-- Nothing in the program changes a movement; a change made by hand still moves the balances: the
-- old row's share leaves its item, the new row's share joins its (possibly other) item.
CREATE TRIGGER tg_saldos_movimento_alterar AFTER UPDATE OF catalogo_id, tipo, qtd
ON estoque_movimentos
BEGIN
  INSERT INTO v_saldos_lancar VALUES (OLD.catalogo_id, OLD.tipo, OLD.qtd, -1);
  INSERT INTO v_saldos_lancar VALUES (NEW.catalogo_id, NEW.tipo, NEW.qtd, 1);
END;
