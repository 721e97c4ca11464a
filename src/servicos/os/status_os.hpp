#pragma once
// The statuses a service order moves through. Nine of them carry a role the service-order engine
// relies on: those are never deleted, and no command ever writes `papel` or `finaliza`.
#include <cstdint>
#include <optional>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct Status {
  std::optional<int64_t> id;  // none: a new status
  std::string nome;
  std::string cor;
  int64_t ordem = 0;
  std::optional<std::string> papel;
  bool finaliza = false;
  int64_t qtd_os = 0;  // service orders currently in this status (output only)
};

// `nome`, `cor` and `ordem` are required; `papel`, `finaliza` and `qtd_os` are read for their type
// only, since a save never writes them.
Status status_de_json(const Json& v);
// {"cor", "finaliza", "id", "nome", "ordem", "papel", "qtd_os"}
Json status_para_json(const Status& s);

// Every status with its count of service orders, by `ordem` then `id`.
TextoJson status_os_listar(Banco& banco);
int64_t status_os_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Status& x);
void status_os_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

// The status with this id and its count of service orders; "Status não encontrado." without one.
Status status_obter(Banco& banco, int64_t id);

}  // namespace zantu
