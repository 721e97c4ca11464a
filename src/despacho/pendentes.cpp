/*
 * Keeps the list of keyed writes whose outcome the clerk has not yet been shown. PedidosPendentes
 * holds it in memory and mirrors it to a JSON file in the data folder, while the program's own
 * writes (no_banco) live in the database and are left out of the file. A write is noted by anotar
 * before it runs, marked on its way until concluir, then answered by responder or settled by a
 * server's count in contar. It is removed once a page has shown it (mostrar) or when it failed
 * (esquecer). A page counter ties each answer and count to the page that sent it, so only that
 * page reports it. The methods that touch the list take mutex_ and reach the list through lidos,
 * and gravar writes the file only when its serialized text changed.
 */
#include "despacho/pendentes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "despacho/chave.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {

namespace {

// A full list of entries with long descriptions fits.
constexpr std::size_t tamanho_maximo_arquivo = 4 * 1024 * 1024;

// A settled doubt's outcome, as the file names it.
constexpr std::pair<Desfecho, std::string_view> desfechos[] = {
    {Desfecho::registrado, "registrado"},
    {Desfecho::nao_registrado, "nao_registrado"},
    {Desfecho::desconhecido, "desconhecido"},
    {Desfecho::outro_servidor, "outro_servidor"}};

// Turns a settled outcome into the name stored in the file; none, or an outcome missing from the
// table, is written as null.
Json conferida_para_json(const std::optional<Desfecho>& conferida) {
  if (!conferida) return nullptr;
  for (const auto& [d, nome] : desfechos) {
    if (d == *conferida) return std::string(nome);
  }
  return nullptr;
}

// Reads the "conferida" field back; a missing field, a non-string or an unknown name gives none,
// so the entry loads as not settled.
std::optional<Desfecho> conferida_de_json(const Json& v) {
  const auto it = v.find("conferida");
  if (it == v.end() || !it->is_string()) return std::nullopt;
  for (const auto& [d, nome] : desfechos) {
    if (*it == nome) return d;
  }
  return std::nullopt;
}

// Counts among the doubts (pendentes_maximo): in doubt, or settled and not yet shown.
bool conta_como_duvida(const PedidoPendente& p) {
  // An answered entry with no settled outcome is the only kind that does not count, so plain
  // answers never make the list full.
  return !p.respondida || p.conferida;
}

// no_banco is not written, so it does not survive a round trip; pendentes_texto leaves those
// entries out anyway.
Json pendente_para_json(const PedidoPendente& p) {
  return {{"chave", p.chave},
          {"cmd", p.cmd},
          {"servidor", p.servidor},
          {"descricao", p.descricao},
          {"feminino", p.feminino},
          {"enviado_em", p.enviado_em},
          {"declarada", p.declarada},
          {"servidor_id", p.servidor_id},
          {"enviado_s", p.enviado_s},
          {"respondida", p.respondida},
          {"gravado", p.gravado ? Json(*p.gravado) : Json(nullptr)},
          {"conferida", conferida_para_json(p.conferida)}};
}

// Gives none unless the value is an object with a valid key and all five required text fields;
// pendentes_ler drops such entries.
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
  // A flag is true only when present as the JSON boolean true; a missing field or any other type
  // reads as false.
  const auto verdade = [&](const char* nome) {
    const auto it = v.find(nome);
    return it != v.end() && it->is_boolean() && it->get<bool>();
  };
  // Written by an earlier version without them: the server by its address, the time unknown.
  const auto enviado_s = v.find("enviado_s");
  auto conferida = conferida_de_json(v);
  // An entry with a settled outcome loads as answered even when its "respondida" flag is false, so
  // conferida always implies respondida after a read.
  return PedidoPendente{
      std::move(*chave),
      std::move(*cmd),
      std::move(*servidor),
      std::move(*descricao),
      verdade("feminino"),
      std::move(*enviado_em),
      verdade("declarada"),
      texto("servidor_id").value_or(""),
      enviado_s != v.end() && enviado_s->is_number_integer() ? enviado_s->get<int64_t>() : 0,
      verdade("respondida") || conferida,
      texto("gravado"),
      conferida};
}

