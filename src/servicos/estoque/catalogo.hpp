#pragma once
// The catalogue: products (which may control stock) and services (which never do), each with its
// balances. Sales, purchases and service-order items point at its rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// One catalogue row with its balances, as every catalogue command answers it.
struct ItemCatalogo {
  int64_t id = 0;
  std::string tipo;  // produto or servico
  std::string nome;
  std::string codigo_barras;  // empty when none
  std::string categoria;      // empty when none
  std::string unidade;
  int64_t preco = 0;        // centavos
  int64_t custo_medio = 0;  // centavos
  int64_t estoque_minimo = 0;
  bool controla_estoque = false;
  bool comissionavel = false;
  bool ativo = true;
  int64_t fisico = 0;
  int64_t reservado = 0;
  int64_t disponivel() const { return fisico - reservado; }
};

// The item with that id, active or not; "Item do catálogo não encontrado." when there is none.
ItemCatalogo item_catalogo_obter(Banco& banco, int64_t id);

struct ItemIn {
  std::optional<int64_t> id;
  std::string tipo;
  std::string nome;
  std::string codigo_barras;
  std::string categoria;
  std::string unidade;
  int64_t preco = 0;
  int64_t custo_medio = 0;
  int64_t estoque_minimo = 0;
  bool controla_estoque = false;
  bool comissionavel = false;
  bool ativo = true;
  int64_t estoque_inicial = 0;  // opening stock of a new item
};

ItemIn item_in_de_json(const Json& v);

struct FiltroCatalogo {
  std::string busca;
  std::string tipo;
  std::string categoria;
  bool inativos = false;
  bool abaixo_minimo = false;
};

FiltroCatalogo filtro_catalogo_de_json(const Json& v);

TextoJson catalogo_listar(Banco& banco, const std::optional<Sessao>& sessao,
                          const FiltroCatalogo& f);
// The active item with exactly that barcode, or null.
TextoJson catalogo_por_codigo(Banco& banco, const std::optional<Sessao>& sessao,
                              std::string_view codigo);
TextoJson catalogo_categorias(Banco& banco);
int64_t catalogo_salvar(Banco& banco, const std::optional<Sessao>& sessao, const ItemIn& x);
void catalogo_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

}  // namespace zantu
