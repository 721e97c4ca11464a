#pragma once
// Service orders: opening one (number, opening status, warranty days, first technician, intake
// check-list), the list with its search and filters, editing, and reading the history. Also the
// summary row that every list of orders in the program shows (the OS screen, the dashboard, the
// stalled-orders report), so that all of them compute the same fields the same way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// ---- intake check-list and priority -----------------------------------------------------------

// One answer of the intake check-list; `resp` is kept as given ("sim", "nao" or empty).
struct ItemChecklist {
  std::string item;
  std::string resp;
};

// `item` required, `resp` empty when absent.
ItemChecklist item_checklist_de_json(const Json& v);
// The stored form: compact JSON, one {"item":…,"resp":…} per entry in the given order, keys in that
// order, non-ASCII written as UTF-8; an empty list is "[]".
std::string checklist_texto(const std::vector<ItemChecklist>& itens);

// Exactly "baixa", "normal", "alta" or "urgente", else "Prioridade inválida.".
void prioridade_validar(std::string_view prioridade);

// ---- opening --------------------------------------------------------------------------------

struct NovaOs {
  int64_t cliente_id = 0;
  int64_t equipamento_id = 0;
  std::string defeito_relatado;
  std::vector<ItemChecklist> checklist_entrada;
  std::string obs_entrada;
  std::string prioridade = "normal";
  std::optional<std::string> previsao_entrega;
  std::optional<int64_t> tecnico_id;
  std::optional<int64_t> os_origem_id;  // the order whose warranty this one continues
};

// `cliente_id` and `equipamento_id` required; the rest take the defaults above.
NovaOs nova_os_de_json(const Json& v);

// Answers the new order's id. Number, row, history line and technician are one transaction: a
// failure leaves no row and consumes no number.
int64_t os_criar(Banco& banco, const std::optional<Sessao>& sessao, const NovaOs& n);

// One more than the highest number in use, never below `numero_inicial`.
int64_t os_numero_proximo(Banco& banco, int64_t numero_inicial);
// Whether order `os_origem_id` exists and is of this equipment.
bool os_origem_conferir(Banco& banco, int64_t os_origem_id, int64_t equipamento_id);
// The default commission of an active user (any profile); nothing for an inactive or unknown id.
std::optional<double> tecnico_comissao_padrao(Banco& banco, int64_t usuario_id);

// ---- summary rows ---------------------------------------------------------------------------

// The summary row, OsResumo: id, numero, cliente_id, cliente_nome, cliente_telefone (the WhatsApp
// number when there is one, else the phone), equipamento (brand and model), serie_imei, status_id,
// status_nome, status_cor, finalizada, prioridade, defeito_relatado, previsao_entrega (or null),
// total, tecnicos (names joined by ", "), atrasada (not finished and expected before today),
// criado_em, data_entrega (or null).
//
// The shared select: those fields but `atrasada`, in that order, over
//   ordens_servico o JOIN clientes c JOIN equipamentos e JOIN status_os s
// with no WHERE, ORDER BY or LIMIT. The aliases are part of the contract. A caller that reads a
// column of the row itself (the stalled-orders report, its id) finds it in this list.
inline constexpr Colunas colunas_os_resumo{
    "o.id",
    "o.numero",
    "o.cliente_id",
    "c.nome",
    "COALESCE(NULLIF(c.whatsapp, ''), c.telefone) AS cliente_telefone",
    "TRIM(e.marca || ' ' || e.modelo) AS equipamento",
    "e.serie_imei",
    "o.status_id",
    "s.nome",
    "s.cor",
    "s.finaliza",
    "o.prioridade",
    "o.defeito_relatado",
    "o.previsao_entrega",
    "o.total",
    "COALESCE((SELECT GROUP_CONCAT(u.nome, ', ') FROM os_tecnicos t "
    "JOIN usuarios u ON u.id = t.usuario_id WHERE t.os_id = o.id), '') AS tecnicos",
    "o.criado_em",
    "o.data_entrega"};

// A clause appended to the shared select (WHERE…, ORDER BY…, LIMIT…). It can only be made from a
// constant, so the statement text never carries a value: values go in as ?1, ?2… parameters.
class ClausulaResumo {
 public:
  consteval ClausulaResumo(const char* texto) : texto_(texto) {}
  std::string_view texto() const { return texto_; }

 private:
  std::string_view texto_;
};

// How another area lists orders (the dashboard's late orders, the stalled-orders report):
//
//   static constexpr ClausulaResumo prontas =
//       "WHERE s.papel = 'pronta' AND o.atualizado_em < ?1 ORDER BY o.atualizado_em LIMIT 50";
//   os_resumos_para_json(e, banco, hoje, prontas, limite);
//
// The full text is the same on every call, so the connection's statement cache keeps it prepared.
std::string os_resumo_sql(ClausulaResumo clausula);

// The current row of a statement of the form os_resumo_sql(…) as one OsResumo object. `hoje`
// (YYYY-MM-DD, the caller's one clock reading) decides which orders are late.
void os_resumo_para_json(EscritorJson& e, const Comando& c, std::string_view hoje);

// The list of the rows of os_resumo_sql(clausula) with these parameters.
template <class... A>
void os_resumos_para_json(EscritorJson& e, Banco& banco, std::string_view hoje,
                          ClausulaResumo clausula, const A&... valores) {
  auto c = banco.preparar(os_resumo_sql(clausula));
  c.com(valores...);
  e.lista();
  while (c.passo()) os_resumo_para_json(e, c, hoje);
  e.fim_lista();
}

// ---- editing --------------------------------------------------------------------------------

struct DadosOs {
  std::string prioridade;
  std::string defeito_relatado;
  std::vector<ItemChecklist> checklist_entrada;
  std::string obs_entrada;
  std::string diagnostico;
  std::string laudo;
  std::optional<std::string> previsao_entrega;  // none clears the date
  int64_t garantia_dias = 0;
  std::string numero_nota;
  int64_t desconto = 0;  // centavos, at most the items' subtotal
};

// Every key required except `previsao_entrega`.
DadosOs dados_os_de_json(const Json& v);

// Saves the editable fields and the discount, recomputes the totals and, with a diagnosis, moves an
// order still in the opening status to diagnosis. One transaction.
void os_atualizar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, const DadosOs& d);

// ---- history --------------------------------------------------------------------------------

// The order's lines, newest first, with status and user names as they are now.
TextoJson os_historico(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

}  // namespace zantu