// Entries kept in the database are skipped: the file holds only what the database does not, and
// those come back through juntar.
std::string pendentes_texto(const std::vector<PedidoPendente>& pedidos) {
  Json lista = Json::array();
  for (const PedidoPendente& p : pedidos) {
    if (!p.no_banco) lista.push_back(pendente_para_json(p));
  }
  return lista.dump();
}

// Writes the text to a temporary file in the folder, then puts it in place under the list file's
// name.
void pendentes_gravar(const std::filesystem::path& pasta, const std::string& texto) {
  try {
    const std::string temporario = gravar_arquivo_temporario(pasta, {}, texto);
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
  // The read is bounded by tamanho_maximo_arquivo; no text gives an empty list, and nothing is
  // written back.
  const auto texto = arquivo_ler_sem_links(pasta, std::span(&nome, 1), tamanho_maximo_arquivo);
  std::vector<PedidoPendente> pedidos;
  if (!texto) return pedidos;
  const Json lista = json_ler_ou_nulo(*texto);
  // Anything but a JSON array drops the whole file, and an empty array is written at once, so the
  // same log line does not come back at each start.
  if (!lista.is_array()) {
    std::cerr << "pedidos sem resposta: " << arquivo_pedidos_pendentes << " ilegível, descartado"
              << std::endl;
    pendentes_gravar(pasta, pendentes_texto(pedidos));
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
  // Only a read that dropped something rewrites the file; a clean read writes nothing.
  if (descartados > 0) {
    std::cerr << "pedidos sem resposta: " << descartados << " entrada(s) ilegível(is) de "
              << arquivo_pedidos_pendentes << " descartada(s)" << std::endl;
    pendentes_gravar(pasta, pendentes_texto(pedidos));
  }
  return pedidos;
}

}  // namespace

// Loads the list on first use and again when another folder is given. escrito_ starts as the text
// just read, so gravar does not rewrite an unchanged file. juntados_ is reset because the
// database's entries must join the freshly read list. Callers hold mutex_.
std::vector<PedidoPendente>& PedidosPendentes::lidos(const std::filesystem::path& pasta) {
  if (!pedidos_ || pasta != pasta_) {
    pedidos_ = pendentes_ler(pasta);
    pasta_ = pasta;
    escrito_ = pendentes_texto(*pedidos_);
    juntados_ = false;
  }
  return *pedidos_;
}

// Compares with the last text read or written and writes only on a difference, so a change to an
// entry kept in the database writes nothing.
void PedidosPendentes::gravar(const std::filesystem::path& pasta) {
  std::string texto = pendentes_texto(lidos(pasta));
  if (texto == escrito_) return;
  pendentes_gravar(pasta, texto);
  escrito_ = std::move(texto);
}

void PedidosPendentes::juntar(const std::filesystem::path& pasta,
                              std::vector<PedidoPendente> locais) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  // An entry already in the list under the same key wins, so a database entry never duplicates one
  // from the file or one noted since.
  for (PedidoPendente& local : locais) {
    if (std::none_of(pedidos.begin(), pedidos.end(),
                     [&](const PedidoPendente& p) { return p.chave == local.chave; })) {
      pedidos.push_back(std::move(local));
    }
  }
  juntados_ = true;
}

bool PedidosPendentes::juntados() {
  std::lock_guard trava(mutex_);
  return juntados_;
}

