/*
 * Gathers every area's command rows into one list and installs it as the command table.
 */
#include "servicos/tabela.hpp"

#include <vector>

namespace zantu {

// Copies each area's rows in the listed order into one vector, then hands the vector to
// tabela_instalar in a single call. An area with no rows adds nothing. Each row is copied, so the
// areas' spans only need to stay valid until the loop ends.
void tabela_areas_instalar() {
  std::vector<LinhaComando> linhas;
  // clang-format off
  for (auto area : {
           // The order here is the order the rows reach tabela_instalar.
           linhas_sistema(),
           linhas_usuarios(),
           linhas_catalogo(),
           linhas_estoque(),
           linhas_inventarios(),
           linhas_fornecedores(),
           linhas_compras(),
           linhas_vendas(),
           linhas_status_os(),
           linhas_os_config(),
           linhas_textos(),
           linhas_clientes(),
           linhas_equipamentos(),
           linhas_os(),
           linhas_os_lista(),
           linhas_os_itens(),
           linhas_os_recebimentos(),
           linhas_os_status(),
           linhas_os_detalhe(),
           linhas_os_tecnicos(),
           linhas_os_fotos(),
           linhas_formas(),
           linhas_caixa(),
           linhas_pagar(),
           linhas_receber(),
           linhas_empresa(),
           linhas_painel(),
           linhas_rel_vendas(),
           linhas_rel_os(),
           linhas_backup(),
       }) {
    // clang-format on
    linhas.insert(linhas.end(), area.begin(), area.end());
  }
  tabela_instalar(std::move(linhas));
}

}  // namespace zantu
