#include "servicos/financeiro/filtro.hpp"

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

}  // namespace zantu