Anotacao PedidosPendentes::anotar(const std::filesystem::path& pasta,
                                  const PedidoPendente& pedido) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  if (const auto it =
          std::find_if(pedidos.begin(), pedidos.end(),
                       [&](const PedidoPendente& p) { return p.chave == pedido.chave; });
      it != pedidos.end()) {
    // A key sent again is marked on its way and tied to the current page, just like a new one.
    a_caminho_.insert(pedido.chave);
    pagina_da_escrita_[pedido.chave] = pagina_;
    // Sent again after its answer: in doubt again until the new answer comes.
    if (it->respondida) {
      it->respondida = false;
      it->conferida = std::nullopt;
      pagina_da_contada_.erase(it->chave);
      respondidas_agora_.erase(it->chave);
      gravar(pasta);
    }
    return Anotacao::ja_anotada;
  }
  // Every doubt is told one day: none is dropped to make room.
  const auto duvidas = std::count_if(pedidos.begin(), pedidos.end(), conta_como_duvida);
  // Example: with pendentes_maximo doubts already held, a new write gets cheia, and nothing is
  // marked or stored, so the caller can refuse it before it runs.
  if (static_cast<std::size_t>(duvidas) >= pendentes_maximo) return Anotacao::cheia;
  a_caminho_.insert(pedido.chave);
  pagina_da_escrita_[pedido.chave] = pagina_;
  pedidos.push_back(pedido);
  gravar(pasta);
  return Anotacao::nova;
}

void PedidosPendentes::concluir(const std::string& chave) {
  std::lock_guard trava(mutex_);
  // Only the on-the-way mark goes; the entry stays until it is answered, shown or forgotten.
  if (const auto it = a_caminho_.find(chave); it != a_caminho_.end()) a_caminho_.erase(it);
}

bool PedidosPendentes::a_caminho(const std::string& chave) {
  std::lock_guard trava(mutex_);
  return a_caminho_.contains(chave);
}

bool pendente_do_servidor(const PedidoPendente& p, std::string_view endereco,
                          std::string_view identidade) {
  // The server's id decides when both sides have one; otherwise the address does.
  if (!p.servidor_id.empty() && !identidade.empty()) return p.servidor_id == identidade;
  return p.servidor == endereco;
}

std::vector<std::string> PedidosPendentes::chaves(const std::filesystem::path& pasta,
                                                  std::string_view servidor,
                                                  std::string_view identidade) {
  std::lock_guard trava(mutex_);
  std::vector<std::string> chaves;
  const auto& pedidos = lidos(pasta);
  // Walks from the newest, so when more than duvidas_maximo entries are unanswered, the newest are
  // the ones asked about. Answered entries, settled or not, are never asked.
  for (auto it = pedidos.rbegin(); it != pedidos.rend() && chaves.size() < duvidas_maximo; ++it) {
    if (!it->respondida && pendente_do_servidor(*it, servidor, identidade)) {
      chaves.push_back(it->chave);
    }
  }
  return chaves;
}

void PedidosPendentes::identificar(const std::filesystem::path& pasta, std::string_view servidor,
                                   const std::string& identidade) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  bool mudou = false;
  for (PedidoPendente& p : pedidos) {
    // Only entries without an id take this one, so an entry already tied to a server id keeps it
    // even if the address now answers with another.
    if (p.servidor_id.empty() && p.servidor == servidor) {
      p.servidor_id = identidade;
      mudou = true;
    }
  }
  if (mudou) gravar(pasta);
}

void PedidosPendentes::esquecer(const std::filesystem::path& pasta, const std::string& chave) {
  esquecer(pasta, std::vector<std::string>{chave});
}

void PedidosPendentes::esquecer(const std::filesystem::path& pasta,
                                const std::vector<std::string>& chaves) {
  if (chaves.empty()) return;
  // The set views the caller's strings, which outlive this call.
  const std::set<std::string_view> esquecidas(chaves.begin(), chaves.end());
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  // The page bookkeeping is cleared even for keys that are no longer in the list.
  for (const std::string& chave : chaves) {
    respondidas_agora_.erase(chave);
    pagina_da_escrita_.erase(chave);
    pagina_da_contada_.erase(chave);
  }
  if (std::erase_if(pedidos,
                    [&](const PedidoPendente& p) { return esquecidas.contains(p.chave); }) > 0) {
    gravar(pasta);
  }
}

