/*
 * Opens, edits and lists service orders. JSON payloads are read through field schemas into NovaOs
 * and DadosOs. os_criar checks the device, the check-list bound, the order number and any warranty
 * origin inside one transaction, then inserts the order, its first history line and an optional
 * technician. os_atualizar rewrites an order's editable data and recalculates its totals. The
 * summary and history readers write rows through EscritorJson. The command table returned by
 * linhas_os binds os_atualizar, os_criar and os_historico to their argument schemas, effects and
 * handlers.
 */
#include "servicos/os/os.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os_config.hpp"
#include "servicos/os/os_estado.hpp"
#include "servicos/os/os_sentido.hpp"

namespace zantu {

// ---- intake check-list and priority -----------------------------------------------------------

constexpr Campo campos_item_checklist[] = {
    {"item", TipoCampo::texto, Leitura::obrigatoria, comprimento::linha},
    {"resp", TipoCampo::texto, Leitura::padrao, comprimento::linha},
};
// LeitorRegistro checks each check-list entry against these two fields before
// item_checklist_de_json reads them.
constexpr Registro registro_item_checklist{"ItemChecklist", campos_item_checklist};

// item must be present; a missing resp becomes an empty string.
ItemChecklist item_checklist_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_item_checklist);
  return ItemChecklist{o.texto("item"), o.texto_ou("resp", "")};
}

namespace {
std::vector<ItemChecklist> checklist_de_json(const Json& v) {
  return ler_lista(v, item_checklist_de_json);
}
// A null check-list on opening means no items, so the list reader is never handed a null.
std::vector<ItemChecklist> checklist_ou_vazio(const Json& v) {
  if (v.is_null()) return {};
  return checklist_de_json(v);
}
}  // namespace

// Returns a compact array in which each object keeps item before resp, e.g.
// [{"item":"Tela","resp":"sim"}]. An empty vector gives [].
std::string checklist_texto(const std::vector<ItemChecklist>& itens) {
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

// Matching is exact and case-sensitive, so "Alta" or " alta" is rejected.
void prioridade_validar(std::string_view prioridade) {
  if (prioridade != "baixa" && prioridade != "normal" && prioridade != "alta" &&
      prioridade != "urgente") {
    falhar("Prioridade inválida.");
  }
}

// ---- opening --------------------------------------------------------------------------------

constexpr Campo campos_nova_os[] = {
    {"cliente_id", TipoCampo::inteiro},
    {"equipamento_id", TipoCampo::inteiro},
    {"defeito_relatado", TipoCampo::texto, Leitura::padrao, 1000},
    campo_lista("checklist_entrada", registro_item_checklist, lista_guardada_teto, Leitura::padrao),
    {"obs_entrada", TipoCampo::texto, Leitura::padrao, 1000},
    {"prioridade", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"previsao_entrega", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"tecnico_id", TipoCampo::inteiro, Leitura::opcional},
    {"os_origem_id", TipoCampo::inteiro, Leitura::opcional},
};
constexpr Registro registro_nova_os{"NovaOs", campos_nova_os};

// Absent texts default to empty and prioridade defaults to "normal". Absent optional ids and the
// forecast stay empty, so later checks and joins are skipped.
NovaOs nova_os_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_nova_os);
  NovaOs n;
  n.cliente_id = o.inteiro("cliente_id");
  n.equipamento_id = o.inteiro("equipamento_id");
  n.defeito_relatado = o.texto_ou("defeito_relatado", "");
  n.checklist_entrada = o.com("checklist_entrada", checklist_ou_vazio);
  n.obs_entrada = o.texto_ou("obs_entrada", "");
  n.prioridade = o.texto_ou("prioridade", "normal");
  n.previsao_entrega = o.texto_opcional("previsao_entrega");
  n.tecnico_id = o.inteiro_opcional("tecnico_id");
  n.os_origem_id = o.inteiro_opcional("os_origem_id");
  return n;
}

// Takes the larger of the next number and the configured start. With MAX 41 and start 1000 it
// gives 1000; with MAX 1200 it gives 1201. An empty table gives the start, or 1 when the start is
// below 1.
int64_t os_numero_proximo(Banco& banco, int64_t numero_inicial) {
  auto c = banco.preparar("SELECT MAX(numero) FROM ordens_servico");
  c.uma_linha();
  const std::optional<int64_t> maior = c.inteiro_opcional(0);
  if (!maior) return std::max<int64_t>(1, numero_inicial);
  // Computed here rather than in SQL: past the last 64-bit number the engine would go on in
  // floating point and the insert would collide instead of saying why.
  const auto seguinte = soma_checada(*maior, 1);
  if (!seguinte) falhar("Não há mais números de OS disponíveis.");
  return std::max(*seguinte, numero_inicial);
}

