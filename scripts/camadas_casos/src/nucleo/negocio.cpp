// The core computes no area's rule: a payment's fee reads the finance area's table.
const char* const taxa = "SELECT taxa_pct FROM vendas WHERE id = ?1";
// SQLite reads a table's name in any case.
const char* const total = "SELECT SUM(numero) FROM VENDAS";
