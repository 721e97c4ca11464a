#include "rede/servidor.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

#include "despacho/chamar.hpp"
#include "despacho/despachante.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/empresa_nome.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"
#include "nucleo/modo.hpp"
#include "rede/descoberta.hpp"
#include "rede/http_servidor.hpp"
#include "rede/identidade.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"
#include "rede/versoes.hpp"

namespace zantu {

struct ServidorExecucao {
  // The answers of the terminals' recent writes, for as long as this server runs.
  std::shared_ptr<MemoriaRepeticoes> repeticoes = std::make_shared<MemoriaRepeticoes>();
  // The key pair the server proves it is by, read before the first request is served.
  std::shared_ptr<const ChavesServidor> chaves;
  std::unique_ptr<ServidorHttp> http;
  std::unique_ptr<RespondedorDescoberta> respondedor;
  // The database file switched once to giving freed pages back: a VACUUM, which may take a while on
  // a large file, so it runs here rather than on the start-up's road. Joined when the server stops.
  std::jthread espaco;

  ~ServidorExecucao() {
    respondedor.reset();
    http.reset();
  }
};

namespace {

constexpr int fila_conexoes = 128;
constexpr const char* texto_tipo = "text/plain; charset=utf-8";

// A digest of the password hash: a session survives only while it is unchanged.
std::string selo_calcular(std::string_view senha_hash) {
  unsigned char digest[16];
  crypto_generichash(digest, sizeof digest,
                     reinterpret_cast<const unsigned char*>(senha_hash.data()), senha_hash.size(),
                     nullptr, 0);
  return hex_minusculo(digest, sizeof digest);
}

// Why the session no longer holds, from the user's row as it is now: deactivated (or gone), another
// profile, another password. None while it holds. Under the database lock.
std::optional<std::string> sessao_fim_motivo(Banco& banco, const Sessao& sessao,
                                             std::string_view selo) {
  constexpr Colunas colunas{"ativo", "perfil", "senha_hash"};
  static const std::string sql = colunas.selecionar("FROM usuarios WHERE id = ?1");
  auto c = banco.preparar(sql);
  c.com(sessao.id);
  if (!c.passo() || !c.booleano(colunas["ativo"])) return texto_sessao_usuario_desativado;
  if (perfil_de_texto(c.texto(colunas["perfil"])) != sessao.perfil) {
    return texto_sessao_perfil_alterado;
  }
  if (selo_calcular(c.texto(colunas["senha_hash"])) != selo) return texto_sessao_senha_alterada;
  return std::nullopt;
}

std::string agora_local_texto(Instante instante) {
  return fmt::format("{:%Y-%m-%d %H:%M:%S}",
                     fmt::localtime(std::chrono::system_clock::to_time_t(instante)));
}

// A computer's name and a version are short; longer texts are cut, so that what the registry
// holds per terminal stays small whatever a caller sends.
constexpr std::size_t registro_texto_maximo = 255;

// A terminal's request while it runs: the registry does not shed the terminal meanwhile, since a
// login that succeeds holds no session until it ends. Nothing for a terminal left unrecorded.
class TerminalEmCurso {
 public:
  TerminalEmCurso(AppState& estado, std::optional<std::string> id)
      : estado_(estado), id_(std::move(id)) {}
  ~TerminalEmCurso() {
    if (id_) estado_.terminais.travar()->concluir(*id_);
  }
  TerminalEmCurso(const TerminalEmCurso&) = delete;