// True only when the origin order exists and belongs to the same device as the new one.
bool os_origem_conferir(Banco& banco, int64_t os_origem_id, int64_t equipamento_id) {
  auto c = banco.preparar(
      "SELECT EXISTS(SELECT 1 FROM ordens_servico WHERE id = ?1 AND equipamento_id = ?2)");
  c.com(os_origem_id, equipamento_id).uma_linha();
  return c.booleano(0);
}

// An inactive or unknown user gives nullopt, which os_criar reports as a technician not found.
std::optional<double> tecnico_comissao_padrao(Banco& banco, int64_t usuario_id) {
  auto c = banco.preparar("SELECT comissao_padrao_pct FROM usuarios WHERE id = ?1 AND ativo = 1");
  if (!c.com(usuario_id).passo()) return std::nullopt;
  return c.real(0);
}

// Returns the new order's id. Input checks run before the transaction opens. confirmar is the last
// step, after every database check and insert.
int64_t os_criar(Banco& banco, const std::optional<Sessao>& sessao, const NovaOs& n) {
  const Sessao& s = sessao_exigir(sessao);
  prioridade_validar(n.prioridade);
  if (n.previsao_entrega) data_validar(*n.previsao_entrega);
  const std::string agora = data_hora_agora();
  const std::string defeito = aparar(n.defeito_relatado);
  const std::string obs = aparar(n.obs_entrada);

  Transacao tx(banco);
  {
    // Having no row means the device id is unknown. A device owned by another client is refused,
    // so an order never pairs a client with someone else's device.
    auto c = banco.preparar("SELECT cliente_id FROM equipamentos WHERE id = ?1");
    if (!c.com(n.equipamento_id).passo()) falhar("Escolha o equipamento.");
    if (c.inteiro(0) != n.cliente_id) falhar("O equipamento escolhido não é deste cliente.");
  }
  {
    // The order's check-list is copied from its device's type, which may keep more lines than
    // the bound from before it.
    auto c = banco.preparar("SELECT " ZANTU_ITENS_JSON(
        "t.checklist_padrao") " FROM equipamentos e "
                              "LEFT JOIN tipos_equipamento t ON t.id = e.tipo_id WHERE e.id = ?1");
    // Thanks to the LEFT JOIN, a device with no type still yields a row. Its count is the previous
    // bound given to lista_conferir.
    c.com(n.equipamento_id).uma_linha();
    lista_conferir(n.checklist_entrada.size(), static_cast<std::size_t>(c.inteiro(0)),
                   checklist_itens_maximo, "O check-list");
  }
  const ConfigOs config = os_config_obter(banco);
  // The number is read inside the transaction that inserts it, so the MAX and the INSERT belong to
  // the same unit of work.
  const int64_t numero = os_numero_proximo(banco, config.numero_inicial);
  const int64_t status_id = status_por_papel(banco, "aberta");
  const std::string checklist = checklist_texto(n.checklist_entrada);
  // The warranty origin is checked only when one is given, and only against this device.
  if (n.os_origem_id && !os_origem_conferir(banco, *n.os_origem_id, n.equipamento_id)) {
    falhar("A OS de origem da garantia não é deste equipamento.");
  }
  // ?13 fills both timestamps, so a new order's criado_em equals its atualizado_em. The warranty
  // days come from the configuration at opening.
  banco
      .preparar(
          "INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id, prioridade, "
          "defeito_relatado, checklist_entrada, obs_entrada, previsao_entrega, garantia_dias, "
          "os_origem_id, criado_por, criado_em, atualizado_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)")
      .com(numero, n.cliente_id, n.equipamento_id, status_id, n.prioridade, defeito, checklist, obs,
           n.previsao_entrega, config.garantia_dias, n.os_origem_id, s.id, agora)
      .executar();
  const int64_t id = banco.ultimo_id();

  // A warranty order's history names the origin by its visible number, not by its id.
  const std::string acao = n.os_origem_id ? fmt::format("OS aberta em garantia da OS nº {}",
                                                        os_numero_obter(banco, *n.os_origem_id))
                                          : std::string("OS aberta");
  // The first history line has no previous status and goes to the status whose role is "aberta".
  os_historico_registrar(banco, id, s.id, acao, std::nullopt, status_id, agora);

  if (n.tecnico_id) {
    const auto pct = tecnico_comissao_padrao(banco, *n.tecnico_id);
    if (!pct) falhar("Técnico não encontrado.");
    // The technician is stored with a percentage commission copied from the user's default at this
    // moment.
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

namespace {
// Every summary query shares these joins, so an order missing its client, device or status row is
// left out.
constexpr std::string_view os_resumo_de =
    "FROM ordens_servico o JOIN clientes c ON c.id = o.cliente_id "
    "JOIN equipamentos e ON e.id = o.equipamento_id JOIN status_os s ON s.id = o.status_id ";
}  // namespace

// The clause's text is appended after the joins, and colunas_os_resumo puts its SELECT list in
// front.
std::string os_resumo_sql(ClausulaResumo clausula) {
  std::string resto(os_resumo_de);
  resto.append(clausula.texto());
  return colunas_os_resumo.selecionar(resto);
}

// k maps each column name to its index in the shared column list, so the reads do not depend on
// column order.
void os_resumo_para_json(EscritorJson& e, const Comando& c, std::string_view hoje) {
  constexpr const auto& k = colunas_os_resumo;
  const bool finalizada = c.booleano(k["s.finaliza"]);
  const std::optional<std::string_view> previsao = c.vista_opcional(k["o.previsao_entrega"]);
  e.objeto();
  // Both are canonical YYYY-MM-DD, so their byte order is their calendar order.
  e.campo("atrasada", !finalizada && previsao && *previsao < hoje);
  e.campo("cliente_id", c.inteiro(k["o.cliente_id"]));
  e.campo("cliente_nome", c.vista(k["c.nome"]));
  e.campo("cliente_telefone", c.vista(k["cliente_telefone"]));
  e.campo("criado_em", c.vista(k["o.criado_em"]));
  e.campo("data_entrega", c.vista_opcional(k["o.data_entrega"]));
  e.campo("defeito_relatado", c.vista(k["o.defeito_relatado"]));
  e.campo("equipamento", c.vista(k["equipamento"]));
  e.campo("finalizada", finalizada);
  e.campo("id", c.inteiro(k["o.id"]));
  e.campo("numero", c.inteiro(k["o.numero"]));
  e.campo("previsao_entrega", previsao);
  e.campo("prioridade", c.vista(k["o.prioridade"]));
  e.campo("serie_imei", c.vista(k["e.serie_imei"]));
  e.campo("status_cor", c.vista(k["s.cor"]));
  e.campo("status_id", c.inteiro(k["o.status_id"]));
  e.campo("status_nome", c.vista(k["s.nome"]));
  e.campo("tecnicos", c.vista(k["tecnicos"]));
  e.campo("total", c.inteiro(k["o.total"]));
  e.fim_objeto();
}

// ---- editing --------------------------------------------------------------------------------

constexpr Campo campos_dados_os[] = {
    {"prioridade", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"defeito_relatado", TipoCampo::texto, Leitura::obrigatoria, 1000},
    campo_lista("checklist_entrada", registro_item_checklist, lista_guardada_teto),
    {"obs_entrada", TipoCampo::texto, Leitura::obrigatoria, 1000},
    {"diagnostico", TipoCampo::texto, Leitura::obrigatoria, 3000},
    {"laudo", TipoCampo::texto, Leitura::obrigatoria, 3000},
    {"previsao_entrega", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"garantia_dias", TipoCampo::inteiro},
    {"numero_nota", TipoCampo::texto, Leitura::obrigatoria, 30},
    {"desconto", TipoCampo::inteiro},
};
constexpr Registro registro_dados_os{"DadosOs", campos_dados_os};

// Unlike opening, every text here is read with o.texto and has no default.
DadosOs dados_os_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_dados_os);
  DadosOs d;
  d.prioridade = o.texto("prioridade");
  d.defeito_relatado = o.texto("defeito_relatado");
  d.checklist_entrada = o.com("checklist_entrada", checklist_de_json);
  d.obs_entrada = o.texto("obs_entrada");
  d.diagnostico = o.texto("diagnostico");
  d.laudo = o.texto("laudo");
  d.previsao_entrega = o.texto_opcional("previsao_entrega");
  d.garantia_dias = o.inteiro("garantia_dias");
  d.numero_nota = o.texto("numero_nota");
  d.desconto = o.inteiro("desconto");
  return d;
}

