/*
 * Reads the list filter from JSON and walks the payables or receivables statements it selects,
 * handing each row to a callback. When both open and paid rows are wanted, it merges two
 * statements that are already ordered by (date, id) instead of sorting.
 */
#include "servicos/financeiro/filtro.hpp"

#include "despacho/argumentos.hpp"
#include "nucleo/datas.hpp"

namespace zantu {

// All three fields are read with defaults, so filtro_de_json turns a missing one into an empty
// text.
constexpr Campo campos_filtro[] = {
    {"situacao", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"inicio", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"fim", TipoCampo::texto, Leitura::padrao, comprimento::curto},
};
const Registro registro_filtro{"Filtro", campos_filtro};

Filtro filtro_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_filtro);
  Filtro f;
  f.situacao = o.texto_ou("situacao", "");
  f.inicio = o.texto_ou("inicio", "");
  f.fim = o.texto_ou("fim", "");
  return f;
}

namespace {

// A statement stepped one row ahead, for the merge.
struct Cursor {
  // Holds a reference, so the ConsultasFiltro must outlive the cursor.
  Comando c;
  const ConsultasFiltro& sql;
  bool tem = false;
  void avancar() { tem = c.passo(); }
  // The date the row is listed by: its payment date, or its due date while open.
  std::string_view data() const {
    // A null pago_em means the row is still open, so it is placed by its due date.
    return c.nulo(sql.coluna_pago) ? c.vista(sql.coluna_vencimento) : c.vista(sql.coluna_pago);
  }
  // (date, id) of the current row; text dates order as dates.
  bool antes_de(const Cursor& outro) const {
    const std::string_view a = data(), b = outro.data();
    if (a != b) return a < b;
    return c.inteiro(sql.coluna_id) < outro.c.inteiro(sql.coluna_id);
  }
};

}  // namespace

void filtro_percorrer(Banco& banco, const ConsultasFiltro& sql, const Filtro& f,
                      const std::function<void(const Comando&)>& linha) {
  const std::string hoje = data_hoje();
  // ?1 is always today; the period ends are bound only for statements that take them.
  const auto preparar = [&](const std::string& texto, bool periodo) {
    Comando c = banco.preparar(texto);
    c.vincular(1, hoje);
    if (periodo) c.vincular(2, f.inicio).vincular(3, f.fim);
    return c;
  };
  const auto todas = [&](Comando c) {
    while (c.passo()) linha(c);
  };
  if (f.situacao == "abertas") {
    if (f.fim.empty()) return todas(preparar(sql.abertas, false));
    return todas(preparar(sql.abertas_ate, true));
  }
  if (f.situacao == "pagas") return todas(preparar(sql.pagas, true));

  // Each cursor reads its first row before the loop. Each pass emits the earlier current row and
  // advances only that cursor; when one runs out, the other drains. On an equal (date, id),
  // antes_de is false, so the open row goes first.
  Cursor pagas{preparar(sql.pagas, true), sql};
  Cursor abertas{preparar(sql.abertas_periodo, true), sql};
  pagas.avancar();
  abertas.avancar();
  while (pagas.tem || abertas.tem) {
    Cursor& proxima = !abertas.tem || (pagas.tem && pagas.antes_de(abertas)) ? pagas : abertas;
    linha(proxima.c);
    proxima.avancar();
  }
}

}  // namespace zantu
