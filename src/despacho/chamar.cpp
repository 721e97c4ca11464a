/*
 * Routes each command either to the server through EncaixesRede or to the local dispatcher, using
 * this computer's session. A local outcome is then applied to AppState, covering login, logout and
 * restore. Chamador::executar first reads the stored mode, and a terminal forwards every command
 * after refusing arguments with repeated keys. Otherwise the command runs locally; a command that
 * sets server mode also starts the server, and a keyed, guardable write goes through
 * escrita_local. chamar and tarefa run work on the worker pool and pass the answer to a callback,
 * while chamar_e_esperar blocks until that callback delivers.
 */
#include "despacho/chamar.hpp"

#include <algorithm>

#include "despacho/argumentos.hpp"
#include "despacho/despachante.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/empresa_nome.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

namespace {

RespostaChamada rede_indisponivel(AppState&) {
  return std::unexpected("A rede entre computadores ainda não está disponível nesta versão.");
}

}  // namespace

// Every hook refuses with an error text, except rede_pendentes, which answers an empty array so
// that callers see nothing pending.
EncaixesRede encaixes_rede_padrao() {
  EncaixesRede g;
  g.servidor_iniciar = [](AppState&) -> std::expected<uint16_t, std::string> {
    return std::unexpected("O servidor de rede não está disponível nesta versão.");
  };
  g.encaminhar = [](AppState&, const std::string&, const Json&,
                    const std::string&) -> RespostaChamada {
    return std::unexpected("Servidor não configurado neste terminal.");
  };
  g.rede_local = rede_indisponivel;
  g.rede_conectar = [](AppState& e, const std::string&, bool) { return rede_indisponivel(e); };
  g.rede_descobrir = rede_indisponivel;
  g.rede_info_servidor = rede_indisponivel;
  g.rede_firewall = rede_indisponivel;
  g.rede_terminais = rede_indisponivel;
  g.rede_desconectar = rede_indisponivel;
  g.rede_definir_porta = [](AppState& e, uint16_t) { return rede_indisponivel(e); };
  g.rede_computador_esquecer = [](AppState& e, int64_t) { return rede_indisponivel(e); };
  g.rede_pendentes = [](AppState&, const std::vector<std::string>&, bool) -> RespostaChamada {
    return Json::array();
  };
  return g;
}

