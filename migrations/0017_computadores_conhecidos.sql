-- The computers a login succeeded at, known by the key the server gave each of them: only a digest
-- of that key is kept, enough to recognise it and useless to anyone who reads the file.
CREATE TABLE computadores_conhecidos (
  id INTEGER PRIMARY KEY,
  chave_hash TEXT NOT NULL UNIQUE,
  terminal_id TEXT NOT NULL,
  nome TEXT NOT NULL DEFAULT '',
  ip TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL,
  entrou_em TEXT NOT NULL
);
CREATE INDEX ix_computadores_terminal ON computadores_conhecidos (terminal_id);
