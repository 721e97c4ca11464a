#include "despacho/tabela.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zantu {

std::span<const LinhaComando> tabela_comandos() {
  static const std::vector<LinhaComando> tabela = [] {
    std::vector<LinhaComando> linhas;
    // clang-format off
    for (auto area : {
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
    std::sort(linhas.begin(), linhas.end(),
              [](const LinhaComando& a, const LinhaComando& b) { return a.nome < b.nome; });
    for (std::size_t i = 1; i < linhas.size(); ++i) {
      if (linhas[i - 1].nome == linhas[i].nome) {
        std::fprintf(stderr, "comando duplicado na tabela: %.*s\n",
                     static_cast<int>(linhas[i].nome.size()), linhas[i].nome.data());
        std::abort();
      }
    }
    return linhas;
  }();
  return tabela;
}

const LinhaComando* comando_encontrar(std::string_view nome) {
  const auto tabela = tabela_comandos();
  auto it = std::lower_bound(tabela.begin(), tabela.end(), nome,
                             [](const LinhaComando& l, std::string_view n) { return l.nome < n; });
  if (it == tabela.end() || it->nome != nome) return nullptr;
  return &*it;
}

Efeito comando_efeito(std::string_view nome) {
  const LinhaComando* linha = comando_encontrar(nome);
  return linha ? linha->efeito : Efeito::escrita;
}

bool comando_so_leitura(std::string_view nome) {
  return comando_efeito(nome) == Efeito::leitura;
}

const SentidoEscrita* comando_sentido(std::string_view nome) {
  const LinhaComando* linha = comando_encontrar(nome);
  return linha ? linha->sentido : nullptr;
}

}  // namespace zantu