std::expected<std::optional<Modo>, std::string> modo_ler(AppState& estado) {
  try {
    // The lock is held while the remembered mode is obtained. A Falha becomes the error text
    // instead of escaping to the caller.
    auto banco = estado.banco.travar();
    return estado.modo_lembrado.obter(*banco);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
}

std::optional<Sessao> sessao_local_copiar(AppState& estado) {
  return estado.sessao_local.copiar();
}

void sessao_local_trocar(AppState& estado, std::optional<Sessao> sessao) {
  estado.sessao_local.trocar(std::move(sessao));
}

// Only Entrou, Saiu and Restaurado change this computer's state. For ModoDefinido, executar
// handles starting the server.
void saida_aplicar(AppState& estado, const SaidaComando& saida) {
  struct {
    AppState& estado;
    void operator()(const saida::Valor&) const {}
    void operator()(const saida::Entrou& e) const { sessao_local_trocar(estado, e.sessao); }
    void operator()(const saida::Saiu&) const { sessao_local_trocar(estado, std::nullopt); }
    void operator()(const saida::Restaurado& r) const {
      // The data key is replaced only when the restore brings a new one. The session is then
      // cleared in either case.
      if (r.chave_nova) *estado.chave_dados.escrever() = *r.chave_nova;
      sessao_local_trocar(estado, std::nullopt);
      // The server announces the restored company's name.
      empresa_nome_recarregar(estado);
    }
    void operator()(const saida::ModoDefinido&) const {}
  } aplicar{estado};
  std::visit(aplicar, saida);
}

namespace {

// Dispatch with this computer's session (remoto = false), the outcome applied to this computer.
ResultadoComando despachar_local(AppState& estado, std::string_view cmd, const Json& args,
                                 GuardaResposta* guarda = nullptr) {
  // A by-value copy taken once, so the dispatch works with the session as it stood when the call
  // began.
  const std::optional<Sessao> sessao = sessao_local_copiar(estado);
  const ContextoComando ctx{estado.banco,
                            estado.pasta_dados,
                            estado.chave_dados,
                            &estado.sessao_local,
                            &estado.sessoes,
                            &estado.tentativas_login,
                            {},
                            &estado.computadores};
  // The false argument marks the call as not remote. The outcome is applied only when dispatch
  // succeeds, and an error leaves the state untouched.
  ResultadoComando resultado = comando_despachar(ctx, sessao, cmd, args, false, guarda);
  if (resultado) saida_aplicar(estado, *resultado);
  return resultado;
}

}  // namespace

// A local dispatch without network hooks or pending-write notes. Its answer is the command's plain
// value.
RespostaChamada chamar_tarefa_local(AppState& estado, std::string_view cmd, const Json& args) {
  ResultadoComando resultado = despachar_local(estado, cmd, args);
  if (!resultado) return std::unexpected(std::move(resultado.error()));
  return saida_valor(std::move(*resultado));
}

Chamador::Chamador(AppState& estado, PoolTrabalhadores& pool, EncaixesRede encaixes)
    : estado_(estado), pool_(pool), encaixes_(std::move(encaixes)) {}

RespostaChamada Chamador::executar(const std::string& cmd, const Json& args,
                                   const std::string& chave) {
  // If the mode cannot be read, that becomes the call's error before any command runs.
  const auto modo = modo_ler(estado_);
  if (!modo) return std::unexpected(modo.error());
  if (*modo == Modo::terminal) {
    // No JSON writer repeats a key, so an argument holding one cannot travel to the server as it
    // came: the terminal refuses it itself.
    if (args.is_object()) {
      // Only the top-level keys are walked, but json_repeticao inspects each whole value. The
      // error text names the argument, as a local read would.
      for (const auto& [nome, valor] : args.items()) {
        if (auto repeticao = json_repeticao(valor)) {
          return std::unexpected(arg_invalido_texto(nome, *repeticao));
        }
      }
    }
    return encaixes_.encaminhar(estado_, cmd, args, chave);
  }

  const auto executar_aqui = [&](GuardaResposta* guarda) -> RespostaChamada {
    ResultadoComando resultado = despachar_local(estado_, cmd, args, guarda);
    if (!resultado) return std::unexpected(std::move(resultado.error()));
    // Starting the server is tied to ModoDefinido with Modo::servidor. Any other mode just returns
    // the value.
    if (const auto* definido = std::get_if<saida::ModoDefinido>(&*resultado);
        definido && definido->modo == Modo::servidor) {
      // The mode is already stored; a server that cannot start is this command's error.
      if (auto porta = encaixes_.servidor_iniciar(estado_); !porta) {
        return std::unexpected(porta.error());
      }
    }
    return saida_valor(std::move(*resultado));
  };
  // A clerk's write whose outcome is kept with it: noted until the page has shown it.
  const LinhaComando* linha = comando_encontrar(cmd);
  // All four conditions must hold: a non-empty key, a known row, a write effect and a guardable
  // row. Reads, unknown commands and unkeyed calls run without a guard.
  if (!chave.empty() && linha && linha->efeito == Efeito::escrita && comando_guardavel(*linha)) {
    return escrita_local(estado_, *encaixes_.pendentes, cmd, args, chave, executar_aqui);
  }
  return executar_aqui(nullptr);
}

void Chamador::chamar(std::string cmd, Json args, std::string chave,
                      std::function<void(RespostaChamada)> resposta) {
  // The task captures this, so the Chamador must outlive every queued task. Both executar and the
  // callback run on a worker thread.
  pool_.enviar(
      [this, cmd = std::move(cmd), args = std::move(args), chave = std::move(chave),
       resposta = std::move(resposta)]() mutable { resposta(executar(cmd, args, chave)); });
}

void Chamador::tarefa(std::function<RespostaChamada()> trabalho,
                      std::function<void(RespostaChamada)> resposta) {
  pool_.enviar([trabalho = std::move(trabalho), resposta = std::move(resposta)]() mutable {
    resposta(trabalho());
  });
}

RespostaChamada Chamador::chamar_e_esperar(std::string cmd, Json args, std::string chave) {
  // The callback fills the local entrega from a worker thread while this thread waits in esperar.
  // Because entrega is captured by reference, the call must not return before delivery.
  Entrega<RespostaChamada> entrega;
  chamar(std::move(cmd), std::move(args), std::move(chave),
         [&entrega](RespostaChamada r) { entrega.entregar(std::move(r)); });
  return entrega.esperar();
}

}  // namespace zantu
