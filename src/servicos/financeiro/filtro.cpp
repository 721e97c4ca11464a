#include "servicos/financeiro/filtro.hpp"

#include "nucleo/datas.hpp"

namespace zantu {

Filtro filtro_de_json(const Json& v) {
  LeitorObjeto o(v);
  Filtro f;
  f.situacao = o.texto_ou("situacao", "");
  f.inicio = o.texto_ou("inicio", "");
  f.fim = o.texto_ou("fim", "");
  return f;
}

CasoFiltro filtro_caso(const Filtro& f) {
  if (f.situacao == "abertas") return f.fim.empty() ? CasoFiltro::abertas : CasoFiltro::abertas_ate;
  if (f.situacao == "pagas") return CasoFiltro::pagas;
  return CasoFiltro::periodo;
}

Comando filtro_preparar(Banco& banco, const SqlPorCaso& sql, const Filtro& f) {
  const CasoFiltro caso = filtro_caso(f);
  Comando c = banco.preparar(sql[static_cast<std::size_t>(caso)]);
  c.vincular(1, data_hoje());
  if (caso != CasoFiltro::abertas) c.vincular(2, f.inicio).vincular(3, f.fim);
  return c;
}

}  // namespace zantu
