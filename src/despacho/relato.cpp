#include "despacho/relato.hpp"

#include <algorithm>

#include "despacho/guardadas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

namespace {

// Whether the program's own write under `chave` was recorded (its kept answer's row commits with
// it). Under the database lock.
bool local_registrada(Banco& banco, const std::string& chave) {
  auto c = banco.preparar("SELECT 1 FROM respostas_registradas WHERE terminal = ?1 AND chave = ?2");
  c.com(pendente_local, chave);
  return c.passo();
}

// An answer the page never showed, or a doubt settled and told before, is told in its own words,
// from here: nobody is asked again.
void respondidas_relatar(Relato& relato, std::vector<PedidoPendente>& lista) {
  std::erase_if(lista, [&](const PedidoPendente& p) {
    if (!p.respondida) return false;
    relato.contar(p, {p.conferida.value_or(Desfecho::registrado), p.gravado});
    return true;
  });
}

// The program's own writes are the business of its own database.
std::expected<void, std::string> locais_relatar(Relato& relato,
                                                std::vector<PedidoPendente>& lista) {
  const auto locais =
      std::stable_partition(lista.begin(), lista.end(),
                            [](const PedidoPendente& p) { return p.servidor != pendente_local; });
  if (locais == lista.end()) return {};
  try {
    auto banco = relato.estado.banco.travar();
    for (auto it = locais; it != lista.end(); ++it) {
      // Nothing of this program is running the write now: what is not recorded never will be.
      const bool registrada = local_registrada(*banco, it->chave);
      relato.contar(
          *it, {registrada ? Desfecho::registrado : Desfecho::nao_registrado,
                registrada ? registro_da_chave(*banco, pendente_local, it->chave) : std::nullopt});
    }
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  lista.erase(locais, lista.end());
  return {};
}

}  // namespace

std::expected<std::vector<PedidoPendente>, std::string> proprias_relatar(Relato& relato,
                                                                         const Retidas& retida) {
  auto lista = relato.pendentes.listar(relato.estado.pasta_dados);
  std::erase_if(lista, [&](const PedidoPendente& p) { return retida(p.chave); });
  respondidas_relatar(relato, lista);
  if (auto contadas = locais_relatar(relato, lista); !contadas) {
    return std::unexpected(std::move(contadas.error()));
  }
  return lista;
}

std::expected<Json, std::string> pendentes_relatar(AppState& estado, PedidosPendentes& pendentes,
                                                   const std::vector<std::string>& retidas,
                                                   bool pagina_nova) {
  // Said before the question waits for its turn: a question of the page before, still running,
  // then leaves what it told to this one.
  if (pagina_nova) pendentes.pagina_nova();
  const auto um_por_vez = pendentes.relatar();
  Relato relato{estado, pendentes};
  if (auto resto = proprias_relatar(relato, Retidas{pendentes, retidas}); !resto) {
    return std::unexpected(std::move(resto.error()));
  }
  return relato.entregar();
}

}  // namespace zantu
