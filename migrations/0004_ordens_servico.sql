CREATE TABLE status_os (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  cor TEXT NOT NULL DEFAULT '#64748b',
  ordem INTEGER NOT NULL DEFAULT 0,
  papel TEXT UNIQUE CHECK (papel IN ('aberta', 'diagnostico', 'aguardando_aprovacao', 'execucao', 'aguardando_peca', 'pronta', 'devolucao', 'entregue', 'cancelada')),
  finaliza INTEGER NOT NULL DEFAULT 0
);
INSERT INTO status_os (nome, cor, ordem, papel, finaliza) VALUES
  ('Aberta', '#64748b', 1, 'aberta', 0),
  ('Em diagnóstico', '#0ea5e9', 2, 'diagnostico', 0),
  ('Aguardando aprovação', '#f59e0b', 3, 'aguardando_aprovacao', 0),
  ('Em execução', '#6366f1', 4, 'execucao', 0),
  ('Aguardando peça', '#a855f7', 5, 'aguardando_peca', 0),
  ('Pronta para retirada', '#16a34a', 6, 'pronta', 0),
  ('Devolução sem reparo', '#78716c', 7, 'devolucao', 0),
  ('Entregue', '#0f766e', 8, 'entregue', 1),
  ('Cancelada', '#dc2626', 9, 'cancelada', 1);

CREATE TABLE ordens_servico (
  id INTEGER PRIMARY KEY,
  numero INTEGER NOT NULL UNIQUE,
  cliente_id INTEGER NOT NULL REFERENCES clientes (id),
  equipamento_id INTEGER NOT NULL REFERENCES equipamentos (id),
  status_id INTEGER NOT NULL REFERENCES status_os (id),
  prioridade TEXT NOT NULL DEFAULT 'normal' CHECK (prioridade IN ('baixa', 'normal', 'alta', 'urgente')),
  defeito_relatado TEXT NOT NULL DEFAULT '',
  checklist_entrada TEXT NOT NULL DEFAULT '[]',
  obs_entrada TEXT NOT NULL DEFAULT '',
  diagnostico TEXT NOT NULL DEFAULT '',
  laudo TEXT NOT NULL DEFAULT '',
  previsao_entrega TEXT,
  garantia_dias INTEGER NOT NULL DEFAULT 90,
  data_entrega TEXT,
  numero_nota TEXT NOT NULL DEFAULT '',
  subtotal INTEGER NOT NULL DEFAULT 0,
  desconto INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  aprovado_em TEXT,
  os_origem_id INTEGER REFERENCES ordens_servico (id),
  criado_por INTEGER REFERENCES usuarios (id),
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  atualizado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_os_status ON ordens_servico (status_id);
CREATE INDEX ix_os_cliente ON ordens_servico (cliente_id);
CREATE INDEX ix_os_equip ON ordens_servico (equipamento_id);
CREATE INDEX ix_os_criado ON ordens_servico (criado_em);

CREATE TABLE os_itens (
  id INTEGER PRIMARY KEY,
  os_id INTEGER NOT NULL REFERENCES ordens_servico (id) ON DELETE CASCADE,
  tipo TEXT NOT NULL CHECK (tipo IN ('servico', 'peca')),
  catalogo_id INTEGER REFERENCES catalogo (id),
  descricao TEXT NOT NULL,
  qtd INTEGER NOT NULL CHECK (qtd > 0),
  valor_unit INTEGER NOT NULL DEFAULT 0,
  desconto INTEGER NOT NULL DEFAULT 0,
  comissionavel INTEGER NOT NULL DEFAULT 1,
  estoque TEXT CHECK (estoque IN ('reservado', 'baixado', 'liberado'))
);
CREATE INDEX ix_os_itens ON os_itens (os_id);

CREATE TABLE os_tecnicos (
  id INTEGER PRIMARY KEY,
  os_id INTEGER NOT NULL REFERENCES ordens_servico (id) ON DELETE CASCADE,
  usuario_id INTEGER NOT NULL REFERENCES usuarios (id),
  comissao_tipo TEXT NOT NULL DEFAULT 'pct' CHECK (comissao_tipo IN ('pct', 'fixo')),
  comissao_pct REAL NOT NULL DEFAULT 0,
  comissao_fixo INTEGER NOT NULL DEFAULT 0,
  UNIQUE (os_id, usuario_id)
);

CREATE TABLE os_fotos (
  id INTEGER PRIMARY KEY,
  os_id INTEGER NOT NULL REFERENCES ordens_servico (id) ON DELETE CASCADE,
  momento TEXT NOT NULL CHECK (momento IN ('entrada', 'saida')),
  arquivo TEXT NOT NULL,
  legenda TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);

CREATE TABLE os_historico (
  id INTEGER PRIMARY KEY,
  os_id INTEGER NOT NULL REFERENCES ordens_servico (id) ON DELETE CASCADE,
  usuario_id INTEGER REFERENCES usuarios (id),
  acao TEXT NOT NULL,
  status_de INTEGER REFERENCES status_os (id),
  status_para INTEGER REFERENCES status_os (id),
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_os_hist ON os_historico (os_id);

CREATE TABLE formas_pagamento (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL UNIQUE COLLATE NOCASE,
  taxa_pct REAL NOT NULL DEFAULT 0,
  ativo INTEGER NOT NULL DEFAULT 1
);
INSERT INTO formas_pagamento (nome) VALUES
  ('Dinheiro'),
  ('PIX'),
  ('Cartão de débito'),
  ('Cartão de crédito');

-- venda_id has no declared reference: receipts came before sales existed.
CREATE TABLE recebimentos (
  id INTEGER PRIMARY KEY,
  os_id INTEGER REFERENCES ordens_servico (id),
  venda_id INTEGER,
  valor INTEGER NOT NULL CHECK (valor > 0),
  forma_pagamento_id INTEGER REFERENCES formas_pagamento (id),
  parcela TEXT NOT NULL DEFAULT '1/1',
  vencimento TEXT NOT NULL,
  pago_em TEXT,
  observacao TEXT NOT NULL DEFAULT '',
  usuario_id INTEGER REFERENCES usuarios (id),
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_receb_os ON recebimentos (os_id);
CREATE INDEX ix_receb_venc ON recebimentos (vencimento);
