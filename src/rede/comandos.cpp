/*
 * Implements the bridge's network commands and the table of hooks that hands them to the rest of
 * the program. Each command runs its body through `comando`, so a thrown Falha reaches the caller
 * as error text instead of an exception. Administrator-only commands check the local session
 * first. Shared state such as the database, sessions and terminals is reached through `travar()`
 * locks held in short scopes. `encaixes_rede` gives the forwarding, `rede_conectar` and
 * `rede_pendentes` hooks one shared PedidosPendentes, so writes of unknown outcome noted by one
 * are seen by the others.
 */
#include "rede/comandos.hpp"

#include <algorithm>
#include <map>

#include "nucleo/config.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/plataforma.hpp"
#include "rede/cliente.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"
#include "rede/repeticao.hpp"
#include "rede/servidor.hpp"

namespace zantu {

namespace {

// Example: a terminal last seen at second 1000 is active at 1179 (179 < 180) and no longer at
// 1180.
constexpr int64_t terminal_ativo_segundos = 180;

// A command's failures as its error text.
template <class F>
std::expected<Json, std::string> comando(F&& corpo) {
  // Only Falha is caught; any other exception leaves the command unchanged.
  try {
    return corpo();
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
}

}  // namespace

std::expected<Json, std::string> rede_local(AppState& estado) {
  return comando([&]() -> Json {
    auto banco = estado.banco.travar();
    const std::optional<Modo> modo = modo_obter(*banco);
    const std::optional<std::string> servidor = rede_servidor_ler(*banco);
    const uint16_t porta = rede_porta_ler(*banco);
    // Taken while the database lock is still held, so here the order is database, then server
    // port.
    const bool rodando = estado.servidor_porta.travar()->porta.has_value();
    return Json{{"modo", modo ? Json(std::string(modo_texto(*modo))) : Json(nullptr)},
                {"servidor", opcional_json(servidor)},
                {"porta", porta},
                {"rodando", rodando},
                {"ip", opcional_json(ip_local_obter())},
                {"nome_computador", nome_computador()},
                {"versao", versao_programa}};
  });
}

std::expected<Json, std::string> rede_firewall(AppState& estado) {
  return comando([&]() -> Json {
    admin_exigir(sessao_local_copiar(estado));
    uint16_t porta = porta_padrao_servidor;
    {
      // The inner scope releases the database before the firewall rule is opened.
      auto banco = estado.banco.travar();
      porta = rede_porta_ler(*banco);
    }
    // A failed opening is reported with the error text of `firewall_abrir`.
    if (auto r = firewall_abrir(porta, firewall_busca_padrao()); !r) falhar(r.error());
    return nullptr;
  });
}

Json terminal_linha_montar(const std::string& id, const TerminalRegistro& registro,
                           const SessoesServidor& sessoes, int64_t agora) {
  // Null when no session of this server is in use by this terminal id, which makes `usuario` null.
  const SessaoServidor* sessao = sessoes.em_uso_de(id);
  return {{"id", id},
          {"nome", registro.nome},
          {"ip", registro.ip},
          {"versao", registro.versao},
          {"ultimo", registro.visto_em},
          {"usuario", sessao ? Json(sessao->sessao.nome) : Json(nullptr)},
          {"ativo", agora - registro.visto_em_segundos < terminal_ativo_segundos}};
}

namespace {

// Each known computer on its terminal's row (`computador`: its id, null on a terminal not known),
// and a row of its own for one not heard from since the server started.
void computadores_nas_linhas(std::vector<Json>& linhas,
                             const std::vector<ComputadorConhecido>& conhecidos) {
  // On duplicate terminal ids `emplace` keeps the first computer, so only that one is matched to a
  // row.
  std::map<std::string, const ComputadorConhecido*> por_terminal;
  for (const ComputadorConhecido& c : conhecidos) por_terminal.emplace(c.terminal_id, &c);
  for (Json& linha : linhas) {
    // `get_ref` needs `id` to be a string, which every row built by `terminal_linha_montar` has.
    const auto it = por_terminal.find(linha["id"].get_ref<const std::string&>());
    linha["computador"] = it == por_terminal.end() ? Json(nullptr) : Json(it->second->id);
    // Erasing a matched entry leaves in the map only computers whose terminal sent nothing since
    // the server started.
    if (it != por_terminal.end()) por_terminal.erase(it);
  }
  // Walks the vector rather than the map, so the added rows keep the order of `conhecidos`.
  for (const ComputadorConhecido& c : conhecidos) {
    if (!por_terminal.contains(c.terminal_id)) continue;
    // With no registration there is no version, the time of entry stands in for the last contact,
    // and the computer is never active.
    linhas.push_back({{"id", c.terminal_id},
                      {"nome", c.nome},
                      {"ip", c.ip},
                      {"versao", ""},
                      {"ultimo", c.entrou_em},
                      {"usuario", nullptr},
                      {"ativo", false},
                      {"computador", c.id}});
  }
}

}  // namespace

std::expected<Json, std::string> rede_computador_esquecer(AppState& estado, int64_t id) {
  return comando([&]() -> Json {
    admin_exigir(sessao_local_copiar(estado));
    bool esquecido = false;
    {
      auto banco = estado.banco.travar();
      esquecido = computador_esquecer(*banco, id);
    }
    if (!esquecido) falhar("Este computador já não era conhecido.");
    // Reloaded only after a real removal, so the server's list drops the forgotten computer.
    servidor_computadores_carregar(estado);
    return nullptr;
  });
}

std::expected<Json, std::string> rede_terminais(AppState& estado) {
  return comando([&]() -> Json {
    admin_exigir(sessao_local_copiar(estado));
    // Whole seconds since the epoch, the unit that `terminal_linha_montar` compares with
    // `visto_em_segundos`.
    const int64_t agora = std::chrono::system_clock::to_time_t(relogio_agora());
    // A user deactivated or changed since his login is no longer shown as logged in.
    servidor_sessoes_conferir(estado);
    std::vector<ComputadorConhecido> conhecidos;
    {
      auto banco = estado.banco.travar();
      conhecidos = computadores_listar(*banco);
    }
    std::vector<Json> linhas;
    {
      // Sessions are locked before terminals, and both are held while the rows are built.
      auto sessoes = estado.sessoes.travar();
      auto terminais = estado.terminais.travar();
      // Only the terminal rows are reserved; the rows for unheard computers added later may grow
      // the vector.
      linhas.reserve(terminais->size());
      terminais->para_cada([&](const std::string& id, const TerminalRegistro& registro) {
        linhas.push_back(terminal_linha_montar(id, registro, *sessoes, agora));
      });
    }
    computadores_nas_linhas(linhas, conhecidos);
    // Ordered by `ultimo` compared as text, largest first; the stable sort keeps equal rows in
    // their previous order.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Json& a, const Json& b) {
      return a["ultimo"].get_ref<const std::string&>() > b["ultimo"].get_ref<const std::string&>();
    });
    return Json(std::move(linhas));
  });
}

