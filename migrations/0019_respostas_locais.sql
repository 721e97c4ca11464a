-- The writes with their request key of this computer's own clerk (modes local and servidor) whose
-- outcome the page has not shown yet. Each is noted before it runs, in a commit that does not wait
-- for the disk (the write's own commit takes it there), and goes once the page has shown it, or at
-- once when it failed. Its outcome is the write's own transaction: recorded exactly when
-- respostas_registradas holds its key (under the terminal 'local'), with what it recorded. So a
-- program stopped at any moment tells each at its next start. One b-tree by key, a handful of
-- rows: a note touches one page. `ordem` is the order the writes were noted in; `enviado_em` is
-- local time ("YYYY-MM-DD HH:MM:SS"), `enviado_s` this computer's clock in seconds.
CREATE TABLE respostas_locais (
  chave TEXT PRIMARY KEY,
  ordem INTEGER NOT NULL,
  cmd TEXT NOT NULL,
  descricao TEXT NOT NULL,
  feminino INTEGER NOT NULL,
  enviado_em TEXT NOT NULL,
  enviado_s INTEGER NOT NULL
) WITHOUT ROWID;
