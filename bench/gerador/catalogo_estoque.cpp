// The catalogue of a large shop and its stock history: mostly products that control stock, some
// services, a few inactive items, and movements whose signs and balances the stock writer would
// have accepted (the reserved quantity never goes below zero, nor the shelf).
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "gerador/gerador.hpp"

namespace zantu::bench {

namespace {

// Indexed together with categorias: the part drawn for an item also picks its category at the same
// position, so both arrays must keep 24 entries in the same order.
constexpr std::array<std::string_view, 24> pecas = {"Tela",
                                                    "Bateria",
                                                    "Conector de carga",
                                                    "Cabo flex",
                                                    "Alto-falante",
                                                    "Câmera traseira",
                                                    "Tampa traseira",
                                                    "Película",
                                                    "Capa",
                                                    "Carregador",
                                                    "Cabo USB",
                                                    "Fone",
                                                    "Placa de carga",
                                                    "Botão power",
                                                    "Microfone",
                                                    "Vibracall",
                                                    "Gaveta do chip",
                                                    "Memória",
                                                    "SSD",
                                                    "Teclado",
                                                    "Cooler",
                                                    "Fonte",
                                                    "Dobradiça",
                                                    "Touchpad"};

// Repeated names ("Áudio", "Diversos", "Carcaças", "Teclados") let several parts share one
// category.
constexpr std::array<std::string_view, 24> categorias = {
    "Telas",         "Baterias",  "Conectores",   "Flex",         "Áudio",    "Câmeras",
    "Carcaças",      "Películas", "Capas",        "Carregadores", "Cabos",    "Fones",
    "Placas",        "Botões",    "Áudio",        "Diversos",     "Diversos", "Memórias",
    "Armazenamento", "Teclados",  "Refrigeração", "Fontes",       "Carcaças", "Teclados"};

// Drawn with g.entre(0, 5), so the draw's bounds must follow this array's size.
constexpr std::array<std::string_view, 6> servicos = {
    "Troca de", "Reparo de", "Limpeza de", "Instalação de", "Diagnóstico de", "Recuperação de"};

constexpr std::array<std::string_view, 8> linhas_modelo = {"A", "G", "K", "M", "N", "S", "X", "Z"};

// Drawn uniformly from four slots, so "UN" comes out three times in four.
constexpr std::array<std::string_view, 4> unidades = {"UN", "UN", "UN", "pç"};

// Running balances of one stock-controlled item while its history is generated: fisico is on the
// shelf, reservado is held for orders, and fisico - reservado is what may leave or be reserved.
struct ItemGerado {
  int64_t id;
  int64_t custo;
  int64_t fisico = 0;
  int64_t reservado = 0;
};

// One row of estoque_movimentos before insertion; origem_id stays empty only for breakage
// adjustments, and instante becomes a date through datetime(?9, 'unixepoch').
struct MovimentoGerado {
  int64_t catalogo_id;
  std::string_view tipo;
  int64_t qtd;
  int64_t custo_unit;
  std::string_view origem;
  std::optional<int64_t> origem_id;
  std::string motivo;
  int64_t usuario_id;
  int64_t instante;  // Unix time
};

void gerar_itens_e_movimentos(Gerador& g) {
  const int64_t n_itens = g.tamanho.catalogo;
  std::vector<ItemGerado> controlados;
  controlados.reserve(static_cast<std::size_t>(n_itens));

  // Borrowing a statement from the connection's cache for each row hands back the one prepared
  // statement, reset.
  constexpr const char* sql_item =
      "INSERT INTO catalogo (id, tipo, nome, codigo_barras, categoria, unidade, preco, "
      "custo_medio, estoque_minimo, controla_estoque, comissionavel, ativo, criado_em) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, datetime(?13, 'unixepoch'))";
  constexpr const char* sql_movimento =
      "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, origem_id, "
      "motivo, usuario_id, criado_em) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, datetime(?9, 'unixepoch'))";
  // Every g.entre call consumes the generator, so moving or adding a draw here changes every later
  // item and movement.
  for (int64_t id = 1; id <= n_itens; ++id) {
    const bool servico = g.entre(1, 100) <= 15;
    const auto peca = static_cast<std::size_t>(g.entre(0, pecas.size() - 1));
    const auto linha = linhas_modelo[static_cast<std::size_t>(g.entre(0, 7))];
    const std::string modelo = fmt::format("{}{} {}", linha, g.entre(1, 99), g.entre(100, 999));
    const bool ativo = g.entre(1, 100) > 5;
    // Services never control stock; about 88% of products do.
    const bool controla = !servico && g.entre(1, 100) <= 88;
    const int64_t custo = servico ? 0 : g.entre(200, 60'000);
    // Price is 1.5 to 3.0 times cost with integer division: cost 1,000 drawn with 23 gives 23,000
    // / 10 = 2,300.
    const int64_t preco = servico ? g.entre(3'000, 40'000) : custo * g.entre(15, 30) / 10;
    const std::string nome =
        servico ? fmt::format("{} {} {}", servicos[static_cast<std::size_t>(g.entre(0, 5))],
                              pecas[peca], modelo)
                : fmt::format("{} {}", pecas[peca], modelo);
    // Products get "789" plus the id padded to ten digits (id 42 gives "7890000000042"), unique
    // because ids are; services have no barcode.
    const std::string codigo = servico ? std::string() : fmt::format("789{:010}", id);
    // Creation times step 1,000 seconds per id, so items are created in id order.
    g.banco.preparar(sql_item)
        .com(id, servico ? "servico" : "produto", nome, codigo,
             servico ? std::string_view("Serviços") : categorias[peca],
             unidades[static_cast<std::size_t>(g.entre(0, 3))], preco, custo,
             controla ? g.entre(0, 10) : int64_t{0}, controla, g.entre(1, 100) <= 90, ativo,
             int64_t{1'600'000'000} + id * 1'000)
        .executar();
    // Only these items get movements, each starting with zero on the shelf and zero reserved.
    if (controla) controlados.push_back({id, custo});
  }
  // Without this, sortear_item would index an empty vector.
  if (controlados.empty()) return;

  // A few items sell much more than the rest; which ones has nothing to do with their names.
  std::vector<std::size_t> posicao(controlados.size());
  std::iota(posicao.begin(), posicao.end(), 0);
  // posicao maps a popularity rank to an item; shuffling it keeps popularity unrelated to id and
  // name.
  std::shuffle(posicao.begin(), posicao.end(), g.aleatorio);
  std::uniform_real_distribution<double> uniforme(0.0, 1.0);
  const auto sortear_item = [&]() -> ItemGerado& {
    const double u = uniforme(g.aleatorio);
    // Squaring u skews the rank toward zero: u below 0.5 (half the draws) gives a rank in the
    // first quarter; with 1,000 items, u = 0.3 gives rank 90.
    const auto r = static_cast<std::size_t>(u * u * static_cast<double>(controlados.size()));
    // The clamp keeps a rank that rounding pushes to the size inside the vector.
    return controlados[posicao[std::min(r, controlados.size() - 1)]];
  };

  // Three years of history, in time order, items interleaved as they happen in a shop.
  const int64_t inicio = 1'640'000'000;
  // 94,608,000 seconds is three 365-day years; with 1,000,000 movements the integer step is 94
  // seconds, and max guards a count of zero.
  const int64_t passo = 94'608'000 / std::max<int64_t>(1, g.tamanho.movimentos);
  for (int64_t i = 0; i < g.tamanho.movimentos; ++i) {
    ItemGerado& item = sortear_item();
    const int64_t sorteio = g.entre(1, 100);
    const int64_t q = g.entre(1, 5);
    const int64_t livre = item.fisico - item.reservado;
    // A purchase receipt unless the draw and the balances allow something else.
    MovimentoGerado m{.catalogo_id = item.id,
                      .tipo = "entrada",
                      .qtd = q * g.entre(2, 6),
                      .custo_unit = item.custo,
                      .origem = "compra",
                      .origem_id = g.entre(1, 5'000),
                      .motivo = {},
                      .usuario_id = g.entre(1, 9),
                      .instante = inicio + i * passo};
    // Draws 1-45 ask for a sale or OS exit and 46-60 for a reservation; when free stock is short a
    // low draw falls through to the later branches, e.g. draw 30 with free 1, q 3 and reserved 2
    // becomes a release of 2, and a draw no branch accepts stays a purchase entry.
    if (sorteio <= 45 && livre >= q) {
      const bool venda = g.entre(0, 1) == 0;
      m.tipo = "saida";
      m.qtd = -q;
      m.origem = venda ? "venda" : "os";
      m.origem_id = g.entre(1, venda ? 50'000 : 100'000);
      m.motivo = fmt::format("{} nº {}", venda ? "Venda" : "OS", *m.origem_id);
    } else if (sorteio <= 60 && livre >= q) {
      m.tipo = "reserva";
      m.qtd = q;
      m.origem = "os";
      m.origem_id = g.entre(1, 100'000);
      m.motivo = fmt::format("OS nº {}", *m.origem_id);
    } else if (sorteio <= 70 && item.reservado > 0) {
      m.tipo = "liberacao";
      // A release never exceeds what is reserved, so reservado stays at or above zero.
      m.qtd = -std::min(q, item.reservado);
      m.origem = "os";
      m.origem_id = g.entre(1, 100'000);
      m.motivo = fmt::format("OS nº {}", *m.origem_id);
    } else if (sorteio <= 73) {
      // Returns go on the shelf whatever the balances.
      m.tipo = "devolucao";
      m.qtd = q;
      m.origem = "venda";
      m.origem_id = g.entre(1, 50'000);
      m.motivo = fmt::format("Cancelamento da venda nº {}: desistência", *m.origem_id);
    } else if (sorteio <= 76 && livre > 0) {
      m.tipo = "ajuste";
      m.qtd = -1;
      m.origem = "ajuste";
      m.origem_id = std::nullopt;
      m.motivo = "Quebra";
    }
    // Reservations and releases move only the reserved quantity; every other type moves the shelf,
    // keeping fisico >= reservado >= 0 throughout.
    if (m.tipo == "reserva" || m.tipo == "liberacao") {
      item.reservado += m.qtd;
    } else {
      item.fisico += m.qtd;
    }
    // preparar hands back the same cached statement for each row, reset, so the SQL is compiled
    // once.
    g.banco.preparar(sql_movimento)
        .com(m.catalogo_id, m.tipo, m.qtd, m.custo_unit, m.origem, m.origem_id, m.motivo,
             m.usuario_id, m.instante)
        .executar();
  }
}

}  // namespace

void gerar_catalogo_estoque(Gerador& g) {
  // The index on catalogo_id takes its entries in random order: with the default page cache the
  // engine spends its time spilling pages to the WAL and reading them back.
  const auto pragma_ler = [&](const char* sql) {
    auto c = g.banco.preparar(sql);
    c.uma_linha();
    return c.inteiro(0);
  };
  // The current setting is read first so it can be put back after generation.
  const int64_t cache = pragma_ler("PRAGMA cache_size");
  // A negative cache_size is in KiB in SQLite, so this is 512 MiB, enough to keep the randomly
  // ordered catalogo_id index pages in memory.
  g.banco.executar_lote("PRAGMA cache_size = -524288");
  gerar_itens_e_movimentos(g);
  g.banco.executar_lote(fmt::format("PRAGMA cache_size = {}", cache));
}

}  // namespace zantu::bench