std::expected<Json, std::string> rede_desconectar(AppState& estado) {
  return comando([&]() -> Json {
    auto banco = estado.banco.travar();
    // A computer with no mode stored fails here as well, since an empty optional differs from
    // `Modo::terminal`.
    if (modo_obter(*banco) != Modo::terminal) falhar("Este computador não é um terminal.");
    config_gravar(*banco, "sistema.modo", "");
    // The terminal's token is dropped along with its mode.
    estado.token_terminal.trocar(std::nullopt);
    return nullptr;
  });
}

std::expected<Json, std::string> rede_definir_porta(AppState& estado, uint16_t porta) {
  return comando([&]() -> Json {
    admin_exigir(sessao_local_copiar(estado));
    // Port 0 is refused as well; `uint16_t` already caps the value at 65535.
    if (porta < 1024) falhar("Use uma porta de 1024 a 65535.");
    auto banco = estado.banco.travar();
    // Only stored; this command does not restart a running server.
    config_gravar(*banco, "rede.porta", std::to_string(porta));
    return nullptr;
  });
}

EncaixesRede encaixes_rede(const OpcoesTerminal& opcoes) {
  EncaixesRede g;
  g.servidor_iniciar = [](AppState& e) { return servidor_iniciar(e); };
  // Each lambda below copies the shared pointer, so the list lives as long as any hook or
  // `g.pendentes`.
  const auto pendentes = std::make_shared<PedidosPendentes>();
  g.encaminhar = [pendentes, opcoes](AppState& e, const std::string& cmd, const Json& args,
                                     const std::string& chave) {
    return encaminhar_para_pagina(e, *pendentes, cmd, args, chave, opcoes);
  };
  g.rede_local = rede_local;
  g.rede_conectar = [pendentes](AppState& e, const std::string& endereco, bool novo) {
    return rede_conectar(e, *pendentes, endereco, novo);
  };
  g.rede_descobrir = rede_descobrir;
  g.rede_info_servidor = rede_info_servidor;
  g.rede_firewall = rede_firewall;
  g.rede_terminais = rede_terminais;
  g.rede_desconectar = rede_desconectar;
  g.rede_definir_porta = rede_definir_porta;
  g.rede_computador_esquecer = rede_computador_esquecer;
  g.rede_pendentes = [pendentes, opcoes](AppState& e, const std::vector<std::string>& retidas,
                                         bool pagina_nova) {
    // Said before the question waits for its turn: a question of the page before, still running,
    // then leaves what it told to this one.
    if (pagina_nova) pendentes->pagina_nova();
    return rede_pendentes(e, *pendentes, retidas, opcoes);
  };
  g.pendentes = pendentes;
  return g;
}

}  // namespace zantu
