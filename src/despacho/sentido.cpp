/*
 * Builds a write's description with an optional money amount, and reads integers from a database
 * row chosen by an integer answer or from nested JSON objects.
 */
#include "despacho/sentido.hpp"

#include "nucleo/dinheiro.hpp"

namespace zantu {

DescricaoEscrita descricao_com_valor(std::string_view nome, std::optional<int64_t> valor,
                                     std::string_view resto, bool feminino) {
  std::string texto(nome);
  // An absent or negative value leaves only the name and the rest.
  if (valor && *valor >= 0) texto += " de " + dinheiro_formatar(*valor);
  texto += resto;
  return {std::move(texto), feminino};
}

std::optional<int64_t> inteiro_do_id(Banco& banco, const char* sql, const Json& resposta) {
  if (!resposta.is_number_integer()) return std::nullopt;
  auto c = banco.preparar(sql);
  // Empty when the answer is no integer or the query finds no row.
  if (!c.com(resposta.get<int64_t>()).passo()) return std::nullopt;
  return c.inteiro(0);
}

std::optional<int64_t> inteiro_em(const Json& v, std::initializer_list<std::string_view> chaves) {
  const Json* atual = &v;
  for (const std::string_view chave : chaves) {
    // Each key descends one object level; a non-object, a missing key or a non-integer end gives
    // nothing.
    if (!atual->is_object()) return std::nullopt;
    const auto it = atual->find(chave);
    if (it == atual->end()) return std::nullopt;
    atual = &*it;
  }
  if (!atual->is_number_integer()) return std::nullopt;
  return atual->get<int64_t>();
}

}  // namespace zantu
