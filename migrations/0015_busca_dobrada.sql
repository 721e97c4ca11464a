-- Each text the lists search, kept beside its row as searches compare it (dobrar: accents and the
-- case of every letter gone; digitos: only the digits; alfanumericos: letters in lower case and
-- digits), written with the row by the triggers below, so that a search folds only what was typed.
-- Fields kept in one text are separated by a line break, which no search word reaches past.
-- The two long lists by name keep beside each row the key of its name in the order Portuguese puts
-- names (nomes_chave, the collation pt_BR's: accents and case weigh after the letters, so "Écio"
-- stands among the E's), which they sort and walk byte by byte.

-- Customers: the name, the e-mail, the phone followed by the WhatsApp number as digits, and the
-- document's letters and digits.
ALTER TABLE clientes ADD COLUMN busca_nome TEXT NOT NULL DEFAULT '';
ALTER TABLE clientes ADD COLUMN busca_email TEXT NOT NULL DEFAULT '';
ALTER TABLE clientes ADD COLUMN busca_telefones TEXT NOT NULL DEFAULT '';
ALTER TABLE clientes ADD COLUMN busca_documento TEXT NOT NULL DEFAULT '';
ALTER TABLE clientes ADD COLUMN nome_ordem BLOB NOT NULL DEFAULT x'';
UPDATE clientes SET nome_ordem = nomes_chave(nome), busca_nome = dobrar(nome),
  busca_email = dobrar(email), busca_telefones = digitos(telefone) || digitos(whatsapp),
  busca_documento = alfanumericos(cpf_cnpj);
CREATE TRIGGER tg_busca_clientes_inserir AFTER INSERT ON clientes BEGIN
  UPDATE clientes SET nome_ordem = nomes_chave(NEW.nome), busca_nome = dobrar(NEW.nome),
    busca_email = dobrar(NEW.email),
    busca_telefones = digitos(NEW.telefone) || digitos(NEW.whatsapp),
    busca_documento = alfanumericos(NEW.cpf_cnpj)
  WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_clientes_alterar
AFTER UPDATE OF nome, email, telefone, whatsapp, cpf_cnpj ON clientes BEGIN
  UPDATE clientes SET nome_ordem = nomes_chave(NEW.nome), busca_nome = dobrar(NEW.nome),
    busca_email = dobrar(NEW.email),
    busca_telefones = digitos(NEW.telefone) || digitos(NEW.whatsapp),
    busca_documento = alfanumericos(NEW.cpf_cnpj)
  WHERE id = NEW.id;
END;

-- Equipment: brand and model, then the serial or IMEI.
ALTER TABLE equipamentos ADD COLUMN busca TEXT NOT NULL DEFAULT '';
UPDATE equipamentos SET busca = dobrar(marca || ' ' || modelo) || char(10) || dobrar(serie_imei);
CREATE TRIGGER tg_busca_equipamentos_inserir AFTER INSERT ON equipamentos BEGIN
  UPDATE equipamentos
  SET busca = dobrar(NEW.marca || ' ' || NEW.modelo) || char(10) || dobrar(NEW.serie_imei)
  WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_equipamentos_alterar
AFTER UPDATE OF marca, modelo, serie_imei ON equipamentos BEGIN
  UPDATE equipamentos
  SET busca = dobrar(NEW.marca || ' ' || NEW.modelo) || char(10) || dobrar(NEW.serie_imei)
  WHERE id = NEW.id;
END;

-- Equipment types: the name.
ALTER TABLE tipos_equipamento ADD COLUMN busca TEXT NOT NULL DEFAULT '';
UPDATE tipos_equipamento SET busca = dobrar(nome);
CREATE TRIGGER tg_busca_tipos_inserir AFTER INSERT ON tipos_equipamento BEGIN
  UPDATE tipos_equipamento SET busca = dobrar(NEW.nome) WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_tipos_alterar AFTER UPDATE OF nome ON tipos_equipamento BEGIN
  UPDATE tipos_equipamento SET busca = dobrar(NEW.nome) WHERE id = NEW.id;
END;

-- Catalogue: the name, then the category.
ALTER TABLE catalogo ADD COLUMN busca TEXT NOT NULL DEFAULT '';
ALTER TABLE catalogo ADD COLUMN nome_ordem BLOB NOT NULL DEFAULT x'';
UPDATE catalogo
SET nome_ordem = nomes_chave(nome), busca = dobrar(nome) || char(10) || dobrar(categoria);
-- A search reads the folded texts alone, from this index, far narrower than the rows.
CREATE INDEX ix_catalogo_busca ON catalogo (busca);
CREATE TRIGGER tg_busca_catalogo_inserir AFTER INSERT ON catalogo BEGIN
  UPDATE catalogo SET nome_ordem = nomes_chave(NEW.nome),
    busca = dobrar(NEW.nome) || char(10) || dobrar(NEW.categoria)
  WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_catalogo_alterar AFTER UPDATE OF nome, categoria ON catalogo BEGIN
  UPDATE catalogo SET nome_ordem = nomes_chave(NEW.nome),
    busca = dobrar(NEW.nome) || char(10) || dobrar(NEW.categoria)
  WHERE id = NEW.id;
END;

-- Suppliers: the name, the contact, then the CNPJ or CPF as typed.
ALTER TABLE fornecedores ADD COLUMN busca TEXT NOT NULL DEFAULT '';
UPDATE fornecedores
SET busca = dobrar(nome) || char(10) || dobrar(contato) || char(10) || dobrar(cnpj_cpf);
CREATE TRIGGER tg_busca_fornecedores_inserir AFTER INSERT ON fornecedores BEGIN
  UPDATE fornecedores
  SET busca = dobrar(NEW.nome) || char(10) || dobrar(NEW.contato) || char(10) || dobrar(NEW.cnpj_cpf)
  WHERE id = NEW.id;
END;
CREATE TRIGGER tg_busca_fornecedores_alterar
AFTER UPDATE OF nome, contato, cnpj_cpf ON fornecedores BEGIN
  UPDATE fornecedores
  SET busca = dobrar(NEW.nome) || char(10) || dobrar(NEW.contato) || char(10) || dobrar(NEW.cnpj_cpf)
  WHERE id = NEW.id;
END;

-- The lists by name walk these.
DROP INDEX ix_clientes_nome;
CREATE INDEX ix_clientes_nome ON clientes (nome_ordem);
DROP INDEX ix_catalogo_nome;
CREATE INDEX ix_catalogo_nome ON catalogo (nome_ordem);