 private:
  AppState& estado_;
  std::optional<std::string> id_;
};

[[nodiscard]] TerminalEmCurso terminal_registrar(AppState& estado, std::string_view ip,
                                                 const CabecalhosPedido& cab) {
  const Instante agora = relogio_agora();
  TerminalRegistro registro{cab.nome.substr(0, registro_texto_maximo), std::string(ip),
                            cab.versao.substr(0, registro_texto_maximo), agora_local_texto(agora),
                            std::chrono::system_clock::to_time_t(agora)};
  // Who holds a session decides who may be shed: read under the sessions' lock, held until the
  // terminal is recorded, so that no login lands in between.
  auto sessoes = estado.sessoes.travar();
  auto terminais = estado.terminais.travar();
  const bool registrado = terminais->registrar(cab.terminal, std::move(registro), *sessoes);
  return TerminalEmCurso(estado, registrado ? std::optional(cab.terminal) : std::nullopt);
}

void sessao_remover(AppState& estado, const std::string& token) {
  if (token.empty()) return;
  estado.sessoes.travar()->erase(token);
}

// The session of the token, while its user is still as he logged in. Otherwise the token is
// forgotten and the terminal is told why: the reason a session ended since (kept with it until its
// terminal comes back), or that the server does not know the token (it restarted, or a restore
// ended every session).
std::expected<SessaoServidor, std::string> sessao_do_token(AppState& estado,
                                                           const std::string& token) {
  std::optional<SessaoServidor> s;
  {
    auto sessoes = estado.sessoes.travar();
    if (SessaoServidor* achada = sessoes->usar(token)) {
      if (achada->fim) {
        std::string motivo = std::move(*achada->fim);
        sessoes->erase(token);
        return std::unexpected(std::move(motivo));
      }
      s = *achada;
    }
  }
  if (!s) return std::unexpected(texto_sessao_desconhecida);
  std::optional<std::string> fim;
  try {
    auto banco = estado.banco.travar();
    fim = sessao_fim_motivo(*banco, s->sessao, s->selo);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  if (fim) {
    sessao_remover(estado, token);
    return std::unexpected(std::move(*fim));
  }
  return std::move(*s);
}

ResultadoRemoto entrada_registrar(AppState& estado, saida::Entrou& e, const std::string& terminal,
                                  const DuvidasPedido& duvidas) {
  std::string selo;
  try {
    auto banco = estado.banco.travar();
    auto c = banco->preparar("SELECT senha_hash FROM usuarios WHERE id = ?1");
    c.com(e.sessao.id);
    if (c.passo()) selo = selo_calcular(c.texto(0));
    // The new session belongs to this terminal: its doubts count from now on.
    duvidas.aplicar(*banco, terminal);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  std::string token = sessao_token_gerar();
  estado.sessoes.travar()->emplace(token, SessaoServidor{e.sessao, terminal, std::move(selo)});
  return SucessoRemoto{std::move(e.valor), std::move(token)};
}

// This server's identity, made once for its database: a terminal that finds it at another address
// knows it is the same server, and asks it about the writes it sent to the old one.
// Under the database lock; /api/info, which never waits for it, announces it as last read.
std::string servidor_identidade(AppState& estado, Banco& banco) {
  std::string id;
  if (auto lida = config_obter(banco, "rede.identidade"); lida && !lida->empty()) {
    id = std::move(*lida);
  } else {
    unsigned char bytes[16];
    bytes_aleatorios(bytes, sizeof bytes);
    id = hex_minusculo(bytes, sizeof bytes);
    config_gravar(banco, "rede.identidade", id);
  }
  estado.servidor_porta.travar()->identidade = id;
  return id;
}

// How long ago the terminal sent each key ("idades": {"<key>": seconds}); none when it tells no
// ages (the earlier version), and no age for a value that is not a whole number.
std::optional<std::map<std::string, int64_t>> idades_ler(const Json& args) {
  const auto it = args.find("idades");
  if (it == args.end() || !it->is_object()) return std::nullopt;
  std::map<std::string, int64_t> idades;
  for (const auto& [chave, valor] : it->items()) {
    if (valor.is_number_integer()) idades.emplace(chave, valor.get<int64_t>());
  }
  return idades;
}

// The answers of a terminal's keys, for the terminal that comes back after it lost them: nothing
// of the shop runs. Only with a session of that terminal.
ResultadoRemoto situacao_responder(AppState& estado, const CabecalhosPedido& cab,
                                   const std::optional<SessaoServidor>& sessao, const Json& args,
                                   const DuvidasPedido& duvidas, PedidosEmCurso* em_curso) {
  if (!sessao || sessao->terminal_id != cab.terminal) {
    return std::unexpected(texto_sessao_expirada_remota);
  }
  constexpr std::size_t maximo = 64;
  const auto it = args.is_object() ? args.find("chaves") : args.end();
  if (it == args.end() || !it->is_array() || it->size() > maximo ||
      !std::all_of(it->begin(), it->end(), [](const Json& c) {
        return c.is_string() && chave_pedido_valida(c.get_ref<const std::string&>());
      })) {
    return std::unexpected(
        fmt::format("Parâmetro \"chaves\" de {} inválido: uma lista de até {} chaves de repetição.",
                    comando_respostas_situacao, maximo));
  }
  // A terminal that knows the answer {"registrado": false} asks for it; an older one reads a key
  // left out as not recorded. One that knows servers by their identity asks for it beside.
  const auto ausentes = args.find("ausentes");
  const auto identidade = args.find("identidade");
  const auto idades = idades_ler(args);
  try {
    auto banco = estado.banco.travar();
    duvidas.aplicar(*banco, cab.terminal);
    const PerguntaSituacao pergunta{.ausentes = ausentes != args.end() && *ausentes == true,
                                    .idades = idades ? &*idades : nullptr,
                                    .agora = std::chrono::system_clock::to_time_t(relogio_agora()),
                                    .em_curso = em_curso,
                                    .duvidas = duvidas.lista ? &*duvidas.lista : nullptr};
    // The keys answered as absent are marked in the same transaction.
    Transacao t(*banco);
    Json situacao =
        respostas_situacao(*banco, cab.terminal, it->get<std::vector<std::string>>(), pergunta);
    if (identidade != args.end() && *identidade == true) {
      situacao = {{"servidor", servidor_identidade(estado, *banco)},
                  {"situacao", std::move(situacao)}};
    }
    t.confirmar();
    return SucessoRemoto{std::move(situacao), std::nullopt};
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
}

// The first-run steps belong to the server's own computer: while no active administrator exists,
// a terminal may neither create one nor pass the guard that lets everyone through until then.
std::expected<void, std::string> primeiro_uso_conferir(AppState& estado, std::string_view cmd) {
  const LinhaComando* linha = comando_encontrar(cmd);
  if (!linha || linha->remoto != Remoto::recusado_no_primeiro_uso) return {};
  try {
    auto banco = estado.banco.travar();
    if (!admins_ativos_contar(*banco)) return std::unexpected(texto_so_servidor);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  return {};
}

// A write of the terminal's own session kept under the request's key (`guardar`) gets its guard,
// which applies the terminal's doubts in the write's own transaction; any other request of that
// session applies them before it runs.
std::expected<void, std::string> guarda_preparar(AppState& estado, const CabecalhosPedido& cab,
                                                 std::string_view cmd, const Json& args,
                                                 bool guardar, bool do_terminal,
                                                 const DuvidasPedido& duvidas,
                                                 std::optional<GuardaBanco>& guarda) {
  if (!do_terminal) return {};
  if (guardar) {
    guarda.emplace(cab.terminal, cab.chave, std::string(cmd), pedido_impressao(cmd, args),
                   std::chrono::system_clock::to_time_t(relogio_agora()), LimitesGuardadas{},
                   duvidas);
  } else if (!duvidas.aplicada(cab.terminal)) {
    try {
      auto banco = estado.banco.travar();
      duvidas.aplicar(*banco, cab.terminal);
    } catch (const Falha& f) {
      return std::unexpected(f.what());
    }
  }
  return {};
}

// What a kept write recorded goes with its answer: the terminal tells it, should the page not show
// it before it stops.
std::optional<std::string> gravado_ler(AppState& estado, const CabecalhosPedido& cab) {
  try {
    auto banco = estado.banco.travar();
    return registro_da_chave(*banco, cab.terminal, cab.chave);
  } catch (const Falha&) {
    // The answer itself stands: only its words are missing.
    return std::nullopt;
  }
}

// After admission and registry: the session of the token, the first-run rule, the dispatcher and
// the login or logout. With `guardar`, a write of a session of this very terminal is run with its
// answer kept in the database under the request's key.
ResultadoRemoto remoto_executar(AppState& estado, std::string_view ip, const CabecalhosPedido& cab,
                                std::string_view cmd, const Json& args, bool guardar,
                                MemoriaRepeticoes* memoria) {
  DuvidasAplicadas* aplicadas = memoria ? &memoria->duvidas_aplicadas() : nullptr;
  std::optional<SessaoServidor> sessao;
  if (!cab.token.empty()) {
    auto s = sessao_do_token(estado, cab.token);
    if (!s) return std::unexpected(std::move(s.error()));
    sessao = std::move(*s);
  }
  const DuvidasPedido duvidas{cab.duvidas, aplicadas};
  if (cmd == comando_respostas_situacao) {
    return situacao_responder(estado, cab, sessao, args, duvidas,
                              memoria ? &memoria->em_curso() : nullptr);
  }

  if (auto permitido = primeiro_uso_conferir(estado, cmd); !permitido) {
    return std::unexpected(std::move(permitido.error()));
  }
  // Only a session of the terminal itself keeps answers and tells doubts under its id.
  const bool do_terminal = sessao && sessao->terminal_id == cab.terminal;
  std::optional<GuardaBanco> guarda;
  if (auto preparada =
          guarda_preparar(estado, cab, cmd, args, guardar, do_terminal, duvidas, guarda);
      !preparada) {
    return std::unexpected(std::move(preparada.error()));
  }
  // A known computer's logins count for it alone, wherever it is.
  const std::string origem =
      cab.computador ? TentativasLogin::origem_computador(*cab.computador) : std::string(ip);
  const ContextoComando ctx{.banco = estado.banco,
                            .pasta_dados = estado.pasta_dados,
                            .chave_dados = estado.chave_dados,
                            .tentativas = &estado.tentativas_login,
                            .origem = origem};
  const std::optional<Sessao> usuario =
      sessao ? std::optional<Sessao>(sessao->sessao) : std::nullopt;
  ResultadoComando resultado =
      comando_despachar(ctx, usuario, cmd, args, true, guarda ? &*guarda : nullptr);
  if (!resultado) return std::unexpected(std::move(resultado.error()));

  if (auto* entrou = std::get_if<saida::Entrou>(&*resultado)) {
    return entrada_registrar(estado, *entrou, cab.terminal, duvidas);
  }
  if (std::holds_alternative<saida::Saiu>(*resultado)) sessao_remover(estado, cab.token);
  std::optional<std::string> gravado = guarda ? gravado_ler(estado, cab) : std::nullopt;
  // Restaurado cannot come this way: the dispatcher refuses a restore to a terminal.
  return SucessoRemoto{saida_valor(std::move(*resultado)), std::nullopt, std::move(gravado)};
}

RespostaHttp resposta_texto(int status, std::string texto) {
  return {status, texto_tipo, std::move(texto)};
}

// Who the server is, and nothing more before a login; signed when the terminal sent a number.
RespostaHttp api_info_responder(AppState& estado, const ChavesServidor& chaves,
                                const PedidoHttp& req) {
  if (!ip_rede_local_verificar(req.ip)) return {200, "application/json", "null"};
  const uint16_t porta = estado.servidor_porta.travar()->porta.value_or(porta_padrao_servidor);
  InfoServidor info = info_servidor_montar(empresa_nome_atual(), porta);
  info.chave = chaves.publica();
  if (req.tem_cabecalho(cabecalho_desafio)) {
    info.assinatura = chaves.assinar(req.cabecalho(cabecalho_desafio)).value_or("");
  }
  return {200, "application/json", info_servidor_texto(info)};
}

// The arguments of a command that reads a password came sealed to this server's key: opened here,
// before anything reads them. Ones this key cannot open are refused, as a wrong password would
// be, without a guess counted. Arguments in the clear (an earlier terminal's) stand as they came.
std::optional<std::string> argumentos_selados_abrir(const ChavesServidor& chaves, Pedido& pedido) {
  if (!pedido.args.is_object() || pedido.args.size() != 1) return std::nullopt;
  const auto it = pedido.args.find(membro_argumentos_selados);
  if (it == pedido.args.end()) return std::nullopt;
  std::optional<std::string> texto;
  if (it->is_string()) texto = chaves.abrir(it->get_ref<const std::string&>());
  if (!texto) {
    return "A senha chegou lacrada para outro servidor e não pôde ser aberta aqui. Conecte o "
           "terminal a este servidor de novo.";
  }
  try {
    Json abertos = json_ler_argumentos(*texto);
    memoria_apagar(*texto);
    if (!abertos.is_object()) return "Pedido malformado: os argumentos lacrados não são um objeto.";
    pedido.args = std::move(abertos);
  } catch (const std::exception& e) {
    memoria_apagar(*texto);
    return std::string("Pedido malformado: ") + e.what();
  }
  return std::nullopt;
}

// A login succeeded: the computer that came with a valid key is known still, and one that came
// without gets a key of its own, answered here to go to it with the login's answer.
std::optional<std::string> computador_na_entrada(AppState& estado, std::string_view ip,
                                                 const CabecalhosPedido& cab) {
  const EntradaComputador entrada{cab.terminal, cab.nome.substr(0, registro_texto_maximo),
                                  std::string(ip), agora_local_texto(relogio_agora())};
  std::optional<std::string> chave;
  try {
    auto banco = estado.banco.travar();
    if (cab.computador) {
      computador_entrou(*banco, *cab.computador, entrada);
    } else {
      chave = computador_registrar(*banco, entrada);
    }
  } catch (const Falha& f) {
    // The login stands: the computer is only not known yet.
    std::cerr << "computadores: " << f.what() << std::endl;
    return std::nullopt;
  }
  if (chave) servidor_computadores_carregar(estado);
  return chave;
}

// A refused login is answered after this pause, which holds no worker: a flood of guesses then
// costs its sender as much time as it costs the server, and leaves the workers to the others.
constexpr std::chrono::milliseconds recusa_entrada_pausa{500};

bool comando_de_entrada(std::string_view cmd) {
  const LinhaComando* linha = comando_encontrar(cmd);
  return linha && linha->efeito == Efeito::abre_sessao;
}

// The terminal and key of a keyed request, as its headers name them; none for another request.
std::optional<std::pair<std::string, std::string>> chave_em_curso(const PedidoHttp& req) {
  std::string terminal = cabecalho_texto(req.cabecalho(cabecalho_terminal));
  std::string chave = req.cabecalho(cabecalho_chave);
  if (!terminal_id_valido(terminal) || !chave_pedido_valida(chave)) return std::nullopt;
  return std::pair{std::move(terminal), std::move(chave)};
}

// The server ending to open its new version: the version it tells its terminals, and the
// requests still being answered, which it waits for.
std::mutex atualizacao_mutex;
std::optional<std::string> atualizacao_nova;
std::atomic<int> chamadas_em_curso{0};

std::optional<std::string> atualizacao_anunciada() {
  std::lock_guard trava(atualizacao_mutex);
  return atualizacao_nova;
}

class ChamadaEmCurso {
 public:
  ChamadaEmCurso() { ++chamadas_em_curso; }
  ~ChamadaEmCurso() { --chamadas_em_curso; }
  ChamadaEmCurso(const ChamadaEmCurso&) = delete;
};

// The headers of a terminal's request. The key is checked as it came: a value the other headers
// would read as empty is refused.
CabecalhosPedido cabecalhos_ler(AppState& estado, const PedidoHttp& req) {
  return {cabecalho_texto(req.cabecalho(cabecalho_token)),
          cabecalho_texto(req.cabecalho(cabecalho_terminal)),
          cabecalho_texto(req.cabecalho(cabecalho_nome)),
          cabecalho_texto(req.cabecalho(cabecalho_versao)),
          req.cabecalho(cabecalho_chave),
          req.tem_cabecalho(cabecalho_duvidas) ? duvidas_ler(req.cabecalho(cabecalho_duvidas))
                                               : std::nullopt,
          estado.computadores.travar()->achar(req.cabecalho(cabecalho_computador))};
}

RespostaHttp api_chamar_responder(AppState& estado, MemoriaRepeticoes& repeticoes,
                                  const ChavesServidor& chaves, const PedidoHttp& req) {
  const ChamadaEmCurso contada;
  auto pedido = pedido_ler(req.corpo);
  if (!pedido) {
    if (const auto chave = chave_em_curso(req)) {
      repeticoes.em_curso().sair(chave->first, chave->second);
    }
    return resposta_texto(pedido.error().status, pedido.error().texto);
  }
  const CabecalhosPedido cab = cabecalhos_ler(estado, req);
  ResultadoRemoto r;
  try {
    // What the command writes stops at the answer's bound, its envelope aside.
    const TetoEscrita teto(resposta_chamar_maxima - 4096, texto_resposta_grande);
    if (auto recusa = argumentos_selados_abrir(chaves, *pedido)) {
      r = std::unexpected(std::move(*recusa));
    } else {
      r = pedido_remoto_executar(estado, req.ip, cab, pedido->cmd, pedido->args, &repeticoes);
    }
  } catch (const std::exception& e) {
    r = std::unexpected(std::string("Erro interno do servidor: ") + e.what());
  }
  // Its outcome is in the database now, or nothing of it ever will be.
  if (const auto chave = chave_em_curso(req))
    repeticoes.em_curso().sair(chave->first, chave->second);
  std::optional<std::string> chave_computador;
  if (r && r->token && comando_de_entrada(pedido->cmd) && terminal_id_valido(cab.terminal)) {
    chave_computador = computador_na_entrada(estado, req.ip, cab);
  }
  // A request that carried a valid session, or opened one: its connection and its address are the
  // last the connection bound closes.
  bool com_sessao = r && r->token;
  if (!com_sessao && !cab.token.empty()) {
    const SessaoServidor* sessao = estado.sessoes.travar()->achar(cab.token);
    com_sessao = sessao && !sessao->fim;
  }
  try {
    std::string texto =
        r ? resposta_para_json(std::move(r->valor), std::nullopt, r->token, r->gravado)
          : resposta_para_json(nullptr, r.error(), std::nullopt);
    // A value built whole rather than written is measured once it is text.
    if (texto.size() > resposta_chamar_maxima) {
      texto = resposta_para_json(nullptr, std::string(texto_resposta_grande), std::nullopt);
    }
    RespostaHttp resposta{
        .status = 200, .tipo = "application/json", .corpo = std::move(texto), .sessao = com_sessao};
    if (chave_computador) {
      resposta.cabecalhos.emplace_back(std::string(cabecalho_computador),
                                       std::move(*chave_computador));
    }
    if (!r && comando_de_entrada(pedido->cmd)) resposta.pausa = recusa_entrada_pausa;
    return resposta;
  } catch (const std::exception& e) {
    return resposta_texto(500, e.what());
  }
}

// Refusals that need no body: a browser page's request (it carries Origin; a terminal never
// does), a body that is not JSON and one announced too long, before it is read.
std::optional<RespostaHttp> triagem(const PedidoHttp& req) {
  if (req.tem_cabecalho("Origin")) {
    return resposta_texto(403, "Pedidos de páginas da web não são atendidos.");
  }
  if (req.metodo == "POST" && req.caminho == "/api/chamar") {
    // As a server short of room: the request never ran, and a terminal keeps any doubt it held.
    if (const auto nova = atualizacao_anunciada()) {
      return resposta_texto(503, servidor_atualizando_texto(*nova));
    }
    if (!tipo_json_aceito(req.cabecalho("Content-Type"))) {
      return resposta_texto(
          415, "Pedido recusado: o corpo deve vir em JSON (Content-Type: application/json).");
    }
    const std::string tamanho = req.cabecalho("Content-Length");
    uint64_t n = 0;
    for (const char c : tamanho) {
      if (c < '0' || c > '9') {
        n = 0;
        break;
      }
      const auto d = static_cast<uint64_t>(c - '0');
      n = n > (UINT64_MAX - d) / 10 ? UINT64_MAX : n * 10 + d;
    }
    if (n > corpo_pedido_maximo) return resposta_texto(413, texto_corpo_grande);
  }
  return std::nullopt;
}

ServidorHttp::Rotas rotas_montar(AppState& estado, std::shared_ptr<MemoriaRepeticoes> repeticoes,
                                 std::shared_ptr<const ChavesServidor> chaves) {
  const auto nao_permitido = [](const PedidoHttp&) { return RespostaHttp{405}; };
  const auto outros = [&](std::vector<ServidorHttp::Rota> rotas, const char* livre) {
    for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"}) {
      if (std::string_view(m) != livre) rotas.push_back({m, nao_permitido});
    }
    return rotas;
  };
  ServidorHttp::Rotas r;
  r.conhecido = [&estado](const PedidoHttp& p) {
    return estado.computadores.travar()->achar(p.cabecalho(cabecalho_computador)).has_value();
  };
  // A keyed request is on its way from its headers on: a question about its key that overtakes its
  // body is told so, rather than that nothing of it was recorded.
  r.triagem = [repeticoes](const PedidoHttp& p) {
    auto recusa = triagem(p);
    if (!recusa && p.metodo == "POST" && p.caminho == "/api/chamar") {
      if (const auto chave = chave_em_curso(p)) {
        repeticoes->em_curso().entrar(chave->first, chave->second);
      }
    }
    return recusa;
  };
  r.caminhos = {
      {"/api/info", outros({{"GET",
                             [&estado, chaves](const PedidoHttp& p) {
                               return api_info_responder(estado, *chaves, p);
                             }}},
                           "GET")},
      {"/api/chamar", outros({{"POST",
                               [&estado, repeticoes, chaves](const PedidoHttp& p) {
                                 return api_chamar_responder(estado, *repeticoes, *chaves, p);
                               },
                               true}},
                             "POST")},
  };
  return r;
}

// What the server reads of its data before it listens: its port, its identity, the computers it
// knows and the company's name its answers carry.
uint16_t servidor_dados_ler(AppState& estado) {
  uint16_t porta = porta_padrao_servidor;
  {
    auto banco = estado.banco.travar();
    porta = rede_porta_ler(*banco);
    try {
      // Announced by /api/info from now on.
      servidor_identidade(estado, *banco);
    } catch (const Falha&) {
      // Announced once a terminal's question has it made: until then, terminals know it by its
      // address.
    }
  }
  servidor_computadores_carregar(estado);
  empresa_nome_recarregar(estado);
  return porta;
}

// The room the kept answers grow into, made on a thread of its own while the server answers.
void espaco_preparar(AppState& estado) {
  // A thread's outermost frame: a failure only leaves the file as it was, for the next start.
  try {
    auto banco = estado.banco.travar();
    guardadas_espaco_preparar(*banco);
  } catch (const std::exception& e) {
    std::cerr << "respostas guardadas: " << e.what() << std::endl;
  }
}

}  // namespace

std::expected<uint16_t, std::string> servidor_iniciar(AppState& estado,
                                                      const OpcoesServidor& opcoes) {
  static std::mutex inicios;
  std::lock_guard um_por_vez(inicios);
  if (const auto porta = estado.servidor_porta.travar()->porta) return *porta;

  const uint16_t porta = servidor_dados_ler(estado);
  const auto escuta = tcp_escutar(porta, fila_conexoes);
  if (!escuta) {
    return std::unexpected(fmt::format(
        "Não foi possível abrir a porta {} (outro programa usando?): {}", porta, escuta.error()));
  }
  auto execucao = std::make_shared<ServidorExecucao>();
  try {
    execucao->chaves =
        std::make_shared<const ChavesServidor>(ChavesServidor::carregar(estado.pasta_dados));
  } catch (const Falha& f) {
    socket_fechar(escuta->descritor);
    return std::unexpected(
        fmt::format("Não foi possível ler a identidade do servidor: {}", f.what()));
  }
  LimitesHttp limites;
  limites.corpo_maximo = corpo_pedido_maximo;
  try {
    execucao->http = std::make_unique<ServidorHttp>(
        escuta->descritor, rotas_montar(estado, execucao->repeticoes, execucao->chaves), limites);
  } catch (const std::exception& e) {
    // The socket could not be taken over: the port stays recorded, and nothing answers on it.
    std::cerr << "servidor: " << e.what() << std::endl;
  }
  {
    auto s = estado.servidor_porta.travar();
    s->porta = escuta->porta;
    s->execucao = execucao;
  }
  execucao->espaco = std::jthread(espaco_preparar, std::ref(estado));
  const uint16_t porta_tcp = escuta->porta;
  execucao->respondedor = std::make_unique<RespondedorDescoberta>(
      opcoes.porta_descoberta, [porta_tcp, publica = execucao->chaves->publica()] {
        InfoServidor info = info_servidor_montar(empresa_nome_atual(), porta_tcp);
        info.chave = publica;
        return info_servidor_texto(info);
      });
  return porta_tcp;
}

void servidor_atualizacao_anunciar(std::optional<std::string> nova) {
  std::lock_guard trava(atualizacao_mutex);
  atualizacao_nova = std::move(nova);
}

int servidor_chamadas_em_curso() {
  return chamadas_em_curso.load();
}

void servidor_parar(AppState& estado) {
  std::shared_ptr<ServidorExecucao> execucao;
  {
    auto s = estado.servidor_porta.travar();
    execucao = std::move(s->execucao);
    s->porta.reset();
  }
  execucao.reset();
}

std::optional<uint16_t> servidor_porta_descoberta(AppState& estado) {
  auto s = estado.servidor_porta.travar();
  if (!s->execucao || !s->execucao->respondedor || !s->execucao->respondedor->ativo()) {
    return std::nullopt;
  }
  return s->execucao->respondedor->porta();
}

void servidor_computadores_carregar(AppState& estado) {
  ComputadoresConhecidos lidos;
  try {
    auto banco = estado.banco.travar();
    lidos.carregar(*banco);
  } catch (const Falha& f) {
    // Those known before stay known; a new one is known from its next login.
    std::cerr << "computadores: " << f.what() << std::endl;
    return;
  }
  *estado.computadores.travar() = std::move(lidos);
}

void servidor_sessoes_encerrar(AppState& estado) {
  estado.sessoes.travar()->clear();
}

void servidor_sessoes_conferir(AppState& estado) {
  struct Aberta {
    std::string token;
    Sessao sessao;
    std::string selo;
  };
  std::vector<Aberta> abertas;
  estado.sessoes.travar()->para_cada([&](const std::string& token, const SessaoServidor& s) {
    if (!s.fim) abertas.push_back({token, s.sessao, s.selo});
  });
  std::vector<std::pair<std::string, std::string>> vencidas;
  try {
    auto banco = estado.banco.travar();
    for (const Aberta& a : abertas) {
      if (auto motivo = sessao_fim_motivo(*banco, a.sessao, a.selo)) {
        vencidas.emplace_back(a.token, std::move(*motivo));
      }
    }
  } catch (const Falha&) {
    return;  // nothing is ended on a guess
  }
  // Kept, ended, until the terminal comes back with it and is told why.
  auto sessoes = estado.sessoes.travar();
  for (auto& [token, motivo] : vencidas) {
    if (SessaoServidor* s = sessoes->achar(token)) s->fim = std::move(motivo);
  }
}

std::string sessao_token_gerar() {
  unsigned char bytes[24];
  bytes_aleatorios(bytes, sizeof bytes);
  return hex_minusculo(bytes, sizeof bytes);
}

namespace {

// A key the server already holds something of (its kept answer, the word that it was recorded)
// goes on as any repeat does: a refusal would tell the terminal that nothing was recorded.
bool chave_conhecida(AppState& estado, const CabecalhosPedido& cab) {
  if (cab.chave.empty()) return false;
  try {
    auto banco = estado.banco.travar();
    auto c = banco->preparar(
        "SELECT EXISTS(SELECT 1 FROM respostas_guardadas WHERE terminal = ?1 AND chave = ?2) OR "
        "EXISTS(SELECT 1 FROM respostas_registradas WHERE terminal = ?1 AND chave = ?2)");
    c.com(cab.terminal, cab.chave).uma_linha();
    return c.booleano(0);
  } catch (const Falha&) {
    // Not known to be new: it goes on, and its own run tells what became of it.
    return true;
  }
}

}  // namespace

// A write of a terminal of another version is not run (rede/versoes); one that names no version
// (a test's client) is.
std::optional<std::string> versao_conferir(AppState& estado, const CabecalhosPedido& cab,
                                           std::string_view cmd) {
  if (cab.versao.empty() || cab.versao == versao_programa) return std::nullopt;
  if (comando_efeito(cmd) != Efeito::escrita) return std::nullopt;
  if (chave_conhecida(estado, cab)) return std::nullopt;
  return versao_divergente_texto(cab.versao, versao_programa);
}

ResultadoRemoto pedido_remoto_executar(AppState& estado, std::string_view ip,
                                       const CabecalhosPedido& cab, std::string_view cmd,
                                       const Json& args, MemoriaRepeticoes* memoria) {
  if (!ip_rede_local_verificar(ip)) {
    return std::unexpected("Acesso recusado: o servidor só atende computadores da rede local.");
  }
  if (cab.terminal.empty()) return std::unexpected("Terminal sem identificação.");
  if (!terminal_id_valido(cab.terminal)) return std::unexpected(texto_terminal_invalido);
  if (!cab.chave.empty() && !chave_pedido_valida(cab.chave)) {
    return std::unexpected(texto_chave_invalida);
  }
  const TerminalEmCurso em_curso = terminal_registrar(estado, ip, cab);
  if (auto recusa = versao_conferir(estado, cab, cmd)) return std::unexpected(std::move(*recusa));

  // A read runs again at no cost, and so does a request without a key: nothing is kept of them,
  // nor of an unknown command. A write is kept with its own transaction when the dispatcher runs it
  // under its lock; a login, a logout and a backup are kept in this process's memory. The session
  // is looked up inside, so that a repeat of a logout, whose token is gone by then, still gets its
  // answer.
  const LinhaComando* linha = comando_encontrar(cmd);
  if (!memoria || cab.chave.empty() || !linha || linha->efeito == Efeito::leitura) {
    return remoto_executar(estado, ip, cab, cmd, args, false, memoria);
  }
  if (comando_guardavel(*linha)) {
    return remoto_executar(estado, ip, cab, cmd, args, true, memoria);
  }
  return memoria->uma_vez(cab.terminal, cab.chave, pedido_impressao(cmd, args), [&] {
    return remoto_executar(estado, ip, cab, cmd, args, false, memoria);
  });
}

}  // namespace zantu
