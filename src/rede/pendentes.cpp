/*
 * Keeps the pending requests of one data folder in memory and in pedidos_pendentes.json, behind
 * one mutex, and words the clerk's sentences about them. lidos loads the file on first use, or
 * when the folder changes, and keeps the list. anotar and esquecer change that copy and rewrite
 * the whole file after each change; listar returns a copy. a_caminho_ holds, only in memory, the
 * keys of requests under way: anotar marks them and concluir clears them. Reading drops and logs
 * entries it cannot parse, and a failed write is logged while the caller carries on.
 */
#include "rede/pendentes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "despacho/chamar.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {

namespace {

// anotar keeps at most this many entries, dropping the oldest to make room.
constexpr std::size_t maximo_pendentes = 64;
constexpr std::size_t tamanho_maximo_arquivo = 1024 * 1024;

// These field names are the ones pendente_de_json reads back, so the two must change together.
Json pendente_para_json(const PedidoPendente& p) {
  return {{"chave", p.chave},         {"cmd", p.cmd},           {"servidor", p.servidor},
          {"descricao", p.descricao}, {"feminino", p.feminino}, {"enviado_em", p.enviado_em},
          {"declarada", p.declarada}};
}

// Every text field is required, and the key must pass chave_pedido_valida. A missing or
// non-boolean flag reads as false instead of rejecting the entry.
std::optional<PedidoPendente> pendente_de_json(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const auto texto = [&](const char* chave) -> std::optional<std::string> {
    const auto it = v.find(chave);
    if (it == v.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto chave = texto("chave");
  auto cmd = texto("cmd");
  auto servidor = texto("servidor");
  auto descricao = texto("descricao");
  auto enviado_em = texto("enviado_em");
  if (!chave || !chave_pedido_valida(*chave) || !cmd || !servidor || !descricao || !enviado_em) {
    return std::nullopt;
  }
  const auto verdade = [&](const char* nome) {
    const auto it = v.find(nome);
    return it != v.end() && it->is_boolean() && it->get<bool>();
  };
  return PedidoPendente{std::move(*chave),     std::move(*cmd),     std::move(*servidor),
                        std::move(*descricao), verdade("feminino"), std::move(*enviado_em),
                        verdade("declarada")};
}

// The list goes to a temporary file in the folder, which then replaces the old file, so the file
// is replaced whole; an empty list writes [].
void pendentes_gravar(const std::filesystem::path& pasta,
                      const std::vector<PedidoPendente>& pedidos) {
  Json lista = Json::array();
  for (const PedidoPendente& p : pedidos) lista.push_back(pendente_para_json(p));
  try {
    const std::string temporario = gravar_arquivo_temporario(pasta, {}, lista.dump());
    arquivo_temporario_substituir(pasta, {}, temporario, arquivo_pedidos_pendentes);
  } catch (const Falha& f) {
    // A data folder that cannot be written loses only this reminder; the write itself goes on.
    std::cerr << "pedidos sem resposta: " << arquivo_pedidos_pendentes
              << " não pôde ser gravado: " << f.what() << std::endl;
  }
}

// An entry that cannot be read, or whose key no server would take, can never be asked about: it
// is dropped, with a line in the log, and the file written again without it.
std::vector<PedidoPendente> pendentes_ler(const std::filesystem::path& pasta) {
  const std::string nome(arquivo_pedidos_pendentes);
  const auto texto = arquivo_ler_sem_links(pasta, std::span(&nome, 1), tamanho_maximo_arquivo);
  std::vector<PedidoPendente> pedidos;
  // When the read gives nothing, the list is empty and the file is left untouched.
  if (!texto) return pedidos;
  const Json lista = json_ler_ou_nulo(*texto);
  if (!lista.is_array()) {
    std::cerr << "pedidos sem resposta: " << arquivo_pedidos_pendentes << " ilegível, descartado"
              << std::endl;
    // pedidos is still empty here, so the unreadable file is replaced by an empty array.
    pendentes_gravar(pasta, pedidos);
    return pedidos;
  }
  std::size_t descartados = 0;
  for (const Json& v : lista) {
    if (auto p = pendente_de_json(v)) {
      pedidos.push_back(std::move(*p));
    } else {
      ++descartados;
    }
  }
  if (descartados > 0) {
    std::cerr << "pedidos sem resposta: " << descartados << " entrada(s) ilegível(is) de "
              << arquivo_pedidos_pendentes << " descartada(s)" << std::endl;
    // Rewriting without the dropped entries means they are logged only once.
    pendentes_gravar(pasta, pedidos);
  }
  return pedidos;
}

}  // namespace

// Takes no lock itself; each caller holds mutex_. A call with another folder discards the cached
// list and reads that folder's file, so the cache follows only the folder last used.
std::vector<PedidoPendente>& PedidosPendentes::lidos(const std::filesystem::path& pasta) {
  if (!pedidos_ || pasta != pasta_) {
    pedidos_ = pendentes_ler(pasta);
    pasta_ = pasta;
  }
  return *pedidos_;
}

// The key is marked under way even when it is already stored. In that case the answer is true and
// both the entry and the file stay unchanged; otherwise the entry is appended, the file rewritten
// and the answer is false.
bool PedidosPendentes::anotar(const std::filesystem::path& pasta, const PedidoPendente& pedido) {
  std::lock_guard trava(mutex_);
  a_caminho_.insert(pedido.chave);
  auto& pedidos = lidos(pasta);
  if (std::any_of(pedidos.begin(), pedidos.end(),
                  [&](const PedidoPendente& p) { return p.chave == pedido.chave; })) {
    return true;
  }
  if (pedidos.size() >= maximo_pendentes) {
    // Keeps the newest 63 so that the new entry makes 64: with 70 read from a file, the first 7
    // go.
    pedidos.erase(pedidos.begin(), pedidos.end() - (maximo_pendentes - 1));
  }
  pedidos.push_back(pedido);
  pendentes_gravar(pasta, pedidos);
  return false;
}

// Clears only the in-memory mark; the stored entry stays until esquecer removes it.
void PedidosPendentes::concluir(const std::string& chave) {
  std::lock_guard trava(mutex_);
  if (const auto it = a_caminho_.find(chave); it != a_caminho_.end()) a_caminho_.erase(it);
}

bool PedidosPendentes::a_caminho(const std::string& chave) {
  std::lock_guard trava(mutex_);
  return a_caminho_.contains(chave);
}

// The keys stored for one server, in insertion order, oldest first.
std::vector<std::string> PedidosPendentes::chaves(const std::filesystem::path& pasta,
                                                  std::string_view servidor) {
  std::lock_guard trava(mutex_);
  std::vector<std::string> chaves;
  for (const PedidoPendente& p : lidos(pasta)) {
    if (p.servidor == servidor) chaves.push_back(p.chave);
  }
  return chaves;
}

void PedidosPendentes::esquecer(const std::filesystem::path& pasta, const std::string& chave) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  // The file is rewritten only when an entry was removed, so an unknown key costs no write.
  if (std::erase_if(pedidos, [&](const PedidoPendente& p) { return p.chave == chave; }) > 0) {
    pendentes_gravar(pasta, pedidos);
  }
}

// Returns a copy, which the caller can use after the lock is released.
std::vector<PedidoPendente> PedidosPendentes::listar(const std::filesystem::path& pasta) {
  std::lock_guard trava(mutex_);
  return lidos(pasta);
}

// The command's own description when its table entry has one, else the generic "O pedido" with a
// masculine noun.
DescricaoEscrita pedido_descrever(std::string_view cmd, const Json& args) {
  const SentidoEscrita* sentido = comando_sentido(cmd);
  if (sentido && sentido->descrever) return sentido->descrever(args);
  return {"O pedido", false};
}

// The command's hint on where to check, else a general one; it ends the sentence for an unknown
// outcome.
std::string_view pedido_onde_conferir(std::string_view cmd) {
  const SentidoEscrita* sentido = comando_sentido(cmd);
  if (sentido && !sentido->onde_conferir.empty()) return sentido->onde_conferir;
  return "Confira antes de repetir.";
}

std::string pendente_texto(const PedidoPendente& p, Desfecho desfecho,
                           const std::optional<std::string>& gravado, std::string_view hoje) {
  // The flag picks the ending of every participle (enviada or enviado, registrada or registrado)
  // to agree with the description's noun.
  const char* a = p.feminino ? "a" : "o";
  // "2026-12-16 10:31:05": the time, and the day when it is not today.
  std::string quando = p.enviado_em.size() >= 16 ? "às " + p.enviado_em.substr(11, 5) : "";
  // The date prefix is compared with hoje as text, so both must be YYYY-MM-DD. For 2026-12-16
  // 10:31:05 on another day this gives "em 16/12 às 10:31".
  if (p.enviado_em.size() >= 10 && std::string_view(p.enviado_em).substr(0, 10) != hoje) {
    quando =
        fmt::format("em {}/{} {}", p.enviado_em.substr(8, 2), p.enviado_em.substr(5, 2), quando);
  }
  const std::string inicio =
      fmt::format("{} enviad{}{}", p.descricao, a, quando.empty() ? "" : " " + quando);
  // Desfecho::desconhecido leaves the switch for the sentence that tells the clerk where to check,
  // and so does any other value.
  switch (desfecho) {
    case Desfecho::registrado:
      return fmt::format("{} foi registrad{}{}.", inicio, a, gravado ? " (" + *gravado + ")" : "");
    case Desfecho::nao_registrado:
      return fmt::format("{} não chegou ao servidor e não foi registrad{}.", inicio, a);
    case Desfecho::desconhecido:
      break;
  }
  return fmt::format("{} não pôde ser conferid{} no servidor. {}", inicio, a,
                     pedido_onde_conferir(p.cmd));
}

}  // namespace zantu
