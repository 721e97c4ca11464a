CREATE TABLE usuarios (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  login TEXT NOT NULL UNIQUE COLLATE NOCASE,
  senha_hash TEXT NOT NULL,
  recuperacao_hash TEXT,
  perfil TEXT NOT NULL CHECK (perfil IN ('administrador', 'atendente', 'tecnico')),
  ativo INTEGER NOT NULL DEFAULT 1,
  comissao_padrao_pct REAL NOT NULL DEFAULT 0,
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
