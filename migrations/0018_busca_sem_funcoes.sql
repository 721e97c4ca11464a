-- The search copies kept without functions the sqlite3 shell lacks: a write of a searched field
-- only marks its row (busca_velha), which any engine can do; the program's own connection fills the
-- marked row's copies at once, by temporary triggers of its own that call its functions, and at
-- each start fills every row marked while it was not running (a repair made with the shell).
-- The copies already kept are right: no row starts marked.
DROP TRIGGER tg_busca_clientes_inserir;
DROP TRIGGER tg_busca_clientes_alterar;
DROP TRIGGER tg_busca_equipamentos_inserir;
DROP TRIGGER tg_busca_equipamentos_alterar;
DROP TRIGGER tg_busca_tipos_inserir;
DROP TRIGGER tg_busca_tipos_alterar;
DROP TRIGGER tg_busca_catalogo_inserir;
DROP TRIGGER tg_busca_catalogo_alterar;
DROP TRIGGER tg_busca_fornecedores_inserir;
DROP TRIGGER tg_busca_fornecedores_alterar;

ALTER TABLE clientes ADD COLUMN busca_velha INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ix_clientes_busca_velha ON clientes (id) WHERE busca_velha;
CREATE TRIGGER tg_busca_clientes_inserir AFTER INSERT ON clientes BEGIN
  UPDATE clientes SET busca_velha = 1 WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_clientes_alterar
AFTER UPDATE OF nome, email, telefone, whatsapp, cpf_cnpj ON clientes BEGIN
  UPDATE clientes SET busca_velha = 1 WHERE id = NEW.id;
END;

ALTER TABLE equipamentos ADD COLUMN busca_velha INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ix_equipamentos_busca_velha ON equipamentos (id) WHERE busca_velha;
CREATE TRIGGER tg_busca_equipamentos_inserir AFTER INSERT ON equipamentos BEGIN
  UPDATE equipamentos SET busca_velha = 1 WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_equipamentos_alterar
AFTER UPDATE OF marca, modelo, serie_imei ON equipamentos BEGIN
  UPDATE equipamentos SET busca_velha = 1 WHERE id = NEW.id;
END;

ALTER TABLE tipos_equipamento ADD COLUMN busca_velha INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ix_tipos_busca_velha ON tipos_equipamento (id) WHERE busca_velha;
CREATE TRIGGER tg_busca_tipos_inserir AFTER INSERT ON tipos_equipamento BEGIN
  UPDATE tipos_equipamento SET busca_velha = 1 WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_tipos_alterar AFTER UPDATE OF nome ON tipos_equipamento BEGIN
  UPDATE tipos_equipamento SET busca_velha = 1 WHERE id = NEW.id;
END;

ALTER TABLE catalogo ADD COLUMN busca_velha INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ix_catalogo_busca_velha ON catalogo (id) WHERE busca_velha;
CREATE TRIGGER tg_busca_catalogo_inserir AFTER INSERT ON catalogo BEGIN
  UPDATE catalogo SET busca_velha = 1 WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_catalogo_alterar AFTER UPDATE OF nome, categoria ON catalogo BEGIN
  UPDATE catalogo SET busca_velha = 1 WHERE id = NEW.id;
END;

ALTER TABLE fornecedores ADD COLUMN busca_velha INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ix_fornecedores_busca_velha ON fornecedores (id) WHERE busca_velha;
CREATE TRIGGER tg_busca_fornecedores_inserir AFTER INSERT ON fornecedores BEGIN
  UPDATE fornecedores SET busca_velha = 1 WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_fornecedores_alterar
AFTER UPDATE OF nome, contato, cnpj_cpf ON fornecedores BEGIN
  UPDATE fornecedores SET busca_velha = 1 WHERE id = NEW.id;
END;

-- The customer search walks the names' order and stops at the page's 200: the index holds the
-- searched copies too, so that a row is read from the table only once it matches.
DROP INDEX ix_clientes_nome;
CREATE INDEX ix_clientes_nome
ON clientes (nome_ordem, id, busca_nome, busca_email, busca_telefones, busca_documento);
