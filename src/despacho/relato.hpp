#pragma once
// Telling the clerk what became of the writes whose outcome the page has not shown: the sentences
// of one question of the page, kept with their outcomes until the page says they are on screen.
// The road tells what needs nobody asked (the answers never shown, this computer's own writes);
// the network asks a terminal's server about the rest (rede/duvidas).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "despacho/pendentes.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// What became of a pending write, and what it recorded when named.
struct Fim {
  Desfecho desfecho;
  std::optional<std::string> gravado;
};

// A write on its way, or one a screen still holds and will send again, or answered while its
// screen is there to show it, is told by its own answer: never here, where it could only be
// guessed or be told twice. One told to this page already waits on its screen.
struct Retidas {
  PedidosPendentes& pendentes;
  const std::vector<std::string>& bases;

  bool operator()(const std::string& chave) const {
    return pendentes.a_caminho(chave) || pendentes.respondida_agora(chave) ||
           pendentes.contada_nesta_pagina(chave) ||
           std::any_of(bases.begin(), bases.end(),
                       [&](const std::string& base) { return chave_da_base(chave, base); });
  }
};

// The clerk's sentences gathered so far, each with the key of the write it tells, and their
// outcomes: kept all at once, in one writing of the pending file, when the sentences are handed to
// the page that asked (`entregar`), until the page says they are on screen (`rede_mostradas`).
// A program that stops first tells them again at its next start, from what it kept, and so does
// the next page when the one that asked was loaded again meanwhile; the same page is never told
// one twice.
struct Relato {
  AppState& estado;
  PedidosPendentes& pendentes;
  const uint64_t pagina = pendentes.pagina();
  const std::string hoje = data_hoje();
  Json textos = Json::array();
  std::vector<PedidosPendentes::Contada> contadas = {};

  void contar(const PedidoPendente& p, Fim fim) {
    textos.push_back(
        {{"chave", p.chave}, {"texto", pendente_texto(p, fim.desfecho, fim.gravado, hoje)}});
    contadas.push_back({p.chave, fim.desfecho, std::move(fim.gravado)});
  }
  Json entregar() {
    pendentes.contar(estado.pasta_dados, contadas, pagina);
    contadas.clear();
    return std::move(textos);
  }
};

// What needs nobody asked, told: an answer the page never showed, or a doubt settled and told
// before, in its own words; the program's own writes (modes local and servidor) from its own
// database. Answers the rest, for a server to be asked, but those `retida` leaves out. Under
// PedidosPendentes::relatar.
std::expected<std::vector<PedidoPendente>, std::string> proprias_relatar(Relato& relato,
                                                                         const Retidas& retida);

// The question of the page (rede_pendentes) on a computer that is no terminal: the sentences for
// its writes whose outcome the page has not shown, but those under the key bases the page's
// screens still hold; `pagina_nova` as the network's own question takes it.
std::expected<Json, std::string> pendentes_relatar(AppState& estado, PedidosPendentes& pendentes,
                                                   const std::vector<std::string>& retidas,
                                                   bool pagina_nova);

}  // namespace zantu
