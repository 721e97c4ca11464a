#pragma once
// The shared rules every service-order command goes through: load the order's state, refuse changes
// to a finished order, bring the totals up to date, the automatic move to diagnosis, and the one
// writer of history lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"

namespace zantu {

struct OsEstado {
  std::optional<std::string> papel;  // role of the current status
  bool finaliza = false;
  bool aprovado = false;
  int64_t numero = 0;
  int64_t status_id = 0;
  bool recusado = false;
};

// "OS não encontrada." when no order has this id.
OsEstado os_estado_carregar(Banco& banco, int64_t os_id);
// Throws the finished-order text when `finaliza` is true.
void os_finalizada_bloquear(bool finaliza);
// subtotal from the items; the order's discount cut back to a non-negative subtotal; total follows
// the quote state (the diagnosis fee while refused).
void os_totais_recalcular(Banco& banco, int64_t os_id);
// From the status with role `aberta` to the one with role `diagnostico`, with its history line.
void os_status_automatico(Banco& banco, int64_t os_id, int64_t usuario_id,
                          std::string_view momento);

struct OsRecebido {
  int64_t total = 0;
  int64_t recebido = 0;  // every receipt, paid or on credit
};
OsRecebido os_total_recebido(Banco& banco, int64_t os_id);
int64_t os_subtotal_obter(Banco& banco, int64_t os_id);
int64_t os_numero_obter(Banco& banco, int64_t os_id);

// The id of the status with this role; "Status padrão \"{papel}\" não encontrado." otherwise.
int64_t status_por_papel(Banco& banco, std::string_view papel);

// One history line; the order's atualizado_em takes the same instant. `momento` is the command's
// one timestamp (data_hora_agora(), taken once per command).
void os_historico_registrar(Banco& banco, int64_t os_id, int64_t usuario_id, std::string_view acao,
                            std::optional<int64_t> status_de, std::optional<int64_t> status_para,
                            std::string_view momento);

}  // namespace zantu
