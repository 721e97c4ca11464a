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

-- A sum beyond the 64-bit range would turn into a floating-point value; v_saldos refuses such a
-- sum with "integer overflow", and so does every trigger.

-- A new item starts from the movements that already name its id (none, while foreign keys hold).
CREATE TRIGGER tg_saldos_catalogo_inserir AFTER INSERT ON catalogo
BEGIN
  INSERT OR REPLACE INTO estoque_saldos (catalogo_id, fisico, reservado)
  SELECT NEW.id,
    COALESCE(SUM(CASE WHEN tipo IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN qtd END), 0),
    COALESCE(SUM(CASE WHEN tipo IN ('reserva', 'liberacao') THEN qtd END), 0)
  FROM estoque_movimentos WHERE catalogo_id = NEW.id;
END;

CREATE TRIGGER tg_saldos_catalogo_excluir AFTER DELETE ON catalogo
BEGIN
  DELETE FROM estoque_saldos WHERE catalogo_id = OLD.id;
END;

CREATE TRIGGER tg_saldos_movimento_inserir AFTER INSERT ON estoque_movimentos
BEGIN
  UPDATE estoque_saldos SET
    fisico = CASE WHEN NEW.tipo NOT IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN fisico
      WHEN typeof(fisico + NEW.qtd) = 'integer' THEN fisico + NEW.qtd
      ELSE RAISE(ABORT, 'integer overflow') END,
    reservado = CASE WHEN NEW.tipo NOT IN ('reserva', 'liberacao') THEN reservado
      WHEN typeof(reservado + NEW.qtd) = 'integer' THEN reservado + NEW.qtd
      ELSE RAISE(ABORT, 'integer overflow') END
  WHERE catalogo_id = NEW.catalogo_id;
END;

CREATE TRIGGER tg_saldos_movimento_excluir AFTER DELETE ON estoque_movimentos
BEGIN
  UPDATE estoque_saldos SET
    fisico = CASE WHEN OLD.tipo NOT IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN fisico
      WHEN typeof(fisico - OLD.qtd) = 'integer' THEN fisico - OLD.qtd
      ELSE RAISE(ABORT, 'integer overflow') END,
    reservado = CASE WHEN OLD.tipo NOT IN ('reserva', 'liberacao') THEN reservado
      WHEN typeof(reservado - OLD.qtd) = 'integer' THEN reservado - OLD.qtd
      ELSE RAISE(ABORT, 'integer overflow') END
  WHERE catalogo_id = OLD.catalogo_id;
END;

-- Nothing in the program changes a movement; a change made by hand still moves the balances: the
-- old row's share leaves its item, the new row's share joins its (possibly other) item.
CREATE TRIGGER tg_saldos_movimento_alterar AFTER UPDATE OF catalogo_id, tipo, qtd
ON estoque_movimentos
BEGIN
  UPDATE estoque_saldos SET
    fisico = CASE WHEN OLD.tipo NOT IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN fisico
      WHEN typeof(fisico - OLD.qtd) = 'integer' THEN fisico - OLD.qtd
      ELSE RAISE(ABORT, 'integer overflow') END,
    reservado = CASE WHEN OLD.tipo NOT IN ('reserva', 'liberacao') THEN reservado
      WHEN typeof(reservado - OLD.qtd) = 'integer' THEN reservado - OLD.qtd
      ELSE RAISE(ABORT, 'integer overflow') END
  WHERE catalogo_id = OLD.catalogo_id;
  UPDATE estoque_saldos SET
    fisico = CASE WHEN NEW.tipo NOT IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN fisico
      WHEN typeof(fisico + NEW.qtd) = 'integer' THEN fisico + NEW.qtd
      ELSE RAISE(ABORT, 'integer overflow') END,
    reservado = CASE WHEN NEW.tipo NOT IN ('reserva', 'liberacao') THEN reservado
      WHEN typeof(reservado + NEW.qtd) = 'integer' THEN reservado + NEW.qtd
      ELSE RAISE(ABORT, 'integer overflow') END
  WHERE catalogo_id = NEW.catalogo_id;
END;
