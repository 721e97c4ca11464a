/*
 * Records stock as signed movement rows and computes balances by summing them. estoque_movimentar
 * looks up the item and skips it if it does not control stock. It then checks the sign against the
 * movement type, computes the balances the movement would leave, and refuses a negative
 * reservation or, unless the setting allows it, a negative availability; only then is the row
 * inserted. saldo_obter sums the same way after confirming the item exists, and linhas_estoque
 * registers no commands.
 */
#include "servicos/estoque.hpp"

#include <fmt/format.h>

#include "despacho/tabela.hpp"
#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

constexpr const char* texto_item_nao_encontrado = "Item do catálogo não encontrado.";

// The same sums as v_saldos, restricted to one item so that only its movements are read.
constexpr const char* sql_saldo =
    "SELECT COALESCE(SUM(CASE WHEN tipo IN ('entrada', 'saida', 'ajuste', 'devolucao') "
    "THEN qtd END), 0), "
    "COALESCE(SUM(CASE WHEN tipo IN ('reserva', 'liberacao') THEN qtd END), 0) "
    "FROM estoque_movimentos WHERE catalogo_id = ?1";

// Physical stock sums entrada, saida, ajuste and devolucao, while the reserved amount sums reserva
// and liberacao; COALESCE gives 0 for an item with no movements.
Saldo saldo_somar(Banco& banco, int64_t catalogo_id) {
  auto c = banco.preparar(sql_saldo);
  c.com(catalogo_id).uma_linha();
  return Saldo{c.inteiro(0), c.inteiro(1)};
}

// An unknown type returns false and is refused. A saida of 3 is refused and a saida of -3 is
// accepted.
bool sinal_valido(std::string_view tipo, int64_t qtd) {
  if (tipo == "entrada" || tipo == "reserva" || tipo == "devolucao") return qtd > 0;
  if (tipo == "saida" || tipo == "liberacao") return qtd < 0;
  if (tipo == "ajuste") return qtd != 0;
  return false;
}

}  // namespace

Saldo saldo_obter(Banco& banco, int64_t catalogo_id) {
  auto c = banco.preparar("SELECT 1 FROM catalogo WHERE id = ?1");
  if (!c.com(catalogo_id).passo()) falhar(texto_item_nao_encontrado);
  return saldo_somar(banco, catalogo_id);
}

bool estoque_negativo_permitido(Banco& banco) {
  return config_obter(banco, "estoque.permitir_negativo") == std::optional<std::string>("1");
}

void estoque_movimentar(Banco& banco, const Movimento& m) {
  std::string nome;
  {
    auto c = banco.preparar("SELECT nome, controla_estoque FROM catalogo WHERE id = ?1");
    if (!c.com(m.catalogo_id).passo()) falhar(texto_item_nao_encontrado);
    // This return comes before the quantity and sign checks, so nothing is checked or written for
    // an item without stock control.
    if (c.inteiro(1) == 0) return;
    nome = c.texto(0);
  }
  quantidade_conferir(m.qtd);
  if (!sinal_valido(m.tipo, m.qtd)) {
    falhar(fmt::format("Movimento de estoque inválido ({} {}).", m.tipo, m.qtd));
  }
  const Saldo antes = saldo_somar(banco, m.catalogo_id);
  const bool reserva = m.tipo == "reserva" || m.tipo == "liberacao";
  // Take fisico 10 and reservado 4: a saida of -7 leaves fisico 3, so disponivel is -1 and the
  // saida is refused. The message then shows the available 6 and the needed 7.
  const Saldo depois{antes.fisico + (reserva ? 0 : m.qtd), antes.reservado + (reserva ? m.qtd : 0)};
  if (depois.reservado < 0) falhar(fmt::format("Reserva de \"{}\" ficaria negativa.", nome));
  const bool baixa_disponivel = m.tipo == "reserva" || m.tipo == "saida" ||
                                (m.tipo == "ajuste" && m.qtd < 0);
  if (baixa_disponivel && depois.disponivel() < 0 && !estoque_negativo_permitido(banco)) {
    falhar(fmt::format(
        "Estoque insuficiente de \"{}\": disponível {}, precisa de {}. (Para permitir estoque "
        "negativo, veja Estoque > Configurações.)",
        nome, antes.disponivel(), m.qtd < 0 ? -m.qtd : m.qtd));
  }
  banco
      .preparar(
          "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, origem_id, "
          "motivo, usuario_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .com(m.catalogo_id, m.tipo, m.qtd, m.custo_unit, m.origem, m.origem_id, m.motivo,
           m.usuario_id)
      .executar();
}

std::span<const LinhaComando> linhas_estoque() { return {}; }

}  // namespace zantu
