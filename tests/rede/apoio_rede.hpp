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
#include "rede/identidade.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"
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

// The server's public key, as /api/info tells it (made now when the server has not started).
inline std::string chave_publica(ServidorTeste& s) {
  return ChavesServidor::carregar(s.pasta.caminho()).publica();
}

// What the program tells of the writes left without an answer (rede_pendentes, with `args`): its
// sentences in order, or its error. With `mostrar`, the page's dialog draws them and says so
// (rede_mostradas, with their keys), as the page does.
inline RespostaValor contar(Chamador& chamador, Json args = Json::object(), bool mostrar = true) {
  const auto direto = [&](const std::string& nome, Json a) {
    Entrega<RespostaChamada> entrega;
    comando_direto(chamador, nome, std::move(a),
                   [&](RespostaChamada r) { entrega.entregar(std::move(r)); });
    return valor_de(entrega.esperar());
  };
  auto contados = direto("rede_pendentes", std::move(args));
  if (!contados) return contados;
  Json textos = Json::array();
  Json chaves = Json::array();
  for (const Json& c : *contados) {
    textos.push_back(c.at("texto"));
    chaves.push_back(c.at("chave"));
  }
  if (mostrar && !chaves.empty()) {
    const auto mostradas = direto("rede_mostradas", {{"mostradas", chaves}});
    if (!mostradas) return mostradas;
  }
  return textos;
}

// GET /api/info as a server holding `chaves` answers it, signing the number asked.
inline httplib::Server::Handler info_provada(std::shared_ptr<const ChavesServidor> chaves,
                                             std::string empresa = "") {
  return [chaves, empresa](const httplib::Request& req, httplib::Response& res) {
    InfoServidor info = info_servidor_montar(empresa, 7420);
    info.chave = chaves->publica();
    info.assinatura =
        chaves->assinar(req.get_header_value(std::string(cabecalho_desafio))).value_or("");
    res.set_content(info_servidor_texto(info), "application/json");
  };
}

// A key pair of a server in a folder of its own, for a fake server to prove it is one.
struct ChavesTeste {
  PastaTemporaria pasta;
  std::shared_ptr<const ChavesServidor> chaves =
      std::make_shared<const ChavesServidor>(ChavesServidor::carregar(pasta.caminho()));
};

// A port nobody listens on (bound for a moment, then closed).
inline uint16_t porta_livre() {
  const auto s = tcp_escutar(0, 1).value();
  socket_fechar(s.descritor);
  return s.porta;
}

}  // namespace zantu::teste
