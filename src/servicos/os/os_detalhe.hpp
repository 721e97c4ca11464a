#pragma once
// Everything the service-order screen shows of one order, in one record: the header fields, its
// customer, equipment and status, the intake check-list, the items, the technicians with the
// commission each one earns on it, the receipts and what is paid, on credit and still missing, and
// the end of its warranty. The printed documents and the WhatsApp texts are filled from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"
#include "servicos/cadastros/clientes.hpp"
#include "servicos/cadastros/equipamentos.hpp"
#include "servicos/os/os.hpp"
#include "servicos/os/status_os.hpp"

namespace zantu {

struct OsItemDetalhe {
  int64_t id = 0;
  std::string tipo;  // "servico" or "peca"
  std::optional<int64_t> catalogo_id;
  std::string descricao;
  int64_t qtd = 0;
  int64_t valor_unit = 0;
  int64_t desconto = 0;
  int64_t total = 0;  // qtd × valor_unit − desconto
  bool comissionavel = false;
  std::optional<std::string> estoque;  // "reservado", "baixado", "liberado" or none
};

struct OsTecnicoDetalhe {
  int64_t usuario_id = 0;
  std::string nome;
  std::string comissao_tipo;
  double comissao_pct = 0;
  int64_t comissao_fixo = 0;
  int64_t comissao_valor = 0;  // what this technician earns on this order
};

struct OsRecebimentoDetalhe {
  int64_t id = 0;
  int64_t valor = 0;
  std::optional<int64_t> forma_pagamento_id;
  std::optional<std::string> forma_nome;
  std::string vencimento;
  std::optional<std::string> pago_em;  // none: on credit
  std::string observacao;
  std::optional<std::string> usuario_nome;
  std::string criado_em;
  int64_t taxa = 0;
  std::optional<int64_t> valor_dado;  // cash handed over; none: not told
};

struct OsDetalhe {
  int64_t id = 0;
  int64_t numero = 0;
  Cliente cliente;
  Equipamento equipamento;
  Status status;
  DadosOs dados;  // the fields os_atualizar edits, the discount among them
  std::optional<std::string> garantia_ate;
  std::optional<std::string> data_entrega;
  int64_t subtotal = 0;
  int64_t total = 0;
  std::optional<std::string> aprovado_em;
  std::optional<std::string> recusado_em;
  std::string motivo_recusa;
  int64_t taxa_diagnostico = 0;
  std::optional<int64_t> os_origem_id;
  std::optional<int64_t> os_origem_numero;
  std::optional<std::string> criado_por_nome;
  std::string criado_em;
  std::string atualizado_em;
  std::vector<OsItemDetalhe> itens;  // services first, then parts, each by creation
  std::vector<OsTecnicoDetalhe> tecnicos;
  std::vector<OsRecebimentoDetalhe> recebimentos;
  int64_t pago = 0;       // receipts paid
  int64_t a_receber = 0;  // receipts on credit
  int64_t falta = 0;      // total − pago − a_receber (fees are not deducted)
  bool finalizada = false;
};

// "OS não encontrada." for an unknown id. Reads only.
OsDetalhe os_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
Json os_detalhe_para_json(const OsDetalhe& d);

// The stored intake check-list read back; any text that does not read gives an empty list.
std::vector<ItemChecklist> checklist_entrada_ler(std::string_view texto);

// "YYYY-MM-DD" that many days after the date; nullopt when the date does not read or the result
// falls outside the years 0 to 9999.
std::optional<std::string> data_somar_dias(std::string_view data, int64_t dias);

}  // namespace zantu
