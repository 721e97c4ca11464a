#pragma once
// Payment methods and their fee rates. Methods are never deleted: an unused one is made inactive,
// is no longer offered, and the payments that point to it still name it.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

inline constexpr const char* texto_forma_nao_encontrada = "Forma de pagamento não encontrada.";

struct Forma {
  std::optional<int64_t> id;  // none: a new method
  std::string nome;
  double taxa_pct = 0;  // percent of the value, 0 to 100
  bool ativo = true;
};

Forma forma_de_json(const Json& v);

// The method's id.
int64_t forma_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Forma& f);
// Every method, by id.
TextoJson formas_todas(Banco& banco);
// The active methods, by id: {id, nome, taxa_pct}.
TextoJson formas_pagamento_listar(Banco& banco);
// Every method's name by its id, inactive ones included.
std::unordered_map<int64_t, std::string> formas_nomes(Banco& banco);
// Fails with texto_forma_nao_encontrada unless a method has that id (inactive ones included).
void forma_existir(Banco& banco, int64_t forma_id);

// The fee a method charges on a payment, fixed when the payment is registered: round(valor ×
// taxa_pct / 100), halves away from zero, saturated. No method, or a method without a row, charges
// nothing; an inactive method still charges its rate.
int64_t forma_taxa_calcular(Banco& banco, std::optional<int64_t> forma_id, int64_t valor);

// What the client handed over for a payment made now (cash, with change): none when not told;
// never less than the payment, and never for a payment left a prazo. Falha with the clerk's text.
void valor_dado_conferir(std::optional<int64_t> dado, int64_t valor, bool a_prazo);
// The change a payment gave: what was handed over less the payment, 0 when nothing was told.
int64_t troco_de(std::optional<int64_t> dado, int64_t valor);

}  // namespace zantu
