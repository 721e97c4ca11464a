#pragma once
// The cash register day: the receipts paid on a date, the bills paid on it and the manual supplies
// and withdrawals of it, gathered into lines, with totals per method and the cash that must be in
// the drawer. Each day starts from zero; the opening change is recorded as a supply.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct LinhaCaixa {
  std::string hora;  // HH:MM, or empty (payments, receipts settled after the day of their creation)
  std::string descricao;
  std::string forma_nome;
  int64_t valor = 0;
  std::string tipo;                 // "recebimento", "pagamento", "suprimento", "sangria"
  std::optional<int64_t> caixa_id;  // movements only
  int64_t taxa = 0;                 // receipts only
};

struct TotalForma {
  std::string forma_nome;
  int64_t entradas = 0;
  int64_t taxas = 0;
  int64_t saidas = 0;
};

struct CaixaDia {
  std::string data;
  std::vector<LinhaCaixa> movimentos;
  std::vector<TotalForma> por_forma;
  int64_t total_entradas = 0;
  int64_t total_taxas = 0;
  int64_t total_saidas = 0;
  int64_t suprimentos = 0;
  int64_t sangrias = 0;
  int64_t dinheiro_em_caixa = 0;
};

TextoJson caixa_dia_para_json(const CaixaDia& d);

// The cash method: "dinheiro" without regard to ASCII case, nothing more and nothing less.
bool forma_dinheiro(std::string_view nome);

CaixaDia caixa_dia(Banco& banco, const std::optional<Sessao>& sessao, std::string_view data);
void caixa_movimento(Banco& banco, const std::optional<Sessao>& sessao, std::string_view data,
                     std::string_view tipo, int64_t valor, std::string_view descricao);
// An id without a row changes nothing.
void caixa_movimento_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

}  // namespace zantu
