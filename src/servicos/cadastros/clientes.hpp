#pragma once
// The shop's customers, persons or companies: their tax number (CPF or CNPJ, unique as typed),
// phones, e-mail, address and notes. Every piece of equipment and every service order names one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct Cliente {
  std::optional<int64_t> id;  // none: a new customer
  std::string tipo = "PF";    // "PF" or "PJ"
  std::string nome;
  std::string cpf_cnpj;  // as typed (punctuation kept), or empty
  std::string telefone;
  std::string whatsapp;
  std::string email;  // stored in lower case
  std::string endereco;
  std::string observacoes;
  std::string criado_em;     // output only
  int64_t equipamentos = 0;  // number of equipment rows; output only
};

// Every key may be absent (texts empty, id none); criado_em and equipamentos are not read.
Cliente cliente_de_json(const Json& v);
// Cliente's keys; the writer serves the lists, the value the order's detail.
void cliente_para_json(EscritorJson& e, const Cliente& c);
Json cliente_para_json(const Cliente& c);

// Answers the customer's id (the given one on an update).
int64_t cliente_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Cliente& x);
// "Cliente não encontrado." when no row has this id. The service-order detail calls it with its own
// caller's session.
Cliente cliente_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
// At most 200 by name: each word of the search (busca.hpp) in the name or the e-mail, or, from
// three digits on, in the phones' and the tax number's digits.
std::vector<Cliente> clientes_listar(Banco& banco, const std::optional<Sessao>& sessao,
                                     std::string_view busca);
// Refused while the customer has equipment; an unknown id deletes nothing.
void cliente_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

}  // namespace zantu
