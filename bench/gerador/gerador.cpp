#include "gerador/gerador.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>

#include "nucleo/chave_dados.hpp"
#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/plataforma.hpp"
#include "servicos/buscas.hpp"

namespace zantu::bench {

namespace fs = std::filesystem;

namespace {
// Bump when a step changes what it writes, so an old cached shop is rebuilt.
constexpr int versao_gerador = 5;

std::string assinatura(const Tamanho& t) {
  return fmt::format("v{} {} {} {} {} {} {} {} {} {} {}", versao_gerador, t.catalogo, t.movimentos,
                     t.clientes, t.ordens, t.recebimentos, t.vendas, t.fornecedores, t.compras,
                     t.contas_pagar, t.caixa_movimentos);
}
}  // namespace

Tamanho Tamanho::pequena() {
  return Tamanho{.catalogo = 300,
                 .movimentos = 3'000,
                 .clientes = 200,
                 .ordens = 600,
                 .recebimentos = 1'200,
                 .vendas = 400,
                 .fornecedores = 12,
                 .compras = 60,
                 .contas_pagar = 200,
                 .caixa_movimentos = 80};
}

namespace {
Tamanho tamanho_atual;
}  // namespace

const Tamanho& tamanho_da_execucao() {
  return tamanho_atual;
}

void loja_pequena_usar() {
  tamanho_atual = Tamanho::pequena();
}

void loja_gerar(Banco& banco, const Tamanho& tamanho, int64_t agora) {
  Gerador g{banco, tamanho, agora};
  Transacao tx(banco);
  gerar_usuarios(g);
  gerar_catalogo_estoque(g);
  gerar_clientes(g);
  gerar_compras_vendas(g);
  gerar_os(g);
  gerar_financeiro(g);
  // The rows written here are marked for their search copies, filled as the program fills them.
  buscas_atualizar(banco);
  config_gravar(banco, "bench.assinatura", assinatura(tamanho));
  tx.confirmar();
}

fs::path loja_grande_preparar(const Tamanho& tamanho) {
  // One folder per size, schema and generator version: a shop cached by a program of another
  // version is not opened (opening migrates it), and runs of other versions on this machine keep
  // their own. The schema is told by its steps' text, not only their count: two builds whose last
  // step differs have the same count, and the one would find a shop without its own tables.
  std::size_t esquema = 0;
  for (const std::string_view texto : migracoes_textos()) {
    esquema = esquema * 31 + std::hash<std::string_view>{}(texto);
  }
  const fs::path pasta =
      fs::temp_directory_path() /
      fmt::format("zantu-bench-loja-{}-e{}-{:08x}-v{}", tamanho == Tamanho{} ? "grande" : "pequena",
                  versao_esquema_atual, esquema & 0xffffffffU, versao_gerador);
  const std::string esperada = assinatura(tamanho);
  // Benchmark runs started together share one shop: the first builds it, the others wait for it.
  struct Trava {
    int fd = ::open((fs::temp_directory_path() / "zantu-bench-loja-grande.lock").c_str(),
                    O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    Trava() {
      if (fd >= 0) ::flock(fd, LOCK_EX);
    }
    ~Trava() {
      if (fd >= 0) ::close(fd);
    }
  } trava;
  if (fs::exists(pasta / arquivo_banco)) {
    Banco banco = banco_abrir_e_migrar(pasta);
    if (config_obter(banco, "bench.assinatura") == esperada) {
      // A shop cached before the generator wrote the key gets one now: the backup copies it.
      chave_dados_carregar(pasta);
      return pasta;
    }
  }
  fs::remove_all(pasta);
  pasta_privada_criar(pasta);
  const auto inicio = std::chrono::steady_clock::now();
  {
    Banco banco = banco_abrir_e_migrar(pasta);
    banco.executar_lote("PRAGMA synchronous = OFF");
    loja_gerar(banco, tamanho,
               std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count());
    banco.executar_lote("ANALYZE");
  }
  chave_dados_carregar(pasta);
  const auto s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::fprintf(stderr, "loja gerada em %.1f s (%s)\n", s, pasta.c_str());
  return pasta;
}

void gerar_usuarios(Gerador& g) {
  // One administrator (admin / admin123), technicians and attendants. They share one hash: hashing
  // each would cost more than the rest of the shop.
  const std::string hash = senha_hash_gerar("admin123");
  auto inserir = g.banco.preparar(
      "INSERT INTO usuarios (nome, login, senha_hash, perfil, comissao_padrao_pct) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  inserir.com("Administrador", "admin", hash, "administrador", 0.0).executar();
  for (int i = 1; i <= 8; ++i) {
    const bool tecnico = i <= 5;
    auto c = g.banco.preparar(
        "INSERT INTO usuarios (nome, login, senha_hash, perfil, comissao_padrao_pct) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    c.com(fmt::format("{} {}", tecnico ? "Técnico" : "Atendente", i), fmt::format("u{}", i), hash,
          tecnico ? "tecnico" : "atendente", tecnico ? 10.0 : 0.0)
        .executar();
  }
}

}  // namespace zantu::bench
