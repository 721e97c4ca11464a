// The customers of a large shop with their equipment, and two years of service orders: statuses
// as the engine leaves them (finished ones delivered and paid), items, technicians, history lines
// and the receipts, spread over the orders that charge something.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gerador/gerador.hpp"

namespace zantu::bench {

namespace {

// First names for individual (PF) customers; a company (PJ) name is built from two sobrenomes
// only. Each draw through sortear is uniform over the 40 entries.
constexpr std::array<std::string_view, 40> nomes = {
    "Ana",     "Bruno",   "Carla",   "Daniel",   "Eduarda", "Felipe",   "Gabriela", "Heitor",
    "Isabela", "João",    "Karina",  "Lucas",    "Mariana", "Nicolas",  "Olívia",   "Paulo",
    "Queila",  "Rafael",  "Sabrina", "Thiago",   "Úrsula",  "Vinícius", "Wesley",   "Yasmin",
    "Zeca",    "Antônio", "Beatriz", "Caio",     "Débora",  "Enzo",     "Fernanda", "Gustavo",
    "Helena",  "Igor",    "Júlia",   "Leonardo", "Manuela", "Otávio",   "Patrícia", "Renato"};

constexpr std::array<std::string_view, 40> sobrenomes = {
    "Silva",   "Santos",     "Oliveira", "Souza",      "Rodrigues", "Ferreira", "Alves",
    "Pereira", "Lima",       "Gomes",    "Costa",      "Ribeiro",   "Martins",  "Carvalho",
    "Almeida", "Lopes",      "Soares",   "Fernandes",  "Vieira",    "Barbosa",  "Rocha",
    "Dias",    "Nascimento", "Andrade",  "Moreira",    "Nunes",     "Marques",  "Machado",
    "Mendes",  "Freitas",    "Cardoso",  "Ramos",      "Gonçalves", "Santana",  "Teixeira",
    "Moraes",  "Correia",    "Pinto",    "Cavalcanti", "Batista"};

// Area codes drawn uniformly by telefone; 11 sits in three of the twelve slots, so it comes up for
// about a quarter of the numbers.
constexpr std::array<int, 12> ddds = {11, 11, 11, 21, 31, 41, 47, 51, 61, 71, 81, 85};

// One equipment type with four brand/model pairs: marcas[i] goes with modelos[i], and
// gerar_clientes draws a single index i for both so a brand never gets another brand's model.
struct Modelos {
  int64_t tipo_id;  // seeded equipment types: 1 Celular, 2 Tablet, 3 Notebook, 4 Computador,
                    // 5 Videogame, 6 TV / Monitor
  std::array<std::string_view, 4> marcas;
  std::array<std::string_view, 4> modelos;
};

constexpr std::array<Modelos, 6> modelos = {{
    {1,
     {"Samsung", "Motorola", "Apple", "Xiaomi"},
     {"Galaxy A54", "Moto G84", "iPhone 13", "Redmi Note 12"}},
    {2, {"Samsung", "Apple", "Lenovo", "Multilaser"}, {"Galaxy Tab A8", "iPad 9", "Tab M10", "M9"}},
    {3,
     {"Dell", "Lenovo", "Acer", "Asus"},
     {"Inspiron 15", "IdeaPad 3", "Aspire 5", "VivoBook 15"}},
    {4,
     {"Positivo", "Dell", "HP", "Montado"},
     {"Master D380", "OptiPlex 3080", "ProDesk 400", "Gamer"}},
    {5, {"Sony", "Microsoft", "Nintendo", "Sony"}, {"PS4 Slim", "Xbox One S", "Switch", "PS5"}},
    {6, {"LG", "Samsung", "TCL", "Philco"}, {"43UR8750", "UN50CU7700", "50P735", "PTV32"}},
}};

// One of these is drawn as defeito_relatado for every order.
constexpr std::array<std::string_view, 8> defeitos = {
    "Não liga",     "Tela quebrada", "Não carrega",    "Bateria viciada",
    "Caiu na água", "Sem som",       "Travando muito", "Esquentando"};

// Descriptions for service lines; a third of them are replaced by an active catalogue service's
// name and id in gerar_os.
constexpr std::array<std::string_view, 8> servicos = {
    "Troca de tela",   "Troca de bateria", "Troca de conector",     "Limpeza química",
    "Reparo de placa", "Formatação",       "Troca de alto-falante", "Atualização de software"};

// Descriptions for part lines; parts never get a catalogo_id.
constexpr std::array<std::string_view, 6> pecas = {"Tela",         "Bateria",   "Conector de carga",
                                                   "Alto-falante", "Cabo flex", "Película"};

// Users written by gerar_usuarios: 1 the administrator, 2 to 6 technicians, 7 to 9 attendants.
constexpr int64_t primeiro_tecnico = 2, ultimo_tecnico = 6;
// Attendants open the orders (criado_por), approve or refuse budgets and take the receipts;
// technicians move orders through diagnosis and work.
constexpr int64_t primeiro_atendente = 7, ultimo_atendente = 9;

// Status ids as seeded: 1 Aberta … 9 Cancelada.
enum Status : int64_t {
  // Each later value is one more than the one before, so this order must match the seeded ids:
  // gerar_os relies on it in comparisons such as status >= aguardando_aprovacao.
  aberta = 1,
  diagnostico,
  aguardando_aprovacao,
  execucao,
  aguardando_peca,
  pronta,
  devolucao,
  entregue,
  cancelada
};

// entre is inclusive at both ends, so 0..N-1 gives every element the same chance.
template <class T, std::size_t N>
const T& sortear(Gerador& g, const std::array<T, N>& a) {
  return a[static_cast<std::size_t>(g.entre(0, N - 1))];
}

// The {:04} and {:03} fields zero-pad, so ddd 21 with draws 123 and 4567 gives "(21) 90123-4567"
// for a mobile, and ddd 11 with 7 and 42 gives "(11) 3007-0042" for a landline.
std::string telefone(Gerador& g, bool celular) {
  const int ddd = sortear(g, ddds);
  if (celular) return fmt::format("({}) 9{:04}-{:04}", ddd, g.entre(0, 9999), g.entre(0, 9999));
  return fmt::format("({}) 3{:03}-{:04}", ddd, g.entre(0, 999), g.entre(0, 9999));
}

// Read back from the equipamentos table, so each order points at an equipment that exists and at
// that equipment's owner.
struct Equip {
  int64_t id;
  int64_t cliente_id;
};

// receitas is how many receipts the payment is split into: it starts at 1 and is raised by the
// spreading loop, never beyond valor, so every part is at least one centavo.
struct Receber {
  int64_t os_id;
  int64_t valor;    // what is paid in total, split over the receipts
  int64_t momento;  // epoch seconds of the payment
  int64_t receitas = 1;
};

}  // namespace

// Customers get explicit ids from 1, and their creation times rise evenly with the id. With 30,000
// customers, passo is 76,032,000 / 30,000 = 2,534 s, so the last one is created about 20 days
// before agora, before most of the orders.
void gerar_clientes(Gerador& g) {
  const int64_t agora = g.agora;
  const int64_t inicio = agora - 900 * 86'400;  // a little before the first order
  // std::max only keeps the division defined when the size asks for no customers; the loop then
  // writes nothing.
  const int64_t passo = 880 * 86'400 / std::max<int64_t>(1, g.tamanho.clientes);
  constexpr const char* sql_cliente =
      "INSERT INTO clientes (id, tipo, nome, telefone, whatsapp, email, criado_em) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime(?7, 'unixepoch', 'localtime'))";
  constexpr const char* sql_equip =
      "INSERT INTO equipamentos (cliente_id, tipo_id, marca, modelo, serie_imei, acessorios, "
      "criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime(?7, 'unixepoch', 'localtime'))";
  for (int64_t id = 1; id <= g.tamanho.clientes; ++id) {
    // About 8 customers in 100 are companies.
    const bool pj = g.entre(1, 100) <= 8;
    const std::string nome =
        pj ? fmt::format("{} {} Ltda", sortear(g, sobrenomes), sortear(g, sobrenomes))
           : fmt::format("{} {} {}", sortear(g, nomes), sortear(g, sobrenomes),
                         sortear(g, sobrenomes));
    // A missing phone or e-mail is written as an empty string, not as NULL.
    const std::string fixo = g.entre(1, 100) <= 50 ? telefone(g, false) : std::string();
    const std::string whatsapp = g.entre(1, 100) <= 85 ? telefone(g, true) : std::string();
    const std::string email =
        g.entre(1, 100) <= 40 ? fmt::format("cliente{}@exemplo.com.br", id) : std::string();
    const int64_t criado = inicio + id * passo;
    g.banco.preparar(sql_cliente)
        .com(id, pj ? "PJ" : "PF", nome, fixo, whatsapp, email, criado)
        .executar();
    // The second draw runs only when the first misses: 60% one equipment, 0.4 × 0.75 = 30% two,
    // 10% three.
    const int64_t quantos = g.entre(1, 100) <= 60 ? 1 : (g.entre(1, 100) <= 75 ? 2 : 3);
    for (int64_t k = 0; k < quantos; ++k) {
      const Modelos& m = modelos[static_cast<std::size_t>(
          std::min<int64_t>(g.entre(0, 9), 5))];  // phones are the bulk of the work
      // The same index picks both the brand and the model.
      const auto i = static_cast<std::size_t>(g.entre(0, 3));
      // Phones get a 15-digit number starting with 35; every other type gets "SN" and eight hex
      // digits, which is enough for any value up to 0xFFFFFFFF.
      const std::string serie =
          m.tipo_id == 1 ? fmt::format("35{:07}{:06}", g.entre(0, 9'999'999), g.entre(0, 999'999))
                         : fmt::format("SN{:08X}", g.entre(0, 0xFFFFFFFF));
      // Equipment shares its owner's creation time; half of them come with a charger listed.
      g.banco.preparar(sql_equip)
          .com(id, m.tipo_id, m.marcas[i], m.modelos[i], serie, g.entre(0, 1) ? "Carregador" : "",
               criado)
          .executar();
    }
  }
}

// Orders draw from the equipment already in the database, so this step needs gerar_clientes to
// have run.
void gerar_os(Gerador& g) {
  std::vector<Equip> equipamentos;
  {
    auto c = g.banco.preparar("SELECT id, cliente_id FROM equipamentos ORDER BY id");
    while (c.passo()) equipamentos.push_back({c.inteiro(0), c.inteiro(1)});
  }
  // Without equipment or orders nothing is written, and this also keeps the division by ordens
  // below defined.
  if (equipamentos.empty() || g.tamanho.ordens <= 0) return;

  // ?1 fills both id and numero. NULLIF(?, 0) turns the 0 used for "none" into NULL, so date() and
  // datetime() store NULL for a missing forecast, delivery, approval or refusal.
  constexpr const char* sql_os =
      "INSERT INTO ordens_servico (id, numero, cliente_id, equipamento_id, status_id, prioridade, "
      "defeito_relatado, checklist_entrada, diagnostico, previsao_entrega, garantia_dias, "
      "data_entrega, subtotal, desconto, total, aprovado_em, recusado_em, motivo_recusa, "
      "taxa_diagnostico, criado_por, criado_em, atualizado_em) "
      "VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, date(NULLIF(?9, 0), 'unixepoch', "
      "'localtime'), 90, date(NULLIF(?10, 0), 'unixepoch', 'localtime'), ?11, ?12, ?13, "
      "datetime(NULLIF(?14, 0), 'unixepoch', 'localtime'), "
      "datetime(NULLIF(?15, 0), 'unixepoch', 'localtime'), ?16, ?17, ?18, "
      "datetime(?19, 'unixepoch', 'localtime'), datetime(?20, 'unixepoch', 'localtime'))";
  constexpr const char* sql_item =
      "INSERT INTO os_itens (os_id, tipo, catalogo_id, descricao, qtd, valor_unit, desconto) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
  // A third of the service lines name one of the catalogue's services (parts stay free lines: a
  // catalogue part would need its stock movements).
  std::vector<std::pair<int64_t, std::string>> servicos_catalogo;
  {
    // At most 200 active services, by id; with none, every service line keeps a free description.
    auto c = g.banco.preparar(
        "SELECT id, nome FROM catalogo WHERE tipo = 'servico' AND ativo = 1 ORDER BY id LIMIT 200");
    while (c.passo()) servicos_catalogo.emplace_back(c.inteiro(0), c.texto(1));
  }
  constexpr const char* sql_tecnico =
      "INSERT INTO os_tecnicos (os_id, usuario_id, comissao_tipo, comissao_pct, comissao_fixo) "
      "VALUES (?1, ?2, ?3, ?4, ?5)";
  // One technician in ten is paid a fixed amount per order.
  const auto tecnico_gravar = [&](int64_t os_id, int64_t usuario) {
    // Percentage technicians get 10%; fixed ones get 10 to 50 times 100 centavos.
    const bool fixo = g.entre(1, 10) == 1;
    g.banco.preparar(sql_tecnico)
        .com(os_id, usuario, fixo ? "fixo" : "pct", fixo ? 0.0 : 10.0,
             fixo ? g.entre(10, 50) * 100 : int64_t{0})
        .executar();
  };
  constexpr const char* sql_historico =
      "INSERT INTO os_historico (os_id, usuario_id, acao, status_de, status_para, criado_em) "
      "VALUES (?1, ?2, ?3, ?4, ?5, datetime(?6, 'unixepoch', 'localtime'))";

  const int64_t agora = g.agora;
  const int64_t dois_anos = 730 * 86'400;
  const int64_t inicio = agora - dois_anos;
  // With 100,000 orders, 63,072,000 / 100,000 = 630 s per order slot.
  const int64_t passo = dois_anos / g.tamanho.ordens;
  std::vector<Receber> receber;
  // At most one payment per order.
  receber.reserve(static_cast<std::size_t>(g.tamanho.ordens));

  // One history line; de and para stay empty for lines that are not status changes.
  struct Linha {
    int64_t usuario;
    std::string_view acao;
    std::optional<int64_t> de, para;
    int64_t momento;
  };
  // Cleared and refilled for every order so its storage is reused.
  std::vector<Linha> linhas;
  struct Item {
    bool peca;
    std::optional<int64_t> catalogo_id;
    std::string_view descricao;
    int64_t qtd, valor, desconto;
  };
  std::vector<Item> itens;

  for (int64_t id = 1; id <= g.tamanho.ordens; ++id) {
    // A uniform draw over equipment, so customers with more equipment get more orders.
    const Equip& eq = equipamentos[static_cast<std::size_t>(
        g.entre(0, static_cast<int64_t>(equipamentos.size()) - 1))];
    // Each order lies in its own slot plus up to half a slot of jitter, so creation times rise
    // with the id: with passo 630, order 1 falls 0 to 315 s after inicio.
    const int64_t criado = inicio + (id - 1) * passo + g.entre(0, passo / 2);
    const int64_t idade_dias = (agora - criado) / 86'400;

    int64_t status = entregue;
    const int64_t s = g.entre(1, 100);
    // Orders older than a month have finished: 90% delivered, 7% cancelled, 3% returned.
    if (idade_dias > 30) {
      status = s <= 90 ? entregue : (s <= 97 ? cancelada : devolucao);
    } else {
      // lower_bound finds the first limit not below s, and its index plus one is the status. s =
      // 41 lands on 55 at index 3, giving execucao. The shares are 10, 15, 15, 15, 10, 15, 5, 12
      // and 3 percent for statuses 1 to 9.
      constexpr std::array<int64_t, 9> limites = {10, 25, 40, 55, 65, 80, 85, 97, 100};
      status = 1 + (std::lower_bound(limites.begin(), limites.end(), s) - limites.begin());
    }
    const bool aprovado =
        status == execucao || status == aguardando_peca || status == pronta || status == entregue;
    const bool recusado = status == devolucao;
    // Returned orders are included: they were budgeted before the customer refused.
    const bool com_itens = status >= aguardando_aprovacao && status != cancelada;

    // The steps of the order's life, each some hours to two days after the one before, never past
    // now.
    int64_t momento = criado;
    // Clamping at agora means a recent order may have several steps at exactly the present.
    const auto avancar = [&] {
      momento = std::min(agora, momento + g.entre(2 * 3'600, 2 * 86'400));
      return momento;
    };
    const int64_t atendente = g.entre(primeiro_atendente, ultimo_atendente);
    const int64_t tecnico = g.entre(primeiro_tecnico, ultimo_tecnico);
    linhas.clear();
    linhas.push_back({atendente, "OS aberta", std::nullopt, aberta, criado});
    // Cancelled orders skip diagnosis and go straight from aberta to cancelada via the closing
    // line below.
    if (status != aberta && status != cancelada) {
      linhas.push_back(
          {tecnico, "Status alterado automaticamente", aberta, diagnostico, avancar()});
    }
    // Epoch seconds; 0 for none (written as NULL).
    int64_t aprovado_em = 0, recusado_em = 0;
    // anterior is the last status written, so each status line starts where the previous one
    // ended.
    int64_t anterior = status == cancelada || status == aberta ? aberta : diagnostico;
    if (status >= aguardando_aprovacao && status != cancelada) {
      linhas.push_back({tecnico, "Status alterado", anterior, aguardando_aprovacao, avancar()});
      anterior = aguardando_aprovacao;
    }
    // The approval line and the move to execucao share the approval instant.
    if (aprovado) {
      aprovado_em = avancar();
      linhas.push_back({atendente, "Orçamento aprovado", std::nullopt, std::nullopt, aprovado_em});
      linhas.push_back({atendente, "Status alterado", anterior, execucao, aprovado_em});
      anterior = execucao;
      if (status == pronta || status == entregue) {
        linhas.push_back({tecnico, "Status alterado", anterior, pronta, avancar()});
        anterior = pronta;
      }
    } else if (recusado) {
      recusado_em = avancar();
      linhas.push_back(
          {atendente, "Orçamento não aprovado", std::nullopt, std::nullopt, recusado_em});
    }
    // Writes the move into the final status when the path did not reach it, e.g. pronta to
    // entregue or execucao to aguardando_peca. For aberta and diagnostico, anterior already equals
    // status and nothing is added.
    if (status != anterior) {
      linhas.push_back({atendente, "Status alterado", anterior, status, avancar()});
    }
    // The last history instant becomes atualizado_em and, for delivered orders, the delivery date.
    const int64_t atualizado = linhas.back().momento;

    itens.clear();
    int64_t subtotal = 0;
    if (com_itens) {
      const int64_t n_itens = g.entre(1, 3);
      for (int64_t k = 0; k < n_itens; ++k) {
        // The first item is always a service; later ones are parts half the time.
        const bool peca = k > 0 && g.entre(0, 1) == 1;
        const int64_t qtd = peca && g.entre(1, 10) == 1 ? 2 : 1;
        // Prices are whole multiples of 100 centavos.
        const int64_t valor = peca ? g.entre(20, 600) * 100 : g.entre(50, 400) * 100;
        // Every service is worth at least 5,000 centavos, so the subtotal stays positive after the
        // 500-centavo item discounts.
        const int64_t desconto_item = g.entre(1, 10) == 1 ? 500 : 0;
        std::optional<int64_t> catalogo_id;
        std::string_view descricao = peca ? sortear(g, pecas) : sortear(g, servicos);
        // A third of the service lines take a catalogue service's id and name.
        if (!peca && !servicos_catalogo.empty() && g.entre(1, 3) == 1) {
          const auto& [sid, nome] = servicos_catalogo[static_cast<std::size_t>(
              g.entre(0, static_cast<int64_t>(servicos_catalogo.size()) - 1))];
          catalogo_id = sid;
          descricao = nome;
        }
        itens.push_back({peca, catalogo_id, descricao, qtd, valor, desconto_item});
        subtotal += qtd * valor - desconto_item;
      }
    }
    // One order in ten gets a discount of 1,000 centavos, or the whole subtotal when that is
    // smaller.
    const int64_t desconto =
        subtotal > 0 && g.entre(1, 10) == 1 ? std::min<int64_t>(subtotal, 1'000) : 0;
    const int64_t taxa = recusado && g.entre(0, 1) == 1 ? g.entre(30, 80) * 100 : 0;
    // A refused order still stores its items' subtotal but charges only the diagnosis fee, which
    // half of them have; otherwise its total is 0.
    const int64_t total = recusado ? taxa : subtotal - desconto;
    const bool com_previsao = g.entre(1, 10) <= 7;
    // Seven orders in ten have a delivery forecast 3 to 10 days after creation; 0 means none.
    const int64_t previsao = com_previsao ? criado + g.entre(3, 10) * 86'400 : 0;
    const int64_t entrega = status == entregue ? atualizado : 0;

    // The order row is written before its items, technicians and history, which refer to its id.
    // Priority: 5% urgente; the second draw runs only otherwise, so 19% alta and 76% normal.
    g.banco.preparar(sql_os)
        .com(id, eq.cliente_id, eq.id, status,
             g.entre(1, 20) == 1 ? "urgente" : (g.entre(1, 5) == 1 ? "alta" : "normal"),
             sortear(g, defeitos), R"([{"item":"Liga","resp":"sim"}])",
             status >= aguardando_aprovacao && status != cancelada ? "Avaliado na bancada" : "",
             previsao, entrega, subtotal, desconto, total, aprovado_em, recusado_em,
             recusado ? "Cliente achou caro" : "", taxa, atendente, criado, atualizado)
        .executar();
    for (const Item& i : itens) {
      g.banco.preparar(sql_item)
          .com(id, i.peca ? "peca" : "servico", i.catalogo_id, i.descricao, i.qtd, i.valor,
               i.desconto)
          .executar();
    }
    // Nine orders in ten past aberta get a technician, and 5% of those a second one, the next id
    // with 6 wrapping to 2.
    if (status != aberta && g.entre(1, 100) <= 90) {
      tecnico_gravar(id, tecnico);
      if (g.entre(1, 100) <= 5) {
        tecnico_gravar(id, tecnico == ultimo_tecnico ? primeiro_tecnico : tecnico + 1);
      }
    }
    for (const Linha& l : linhas) {
      g.banco.preparar(sql_historico)
          .com(id, l.usuario, l.acao, l.de, l.para, l.momento)
          .executar();
    }

    // Delivered and ready orders are paid in full; work in progress took a deposit.
    if (total > 0 && (status == entregue || status == pronta || status == execucao ||
                      status == aguardando_peca || (recusado && taxa > 0))) {
      // Delivered, ready and refused orders pay the total; work in progress pays half, at least 1.
      // Refused orders have no approval instant and pay at their last step.
      const bool inteiro = status == entregue || status == pronta || recusado;
      receber.push_back(
          {id, inteiro ? total : std::max<int64_t>(1, total / 2),
           status == entregue ? atualizado : (aprovado_em ? aprovado_em : atualizado)});
    }
  }

  // The receipts: one per paying order, the rest spread at random, so that some orders are paid in
  // several parts (never more parts than centavos). Those the sales already wrote count.
  if (receber.empty()) return;
  // The receipts still allowed under the size's total after those already in the table, never
  // below 0.
  const int64_t cota = [&] {
    auto c = g.banco.preparar("SELECT COUNT(*) FROM recebimentos");
    c.uma_linha();
    return std::max<int64_t>(0, g.tamanho.recebimentos - c.inteiro(0));
  }();
  // The extra parts beyond one per order; when the quota is smaller than the number of paying
  // orders this is negative and no order is split.
  int64_t restantes = cota - static_cast<int64_t>(receber.size());
  int64_t cabem = 0;
  // An order of valor centavos takes at most valor - 1 extra parts. Capping restantes by the sum
  // guarantees the random loop below always finds room and ends.
  for (const Receber& r : receber) cabem += r.valor - 1;
  restantes = std::min(restantes, cabem);
  while (restantes > 0) {
    Receber& r =
        receber[static_cast<std::size_t>(g.entre(0, static_cast<int64_t>(receber.size()) - 1))];
    if (r.receitas < r.valor) {
      ++r.receitas;
      --restantes;
    }
  }
  constexpr const char* sql_recebimento =
      "INSERT INTO recebimentos (os_id, valor, forma_pagamento_id, parcela, vencimento, pago_em, "
      "usuario_id, criado_em) VALUES (?1, ?2, ?3, ?4, date(?5, 'unixepoch', 'localtime'), "
      "date(NULLIF(?6, 0), 'unixepoch', 'localtime'), ?7, datetime(?8, 'unixepoch', "
      "'localtime'))";
  int64_t gravados = 0;
  for (const Receber& r : receber) {
    // When the quota runs out, the later orders get no receipts; with a quota of 0 none are
    // written.
    if (gravados >= cota) break;
    const int64_t partes = std::min(r.receitas, cota - gravados);
    int64_t falta = r.valor;
    for (int64_t k = 0; k < partes; ++k) {
      // Each part is valor / partes and the last takes what is left: 1,001 in 3 parts gives 333,
      // 333 and 335.
      const int64_t valor = k + 1 == partes ? falta : std::max<int64_t>(1, r.valor / partes);
      falta -= valor;
      // One in ten is on credit: due a month later, not yet paid, without a method until then.
      const bool a_prazo = g.entre(1, 10) == 1;
      // Parts of one payment fall a day apart, never after agora.
      const int64_t quando = std::min(agora, r.momento + k * 86'400);
      const int64_t forma = g.entre(1, 4);
      // Credit parts bind no payment method, are due 30 days after the moment, and have 0 for
      // pago_em, which NULLIF stores as NULL.
      g.banco.preparar(sql_recebimento)
          .com(r.os_id, valor, a_prazo ? std::nullopt : std::optional(forma),
               fmt::format("{}/{}", k + 1, partes), a_prazo ? quando + 30 * 86'400 : quando,
               a_prazo ? int64_t{0} : quando, g.entre(primeiro_atendente, ultimo_atendente), quando)
          .executar();
      ++gravados;
    }
  }
}

}  // namespace zantu::bench
