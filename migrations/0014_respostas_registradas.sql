-- Every keyed write of a terminal that was recorded, remembered far longer than its answer: a
-- terminal that asks about a key after the answer was pruned (an old doubt, a folder restored from
-- a copy) is told that it was recorded, never that it was not. `registro` names what it recorded
-- ("Venda nº 8") when its command's row says; `registrada_em` is the server's clock in seconds.
CREATE TABLE respostas_registradas (
  ordem INTEGER PRIMARY KEY AUTOINCREMENT,
  terminal TEXT NOT NULL,
  chave TEXT NOT NULL,
  cmd TEXT NOT NULL,
  registro TEXT,
  registrada_em INTEGER NOT NULL,
  UNIQUE (terminal, chave)
);
CREATE INDEX ix_respostas_registradas_idade ON respostas_registradas (registrada_em);

INSERT INTO respostas_registradas (terminal, chave, cmd, registrada_em)
SELECT terminal, chave, cmd, guardada_em FROM respostas_guardadas ORDER BY ordem;

-- Since when every keyed write recorded is remembered, on the server's clock: null while none was
-- ever forgotten. A database that already kept answers may have pruned some before this step, so
-- it remembers everything only from now on.
CREATE TABLE respostas_horizonte (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  desde INTEGER
);
INSERT INTO respostas_horizonte (id, desde)
VALUES (1, CASE WHEN EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'respostas_guardadas'
                             AND seq > 0)
                  OR EXISTS (SELECT 1 FROM respostas_esquecidas)
           THEN CAST(strftime('%s', 'now') AS INTEGER) END);

-- A key the server told a terminal it keeps nothing of: a request under it that arrives later (it
-- waited in a socket, it was tried again) is refused and records nothing, so that what the
-- terminal told its clerk stays true. Kept, pruned and counted as the answers are.
ALTER TABLE respostas_guardadas ADD COLUMN ausente INTEGER NOT NULL DEFAULT 0;