void PedidosPendentes::pagina_nova() {
  std::lock_guard trava(mutex_);
  // Answers and counts tied to an older page number no longer match pagina_, so the new page does
  // not report them as its own.
  ++pagina_;
  respondidas_agora_.clear();
  pagina_da_contada_.clear();
}

uint64_t PedidosPendentes::pagina() {
  std::lock_guard trava(mutex_);
  return pagina_;
}

void PedidosPendentes::responder(const std::filesystem::path& pasta, const std::string& chave,
                                 std::optional<std::string> gravado) {
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  const auto it = std::find_if(pedidos.begin(), pedidos.end(),
                               [&](const PedidoPendente& p) { return p.chave == chave; });
  // Its screen is there to show it only when the page that sent it still is.
  const auto enviada = pagina_da_escrita_.find(chave);
  const bool desta_pagina = enviada != pagina_da_escrita_.end() && enviada->second == pagina_;
  // The page mapping goes in every case, so a later answer under the same key, with no new anotar,
  // is not shown as this page's.
  if (enviada != pagina_da_escrita_.end()) pagina_da_escrita_.erase(enviada);
  if (it == pedidos.end()) return;
  if (desta_pagina) respondidas_agora_.insert(chave);
  // A real answer replaces any outcome a count settled meanwhile.
  it->respondida = true;
  it->conferida = std::nullopt;
  it->gravado = std::move(gravado);
  // The newest stay: the order of the list is the order the writes were noted in. A settled doubt
  // counts among the doubts instead.
  const auto so_respondida = [](const PedidoPendente& p) { return p.respondida && !p.conferida; };
  auto respondidas =
      static_cast<std::size_t>(std::count_if(pedidos.begin(), pedidos.end(), so_respondida));
  // Example: with respondidas_maximo plus two plain answers, the loop removes the two oldest and
  // stops; settled entries are never removed here.
  while (respondidas-- > respondidas_maximo) {
    const auto velha = std::find_if(pedidos.begin(), pedidos.end(), so_respondida);
    pagina_da_contada_.erase(velha->chave);
    respondidas_agora_.erase(velha->chave);
    pedidos.erase(velha);
  }
  gravar(pasta);
}

bool chave_da_base(std::string_view chave, std::string_view base) {
  // A base also covers the keys derived from it with a dash: base "abc" matches "abc" and "abc-2",
  // but not "abcd".
  return chave == base ||
         (chave.size() > base.size() && chave.starts_with(base) && chave[base.size()] == '-');
}

std::vector<std::string> PedidosPendentes::mostrar(const std::filesystem::path& pasta,
                                                   const std::vector<std::string>& bases) {
  std::vector<std::string> do_banco;
  if (bases.empty()) return do_banco;
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  // Only answered entries are shown; one still in doubt under a matching base stays in the list.
  const auto mostrada = [&](const PedidoPendente& p) {
    return p.respondida && std::any_of(bases.begin(), bases.end(), [&](const std::string& b) {
             return chave_da_base(p.chave, b);
           });
  };
  for (const PedidoPendente& p : pedidos) {
    if (!mostrada(p)) continue;
    respondidas_agora_.erase(p.chave);
    pagina_da_contada_.erase(p.chave);
    // Keys of the database's entries are returned so that the caller deletes their rows too;
    // entries of the file go with the rewrite below.
    if (p.no_banco) do_banco.push_back(p.chave);
  }
  if (std::erase_if(pedidos, mostrada) > 0) gravar(pasta);
  return do_banco;
}

void PedidosPendentes::contar(const std::filesystem::path& pasta,
                              const std::vector<Contada>& contadas, uint64_t pagina) {
  if (contadas.empty()) return;
  std::lock_guard trava(mutex_);
  auto& pedidos = lidos(pasta);
  bool mudou = false;
  for (const Contada& c : contadas) {
    const auto it = std::find_if(pedidos.begin(), pedidos.end(),
                                 [&](const PedidoPendente& p) { return p.chave == c.chave; });
    // Shown meanwhile, or sent again: its own answer tells it now.
    if (it == pedidos.end() || a_caminho_.contains(c.chave)) continue;
    // The page is noted even for an entry already answered, so contada_nesta_pagina holds for it
    // on the page that asked.
    if (pagina == pagina_) pagina_da_contada_[c.chave] = pagina;
    // A count never overrides an answer already given.
    if (it->respondida) continue;
    it->respondida = true;
    it->conferida = c.desfecho;
    it->gravado = c.gravado;
    mudou = true;
  }
  if (mudou) gravar(pasta);
}

