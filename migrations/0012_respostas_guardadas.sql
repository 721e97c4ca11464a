-- What a server answered to its terminals' writes, kept by terminal and request key (x-chave) in
-- the same transaction as the write itself: a terminal whose request failed on the way sends it
-- again under the same key, also after the server restarted, and is answered without a second run.
-- `pedido` tells the request (the command and a digest of its arguments), `resposta` is the
-- answer's JSON text and `guardada_em` the server's clock in seconds, for the pruning by age.
CREATE TABLE respostas_guardadas (
  terminal TEXT NOT NULL,
  chave TEXT NOT NULL,
  cmd TEXT NOT NULL,
  pedido TEXT NOT NULL,
  resposta TEXT NOT NULL,
  guardada_em INTEGER NOT NULL,
  PRIMARY KEY (terminal, chave)
) WITHOUT ROWID;
CREATE INDEX ix_respostas_guardadas_idade ON respostas_guardadas (terminal, guardada_em);
