CREATE TABLE clientes (
  id INTEGER PRIMARY KEY,
  tipo TEXT NOT NULL DEFAULT 'PF' CHECK (tipo IN ('PF', 'PJ')),
  nome TEXT NOT NULL,
  cpf_cnpj TEXT NOT NULL DEFAULT '',
  telefone TEXT NOT NULL DEFAULT '',
  whatsapp TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  endereco TEXT NOT NULL DEFAULT '',
  observacoes TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_clientes_nome ON clientes (nome COLLATE NOCASE);

CREATE TABLE tipos_equipamento (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL UNIQUE COLLATE NOCASE,
  checklist_padrao TEXT NOT NULL DEFAULT '[]'
);
INSERT INTO tipos_equipamento (nome, checklist_padrao) VALUES
  ('Celular', '["Liga","Tela trincada","Touch funciona","Câmeras funcionam","Carrega","Áudio e microfone","Wi-Fi e sinal","Biometria / Face ID","Molhado / oxidado"]'),
  ('Tablet', '["Liga","Tela trincada","Touch funciona","Carrega","Áudio","Wi-Fi","Molhado / oxidado"]'),
  ('Notebook', '["Liga","Tela","Teclado","Touchpad","Carrega / bateria","Dobradiças","Portas USB","Wi-Fi","Acompanha carregador"]'),
  ('Computador', '["Liga","Imagem","Portas USB","Rede / Wi-Fi","Barulho anormal","Acompanha cabos"]'),
  ('Videogame', '["Liga","Imagem","Leitor de disco","Controles","Portas USB","Superaquece"]'),
  ('TV / Monitor', '["Liga","Imagem","Som","Tela trincada","Controle remoto","Entradas HDMI"]'),
  ('Eletrodoméstico', '["Liga","Ruído anormal","Vazamento","Acompanha acessórios"]'),
  ('Outro', '["Liga"]');

CREATE TABLE equipamentos (
  id INTEGER PRIMARY KEY,
  cliente_id INTEGER NOT NULL REFERENCES clientes (id),
  tipo_id INTEGER REFERENCES tipos_equipamento (id),
  marca TEXT NOT NULL DEFAULT '',
  modelo TEXT NOT NULL DEFAULT '',
  serie_imei TEXT NOT NULL DEFAULT '',
  senha_desbloqueio TEXT NOT NULL DEFAULT '',
  acessorios TEXT NOT NULL DEFAULT '',
  observacoes TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_equip_cliente ON equipamentos (cliente_id);
CREATE INDEX ix_equip_serie ON equipamentos (serie_imei);

CREATE TABLE catalogo (
  id INTEGER PRIMARY KEY,
  tipo TEXT NOT NULL CHECK (tipo IN ('servico', 'produto')),
  nome TEXT NOT NULL,
  codigo_barras TEXT NOT NULL DEFAULT '',
  categoria TEXT NOT NULL DEFAULT '',
  unidade TEXT NOT NULL DEFAULT 'UN',
  preco INTEGER NOT NULL DEFAULT 0,
  custo_medio INTEGER NOT NULL DEFAULT 0,
  estoque_minimo INTEGER NOT NULL DEFAULT 0,
  controla_estoque INTEGER NOT NULL DEFAULT 0,
  comissionavel INTEGER NOT NULL DEFAULT 1,
  ativo INTEGER NOT NULL DEFAULT 1,
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_catalogo_nome ON catalogo (nome COLLATE NOCASE);
CREATE INDEX ix_catalogo_barras ON catalogo (codigo_barras);

CREATE TABLE estoque_movimentos (
  id INTEGER PRIMARY KEY,
  catalogo_id INTEGER NOT NULL REFERENCES catalogo (id),
  tipo TEXT NOT NULL CHECK (tipo IN ('entrada', 'saida', 'reserva', 'liberacao', 'ajuste', 'devolucao')),
  qtd INTEGER NOT NULL,
  custo_unit INTEGER NOT NULL DEFAULT 0,
  origem TEXT NOT NULL CHECK (origem IN ('os', 'venda', 'compra', 'ajuste', 'inventario')),
  origem_id INTEGER,
  motivo TEXT NOT NULL DEFAULT '',
  usuario_id INTEGER REFERENCES usuarios (id),
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_mov_catalogo ON estoque_movimentos (catalogo_id);
CREATE INDEX ix_mov_origem ON estoque_movimentos (origem, origem_id);

-- Balances are derived, never stored: physical stock from entries, exits, adjustments and returns;
-- the reserved quantity from reservations and their releases.
CREATE VIEW v_saldos AS
SELECT
  c.id AS catalogo_id,
  SUM(CASE WHEN m.tipo IN ('entrada', 'saida', 'ajuste', 'devolucao') THEN m.qtd ELSE 0 END) AS fisico,
  SUM(CASE WHEN m.tipo IN ('reserva', 'liberacao') THEN m.qtd ELSE 0 END) AS reservado
FROM catalogo c
LEFT JOIN estoque_movimentos m ON m.catalogo_id = c.id
GROUP BY c.id;

CREATE TABLE fornecedores (
  id INTEGER PRIMARY KEY,
  nome TEXT NOT NULL,
  cnpj_cpf TEXT NOT NULL DEFAULT '',
  telefone TEXT NOT NULL DEFAULT '',
  whatsapp TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  contato TEXT NOT NULL DEFAULT '',
  observacoes TEXT NOT NULL DEFAULT ''
);

CREATE TABLE compras (
  id INTEGER PRIMARY KEY,
  numero INTEGER NOT NULL UNIQUE,
  fornecedor_id INTEGER NOT NULL REFERENCES fornecedores (id),
  status TEXT NOT NULL DEFAULT 'rascunho' CHECK (status IN ('rascunho', 'enviado', 'parcial', 'recebido', 'cancelado')),
  frete INTEGER NOT NULL DEFAULT 0,
  desconto INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  previsao TEXT,
  recebido_em TEXT,
  numero_nota_fornecedor TEXT NOT NULL DEFAULT '',
  observacoes TEXT NOT NULL DEFAULT '',
  usuario_id INTEGER REFERENCES usuarios (id),
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);

CREATE TABLE compra_itens (
  id INTEGER PRIMARY KEY,
  compra_id INTEGER NOT NULL REFERENCES compras (id) ON DELETE CASCADE,
  catalogo_id INTEGER NOT NULL REFERENCES catalogo (id),
  qtd_pedida INTEGER NOT NULL CHECK (qtd_pedida > 0),
  qtd_recebida INTEGER NOT NULL DEFAULT 0,
  custo_unit INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_compra_itens ON compra_itens (compra_id);

CREATE TABLE contas_pagar (
  id INTEGER PRIMARY KEY,
  descricao TEXT NOT NULL,
  categoria TEXT NOT NULL DEFAULT '',
  fornecedor_id INTEGER REFERENCES fornecedores (id),
  compra_id INTEGER REFERENCES compras (id),
  valor INTEGER NOT NULL,
  parcela TEXT NOT NULL DEFAULT '1/1',
  vencimento TEXT NOT NULL,
  pago_em TEXT,
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX ix_pagar_venc ON contas_pagar (vencimento);

CREATE TABLE inventarios (
  id INTEGER PRIMARY KEY,
  status TEXT NOT NULL DEFAULT 'aberto' CHECK (status IN ('aberto', 'fechado')),
  observacao TEXT NOT NULL DEFAULT '',
  criado_em TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  fechado_em TEXT,
  usuario_id INTEGER REFERENCES usuarios (id)
);

CREATE TABLE inventario_itens (
  id INTEGER PRIMARY KEY,
  inventario_id INTEGER NOT NULL REFERENCES inventarios (id) ON DELETE CASCADE,
  catalogo_id INTEGER NOT NULL REFERENCES catalogo (id),
  saldo_sistema INTEGER NOT NULL,
  contado INTEGER,
  UNIQUE (inventario_id, catalogo_id)
);
