#include "servicos/os/os_lista.hpp"

#include <fmt/format.h>

#include <charconv>
#include <unordered_map>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/busca.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/buscas.hpp"

namespace zantu {

constexpr Campo campos_filtro_os[] = {
    {"busca", TipoCampo::texto, Leitura::padrao, comprimento::linha},
    {"status_id", TipoCampo::inteiro, Leitura::opcional},
    {"tecnico_id", TipoCampo::inteiro, Leitura::opcional},
    {"cliente_id", TipoCampo::inteiro, Leitura::opcional},
    {"equipamento_id", TipoCampo::inteiro, Leitura::opcional},
    {"inicio", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"fim", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"abertas", TipoCampo::booleano, Leitura::padrao},
};
constexpr Registro registro_filtro_os{"FiltroOs", campos_filtro_os};

FiltroOs filtro_os_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_filtro_os);
  FiltroOs f;
  f.busca = o.texto_ou("busca", "");
  f.status_id = o.inteiro_opcional("status_id");
  f.tecnico_id = o.inteiro_opcional("tecnico_id");
  f.cliente_id = o.inteiro_opcional("cliente_id");
  f.equipamento_id = o.inteiro_opcional("equipamento_id");
  f.inicio = o.texto_opcional("inicio");
  f.fim = o.texto_opcional("fim");
  f.abertas = o.booleano_ou("abertas", false);
  return f;
}

namespace {

// What every row of the list must satisfy: the search (?1 the trimmed text, ?2 the number, ?3 and
// ?4 the ids of the customers and equipment that hold every word, ?17 those of the orders whose
// customer and equipment hold them between them, as JSON arrays) and the filters (?5 status, ?6
// technician, ?7 customer, ?8 equipment, ?9 and ?10 the period, ?11 only open ones).
#define OS_LISTAR_CONDICOES                                                             \
  " AND (?1 = '' OR o.numero = ?2 OR o.cliente_id IN (SELECT value FROM json_each(?3))" \
  " OR o.equipamento_id IN (SELECT value FROM json_each(?4))"                           \
  " OR o.id IN (SELECT value FROM json_each(?17)))"                                     \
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
// ?12 = 1: look up only the candidates named by ?13 (a number) and the JSON arrays ?14 (customers),
//   ?15 (equipment) and ?18 (orders) through their indexes, then sort them (best when they are
//   few).
// ?12 = 2: the same from the statuses in ?16; the index is named because the planner, knowing only
//   the average count per status, would otherwise walk every order for a status that has few.
constexpr ClausulaResumo clausula_listar =
    "WHERE o.id IN ("
    "SELECT id FROM (SELECT o.id FROM ordens_servico o WHERE ?12 = 0" OS_LISTAR_CONDICOES
    " ORDER BY o.numero DESC LIMIT 1000)"
    " UNION ALL "
    "SELECT id FROM (SELECT o.id FROM ordens_servico o WHERE ?12 = 1 AND (o.numero = ?13"
    " OR o.cliente_id IN (SELECT value FROM json_each(?14))"
    " OR o.equipamento_id IN (SELECT value FROM json_each(?15))"
    " OR o.id IN (SELECT value FROM json_each(?18)))" OS_LISTAR_CONDICOES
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
  if (busca.empty()) return std::nullopt;
  for (char ch : busca) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  int64_t valor = 0;
  const auto [fim, erro] = std::from_chars(busca.data(), busca.data() + busca.size(), valor);
  if (erro != std::errc() || fim != busca.data() + busca.size()) return std::nullopt;
  return valor;
}

std::string ids_para_json(const std::vector<int64_t>& ids) {
  return fmt::format("[{}]", fmt::join(ids, ","));
}

// What a search matched: the customers and the equipment that hold every word, and the orders whose
// customer and equipment hold them between them.
struct Achados {
  std::vector<int64_t> clientes, equipamentos, ordens;
};

// The rows of `sql` (an id and the mask of the words it holds, for the rows that hold any), split
// into those that hold every word and the mask of the others.
void mascaras_ler(Banco& banco, std::string_view sql, const std::string& busca, uint64_t todas,
                  std::vector<int64_t>& inteiros, std::unordered_map<int64_t, uint64_t>& partes) {
  auto c = banco.preparar(sql);
  c.com(busca);
  while (c.passo()) {
    const auto m = static_cast<uint64_t>(c.inteiro(1));
    if (m == todas) {
      inteiros.push_back(c.inteiro(0));
    } else {
      partes.emplace(c.inteiro(0), m);
    }
  }
}