// Rejects a warranty outside 0..3650 days or a negative discount before touching the database.
// Trimmed texts are what get stored.
void os_atualizar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, const DadosOs& d) {
  const Sessao& s = sessao_exigir(sessao);
  prioridade_validar(d.prioridade);
  if (d.previsao_entrega) data_validar(*d.previsao_entrega);
  if (d.garantia_dias < 0 || d.garantia_dias > 3650) {
    falhar("Garantia deve ficar entre 0 e 3650 dias.");
  }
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
  // A finished order is refused before any write.
  os_finalizada_bloquear(estado.finaliza);
  // The subtotal is read inside the transaction, so the discount is compared with the current
  // items. A subtotal of 5000 with a discount of 6000 fails, and the message shows the formatted
  // subtotal.
  const int64_t subtotal = os_subtotal_obter(banco, id);
  if (d.desconto > subtotal) {
    falhar(fmt::format("Desconto maior que o valor dos itens ({}).", dinheiro_formatar(subtotal)));
  }
  {
    auto c = banco.preparar(
        "SELECT " ZANTU_ITENS_JSON("checklist_entrada") " FROM ordens_servico WHERE id = ?1");
    c.com(id).uma_linha();
    // The bound compares the new list with the count the order already stores.
    lista_conferir(d.checklist_entrada.size(), static_cast<std::size_t>(c.inteiro(0)),
                   checklist_itens_maximo, "O check-list");
  }
  const std::string checklist = checklist_texto(d.checklist_entrada);
  banco
      .preparar(
          "UPDATE ordens_servico SET prioridade = ?1, defeito_relatado = ?2, "
          "checklist_entrada = ?3, obs_entrada = ?4, diagnostico = ?5, laudo = ?6, "
          "previsao_entrega = ?7, garantia_dias = ?8, numero_nota = ?9, desconto = ?10, "
          "atualizado_em = ?11 WHERE id = ?12")
      .com(d.prioridade, defeito, checklist, obs, diagnostico, laudo, d.previsao_entrega,
           d.garantia_dias, nota, d.desconto, agora, id)
      .executar();
  // Totals are recalculated only after the row holds the new discount.
  os_totais_recalcular(banco, id);
  // A diagnosis left empty after trimming skips the automatic status step.
  if (!diagnostico.empty()) os_status_automatico(banco, id, s.id, agora);
  tx.confirmar();
}

