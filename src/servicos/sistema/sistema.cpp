/*
 * Sets and reports the system's operating mode and setup state, and lists the commands auth_sair,
 * ping, sistema_definir_modo and sistema_estado. Setting the mode needs an administrator when a
 * session exists, refuses Terminal, and otherwise stores the mode's text under sistema.modo. The
 * state joins the stored mode, the company's trade name and the administrator count into flags for
 * the first-use screen.
 */
#include "servicos/sistema/sistema.hpp"

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/sistema/empresa.hpp"

namespace zantu {

void sistema_definir_modo(Banco& banco, const std::optional<Sessao>& sessao, Modo modo) {
  admin_exigir_se_houver(banco, sessao);
  // Terminal is refused before anything is written.
  if (modo == Modo::terminal) {
    falhar(
        "O modo Terminal chega numa próxima versão. Por enquanto, use \"Este computador\" ou "
        "\"Servidor da rede\".");
  }
  config_gravar(banco, "sistema.modo", modo_texto(modo));
}

Json sistema_estado(Banco& banco) {
  const auto modo = modo_obter(banco);
  const Empresa empresa = empresa_obter(banco);
  // The count becomes true whenever it is nonzero.
  const bool admin = admins_ativos_contar(banco);
  // modo is null while no mode is stored; empresa_ok looks only at the trade name.
  return Json{{"modo", modo ? Json(modo_texto(*modo)) : Json(nullptr)},
              {"empresa_ok", !empresa.campo("nome_fantasia").empty()},
              {"admin_ok", admin}};
}

namespace {

constexpr LinhaComando linhas[] = {
    {"auth_sair",
     TipoComando::sem_trava,
     Remoto::atendido,
     Efeito::fecha_sessao,
     {},
     [](const Chamada&) -> SaidaComando { return saida::Saiu{}; }},
    {"ping",
     TipoComando::sem_trava,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada&) -> SaidaComando { return saida::Valor{true}; }},
    {"sistema_definir_modo",
     TipoComando::ordinario,
     Remoto::recusado,
     Efeito::escrita,
     {{"modo", TipoCampo::modo}},
     [](const Chamada& c) -> SaidaComando {
       const Modo modo = argumento(c.args, "modo", ler_modo);
       sistema_definir_modo(*c.banco, c.sessao, modo);
       // The chosen mode is echoed only after the write has succeeded.
       return saida::ModoDefinido{modo};
     }},
    {"sistema_estado",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando { return saida::Valor{sistema_estado(*c.banco)}; }},
};

}  // namespace

std::span<const LinhaComando> linhas_sistema() {
  return linhas;
}

}  // namespace zantu