// Each word in the customer's folded name or, from four digits on, in his phones' digits (a phone
// typed in pieces too); or in the equipment's folded brand and model or serial.
Achados achados_da_busca(Banco& banco, const std::string& busca) {
  buscas_atualizar(banco);
  const Busca b(busca);
  const uint64_t todas = b.todas();
  Achados a;
  std::unordered_map<int64_t, uint64_t> clientes, equipamentos;
  mascaras_ler(banco,
               "SELECT id, busca_achadas(?1, 4, busca_telefones, busca_nome) FROM clientes "
               "WHERE busca_achadas(?1, 4, busca_telefones, busca_nome) <> 0",
               busca, todas, a.clientes, clientes);
  mascaras_ler(banco,
               "SELECT id, busca_achadas(?1, 0, NULL, busca) FROM equipamentos "
               "WHERE busca_achadas(?1, 0, NULL, busca) <> 0",
               busca, todas, a.equipamentos, equipamentos);
  if (clientes.empty() || equipamentos.empty()) return a;
  // Words shared between an order's customer and its equipment: the orders of the side that
  // holds fewer, each judged by both.
  const bool por_equipamento = equipamentos.size() <= clientes.size();
  std::vector<int64_t> ids;
  for (const auto& [id, m] : por_equipamento ? equipamentos : clientes) ids.push_back(id);
  auto c = banco.preparar(por_equipamento
                              ? "SELECT o.id, o.cliente_id, o.equipamento_id FROM ordens_servico o "
                                "WHERE o.equipamento_id IN (SELECT value FROM json_each(?1))"
                              : "SELECT o.id, o.cliente_id, o.equipamento_id FROM ordens_servico o "
                                "WHERE o.cliente_id IN (SELECT value FROM json_each(?1))");
  c.com(ids_para_json(ids));
  while (c.passo()) {
    const auto ic = clientes.find(c.inteiro(1));
    const auto ie = equipamentos.find(c.inteiro(2));
    if (ic != clientes.end() && ie != equipamentos.end() && (ic->second | ie->second) == todas) {
      a.ordens.push_back(c.inteiro(0));
    }
  }
  return a;
}

template <class... A>
int64_t contar(Banco& banco, std::string_view sql, const A&... valores) {
  auto c = banco.preparar(sql);
  c.com(valores...).uma_linha();
  return c.inteiro(0);
}

// Which way (see clausula_listar) and where it starts from.
struct Candidatos {
  int64_t caminho = 0;
  std::optional<int64_t> numero;
  std::vector<int64_t> clientes, equipamentos, ordens, status;
};

// The narrowest way in among what the filter gives: a customer's or an equipment's orders, a
// search that matches few customers and equipment, or a status (or the open statuses) with few
// orders. A hint only: the rows are still held to every condition.
Candidatos candidatos_escolher(Banco& banco, const FiltroOs& f, bool com_busca,
                               const std::optional<int64_t>& numero, const Achados& achados) {
  Candidatos k;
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
  if (com_busca && achados.clientes.size() + achados.equipamentos.size() + achados.ordens.size() <=
                       busca_ids_maximo) {
    k.caminho = 1;
    k.numero = numero;
    k.clientes = achados.clientes;
    k.equipamentos = achados.equipamentos;
    k.ordens = achados.ordens;
    return k;
  }
  if (f.status_id) {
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
      auto c = banco.preparar("SELECT id FROM status_os WHERE finaliza = 0");
      while (c.passo()) k.status.push_back(c.inteiro(0));
      return k;
    }
  }
  return k;
}

}  // namespace

TextoJson os_listar(Banco& banco, const std::optional<Sessao>& sessao, const FiltroOs& f) {
  sessao_exigir(sessao);
  const std::string busca = aparar(f.busca);
  const std::optional<int64_t> numero = busca_numero(busca);
  Achados achados;
  if (!busca.empty()) achados = achados_da_busca(banco, busca);
  const Candidatos k = candidatos_escolher(banco, f, !busca.empty(), numero, achados);
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  os_resumos_para_json(e, banco, data_hoje(), clausula_listar, busca, numero,
                       ids_para_json(achados.clientes), ids_para_json(achados.equipamentos),
                       f.status_id, f.tecnico_id, f.cliente_id, f.equipamento_id, f.inicio, f.fim,
                       f.abertas, k.caminho, k.numero, ids_para_json(k.clientes),
                       ids_para_json(k.equipamentos), ids_para_json(k.status),
                       ids_para_json(achados.ordens), ids_para_json(k.ordens));
  return std::move(e).terminar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"os_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {campo_registro("f", registro_filtro_os)},
     [](const Chamada& c) -> SaidaComando {
       const FiltroOs f = argumento(c.args, "f", filtro_os_de_json);
       return saida::Valor{os_listar(*c.banco, c.sessao, f)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_os_lista() {
  return linhas;
}

}  // namespace zantu