// ---- history --------------------------------------------------------------------------------

namespace {
// A history line: sd names the status it left, sp the one it went to.
constexpr Colunas colunas_historico{"h.id",    "h.acao", "sd.nome",
                                    "sp.nome", "u.nome", "h.criado_em"};
}  // namespace

// Lists newest first. The LEFT JOINs keep lines with no status or user, and those fields come out
// null.
TextoJson os_historico(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  sessao_exigir(sessao);
  // Being static, the query text is built once and reused on later calls.
  static const std::string sql = colunas_historico.selecionar(
      "FROM os_historico h LEFT JOIN status_os sd ON sd.id = h.status_de "
      "LEFT JOIN status_os sp ON sp.id = h.status_para "
      "LEFT JOIN usuarios u ON u.id = h.usuario_id "
      "WHERE h.os_id = ?1 ORDER BY h.id DESC");
  auto c = banco.preparar(sql);
  c.com(id);
  constexpr const auto& k = colunas_historico;
  EscritorJson e;
  e.lista();
  while (c.passo()) {
    e.objeto();
    e.campo("acao", c.vista(k["h.acao"]));
    e.campo("criado_em", c.vista(k["h.criado_em"]));
    e.campo("id", c.inteiro(k["h.id"]));
    e.campo("status_de", c.vista_opcional(k["sd.nome"]));
    e.campo("status_para", c.vista_opcional(k["sp.nome"]));
    e.campo("usuario_nome", c.vista_opcional(k["u.nome"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// The order opened, by the number the clerk finds in the list.
std::optional<std::string> os_aberta(Banco& banco, const Json& resposta) {
  // Reads the id from the command's reply. Having no id or no matching order gives nullopt.
  const auto numero =
      inteiro_do_id(banco, "SELECT numero FROM ordens_servico WHERE id = ?1", resposta);
  if (!numero) return std::nullopt;
  // The number is zero-padded to six digits, e.g. 42 becomes "OS 000042".
  return fmt::format("OS {:06}", *numero);
}

// Ties the opening command to its fixed description, its hint and os_aberta, which names the order
// that was opened.
constexpr SentidoEscrita sentido_abertura{descricao_fixa<"A abertura da OS", true>,
                                          "Confira na lista de OS.", os_aberta,
                                          "A OS anterior já foi aberta"};

// Each row gives the command name, its kind, remote handling, effect, argument schema and handler,
// plus an optional sentido. Only os_historico, a read, has none.
constexpr LinhaComando linhas[] = {
    {"os_atualizar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}, campo_registro("d", registro_dados_os)},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       // d is parsed with registro_dados_os, the same schema the row declares for it.
       const DadosOs d = argumento(c.args, "d", dados_os_de_json);
       os_atualizar(*c.banco, c.sessao, id, d);
       // An update has no value to return, so the reply is null.
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
    {"os_criar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("n", registro_nova_os)},
     [](const Chamada& c) -> SaidaComando {
       const NovaOs n = argumento(c.args, "n", nova_os_de_json);
       // The reply is the new order's id, which os_aberta uses to look up its number.
       return saida::Valor{os_criar(*c.banco, c.sessao, n)};
     },
     &sentido_abertura},
    {"os_historico",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{os_historico(*c.banco, c.sessao, id)};
     }},
};

}  // namespace

// The span points at the namespace-scope array, so it stays valid for the whole program.
std::span<const LinhaComando> linhas_os() {
  return linhas;
}

}  // namespace zantu
