-- The kept answers are pruned by the order they were written, which no clock moves: `ordem` comes
-- from a counter that only grows. A terminal names the keys it still doubts (`em_duvida`), and those
-- outlive the bounds by age and count. `tamanho` is about what the row takes on disk with its
-- indexes, summed in respostas_guardadas_total, so that the bound of the whole table costs no sum
-- per write. `resposta` may be missing: a write whose answer was too large to keep is still known
-- as recorded. SQLite cannot relax NOT NULL in place, so the table is built anew; its rows keep
-- the order in which they were written as far as it is known.
CREATE TABLE respostas_guardadas_nova (
  ordem INTEGER PRIMARY KEY AUTOINCREMENT,
  terminal TEXT NOT NULL,
  chave TEXT NOT NULL,
  em_duvida INTEGER NOT NULL DEFAULT 0,
  tamanho INTEGER NOT NULL,
  guardada_em INTEGER NOT NULL,
  cmd TEXT NOT NULL,
  pedido TEXT NOT NULL,
  resposta TEXT,
  UNIQUE (terminal, chave)
);

INSERT INTO respostas_guardadas_nova (terminal, chave, tamanho, guardada_em, cmd, pedido, resposta)
SELECT terminal, chave,
  length(CAST(terminal AS BLOB)) + length(CAST(chave AS BLOB)) + length(CAST(cmd AS BLOB))
    + length(CAST(pedido AS BLOB)) + length(CAST(resposta AS BLOB)) + 128,
  guardada_em, cmd, pedido, resposta
FROM respostas_guardadas ORDER BY guardada_em, terminal, chave;

DROP TABLE respostas_guardadas;
ALTER TABLE respostas_guardadas_nova RENAME TO respostas_guardadas;
-- Each bound reads only the rows it may prune, however many are held in doubt: a terminal's own
-- (by count), the old ones (by age), the oldest of all (in all).
CREATE INDEX ix_respostas_guardadas_terminal ON respostas_guardadas (terminal, em_duvida, ordem);
CREATE INDEX ix_respostas_guardadas_idade ON respostas_guardadas (em_duvida, guardada_em);
CREATE INDEX ix_respostas_guardadas_duvida ON respostas_guardadas (em_duvida, ordem);

-- Only this step and the triggers below write the total, inside the statement that changed a row.
CREATE TABLE respostas_guardadas_total (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  bytes INTEGER NOT NULL
);
INSERT INTO respostas_guardadas_total (id, bytes)
VALUES (1, (SELECT coalesce(sum(tamanho), 0) FROM respostas_guardadas));

CREATE TRIGGER tg_respostas_guardadas_inserir AFTER INSERT ON respostas_guardadas
BEGIN
  UPDATE respostas_guardadas_total SET bytes = bytes + NEW.tamanho;
END;

CREATE TRIGGER tg_respostas_guardadas_excluir AFTER DELETE ON respostas_guardadas
BEGIN
  UPDATE respostas_guardadas_total SET bytes = bytes - OLD.tamanho;
END;

CREATE TRIGGER tg_respostas_guardadas_alterar AFTER UPDATE OF tamanho ON respostas_guardadas
BEGIN
  UPDATE respostas_guardadas_total SET bytes = bytes - OLD.tamanho + NEW.tamanho;
END;

-- The keys in doubt that the bound of the whole table had to prune, newest last: the server can no
-- longer tell whether they were recorded, and says so instead of saying that they were not.
CREATE TABLE respostas_esquecidas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  terminal TEXT NOT NULL,
  chave TEXT NOT NULL,
  UNIQUE (terminal, chave)
);
