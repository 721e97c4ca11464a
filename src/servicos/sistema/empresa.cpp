#include "servicos/sistema/empresa.hpp"

#include <algorithm>

namespace zantu {

namespace {
std::size_t indice_campo(std::string_view nome) {
  return static_cast<std::size_t>(
      std::find(empresa_campos.begin(), empresa_campos.end(), nome) - empresa_campos.begin());
}
}  // namespace

const std::string& Empresa::campo(std::string_view nome) const {
  static const std::string vazio;
  const std::size_t i = indice_campo(nome);
  return i < valores.size() ? valores[i] : vazio;
}

Empresa empresa_obter(Banco& banco) {
  Empresa e;
  auto c = banco.preparar("SELECT chave, valor FROM config WHERE chave LIKE 'empresa.%'");
  while (c.passo()) {
    const std::string chave = c.texto(0);
    const std::size_t i = indice_campo(std::string_view(chave).substr(8));
    if (i < e.valores.size()) e.valores[i] = c.texto(1);
  }
  return e;
}

Json empresa_para_json(const Empresa& e) {
  Json j = Json::object();
  for (std::size_t i = 0; i < empresa_campos.size(); ++i) j[std::string(empresa_campos[i])] = e.valores[i];
  return j;
}

}  // namespace zantu
