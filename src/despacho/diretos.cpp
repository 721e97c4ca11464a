#include "despacho/diretos.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "despacho/relato.hpp"

namespace zantu {

namespace {

using Resposta = std::function<void(RespostaChamada)>;

uint16_t ler_porta(const Json& v) {
  const int64_t n = ler_inteiro(v);
  if (n < 0 || n > 65535)
    throw ErroLeitura("inteiro " + v.dump() + " fora do intervalo de 0 a 65535");
  return static_cast<uint16_t>(n);
}

// The request key of the clerk's action: absent (or null) is none; otherwise 16 to 64 ASCII
// letters, digits, "-" or "_", the form a server accepts.
std::string ler_chave_acao(const Json& v) {
  if (v.is_null()) return {};
  std::string chave = ler_texto(v);
  if (!chave_pedido_valida(chave)) {
    throw ErroLeitura("uma chave de 16 a 64 letras sem acento, algarismos, \"-\" ou \"_\"");
  }
  return chave;
}

void chamar_direto(Chamador& chamador, Json& args, Resposta& resposta) {
  auto cmd = argumento_direto("chamar", args, "cmd", ler_texto);
  if (!cmd) return resposta(std::unexpected(std::move(cmd.error())));
  // Any value is the business arguments (one that is not an object has no keys); only a missing one
  // is refused. The value is moved on: it may hold a large photo.
  if (!args.contains("args"))
    return resposta(argumento_direto_invalido("chamar", "args", "ausente"));
  if (auto repeticao = json_repeticao(args["args"], false)) {
    return resposta(argumento_direto_invalido("chamar", "args", *repeticao));
  }
  auto chave = argumento_direto("chamar", args, "chave", ler_chave_acao);
  if (!chave) return resposta(std::unexpected(std::move(chave.error())));
  chamador.chamar(std::move(*cmd), std::move(args["args"]), std::move(*chave), std::move(resposta));
}

// A direct command of the network area without arguments.
template <EncaixesRede::Comando EncaixesRede::*gancho>
void rede_sem_argumentos(Chamador& chamador, Json&, Resposta& resposta) {
  chamador.tarefa([&chamador] { return (chamador.encaixes().*gancho)(chamador.estado()); },
                  std::move(resposta));
}

// Whether the flag is given and true: absent (or null) is not.
bool ler_sim(const Json& v) {
  return !v.is_null() && ler_booleano(v);
}

// `novo`: the clerk chose to connect to the server at the address although it is not the one this
// terminal knew.
void rede_conectar(Chamador& chamador, Json& args, Resposta& resposta) {
  auto endereco = argumento_direto("rede_conectar", args, "endereco", ler_texto);
  if (!endereco) return resposta(std::unexpected(std::move(endereco.error())));
  auto novo = argumento_direto("rede_conectar", args, "novo", ler_sim);
  if (!novo) return resposta(std::unexpected(std::move(novo.error())));
  chamador.tarefa(
      [&chamador, endereco = std::move(*endereco), novo = *novo] {
        return chamador.encaixes().rede_conectar(chamador.estado(), endereco, novo);
      },
      std::move(resposta));
}

// The bases of the request keys the page's screens still hold: absent (or null) is none; at most
// 256, each of a key's form.
std::vector<std::string> ler_retidas(const Json& v) {
  std::vector<std::string> retidas;
  if (v.is_null()) return retidas;
  if (!v.is_array() || v.size() > 256) throw ErroLeitura("uma lista de até 256 chaves");
  for (const Json& c : v) retidas.push_back(ler_chave_acao(c));
  return retidas;
}

void rede_pendentes(Chamador& chamador, Json& args, Resposta& resposta) {
  auto retidas = argumento_direto("rede_pendentes", args, "retidas", ler_retidas);
  if (!retidas) return resposta(std::unexpected(std::move(retidas.error())));
  auto pagina_nova = argumento_direto("rede_pendentes", args, "pagina_nova", ler_sim);
  if (!pagina_nova) return resposta(std::unexpected(std::move(pagina_nova.error())));
  chamador.tarefa(
      [&chamador, retidas = std::move(*retidas), pagina_nova = *pagina_nova] {
        AppState& estado = chamador.estado();
        escritas_locais_juntar(estado, *chamador.encaixes().pendentes);
        // Only a terminal has a server to ask: elsewhere the road tells its own writes.
        if (const auto modo = modo_ler(estado); modo && *modo != Modo::terminal) {
          return RespostaChamada(
              pendentes_relatar(estado, *chamador.encaixes().pendentes, retidas, pagina_nova));
        }
        return chamador.encaixes().rede_pendentes(estado, retidas, pagina_nova);
      },
      std::move(resposta));
}

// The bases of the keys whose answered outcome the page has shown, in the same form: the road
// forgets them, the terminal's and this computer's alike.
void rede_mostradas(Chamador& chamador, Json& args, Resposta& resposta) {
  auto mostradas = argumento_direto("rede_mostradas", args, "mostradas", ler_retidas);
  if (!mostradas) return resposta(std::unexpected(std::move(mostradas.error())));
  chamador.tarefa(
      [&chamador, mostradas = std::move(*mostradas)] {
        escritas_mostradas(chamador.estado(), *chamador.encaixes().pendentes, mostradas);
        return RespostaChamada(nullptr);
      },
      std::move(resposta));
}

void rede_definir_porta(Chamador& chamador, Json& args, Resposta& resposta) {
  auto porta = argumento_direto("rede_definir_porta", args, "porta", ler_porta);
  if (!porta) return resposta(std::unexpected(std::move(porta.error())));
  chamador.tarefa(
      [&chamador, porta = *porta] {
        return chamador.encaixes().rede_definir_porta(chamador.estado(), porta);
      },
      std::move(resposta));
}

void rede_computador_esquecer(Chamador& chamador, Json& args, Resposta& resposta) {
  auto id = argumento_direto("rede_computador_esquecer", args, "id", ler_inteiro);
  if (!id) return resposta(std::unexpected(std::move(id.error())));
  chamador.tarefa(
      [&chamador, id = *id] {
        return chamador.encaixes().rede_computador_esquecer(chamador.estado(), id);
      },
      std::move(resposta));
}

struct LinhaDireta {
  std::string_view nome;
  void (*executar)(Chamador&, Json&, Resposta&);
};

constexpr std::array<LinhaDireta, 12> diretos{{
    {"chamar", chamar_direto},
    {"rede_computador_esquecer", rede_computador_esquecer},
    {"rede_conectar", rede_conectar},
    {"rede_definir_porta", rede_definir_porta},
    {"rede_descobrir", rede_sem_argumentos<&EncaixesRede::rede_descobrir>},
    {"rede_desconectar", rede_sem_argumentos<&EncaixesRede::rede_desconectar>},
    {"rede_firewall", rede_sem_argumentos<&EncaixesRede::rede_firewall>},
    {"rede_info_servidor", rede_sem_argumentos<&EncaixesRede::rede_info_servidor>},
    {"rede_local", rede_sem_argumentos<&EncaixesRede::rede_local>},
    {"rede_mostradas", rede_mostradas},
    {"rede_pendentes", rede_pendentes},
    {"rede_terminais", rede_sem_argumentos<&EncaixesRede::rede_terminais>},
}};

const LinhaDireta* direto_encontrar(std::string_view nome) {
  const auto it = std::find_if(diretos.begin(), diretos.end(),
                               [&](const LinhaDireta& l) { return l.nome == nome; });
  return it == diretos.end() ? nullptr : &*it;
}

std::string desconhecido(std::string_view nome) {
  return "Comando da ponte desconhecido: " + std::string(nome);
}

}  // namespace

void comando_direto(Chamador& chamador, std::string_view nome, Json args, Resposta resposta) {
  const LinhaDireta* linha = direto_encontrar(nome);
  if (!linha) return resposta(std::unexpected(desconhecido(nome)));
  linha->executar(chamador, args, resposta);
}

std::expected<Json, std::string> argumentos_ler(std::string_view texto) {
  try {
    return texto.empty() ? Json::object() : json_ler_argumentos(texto);
  } catch (const ErroLeitura& e) {
    return std::unexpected(std::string("Argumentos JSON inválidos: ") + e.what());
  }
}

std::string resposta_ok_erro_texto(RespostaChamada&& r) {
  if (!r) return json_texto(Json{{"erro", r.error()}});
  return std::move(*r).texto_entre("{\"ok\":", "}");
}

std::unexpected<std::string> argumento_direto_invalido(std::string_view comando,
                                                       std::string_view chave,
                                                       std::string_view descricao) {
  return std::unexpected(
      fmt::format("Parâmetro \"{}\" de {} inválido: {}", chave, comando, descricao));
}

void comando_direto_texto(Chamador& chamador, std::string_view nome, std::string_view texto,
                          Resposta resposta) {
  if (!direto_encontrar(nome)) return resposta(std::unexpected(desconhecido(nome)));
  auto args = argumentos_ler(texto);
  if (!args) return resposta(std::unexpected(std::move(args.error())));
  comando_direto(chamador, nome, std::move(*args), std::move(resposta));
}

}  // namespace zantu
