#pragma once
// The shop's free texts: four printed on service-order documents and five WhatsApp messages. Each
// has a built-in default; a stored text that is empty or blank leaves the default in force. The
// placeholders in braces are the screens' business: the core stores and answers them as typed.
#include <cstddef>
#include <optional>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct Textos {
  std::string termo_garantia;
  std::string condicoes_entrada;
  std::string condicoes_orcamento;
  std::string condicoes_entrega;
  std::string wa_entrada;
  std::string wa_orcamento;
  std::string wa_pronto;
  std::string wa_garantia;
  std::string wa_devolucao;
};

// Longest text a save accepts, in Unicode scalar values, after trimming.
inline constexpr std::size_t texto_modelo_maximo = 4000;

// The first eight keys are required texts; `wa_devolucao` may be absent (an empty text).
Textos textos_de_json(const Json& v);
Json textos_para_json(const Textos& t);

// The built-in defaults. Touches no database.
Textos textos_padrao();
// The texts in force: each stored text that is not blank, else its default.
Textos textos_obter(Banco& banco);
// Every text is checked before any is written, and all are written in one transaction.
Textos textos_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Textos& t);

}  // namespace zantu
