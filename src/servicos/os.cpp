/*
 * Handles service orders. Opening one runs in a single transaction: the equipment is checked
 * against the customer, the next number and the opening status are found, a history entry is
 * written, and an optional technician is added with that user's default commission. Order
 * summaries are listed through one SQL text with three access paths, an open order's fields are
 * edited and its totals recalculated, and an order's history is read. os_resumos_coletar reads the
 * columns of os_resumo_select by position, so the two must change together. For the list, the
 * search is first resolved into customer and equipment ids, and then candidatos_escolher picks the
 * path clausula_listar takes.
 */
#include "servicos/os.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/clientes.hpp"
#include "servicos/limites.hpp"
#include "servicos/os_config.hpp"
#include "servicos/os_estado.hpp"

namespace zantu {

// ---- intake check-list and priority -----------------------------------------------------------

ItemChecklist item_checklist_de_json(const Json& v) {
  // An entry needs its item text; a missing resp becomes an empty text.
  LeitorObjeto o(v);
  return ItemChecklist{o.texto("item"), o.texto_ou("resp", "")};
}

namespace {
std::vector<ItemChecklist> checklist_ler_json(const Json& v) {
  return ler_lista(v, item_checklist_de_json);
}
// On opening, a null checklist means no entries; editing reads through checklist_ler_json, which
// has no such case.
std::vector<ItemChecklist> checklist_ou_vazio(const Json& v) {
  if (v.is_null()) return {};
  return checklist_ler_json(v);
}
}  // namespace

std::string checklist_escrever(const std::vector<ItemChecklist>& itens) {
  // ordered_json keeps insertion order, so each entry is written as item and then resp, compact
  // with indent -1.
  nlohmann::ordered_json lista = nlohmann::ordered_json::array();
  for (const auto& i : itens) {
    nlohmann::ordered_json entrada = nlohmann::ordered_json::object();
    entrada["item"] = i.item;
    entrada["resp"] = i.resp;
    lista.push_back(std::move(entrada));
  }
  // Texts come from parsed JSON and are valid UTF-8; replacing keeps a stray byte from throwing.
  return lista.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void prioridade_validar(std::string_view prioridade) {
  // An exact, case-sensitive match against the four priorities; anything else fails.
  if (prioridade != "baixa" && prioridade != "normal" && prioridade != "alta" &&
      prioridade != "urgente") {
    falhar("Prioridade inválida.");
  }
}

// ---- opening --------------------------------------------------------------------------------

NovaOs nova_os_de_json(const Json& v) {
  LeitorObjeto o(v);
  NovaOs n;
  n.cliente_id = o.inteiro("cliente_id");
  n.equipamento_id = o.inteiro("equipamento_id");
  n.defeito_relatado = o.texto_ou("defeito_relatado", "");
  n.checklist_entrada = o.com("checklist_entrada", checklist_ou_vazio);
  n.obs_entrada = o.texto_ou("obs_entrada", "");
  // Opening defaults the priority to normal, while dados_os_de_json requires it.
  n.prioridade = o.texto_ou("prioridade", "normal");
  n.previsao_entrega = o.texto_opcional("previsao_entrega");
  n.tecnico_id = o.inteiro_opcional("tecnico_id");
  n.os_origem_id = o.inteiro_opcional("os_origem_id");
  return n;
}

// The next order number is one past the highest stored, but never below numero_inicial. Example: a
// highest of 41 with numero_inicial 100 gives 100, and a highest of 150 gives 151; an empty table
// gives max(1, numero_inicial), so 0 gives 1.
int64_t os_numero_proximo(Banco& banco, int64_t numero_inicial) {
  auto c = banco.preparar("SELECT MAX(numero) FROM ordens_servico");
  c.uma_linha();
  // MAX over no rows still returns one row, which holds NULL.
  const std::optional<int64_t> maior = c.inteiro_opcional(0);
  if (!maior) return std::max<int64_t>(1, numero_inicial);
  // Computed here rather than in SQL: past the last 64-bit number the engine would go on in
  // floating point and the insert would collide instead of saying why.
  const auto seguinte = soma_checada(*maior, 1);
  if (!seguinte) falhar("Não há mais números de OS disponíveis.");
  return std::max(*seguinte, numero_inicial);
}

bool os_origem_conferir(Banco& banco, int64_t os_origem_id, int64_t equipamento_id) {
  // False both for an id with no row and for an order of another equipment.
  auto c = banco.preparar(
      "SELECT EXISTS(SELECT 1 FROM ordens_servico WHERE id = ?1 AND equipamento_id = ?2)");
  c.com(os_origem_id, equipamento_id).uma_linha();
  return c.booleano(0);
}

std::optional<double> tecnico_comissao_padrao(Banco& banco, int64_t usuario_id) {
  // Only active users count; an unknown or inactive one gives none, which os_criar turns into
  // "Técnico não encontrado."
  auto c = banco.preparar("SELECT comissao_padrao_pct FROM usuarios WHERE id = ?1 AND ativo = 1");
  if (!c.com(usuario_id).passo()) return std::nullopt;
  return c.real(0);
}

int64_t os_criar(Banco& banco, const std::optional<Sessao>& sessao, const NovaOs& n) {
  // Any logged-in session may open an order; its user id goes into criado_por and into the first
  // history entry.
  const Sessao& s = sessao_exigir(sessao);
  prioridade_validar(n.prioridade);
  if (n.previsao_entrega) data_validar(*n.previsao_entrega);
  // The timestamp and the trimmed texts are prepared before the transaction, and the same agora
  // stamps both the order and its first history entry.
  const std::string agora = data_hora_agora();
  const std::string defeito = aparar(n.defeito_relatado);
  const std::string obs = aparar(n.obs_entrada);

  Transacao tx(banco);
  {
    // The equipment must exist and must belong to the chosen customer; each of the two cases fails
    // with its own text.
    auto c = banco.preparar("SELECT cliente_id FROM equipamentos WHERE id = ?1");
    if (!c.com(n.equipamento_id).passo()) falhar("Escolha o equipamento.");
    if (c.inteiro(0) != n.cliente_id) falhar("O equipamento escolhido não é deste cliente.");
  }
  const ConfigOs config = os_config_obter(banco);
  // The number is taken inside the transaction, from the configured starting number and the
  // highest one stored.
  const int64_t numero = os_numero_proximo(banco, config.numero_inicial);
  const int64_t status_id = status_por_papel(banco, "aberta");
  const std::string checklist = checklist_escrever(n.checklist_entrada);
  // A warranty origin must be an order of the same equipment, and this is checked before the
  // insert.
  if (n.os_origem_id && !os_origem_conferir(banco, *n.os_origem_id, n.equipamento_id)) {
    falhar("A OS de origem da garantia não é deste equipamento.");
  }
  // ?13 fills both criado_em and atualizado_em; garantia_dias comes from the configuration, not
  // from the request.
  banco
      .preparar(
          "INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id, prioridade, "
          "defeito_relatado, checklist_entrada, obs_entrada, previsao_entrega, garantia_dias, "
          "os_origem_id, criado_por, criado_em, atualizado_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)")
      .com(numero, n.cliente_id, n.equipamento_id, status_id, n.prioridade, defeito, checklist, obs,
           n.previsao_entrega, config.garantia_dias, n.os_origem_id, s.id, agora)
      .executar();
  // Read right after this insert, before the history and technician inserts add rows of their own.
  const int64_t id = banco.ultimo_id();

  // The history names the origin order by its number, read with os_numero_obter, not by its id.
  const std::string acao = n.os_origem_id ? fmt::format("OS aberta em garantia da OS nº {}",
                                                        os_numero_obter(banco, *n.os_origem_id))
                                          : std::string("OS aberta");
  // The first entry records the move from no status (nullopt) to the opening status.
  os_historico_registrar(banco, id, s.id, acao, std::nullopt, status_id, agora);

  if (n.tecnico_id) {
    // The commission percent is copied from the user's default at this moment, as type pct; an
    // unknown technician throws before confirmar.
    const auto pct = tecnico_comissao_padrao(banco, *n.tecnico_id);
    if (!pct) falhar("Técnico não encontrado.");
    banco
        .preparar(
            "INSERT INTO os_tecnicos (os_id, usuario_id, comissao_tipo, comissao_pct) "
            "VALUES (?1, ?2, 'pct', ?3)")
        .com(id, *n.tecnico_id, *pct)
        .executar();
  }
  tx.confirmar();
  return id;
}

// ---- summary rows ---------------------------------------------------------------------------

const std::string_view os_resumo_select =
    "SELECT o.id, o.numero, o.cliente_id, c.nome, COALESCE(NULLIF(c.whatsapp, ''), c.telefone), "
    "TRIM(e.marca || ' ' || e.modelo), e.serie_imei, o.status_id, s.nome, s.cor, s.finaliza, "
    "o.prioridade, o.defeito_relatado, o.previsao_entrega, o.total, "
    "COALESCE((SELECT GROUP_CONCAT(u.nome, ', ') FROM os_tecnicos t "
    "JOIN usuarios u ON u.id = t.usuario_id WHERE t.os_id = o.id), ''), "
    "(s.finaliza = 0 AND o.previsao_entrega IS NOT NULL "
    "AND o.previsao_entrega < date('now', 'localtime')), "
    "o.criado_em, o.data_entrega "
    "FROM ordens_servico o JOIN clientes c ON c.id = o.cliente_id "
    "JOIN equipamentos e ON e.id = o.equipamento_id JOIN status_os s ON s.id = o.status_id";

std::string os_resumo_sql(ClausulaResumo clausula) {
  // The shared SELECT, followed by one space and then the caller's clause.
  std::string sql(os_resumo_select);
  sql.push_back(' ');
  sql.append(clausula.texto());
  return sql;
}

// Reads columns by position, 0 to 18, in the order of os_resumo_select; reordering that SELECT
// means renumbering here.
std::vector<OsResumo> os_resumos_coletar(Comando& c) {
  std::vector<OsResumo> lista;
  while (c.passo()) {
    OsResumo r;
    r.id = c.inteiro(0);
    r.numero = c.inteiro(1);
    r.cliente_id = c.inteiro(2);
    r.cliente_nome = c.texto(3);
    // Column 4 holds the WhatsApp number unless it is empty, and the phone otherwise.
    r.cliente_telefone = c.texto(4);
    // Brand and model joined by a space and trimmed, so an empty model leaves no trailing blank.
    r.equipamento = c.texto(5);
    r.serie_imei = c.texto(6);
    r.status_id = c.inteiro(7);
    r.status_nome = c.texto(8);
    r.status_cor = c.texto(9);
    r.finalizada = c.booleano(10);
    r.prioridade = c.texto(11);
    r.defeito_relatado = c.texto(12);
    r.previsao_entrega = c.texto_opcional(13);
    r.total = c.inteiro(14);
    // The technicians' names joined by ", ", or an empty text when there are none.
    r.tecnicos = c.texto(15);
    // True when the status does not finalise and the forecast date is before today's local date.
    r.atrasada = c.booleano(16);
    r.criado_em = c.texto(17);
    r.data_entrega = c.texto_opcional(18);
    lista.push_back(std::move(r));
  }
  return lista;
}

Json os_resumo_para_json(const OsResumo& r) {
  // Optional dates become JSON null.
  return Json{{"id", r.id},
              {"numero", r.numero},
              {"cliente_id", r.cliente_id},
              {"cliente_nome", r.cliente_nome},
              {"cliente_telefone", r.cliente_telefone},
              {"equipamento", r.equipamento},
              {"serie_imei", r.serie_imei},
              {"status_id", r.status_id},
              {"status_nome", r.status_nome},
              {"status_cor", r.status_cor},
              {"finalizada", r.finalizada},
              {"prioridade", r.prioridade},
              {"defeito_relatado", r.defeito_relatado},
              {"previsao_entrega", r.previsao_entrega ? Json(*r.previsao_entrega) : Json()},
              {"total", r.total},
              {"tecnicos", r.tecnicos},
              {"atrasada", r.atrasada},
              {"criado_em", r.criado_em},
              {"data_entrega", r.data_entrega ? Json(*r.data_entrega) : Json()}};
}

Json os_resumos_para_json(const std::vector<OsResumo>& lista) {
  Json saida = Json::array();
  for (const auto& r : lista) saida.push_back(os_resumo_para_json(r));
  return saida;
}

// ---- list -----------------------------------------------------------------------------------

FiltroOs filtro_os_de_json(const Json& v) {
  LeitorObjeto o(v);
  FiltroOs f;
  f.busca = o.texto_ou("busca", "");
  f.status_id = o.inteiro_opcional("status_id");
  f.tecnico_id = o.inteiro_opcional("tecnico_id");
  f.cliente_id = o.inteiro_opcional("cliente_id");
  f.equipamento_id = o.inteiro_opcional("equipamento_id");
  f.inicio = o.texto_opcional("inicio");
  f.fim = o.texto_opcional("fim");
  // abertas defaults to false; every other filter stays absent when it is not sent.
  f.abertas = o.booleano_ou("abertas", false);
  return f;
}

namespace {

// What every row of the list must satisfy: the search (?1 the trimmed text, ?2 the number, ?3 and
// ?4 the ids of the customers and equipment it matches, as JSON arrays) and the filters (?5 status,
// ?6 technician, ?7 customer, ?8 equipment, ?9 and ?10 the period, ?11 only open ones).
#define OS_LISTAR_CONDICOES                                                             \
  " AND (?1 = '' OR o.numero = ?2 OR o.cliente_id IN (SELECT value FROM json_each(?3))" \
  " OR o.equipamento_id IN (SELECT value FROM json_each(?4)))"                          \
  " AND (?5 IS NULL OR o.status_id = ?5)"                                               \
  " AND (?6 IS NULL OR EXISTS (SELECT 1 FROM os_tecnicos t WHERE t.os_id = o.id"        \
  " AND t.usuario_id = ?6))"                                                            \
  " AND (?7 IS NULL OR o.cliente_id = ?7)"                                              \
  " AND (?8 IS NULL OR o.equipamento_id = ?8)"                                          \
  " AND (?9 IS NULL OR date(o.criado_em) >= ?9)"                                        \
  " AND (?10 IS NULL OR date(o.criado_em) <= ?10)"                                      \
  " AND (?11 = 0 OR o.status_id IN (SELECT id FROM status_os WHERE finaliza = 0))"

// Three ways to the same rows, one statement text; the condition false for the other ways is
// constant, so SQLite skips their branches at once.
// ?12 = 0: walk the orders from the highest number down and stop at the thousandth match (best
//   when matches are many).
// ?12 = 1: look up only the candidates named by ?13 (a number) and the JSON arrays ?14 (customers)
//   and ?15 (equipment) through their indexes, then sort them (best when they are few).
// ?12 = 2: the same from the statuses in ?16; the index is named because the planner, knowing only
//   the average count per status, would otherwise walk every order for a status that has few.
constexpr ClausulaResumo clausula_listar =
    "WHERE o.id IN ("
    "SELECT id FROM (SELECT o.id FROM ordens_servico o WHERE ?12 = 0" OS_LISTAR_CONDICOES
    " ORDER BY o.numero DESC LIMIT 1000)"
    " UNION ALL "
    "SELECT id FROM (SELECT o.id FROM ordens_servico o WHERE ?12 = 1 AND (o.numero = ?13"
    " OR o.cliente_id IN (SELECT value FROM json_each(?14))"
    " OR o.equipamento_id IN (SELECT value FROM json_each(?15)))" OS_LISTAR_CONDICOES
    " ORDER BY o.numero DESC LIMIT 1000)"
    " UNION ALL "
    "SELECT id FROM (SELECT o.id FROM ordens_servico o INDEXED BY ix_os_status WHERE ?12 = 2"
    " AND o.status_id IN (SELECT value FROM json_each(?16))" OS_LISTAR_CONDICOES
    " ORDER BY o.numero DESC LIMIT 1000))"
    " ORDER BY o.numero DESC LIMIT 1000";

#undef OS_LISTAR_CONDICOES

// Beyond these, walking the orders costs less than looking candidates up one by one.
constexpr std::size_t candidatos_maximo = 5000;
constexpr std::size_t busca_ids_maximo = 1500;  // customers and equipment matched by a search

// The search as an order number: digits only, within 64 bits (leading zeros allowed).
std::optional<int64_t> busca_numero(std::string_view busca) {
  // An empty search, or any non-digit such as a sign or a blank, gives none, and from_chars fails
  // past the int64 range. Example: "00042" gives 42, while "99999999999999999999" gives none.
  if (busca.empty()) return std::nullopt;
  for (char ch : busca) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  int64_t valor = 0;
  const auto [fim, erro] = std::from_chars(busca.data(), busca.data() + busca.size(), valor);
  if (erro != std::errc() || fim != busca.data() + busca.size()) return std::nullopt;
  return valor;
}

std::string ids_json(const std::vector<int64_t>& ids) {
  // Example: {3, 7} gives "[3,7]", and no ids give "[]", which json_each reads as no values.
  return fmt::format("[{}]", fmt::join(ids, ","));
}

// The phone followed by the WhatsApp number without "(", ")", "-" and blanks, then a plain
// substring test: the same as LIKE '%digits%' on that text, at a fraction of the cost of four
// nested replace() calls per customer.
bool telefones_contem(std::string_view telefones, std::string_view digitos) {
  // Example: "(11) 9876-5432" becomes "1198765432", which holds "98765".
  std::string limpo;
  limpo.reserve(telefones.size());
  for (char ch : telefones) {
    if (ch != '(' && ch != ')' && ch != '-' && ch != ' ') limpo.push_back(ch);
  }
  return limpo.find(digitos) != std::string::npos;
}

// Customers whose name is LIKE the pattern or, with four digits or more, whose phones hold them.
std::vector<int64_t> clientes_da_busca(Banco& banco, std::string_view padrao,
                                       std::string_view digitos) {
  std::vector<int64_t> ids;
  // With fewer than four digits, only names are compared, in SQL; otherwise every customer row is
  // read and its phones are tested here as well.
  if (digitos.size() < 4) {
    auto c = banco.preparar("SELECT id FROM clientes WHERE nome LIKE ?1");
    c.com(padrao);
    while (c.passo()) ids.push_back(c.inteiro(0));
    return ids;
  }
  auto c = banco.preparar("SELECT id, nome LIKE ?1, telefone || whatsapp FROM clientes");
  c.com(padrao);
  while (c.passo()) {
    // Column 1 is the name match computed by SQLite; column 2 is the phone text followed by the
    // WhatsApp text.
    if (c.booleano(1) || telefones_contem(c.texto(2), digitos)) ids.push_back(c.inteiro(0));
  }
  return ids;
}

std::vector<int64_t> equipamentos_da_busca(Banco& banco, std::string_view padrao) {
  auto c = banco.preparar(
      "SELECT id FROM equipamentos WHERE serie_imei LIKE ?1 OR (marca || ' ' || modelo) LIKE ?1");
  c.com(padrao);
  std::vector<int64_t> ids;
  while (c.passo()) ids.push_back(c.inteiro(0));
  return ids;
}

template <class... A>
int64_t contar(Banco& banco, std::string_view sql, const A&... valores) {
  // For queries that return one row: binds the values and returns column 0 of that row.
  auto c = banco.preparar(sql);
  c.com(valores...).uma_linha();
  return c.inteiro(0);
}

// Which way (see clausula_listar) and where it starts from.
struct Candidatos {
  // 0 means walking every order by number, the choice when nothing narrower applies.
  int64_t caminho = 0;
  std::optional<int64_t> numero;
  std::vector<int64_t> clientes, equipamentos, status;
};

// The narrowest way in among what the filter gives: a customer's or an equipment's orders, a
// search that matches few customers and equipment, or a status (or the open statuses) with few
// orders. A hint only: the rows are still held to every condition.
Candidatos candidatos_escolher(Banco& banco, const FiltroOs& f, bool com_busca,
                               const std::optional<int64_t>& numero,
                               const std::vector<int64_t>& clientes_busca,
                               const std::vector<int64_t>& equipamentos_busca) {
  Candidatos k;
  // The checks run in this order: customer filter, equipment filter, a search with few matched
  // ids, a status with few orders, and the open statuses with few orders; the first that fits is
  // taken.
  if (f.cliente_id) {
    k.caminho = 1;
    k.clientes = {*f.cliente_id};
    return k;
  }
  if (f.equipamento_id) {
    k.caminho = 1;
    k.equipamentos = {*f.equipamento_id};
    return k;
  }
  // Example: a search matching 1200 customers and 400 equipment gives 1600, which is more than
  // 1500, so it goes on to the status checks. The search number is kept only on this branch.
  if (com_busca && clientes_busca.size() + equipamentos_busca.size() <= busca_ids_maximo) {
    k.caminho = 1;
    k.numero = numero;
    k.clientes = clientes_busca;
    k.equipamentos = equipamentos_busca;
    return k;
  }
  if (f.status_id) {
    // A status with more than 5000 orders falls through to the next check.
    const auto n =
        contar(banco, "SELECT COUNT(*) FROM ordens_servico WHERE status_id = ?1", *f.status_id);
    if (n <= static_cast<int64_t>(candidatos_maximo)) {
      k.caminho = 2;
      k.status = {*f.status_id};
      return k;
    }
  }
  if (f.abertas) {
    const auto n = contar(banco,
                          "SELECT COUNT(*) FROM ordens_servico "
                          "WHERE status_id IN (SELECT id FROM status_os WHERE finaliza = 0)");
    if (n <= static_cast<int64_t>(candidatos_maximo)) {
      k.caminho = 2;
      // The ids of the open statuses are listed for ?16, the same set the count above used.
      auto c = banco.preparar("SELECT id FROM status_os WHERE finaliza = 0");
      while (c.passo()) k.status.push_back(c.inteiro(0));
      return k;
    }
  }
  return k;
}

}  // namespace

std::vector<OsResumo> os_listar(Banco& banco, const std::optional<Sessao>& sessao,
                                const FiltroOs& f) {
  sessao_exigir(sessao);
  // Trimmed once: the same text binds ?1 and builds the LIKE pattern.
  const std::string busca = aparar(f.busca);
  const std::optional<int64_t> numero = busca_numero(busca);
  std::vector<int64_t> clientes, equipamentos;
  // With no search, both id lists stay empty and bind as "[]".
  if (!busca.empty()) {
    const std::string padrao = "%" + busca + "%";
    clientes = clientes_da_busca(banco, padrao, texto_digitos(busca));
    equipamentos = equipamentos_da_busca(banco, padrao);
  }
  const Candidatos k =
      candidatos_escolher(banco, f, !busca.empty(), numero, clientes, equipamentos);
  // The arguments follow parameters ?1 to ?16 of clausula_listar in order; the result holds at
  // most 1000 orders, highest number first.
  return os_resumos_consultar(banco, clausula_listar, busca, numero, ids_json(clientes),
                              ids_json(equipamentos), f.status_id, f.tecnico_id, f.cliente_id,
                              f.equipamento_id, f.inicio, f.fim, f.abertas, k.caminho, k.numero,
                              ids_json(k.clientes), ids_json(k.equipamentos), ids_json(k.status));
}

// ---- editing --------------------------------------------------------------------------------

DadosOs dados_os_de_json(const Json& v) {
  LeitorObjeto o(v);
  // Unlike nova_os_de_json, every field but previsao_entrega is read without a default.
  DadosOs d;
  d.prioridade = o.texto("prioridade");
  d.defeito_relatado = o.texto("defeito_relatado");
  d.checklist_entrada = o.com("checklist_entrada", checklist_ler_json);
  d.obs_entrada = o.texto("obs_entrada");
  d.diagnostico = o.texto("diagnostico");
  d.laudo = o.texto("laudo");
  d.previsao_entrega = o.texto_opcional("previsao_entrega");
  d.garantia_dias = o.inteiro("garantia_dias");
  d.numero_nota = o.texto("numero_nota");
  d.desconto = o.inteiro("desconto");
  return d;
}

void os_atualizar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, const DadosOs& d) {
  const Sessao& s = sessao_exigir(sessao);
  prioridade_validar(d.prioridade);
  if (d.previsao_entrega) data_validar(*d.previsao_entrega);
  // Bounds that depend on the request alone are checked before the transaction; the discount
  // against the items' subtotal needs the stored order, so that check runs inside.
  if (d.garantia_dias < 0 || d.garantia_dias > 3650) {
    falhar("Garantia deve ficar entre 0 e 3650 dias.");
  }
  // A negative discount gets its own text, before the general bound of valor_conferir.
  if (d.desconto < 0) falhar("Desconto não pode ser negativo.");
  valor_conferir(d.desconto);
  const std::string agora = data_hora_agora();
  const std::string defeito = aparar(d.defeito_relatado);
  const std::string obs = aparar(d.obs_entrada);
  const std::string diagnostico = aparar(d.diagnostico);
  const std::string laudo = aparar(d.laudo);
  const std::string nota = aparar(d.numero_nota);

  Transacao tx(banco);
  const OsEstado estado = os_estado_carregar(banco, id);
  // A finalised order cannot be edited.
  os_finalizada_bloquear(estado.finaliza);
  const int64_t subtotal = os_subtotal_obter(banco, id);
  // Example: items worth 5000 with a discount of 6000 fail, and the message names the subtotal as
  // dinheiro_formatar writes it.
  if (d.desconto > subtotal) {
    falhar(fmt::format("Desconto maior que o valor dos itens ({}).", dinheiro_formatar(subtotal)));
  }
  const std::string checklist = checklist_escrever(d.checklist_entrada);
  banco
      .preparar(
          "UPDATE ordens_servico SET prioridade = ?1, defeito_relatado = ?2, "
          "checklist_entrada = ?3, obs_entrada = ?4, diagnostico = ?5, laudo = ?6, "
          "previsao_entrega = ?7, garantia_dias = ?8, numero_nota = ?9, desconto = ?10, "
          "atualizado_em = ?11 WHERE id = ?12")
      .com(d.prioridade, defeito, checklist, obs, diagnostico, laudo, d.previsao_entrega,
           d.garantia_dias, nota, d.desconto, agora, id)
      .executar();
  // Runs after the discount is stored, so the totals reflect it.
  os_totais_recalcular(banco, id);
  // Only a non-empty diagnosis may move the status, through os_status_automatico.
  if (!diagnostico.empty()) os_status_automatico(banco, id, s.id, agora);
  tx.confirmar();
}

// ---- history --------------------------------------------------------------------------------

Json os_historico(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  sessao_exigir(sessao);
  // Newest first, by id; the LEFT JOINs keep an entry whose status or user has no row, with null
  // in that field.
  auto c = banco.preparar(
      "SELECT h.id, h.acao, sd.nome, sp.nome, u.nome, h.criado_em FROM os_historico h "
      "LEFT JOIN status_os sd ON sd.id = h.status_de "
      "LEFT JOIN status_os sp ON sp.id = h.status_para "
      "LEFT JOIN usuarios u ON u.id = h.usuario_id "
      "WHERE h.os_id = ?1 ORDER BY h.id DESC");
  c.com(id);
  // Turns an absent text into JSON null.
  auto opcional = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(); };
  Json lista = Json::array();
  while (c.passo()) {
    lista.push_back({{"id", c.inteiro(0)},
                     {"acao", c.texto(1)},
                     {"status_de", opcional(c.texto_opcional(2))},
                     {"status_para", opcional(c.texto_opcional(3))},
                     {"usuario_nome", opcional(c.texto_opcional(4))},
                     {"criado_em", c.texto(5)}});
  }
  return lista;
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Each row gives the command's name, its kind and a flag, plus a handler that parses the arguments
// and calls the service; os_criar answers with the new id.
constexpr LinhaComando linhas[] = {
    {"os_atualizar", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const DadosOs d = argumento(c.args, "d", dados_os_de_json);
       os_atualizar(*c.banco, c.sessao, id, d);
       return saida::Valor{nullptr};
     }},
    {"os_criar", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const NovaOs n = argumento(c.args, "n", nova_os_de_json);
       return saida::Valor{os_criar(*c.banco, c.sessao, n)};
     }},
    {"os_historico", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{os_historico(*c.banco, c.sessao, id)};
     }},
    {"os_listar", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const FiltroOs f = argumento(c.args, "f", filtro_os_de_json);
       // The summaries are turned into a JSON array here, after os_listar returns them.
       return saida::Valor{os_resumos_para_json(os_listar(*c.banco, c.sessao, f))};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_os() {
  return linhas;
}

}  // namespace zantu
