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

  // A shop of a few hundred rows per table: every list and report has rows, in moments.
  static Tamanho pequena();
  bool operator==(const Tamanho&) const = default;
};

// The size the benchmarks of this run use: the large shop, or the small one (zantu-bench
// --loja-pequena, so that a test can run every benchmark quickly).
const Tamanho& tamanho_da_execucao();
void loja_pequena_usar();

struct Gerador {
  Banco& banco;
  const Tamanho& tamanho;
  int64_t agora;  // epoch seconds: the orders and bills lead up to this instant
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

// Fills a migrated database, in one transaction, with the orders and bills leading up to
// `agora` (epoch seconds). The same size and instant give the same rows.
void loja_gerar(Banco& banco, const Tamanho& tamanho, int64_t agora);

// Creates (or reuses, when it already exists with the same size) the data folder of a shop of that
// size, migrated and filled, with its data key. Answers the data folder.
std::filesystem::path loja_grande_preparar(const Tamanho& tamanho);

}  // namespace zantu::bench