bool PedidosPendentes::contada_nesta_pagina(const std::string& chave) {
  std::lock_guard trava(mutex_);
  const auto it = pagina_da_contada_.find(chave);
  return it != pagina_da_contada_.end() && it->second == pagina_;
}

bool PedidosPendentes::respondida_agora(const std::string& chave) {
  std::lock_guard trava(mutex_);
  return respondidas_agora_.contains(chave);
}

std::vector<PedidoPendente> PedidosPendentes::listar(const std::filesystem::path& pasta) {
  std::lock_guard trava(mutex_);
  // Returns a copy, so the caller reads it after the lock is released.
  return lidos(pasta);
}

std::string_view pedido_onde_conferir(std::string_view cmd) {
  const SentidoEscrita* sentido = comando_sentido(cmd);
  if (sentido && !sentido->onde_conferir.empty()) return sentido->onde_conferir;
  // A command with no hint of its own falls back to the general advice.
  return "Confira antes de repetir.";
}

DescricaoEscrita pedido_descrever(std::string_view cmd, const Json& args) {
  const SentidoEscrita* sentido = comando_sentido(cmd);
  // A command with no describer reads as "O pedido", masculine.
  if (sentido && sentido->descrever) return sentido->descrever(args);
  return {"O pedido", false};
}

std::string pendente_texto(const PedidoPendente& p, Desfecho desfecho,
                           const std::optional<std::string>& gravado, std::string_view hoje) {
  // feminino picks the ending of each participle to agree with the description.
  const char* a = p.feminino ? "a" : "o";
  // "2026-12-16 10:31:05": the time, and the day when it is not today.
  std::string quando = p.enviado_em.size() >= 16 ? "às " + p.enviado_em.substr(11, 5) : "";
  if (p.enviado_em.size() >= 10 && std::string_view(p.enviado_em).substr(0, 10) != hoje) {
    // Day and month come from characters 8 to 9 and 5 to 6, giving "em DD/MM às HH:MM" for a write
    // sent on a day other than hoje.
    quando =
        fmt::format("em {}/{} {}", p.enviado_em.substr(8, 2), p.enviado_em.substr(5, 2), quando);
  }
  const std::string inicio =
      fmt::format("{} enviad{}{}", p.descricao, a, quando.empty() ? "" : " " + quando);
  switch (desfecho) {
    case Desfecho::registrado:
      return fmt::format("{} foi registrad{}{}.", inicio, a, gravado ? " (" + *gravado + ")" : "");
    case Desfecho::nao_registrado:
      // The program's own write: its database says so, no server is involved.
      if (p.servidor == pendente_local) return fmt::format("{} não foi registrad{}.", inicio, a);
      return fmt::format("{} não chegou ao servidor e não foi registrad{}.", inicio, a);
    case Desfecho::outro_servidor: {
      // Where it went, and where to look there.
      std::string onde(pedido_onde_conferir(p.cmd));
      // The final period is dropped because the hint sits mid-sentence, before "nesse servidor".
      if (onde.ends_with('.')) onde.pop_back();
      return fmt::format(
          "{} foi para outro servidor, o de {}, e não pôde ser conferid{} daqui. {} "
          "nesse servidor.",
          inicio, p.servidor, a, onde);
    }
    case Desfecho::desconhecido:
      // An unknown outcome leaves the switch and takes the general message below.
      break;
  }
  return fmt::format("{} não pôde ser conferid{} no servidor. {}", inicio, a,
                     pedido_onde_conferir(p.cmd));
}

}  // namespace zantu
