#include "despacho/tabela.hpp"
// Allowed: a comment may say venda_finalizar, and a block comment
/* of vendas, over
   two lines */
bool venda(std::string_view cmd) {
  return cmd == "venda_finalizar";
}
const char* const sql = "SELECT numero FROM vendas WHERE id = ?1";
bool foto(std::string_view cmd) {
  return cmd.starts_with("os_foto");
}
// Allowed: the network's own table, the users behind the sessions, a word that only begins a
// command's name, a character and a digit separator.
const char* const proprias = R"(SELECT resposta FROM respostas_guardadas
JOIN usuarios)";
const char* const empresa = "empresa";
const char aspa = '"';
const int milhao = 1'000'000;
const char* const dia = R"x(FROM v_vendas_do_dia)x";
