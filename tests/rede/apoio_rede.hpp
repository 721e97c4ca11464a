#pragma once
// A server and terminals in one test process, on loopback and ephemeral ports only.
#include <httplib.h>

#include <memory>
#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "despacho/diretos.hpp"
#include "nucleo/config.hpp"
#include "nucleo/empresa_nome.hpp"
#include "nucleo/estado.hpp"
#include "rede/comandos.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/servidor.hpp"

namespace zantu::teste {

// Terminal ids of the form the program makes.
inline const std::string terminal_1 = "00000000000000a1";
inline const std::string terminal_2 = "00000000000000a2";

// A computer in `servidor` mode serving on a free port (rede.porta 0), discovery on a free port.
struct ServidorTeste {
  PastaTemporaria pasta;
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho());
  uint16_t porta = 0;

  explicit ServidorTeste(bool iniciar = true) {
    {
      auto banco = estado->banco.travar();
      config_gravar(*banco, "rede.porta", "0");
      config_gravar(*banco, "sistema.modo", "servidor");
    }
    if (iniciar) porta = servidor_iniciar(*estado, {.porta_descoberta = 0}).value();
  }
  ~ServidorTeste() { servidor_parar(*estado); }

  std::string endereco() const { return "127.0.0.1:" + std::to_string(porta); }
  // A command on the server's own computer, with its own session.
  RespostaValor local(const std::string& cmd, const Json& args = Json::object()) {
    return valor_de(chamar_tarefa_local(*estado, cmd, args));
  }
  httplib::Client cliente() const { return httplib::Client("127.0.0.1", porta); }
};

// A computer that works through a server: the bridge's road with the network hooks.
struct TerminalTeste {
  PastaTemporaria pasta;
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho());
  PoolTrabalhadores pool{2};
  Chamador chamador{*estado, pool, encaixes_rede()};

  RespostaValor chamar(const std::string& cmd, Json args = Json::object()) {
    return valor_de(chamador.chamar_e_esperar(cmd, std::move(args)));
  }
  RespostaValor direto(const std::string& nome, Json args = Json::object()) {
    Entrega<RespostaChamada> entrega;
    comando_direto(chamador, nome, std::move(args),
                   [&](RespostaChamada r) { entrega.entregar(std::move(r)); });
    return valor_de(entrega.esperar());
  }
  std::string token() { return estado->token_terminal.copiar().value_or(""); }
  // In mode terminal, its server at 127.0.0.1:`porta`.
  void servidor_usar(int porta) {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");
    config_gravar(*banco, "rede.servidor", "127.0.0.1:" + std::to_string(porta));
  }
};

// The server's identity, fixed in its database for the answers a test expects.
inline std::string identidade_fixar(ServidorTeste& s) {
  const std::string id = "0123456789abcdef0123456789abcdef";
  auto banco = s.estado->banco.travar();
  config_gravar(*banco, "rede.identidade", id);
  s.estado->servidor_porta.travar()->identidade = id;
  return id;
}

// A port nobody listens on (bound for a moment, then closed).
inline uint16_t porta_livre() {
  const auto s = tcp_escutar(0, 1).value();
  socket_fechar(s.descritor);
  return s.porta;
}

}  // namespace zantu::teste
