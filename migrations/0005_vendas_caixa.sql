CREATE TABLE vendas (
  id INTEGER PRIMARY KEY,
  numero INTEGER NOT NULL UNIQUE,
  cliente_id INTEGER REFERENCES clientes (id),
  usuario_id INTEGER REFERENCES usuarios (id),
  subtotal INTEGER NOT NULL DEFAULT 0,
  desconto INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'finalizada' CHECK (status IN ('finalizada', 'cancelada')),
  cancelado_em TEXT,
  cancelado_por INTEGER REFERENCES usuarios (id),
  motivo_cancel TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_vendas_data ON vendas (criado_em);

CREATE TABLE venda_itens (
  id INTEGER PRIMARY KEY,
  venda_id INTEGER NOT NULL REFERENCES vendas (id) ON DELETE CASCADE,
  catalogo_id INTEGER REFERENCES catalogo (id),
  descricao TEXT NOT NULL,
  qtd INTEGER NOT NULL CHECK (qtd > 0),
  valor_unit INTEGER NOT NULL DEFAULT 0,
  desconto INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_venda_itens ON venda_itens (venda_id);
CREATE INDEX ix_receb_venda ON recebimentos (venda_id);

ALTER TABLE contas_pagar ADD COLUMN forma_pagamento_id INTEGER REFERENCES formas_pagamento (id);
ALTER TABLE contas_pagar ADD COLUMN observacao TEXT NOT NULL DEFAULT '';
CREATE INDEX ix_pagar_pago ON contas_pagar (pago_em);
CREATE INDEX ix_receb_pago ON recebimentos (pago_em);

CREATE TABLE caixa_movimentos (
  id INTEGER PRIMARY KEY,
  data TEXT NOT NULL,
  tipo TEXT NOT NULL CHECK (tipo IN ('suprimento', 'sangria')),
  valor INTEGER NOT NULL CHECK (valor > 0),
  descricao TEXT NOT NULL DEFAULT '',
  usuario_id INTEGER REFERENCES usuarios (id),
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_caixa_data ON caixa_movimentos (data);
