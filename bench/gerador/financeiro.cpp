// The money side of the large shop: card fees on the methods and on the receipts already paid,
// the shop's own bills in instalments beside those of purchases, and the cash movements of the
// days, written straight into the tables.
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gerador/gerador.hpp"

namespace zantu::bench {

namespace {

using namespace std::chrono;

// The window of the service orders: the two years up to now.
constexpr int dias_janela = 730;

std::string data_texto(sys_days dia) {
  const year_month_day d{dia};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()),
                     static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}

int64_t contar(Banco& banco, const char* sql) {
  auto c = banco.preparar(sql);
  c.uma_linha();
  return c.inteiro(0);
}

struct Conta {
  std::string_view descricao;
  std::string_view categoria;
  bool fornecedor;
};

constexpr std::array<Conta, 10> contas = {{
    {"Aluguel da loja", "Fixas", false},
    {"Energia elétrica", "Fixas", false},
    {"Água", "Fixas", false},
    {"Internet e telefone", "Fixas", false},
    {"Honorários do contador", "Serviços", false},
    {"Simples Nacional", "Impostos", false},
    {"Ferramentas de bancada", "Equipamentos", true},
    {"Peças avulsas", "Compras", true},
    {"Embalagens", "Compras", true},
    {"Manutenção do ar-condicionado", "Serviços", true},
}};

void gerar_taxas(Gerador& g) {
  g.banco.executar_lote(
      "UPDATE formas_pagamento SET taxa_pct = 1.99 WHERE id = 3;"
      "UPDATE formas_pagamento SET taxa_pct = 3.49 WHERE id = 4;"
      "UPDATE recebimentos SET taxa = CAST(ROUND(valor * (SELECT f.taxa_pct FROM formas_pagamento "
      "f "
      "WHERE f.id = recebimentos.forma_pagamento_id) / 100.0) AS INTEGER) "
      "WHERE pago_em IS NOT NULL AND forma_pagamento_id IS NOT NULL");
}

void gerar_contas(Gerador& g, sys_days hoje) {
  std::vector<int64_t> fornecedores;
  {
    auto c = g.banco.preparar("SELECT id FROM fornecedores ORDER BY id");
    while (c.passo()) fornecedores.push_back(c.inteiro(0));
  }
  const int64_t alvo =
      g.tamanho.contas_pagar - contar(g.banco, "SELECT COUNT(*) FROM contas_pagar");
  constexpr const char* sql =
      "INSERT INTO contas_pagar (descricao, categoria, fornecedor_id, valor, parcela, vencimento, "
      "pago_em, forma_pagamento_id, observacao, criado_em) "
      "VALUES (?1, ?2, NULLIF(?3, 0), ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
  const sys_days inicio = hoje - days{dias_janela};
  int64_t escritas = 0;
  for (int64_t k = 0; escritas < alvo; ++k) {
    const int64_t parcelas = std::min<int64_t>(g.entre(1, 6), alvo - escritas);
    // Bills spread evenly over the window by the share of instalments already written.
    const sys_days criado = inicio + days{escritas * dias_janela / std::max<int64_t>(alvo, 1)};
    const Conta& conta = contas[static_cast<std::size_t>(g.entre(0, contas.size() - 1))];
    // 0 for a bill without supplier.
    const int64_t fornecedor = conta.fornecedor && !fornecedores.empty()
                                   ? fornecedores[static_cast<std::size_t>(
                                         g.entre(0, static_cast<int64_t>(fornecedores.size()) - 1))]
                                   : 0;
    const int64_t valor = g.entre(5'000, 500'000);
    const sys_days primeiro = criado + days{g.entre(0, 30)};
    const std::string criado_em =
        data_texto(criado) + fmt::format(" {:02}:{:02}:00", g.entre(8, 17), g.entre(0, 59));
    for (int64_t i = 0; i < parcelas; ++i) {
      const sys_days vencimento = primeiro + days{30 * i};
      // Nearly all bills due by now were paid, on the day or a little before it.
      const bool pago = vencimento <= hoje && g.entre(1, 100) <= 96;
      const sys_days pago_em = std::max(criado, vencimento - days{g.entre(0, 2)});
      g.banco.preparar(sql)
          .com(std::string(conta.descricao), std::string(conta.categoria), fornecedor,
               valor / parcelas + (i == 0 ? valor % parcelas : 0),
               fmt::format("{}/{}", i + 1, parcelas), data_texto(vencimento),
               pago ? std::optional(data_texto(pago_em)) : std::nullopt,
               pago ? std::optional(g.entre(1, 4)) : std::nullopt,
               k % 7 == 0 ? "Boleto no e-mail" : "", criado_em)
          .executar();
      ++escritas;
    }
  }
}

void gerar_movimentos(Gerador& g, sys_days hoje) {
  // Users written by gerar_usuarios: 1 the administrator, 7 to 9 attendants.
  constexpr std::array<int64_t, 4> caixas = {1, 7, 8, 9};
  constexpr const char* sql =
      "INSERT INTO caixa_movimentos (data, tipo, valor, descricao, usuario_id, criado_em) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
  const int64_t n = g.tamanho.caixa_movimentos;
  const sys_days inicio = hoje - days{dias_janela - 1};
  int ultimo_dia = -1;
  for (int64_t k = 0; k < n; ++k) {
    const int dia = static_cast<int>(k * dias_janela / std::max<int64_t>(n, 1));
    // The day opens with the change for the drawer; later movements take money to the bank or
    // bring more change.
    const bool abertura = dia != ultimo_dia;
    ultimo_dia = dia;
    const bool sangria = !abertura && g.entre(1, 4) != 1;
    const std::string data = data_texto(inicio + days{dia});
    const std::string hora =
        abertura
            ? fmt::format("08:{:02}:{:02}", g.entre(0, 15), g.entre(0, 59))
            : fmt::format("{:02}:{:02}:{:02}", g.entre(10, 18), g.entre(0, 59), g.entre(0, 59));
    g.banco.preparar(sql)
        .com(data, sangria ? "sangria" : "suprimento", abertura ? 20'000 : g.entre(1, 40) * 5'000,
             abertura ? "Troco inicial" : (sangria ? "Depósito no banco" : ""),
             caixas[static_cast<std::size_t>(g.entre(0, caixas.size() - 1))], data + " " + hora)
        .executar();
  }
}

}  // namespace

void gerar_financeiro(Gerador& g) {
  const sys_days hoje = floor<days>(sys_seconds{seconds{g.agora}});
  gerar_taxas(g);
  gerar_contas(g, hoje);
  gerar_movimentos(g, hoje);
}

}  // namespace zantu::bench
