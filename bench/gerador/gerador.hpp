#pragma once
// Writes a large shop straight into a database file, for the benchmarks. Each area fills its own
// tables in its own file; the order of the steps follows the references between tables.
#include <cstdint>
#include <filesystem>
#include <random>

#include "nucleo/banco.hpp"

namespace zantu::bench {

struct Tamanho {
  int64_t catalogo = 20'000;
  int64_t movimentos = 1'000'000;
  int64_t clientes = 30'000;
  int64_t ordens = 100'000;
  int64_t recebimentos = 200'000;
  int64_t vendas = 50'000;
  int64_t fornecedores = 300;
  int64_t compras = 5'000;
  int64_t contas_pagar = 20'000;  // instalments, those of purchases included
  int64_t caixa_movimentos = 5'000;
};

struct Gerador {
  Banco& banco;
  const Tamanho& tamanho;
  std::mt19937_64 aleatorio{20261215};
  int64_t entre(int64_t a, int64_t b) {
    return std::uniform_int_distribution<int64_t>(a, b)(aleatorio);
  }
};

// The steps, one per area (each defined in gerador/<area>.cpp). A step must tolerate running on a
// database that already has the earlier steps' rows.
void gerar_usuarios(Gerador& g);
void gerar_catalogo_estoque(Gerador& g);
void gerar_clientes(Gerador& g);  // customers and their equipment
void gerar_os(Gerador& g);        // service orders with items, history and receipts
void gerar_compras_vendas(Gerador& g);
void gerar_financeiro(Gerador& g);  // method fees, bills, cash movements; after every receipt

// Creates (or reuses, when it already exists with the same size) the data folder of a large shop,
// migrated and filled. Answers the data folder.
std::filesystem::path loja_grande_preparar(const Tamanho& tamanho);

}  // namespace zantu::bench
