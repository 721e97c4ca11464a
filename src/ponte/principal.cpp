// zantu-ponte: serves the program's bridge over loopback HTTP for tests. It opens the data folder
// the program would (ProgramData), answers POST /ponte/<direct command> with {"ok": value} or
// {"erro": text}, and serves the built web interface at "/".
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "despacho/diretos.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/trava_programa.hpp"
#include "rede/comandos.hpp"
#include "rede/servidor.hpp"
#include "servicos/tabela.hpp"

namespace {

constexpr std::size_t corpo_maximo = 16u * 1024u * 1024u;

int porta_pedida(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--porta") == 0) {
      char* fim = nullptr;
      const long p = std::strtol(argv[i + 1], &fim, 10);
      if (*fim == '\0' && p >= 0 && p <= 65535) return static_cast<int>(p);
    }
  }
  return -1;
}

// ZANTU_PONTE_PRAZO_MS: the deadline of every forwarded command, so that a test of a server that
// stops answering need not wait the real 30 s. The program has no such knob.
zantu::OpcoesTerminal opcoes_terminal() {
  zantu::OpcoesTerminal opcoes;
  if (const char* texto = std::getenv("ZANTU_PONTE_PRAZO_MS"); texto && *texto) {
    char* fim = nullptr;
    const long ms = std::strtol(texto, &fim, 10);
    if (*fim == '\0' && ms > 0 && ms <= 600000) opcoes.prazo = std::chrono::milliseconds(ms);
  }
  return opcoes;
}

// ZANTU_PONTE_RELOGIO_DESVIO_S: this computer's clock ahead (or behind, negative) by so many
// seconds, as a computer whose clock is wrong. The program has no such knob.
void relogio_ler_desvio() {
  if (const char* texto = std::getenv("ZANTU_PONTE_RELOGIO_DESVIO_S"); texto && *texto) {
    char* fim = nullptr;
    const long long s = std::strtoll(texto, &fim, 10);
    constexpr long long dez_anos = 10LL * 366 * 24 * 3600;
    if (*fim == '\0' && s >= -dez_anos && s <= dez_anos) {
      zantu::relogio_desviar(std::chrono::seconds(s));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  zantu::tabela_areas_instalar();
  relogio_ler_desvio();
  const int porta = porta_pedida(argc, argv);
  if (porta < 0) {
    std::cerr << "uso: zantu-ponte --porta N (0 escolhe uma porta livre)\n";
    return 2;
  }

  // SIGTERM and SIGINT are taken by one thread, so every other thread runs undisturbed.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGTERM);
  sigaddset(&sinais, SIGINT);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

  // The folder is held as the program holds it, for the whole run: a harness never opens a folder
  // that a program (or another harness) has open. It does not wait for it: tests use folders of
  // their own.
  std::optional<zantu::TravaPrograma> trava;
  std::unique_ptr<zantu::AppState> estado;
  try {
    const std::filesystem::path pasta_dados = zantu::pasta_dados_escolher();
    zantu::pasta_privada_criar(pasta_dados);
    trava = zantu::TravaPrograma::tentar(pasta_dados);
    if (!trava) {
      std::cerr << "O Zantu OS já está aberto neste computador (pasta " << pasta_dados.string()
                << ").\n";
      return 1;
    }
    estado = zantu::estado_preparar(pasta_dados);
  } catch (const zantu::Falha& f) {
    std::cerr << f.what() << "\n";
    return 1;
  }

  int codigo = 0;
  {
    zantu::PoolTrabalhadores pool(8);
    zantu::Chamador chamador(*estado, pool, zantu::encaixes_rede(opcoes_terminal()));
    // As the program does at start-up: a server's computer serves as soon as it opens.
    if (zantu::sistema_modo_consultar(*estado) == static_cast<uint8_t>(zantu::Modo::servidor)) {
      if (auto p = zantu::servidor_iniciar(*estado); !p) {
        std::cerr << "servidor: " << p.error() << std::endl;
      }
    }
    httplib::Server servidor;
    servidor.set_payload_max_length(corpo_maximo);
    // No SO_REUSEPORT: a second process on the same port must fail to bind.
    servidor.set_socket_options([](socket_t sock) {
      int sim = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    });

    servidor.Post(R"(/ponte/([a-z_]+))", [&](const httplib::Request& req, httplib::Response& res) {
      std::promise<zantu::RespostaChamada> promessa;
      zantu::comando_direto_texto(
          chamador, req.matches[1].str(), req.body,
          [&](zantu::RespostaChamada r) { promessa.set_value(std::move(r)); });
      zantu::RespostaChamada r = promessa.get_future().get();
      // The answer's text is written around the value, which is never parsed again.
      res.set_content(zantu::resposta_ok_erro_texto(std::move(r)), "application/json");
    });
    // The page served: this source tree's ui/dist, or the folder ZANTU_UI_DIST names (one harness
    // can then serve the page of another checkout).
    const char* pasta_ui = std::getenv("ZANTU_UI_DIST");
    const std::string pagina = pasta_ui && *pasta_ui ? pasta_ui : ZANTU_UI_DIST;
    if (std::filesystem::is_directory(pagina)) servidor.set_mount_point("/", pagina);

    const int ligada = porta == 0 ? servidor.bind_to_any_port("127.0.0.1")
                                  : (servidor.bind_to_port("127.0.0.1", porta) ? porta : -1);
    if (ligada < 0) {
      std::cerr << "Não foi possível abrir a porta " << porta << " em 127.0.0.1.\n";
      codigo = 1;
    } else {
      std::cout << "porta " << ligada << std::endl;
      std::thread vigia([&] {
        int sinal = 0;
        sigwait(&sinais, &sinal);
        servidor.stop();
      });
      servidor.listen_after_bind();
      // Stopped by a signal, or the loop ended by itself: either way the watcher must go.
      if (vigia.joinable()) {
        pthread_kill(vigia.native_handle(), SIGTERM);
        vigia.join();
      }
    }
    // The network server's requests use the state and the pool's commands: it stops first.
    zantu::servidor_parar(*estado);
  }
  return codigo;
}
