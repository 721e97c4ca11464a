#pragma once
// The outcome of a business command other than an error text.
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "nucleo/cripto.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

namespace saida {
struct Valor {
  ValorResposta valor;
};
// A login: the value for the caller and the new session.
struct Entrou {
  Json valor;
  Sessao sessao;
};
// A logout; the value is null.
struct Saiu {};
// A restored backup; the value is null. The key is present when it differs from the one in use.
struct Restaurado {
  std::optional<ChaveDados> chave_nova;
};
// The computer's mode is stored; the value is null. The road that ran it starts what the mode
// serves.
struct ModoDefinido {
  Modo modo;
};
}  // namespace saida

using SaidaComando =
    std::variant<saida::Valor, saida::Entrou, saida::Saiu, saida::Restaurado, saida::ModoDefinido>;
using ResultadoComando = std::expected<SaidaComando, std::string>;

// The answer that goes back to the caller, moved out of the outcome (answers can be large).
ValorResposta saida_valor(SaidaComando&& s);

// An answer travels as the service gave it: a written text is never parsed on the way.
using RespostaChamada = std::expected<ValorResposta, std::string>;

}  // namespace zantu
