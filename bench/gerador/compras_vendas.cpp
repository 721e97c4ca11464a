// Suppliers, purchase orders with their receipts and payables, and a year of counter sales with
// their lines, stock exits and receipts, written straight into the tables.
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "gerador/gerador.hpp"

namespace zantu::bench {

namespace {

using namespace std::chrono;

// Sales and purchases fill the calendar year 2025, so that a benchmark can ask for one month.
constexpr int dias_periodo = 365;
// Offsets called dia count from this day, so offset 0 is 2025-01-01 and offset 364 is 2025-12-31.
const sys_days primeiro_dia = sys_days{year{2025} / January / 1};

// Adds the offset to primeiro_dia and formats the result as year-month-day. For example, offset 31
// gives 2025-02-01.
std::string data_texto(int dia) {
  const year_month_day d{primeiro_dia + days{dia}};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()),
                     static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}

// The seconds argument counts from midnight. For example, 37'230 seconds gives 10:20:30, because
// 37'230 / 3600 is 10, 37'230 / 60 is 620 and 620 % 60 is 20, and 37'230 % 60 is 30.
std::string data_hora_texto(int dia, int segundos) {
  return fmt::format("{} {:02}:{:02}:{:02}", data_texto(dia), segundos / 3600, segundos / 60 % 60,
                     segundos % 60);
}

// Holds one active catalogue row as catalogo_ler reads it. controla is true only for a product
// whose stock is controlled. preco and custo are integer amounts.
struct Produto {
  int64_t id;
  int64_t preco;
  int64_t custo;
  std::string nome;
  bool controla;
};

// Collects the first column of each row as an integer, in the order the query returns the rows.
std::vector<int64_t> ids_ler(Banco& banco, const char* sql) {
  std::vector<int64_t> ids;
  auto c = banco.preparar(sql);
  while (c.passo()) ids.push_back(c.inteiro(0));
  return ids;
}

// Rows come ordered by id. The fifth column is worked out in SQL and is true only for a 'produto'
// with controla_estoque = 1.
std::vector<Produto> catalogo_ler(Banco& banco) {
  std::vector<Produto> itens;
  auto c = banco.preparar(
      "SELECT id, preco, custo_medio, nome, tipo = 'produto' AND controla_estoque = 1 "
      "FROM catalogo WHERE ativo = 1 ORDER BY id");
  while (c.passo()) {
    itens.push_back({c.inteiro(0), c.inteiro(1), c.inteiro(2), c.texto(3), c.booleano(4)});
  }
  return itens;
}

// Only when the catalogue step left nothing: a few products with plenty of stock and some services.
void catalogo_minimo(Gerador& g) {
  auto c = g.banco.preparar("SELECT COUNT(*) FROM catalogo");
  c.uma_linha();
  // Any row in the catalogue, active or not, skips the whole seeding.
  if (c.inteiro(0) > 0) return;
  // Rows 1 to 45 are products: their cost is 500 to 20'000 and their price is twice the cost. Rows
  // 46 to 60 are services with cost 0 and no stock control.
  for (int i = 1; i <= 60; ++i) {
    const bool servico = i > 45;
    const int64_t custo = servico ? 0 : g.entre(500, 20'000);
    g.banco
        .preparar(
            "INSERT INTO catalogo (tipo, nome, preco, custo_medio, controla_estoque) "
            "VALUES (?1, ?2, ?3, ?4, ?5)")
        .com(servico ? "servico" : "produto", fmt::format("{} {}", servico ? "Serviço" : "Peça", i),
             servico ? g.entre(5'000, 30'000) : custo * 2, custo, !servico)
        .executar();
    if (servico) continue;
    // ultimo_id must be read right after the catalogue insert, because it gives the id of the row
    // just written. The opening stock is dated the day before the period, so sales find stock from
    // the first day.
    g.banco
        .preparar(
            "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, motivo, "
            "criado_em) VALUES (?1, 'entrada', 100000, ?2, 'ajuste', 'Estoque inicial', "
            "'2024-12-31 08:00:00')")
        .com(g.banco.ultimo_id(), custo)
        .executar();
  }
}

void gerar_fornecedores(Gerador& g) {
  // Suppliers are numbered from 1 up to the configured count. The phone number is built from i %
  // 1000 and i.
  for (int64_t i = 1; i <= g.tamanho.fornecedores; ++i) {
    g.banco
        .preparar(
            "INSERT INTO fornecedores (nome, telefone, email, contato) VALUES (?1, ?2, ?3, ?4)")
        .com(fmt::format("Distribuidora {:03}", i), fmt::format("11 4{:03}-{:04}", i % 1000, i),
             fmt::format("vendas{}@distribuidora.com.br", i), fmt::format("Contato {}", i))
        .executar();
  }
}

// Only stock-controlled products reach this function, so every received line can become a stock
// entry.
void gerar_compras(Gerador& g, const std::vector<Produto>& produtos) {
  const auto fornecedores = ids_ler(g.banco, "SELECT id FROM fornecedores");
  const auto usuarios = ids_ler(g.banco, "SELECT id FROM usuarios WHERE perfil <> 'tecnico'");
  // If any of these lists is empty, no purchase is written.
  if (fornecedores.empty() || produtos.empty() || usuarios.empty()) return;
  // Numbering continues after the largest number already stored, so an empty table makes the first
  // purchase number 1.
  int64_t numero = [&] {
    auto c = g.banco.preparar("SELECT COALESCE(MAX(numero), 0) FROM compras");
    c.uma_linha();
    return c.inteiro(0);
  }();
  const int64_t n = g.tamanho.compras;
  for (int64_t k = 0; k < n; ++k) {
    // Purchases are spread evenly over the year. With n = 60, purchase k = 30 falls on day 30 *
    // 365 / 60 = 182.
    const int dia = static_cast<int>(k * dias_periodo / n);
    const int64_t sorte = g.entre(1, 100);
    // One roll sets the status: 1–70 recebido, 71–80 parcial, 81–90 enviado, 91–95 rascunho,
    // 96–100 cancelado. Only the first two receive goods.
    const char* status = sorte <= 70   ? "recebido"
                         : sorte <= 80 ? "parcial"
                         : sorte <= 90 ? "enviado"
                         : sorte <= 95 ? "rascunho"
                                       : "cancelado";
    const bool recebe = sorte <= 80;
    const int64_t fornecedor = fornecedores[g.entre(0, fornecedores.size() - 1)];
    const int64_t usuario = usuarios[g.entre(0, usuarios.size() - 1)];
    const int linhas = static_cast<int>(g.entre(1, 5));
    struct Linha {
      const Produto* p;
      int64_t qtd;
      int64_t custo;
      int64_t recebida;
    };
    std::vector<Linha> itens;
    int64_t total = 0;
    for (int l = 0; l < linhas; ++l) {
      const Produto& p = produtos[g.entre(0, produtos.size() - 1)];
      const int64_t qtd = g.entre(1, 50);
      // A product with an average cost of 0 is still bought at a cost of at least 100.
      const int64_t custo = std::max<int64_t>(p.custo, 100);
      // Under recebido a line gets its full quantity. Under parcial it gets 0 to qtd−1, so when
      // qtd is 1 the line receives nothing.
      const int64_t recebida = !recebe ? 0 : sorte <= 70 ? qtd : g.entre(0, qtd - 1);
      itens.push_back({&p, qtd, custo, recebida});
      total += qtd * custo;
    }
    // About one purchase in four carries freight, and the freight is added to the total.
    const int64_t frete = g.entre(0, 3) == 0 ? g.entre(1'000, 5'000) : 0;
    total += frete;
    const std::string criado = data_hora_texto(dia, static_cast<int>(g.entre(8 * 3600, 18 * 3600)));
    // Receipt comes 1 to 10 days after the order but is clamped to the last day. An order on day
    // 364 is therefore received on day 364. The expected date uses this day even when nothing is
    // received.
    const int dia_recebido = std::min(dia + static_cast<int>(g.entre(1, 10)), dias_periodo - 1);
    const std::string nota = recebe ? fmt::format("{}", g.entre(10'000, 999'999)) : "";
    g.banco
        .preparar(
            "INSERT INTO compras (numero, fornecedor_id, status, frete, total, previsao, "
            "recebido_em, numero_nota_fornecedor, usuario_id, criado_em) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .com(++numero, fornecedor, status, frete, total, data_texto(dia_recebido),
             recebe ? std::optional(data_texto(dia_recebido)) : std::nullopt, nota, usuario, criado)
        .executar();
    // Must be read before the item inserts, since each item refers to this purchase id.
    const int64_t compra = g.banco.ultimo_id();
    const std::string recebido_em = data_hora_texto(dia_recebido, 10 * 3600);
    for (const Linha& l : itens) {
      g.banco
          .preparar(
              "INSERT INTO compra_itens (compra_id, catalogo_id, qtd_pedida, qtd_recebida, "
              "custo_unit) VALUES (?1, ?2, ?3, ?4, ?5)")
          .com(compra, l.p->id, l.qtd, l.recebida, l.custo)
          .executar();
      // A line that received nothing writes no stock entry.
      if (l.recebida == 0) continue;
      g.banco
          .preparar(
              "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, "
              "origem_id, usuario_id, criado_em) VALUES (?1, 'entrada', ?2, ?3, 'compra', ?4, ?5, "
              "?6)")
          .com(l.p->id, l.recebida, l.custo, compra, usuario, recebido_em)
          .executar();
    }
    // Payables are written only for purchases that received goods.
    if (!recebe) continue;
    const int64_t parcelas = g.entre(1, 3);
    for (int64_t i = 1; i <= parcelas; ++i) {
      // Instalment i falls due 30 * i days after receipt, which may be past the end of the year.
      const int dia_venc = dia_recebido + static_cast<int>(30 * i);
      // Instalments due before day 335 are paid; later ones are paid on a coin flip. With receipt
      // on day 300, instalment 1 (day 330) is paid, while instalment 2 (day 360) depends on the
      // flip.
      const bool pago = dia_venc < dias_periodo - 30 || g.entre(0, 1) == 0;
      // The remainder of the division goes to the first instalment. A total of 1000 in 3
      // instalments becomes 334, 333 and 333.
      g.banco
          .preparar(
              "INSERT INTO contas_pagar (descricao, categoria, fornecedor_id, compra_id, valor, "
              "parcela, vencimento, pago_em, criado_em) "
              "VALUES (?1, 'Compras', ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
          .com(fmt::format("Compra nº {} - Distribuidora - NF {}", numero, nota), fornecedor,
               compra, total / parcelas + (i == 1 ? total % parcelas : 0),
               fmt::format("{}/{}", i, parcelas), data_texto(dia_venc),
               pago ? std::optional(data_texto(dia_venc)) : std::nullopt, recebido_em)
          .executar();
    }
  }
}

// What each stock-controlled item has available now, so that sales never take the shelf or the
// reservations below zero (as the stock writer would refuse).
std::unordered_map<int64_t, int64_t> disponivel_ler(Banco& banco) {
  std::unordered_map<int64_t, int64_t> disponivel;
  // Sale exits are stored with a negative qtd, so they subtract in this sum, while reserva and
  // liberacao are negated here. An item with no movements has no entry at all.
  auto c = banco.preparar(
      "SELECT catalogo_id, SUM(CASE WHEN tipo IN ('reserva', 'liberacao') THEN -qtd ELSE qtd END) "
      "FROM estoque_movimentos GROUP BY catalogo_id");
  while (c.passo()) disponivel[c.inteiro(0)] = c.inteiro(1);
  return disponivel;
}

// The whole catalogue is used here, services included. Only stock-controlled items are checked
// against disponivel.
void gerar_vendas(Gerador& g, const std::vector<Produto>& catalogo) {
  auto disponivel = disponivel_ler(g.banco);
  // In the order a scan of the old NOCASE index of names gave them, so that the shop generated
  // stays the very same.
  const auto clientes =
      ids_ler(g.banco, "SELECT id FROM clientes ORDER BY nome COLLATE NOCASE, id");
  const auto usuarios = ids_ler(g.banco, "SELECT id FROM usuarios WHERE perfil <> 'tecnico'");
  // Sales need at least one user; having no customers is allowed.
  if (usuarios.empty()) return;
  int64_t numero = [&] {
    auto c = g.banco.preparar("SELECT COALESCE(MAX(numero), 0) FROM vendas");
    c.uma_linha();
    return c.inteiro(0);
  }();
  const int64_t n = g.tamanho.vendas;
  // The k-th sale of a day falls between 08:00 and 18:00, so numbers grow with time.
  const auto primeira_do_dia = [&](int dia) { return (dia * n + dias_periodo - 1) / dias_periodo; };
  for (int64_t k = 0; k < n; ++k) {
    const int dia = static_cast<int>(k * dias_periodo / n);
    // This is the index of the day's first sale. With n = 400, day 1 starts at (400 + 364) / 365 =
    // 2, so sales 0 and 1 fall on day 0.
    const int64_t inicio_dia = primeira_do_dia(dia);
    const int64_t no_dia = std::max<int64_t>(primeira_do_dia(dia + 1) - inicio_dia, 1);
    // A day's sales are spread over 36'000 seconds from 08:00. With two sales in a day they fall
    // at 08:00 and 13:00. The clamp to at least 1 keeps the division from being by zero.
    const int segundos = static_cast<int>(8 * 3600 + (k - inicio_dia) * 36'000 / no_dia);
    const std::string criado = data_hora_texto(dia, segundos);
    const std::string hoje = data_texto(dia);
    // 0 stands for a sale without customer.
    const int64_t cliente =
        !clientes.empty() && g.entre(1, 10) <= 4 ? clientes[g.entre(0, clientes.size() - 1)] : 0;
    const int64_t usuario = usuarios[g.entre(0, usuarios.size() - 1)];
    // About three sales in a hundred are cancelled.
    const bool cancelada = g.entre(1, 100) <= 3;

    struct Linha {
      const Produto* p;
      std::string descricao;
      int64_t qtd;
      int64_t valor;
      int64_t desconto;
    };
    std::vector<Linha> linhas;
    int64_t subtotal = 0;
    const int quantas = static_cast<int>(g.entre(1, 3));
    for (int l = 0; l < quantas; ++l) {
      // About eight lines in ten take a catalogue item; the rest are free lines with no item.
      const Produto* p = !catalogo.empty() && g.entre(1, 10) <= 8
                             ? &catalogo[g.entre(0, catalogo.size() - 1)]
                             : nullptr;
      const int64_t qtd = g.entre(1, 3);
      if (p && p->controla) {
        // operator[] inserts 0 for an item with no movements, so such an item always turns into a
        // free line.
        int64_t& livre = disponivel[p->id];
        if (livre < qtd) {
          p = nullptr;  // sold as a free line instead
        } else {
          livre -= qtd;
        }
      }
      const int64_t valor = p && p->preco > 0 ? p->preco : g.entre(500, 20'000);
      // One line in ten gets 10% off, truncated. Quantity 3 at 1999 gives a discount of 599.
      const int64_t desconto = g.entre(1, 10) == 1 ? qtd * valor / 10 : 0;
      linhas.push_back({p, p ? p->nome : fmt::format("Acessório avulso {}", g.entre(1, 99)), qtd,
                        valor, desconto});
      subtotal += qtd * valor - desconto;
    }
    // One sale in twenty gets 5% off its subtotal.
    const int64_t desconto = g.entre(1, 20) == 1 ? subtotal / 20 : 0;
    const int64_t total = subtotal - desconto;
    g.banco
        .preparar(
            "INSERT INTO vendas (numero, cliente_id, usuario_id, subtotal, desconto, total, "
            "status, cancelado_em, cancelado_por, motivo_cancel, criado_em) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
        .com(++numero, cliente ? std::optional(cliente) : std::nullopt, usuario, subtotal, desconto,
             total, cancelada ? "cancelada" : "finalizada",
             cancelada ? std::optional(data_hora_texto(dia, segundos + 600)) : std::nullopt,
             cancelada ? std::optional(usuario) : std::nullopt, cancelada ? "Cliente desistiu" : "",
             criado)
        .executar();
    // Must be read before the item inserts, which refer to this sale id.
    const int64_t venda = g.banco.ultimo_id();
    const std::string motivo = fmt::format("Venda nº {}", numero);
    for (const Linha& l : linhas) {
      g.banco
          .preparar(
              "INSERT INTO venda_itens (venda_id, catalogo_id, descricao, qtd, valor_unit, "
              "desconto) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
          .com(venda, l.p ? std::optional(l.p->id) : std::nullopt, l.descricao, l.qtd, l.valor,
               l.desconto)
          .executar();
      // Free lines and items without stock control write no stock movement.
      if (!l.p || !l.p->controla) continue;
      auto movimento = [&](const char* tipo, int64_t qtd, const std::string& texto,
                           const std::string& quando) {
        g.banco
            .preparar(
                "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, "
                "origem_id, motivo, usuario_id, criado_em) "
                "VALUES (?1, ?2, ?3, ?4, 'venda', ?5, ?6, ?7, ?8)")
            .com(l.p->id, tipo, qtd, l.p->custo, venda, texto, usuario, quando)
            .executar();
      };
      // The exit is written with a negative quantity, which matches how disponivel_ler sums the
      // movements.
      movimento("saida", -l.qtd, motivo, criado);
      if (cancelada) {
        // A cancelled sale returns its quantity to the shelf count, so later sales can use it. The
        // devolucao is dated 600 seconds after the sale.
        disponivel[l.p->id] += l.qtd;
        movimento("devolucao", l.qtd,
                  fmt::format("Cancelamento da venda nº {}: Cliente desistiu", numero),
                  data_hora_texto(dia, segundos + 600));
      }
    }
    // Cancelled sales and sales with a total of 0 get no receipts.
    if (cancelada || total == 0) continue;
    // One payment, or two split between methods; with a customer, sometimes a part a prazo.
    const int pagamentos = g.entre(1, 4) == 1 ? 2 : 1;
    // On a split, the first part is half the total, truncated. A total of 1001 gives 500 and 501.
    const int64_t primeiro = pagamentos == 2 ? total / 2 : total;
    for (int i = 1; i <= pagamentos; ++i) {
      const int64_t valor = i == 1 ? primeiro : total - primeiro;
      // A part of 0 is skipped. A total of 1 split in two gives 0 and 1, so only one receipt is
      // written.
      if (valor < 1) continue;
      // Only the last part of a sale with a customer, one time in ten, is a prazo. Such a receipt
      // has no payment method and no payment date, and it falls due 30 days later.
      const bool a_prazo = cliente != 0 && i == pagamentos && g.entre(1, 10) == 1;
      const int64_t forma = g.entre(1, 4);
      const int dia_venc = dia + 30;
      g.banco
          .preparar(
              "INSERT INTO recebimentos (venda_id, valor, forma_pagamento_id, parcela, "
              "vencimento, pago_em, usuario_id, criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
          .com(venda, valor, a_prazo ? std::nullopt : std::optional(forma),
               fmt::format("{}/{}", i, pagamentos), a_prazo ? data_texto(dia_venc) : hoje,
               a_prazo ? std::nullopt : std::optional(hoje), usuario, criado)
          .executar();
    }
  }
}

}  // namespace

// The steps run in a set order. The minimal catalogue is seeded before the catalogue is read,
// suppliers are written before purchases, and purchases come before sales so that their stock
// entries count in what sales find available.
void gerar_compras_vendas(Gerador& g) {
  catalogo_minimo(g);
  gerar_fornecedores(g);
  const std::vector<Produto> catalogo = catalogo_ler(g.banco);
  std::vector<Produto> produtos;
  for (const Produto& p : catalogo) {
    // Purchases receive only stock-controlled products.
    if (p.controla) produtos.push_back(p);
  }
  gerar_compras(g, produtos);
  gerar_vendas(g, catalogo);
}

}  // namespace zantu::bench
