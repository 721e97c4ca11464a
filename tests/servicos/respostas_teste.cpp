// The lists and reports on a generated shop, texts with every kind of character included: each
// answer's text must be the very bytes recorded in respostas.txt (its length and SHA-256) from the
// answers as they were when each was still built as a Json value and then written. A change in
// the order of the rows, a key out of place, an escape or a number written another way shows here.
//
// ZANTU_RESPOSTAS_GRAVAR=<file> writes the figures of this build's answers instead of comparing.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/chamar.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/datas.hpp"

namespace zantu {
namespace {

// 2025-07-15 12:00:00 in São Paulo (UTC-3): the orders and bills lead up to this instant.
constexpr int64_t agora = 1'752'591'600;

// One recorded answer: nome is its key in respostas.txt, cmd the task that is called, args that
// task's arguments as JSON text, and login the user the call is made as.
struct Caso {
  const char* nome;
  const char* cmd;
  const char* args;
  // Cases that name another user ("u1", "u2") make responder log in again. The user stays logged
  // in until a later case names a different one, so the order of casos decides who is logged in
  // for each call.
  const char* login = "admin";  // every generated user's password is admin123
};

// Each nome should appear only once. The recorded figures are looked up by name, so two cases with
// one name would both be checked against a single line. The placeholder ${dia_movimentado} is
// filled in by responder before the text is parsed.
const Caso casos[] = {
    {"receber_mes", "receber_listar",
     R"({"f": {"situacao": "todas", "inicio": "2025-06-01", "fim": "2025-06-30"}})"},
    {"receber_abertas", "receber_listar", R"({"f": {"situacao": "abertas"}})"},
    {"receber_abertas_ate", "receber_listar",
     R"({"f": {"situacao": "abertas", "fim": "2025-06-30"}})"},
    {"receber_pagas", "receber_listar",
     R"({"f": {"situacao": "pagas", "inicio": "2025-06-01", "fim": "2025-06-30"}})"},
    {"pagar_mes", "pagar_listar",
     R"({"f": {"situacao": "todas", "inicio": "2025-06-01", "fim": "2025-07-31"}})"},
    {"pagar_abertas", "pagar_listar", R"({"f": {"situacao": "abertas"}})"},
    {"pagar_abertas_ate", "pagar_listar", R"({"f": {"situacao": "abertas", "fim": "2025-07-20"}})"},
    {"pagar_pagas", "pagar_listar",
     R"({"f": {"situacao": "pagas", "inicio": "2025-01-01", "fim": "2025-06-30"}})"},
    {"caixa_dia", "caixa_dia", R"({"data": "2025-06-10"})"},
    {"caixa_dia_cheio", "caixa_dia", R"({"data": "${dia_movimentado}"})"},
    {"vendas_mes", "vendas_listar", R"({"inicio": "2025-06-01", "fim": "2025-06-30"})"},
    {"os_sem_filtro", "os_listar", R"({"f": {}})"},
    {"os_status", "os_listar", R"({"f": {"status_id": 2}})"},
    {"os_abertas", "os_listar", R"({"f": {"abertas": true}})"},
    {"os_busca", "os_listar", R"({"f": {"busca": "Silva"}})"},
    {"os_cliente", "os_listar", R"({"f": {"cliente_id": 17}})"},
    {"os_tecnico_periodo", "os_listar",
     R"({"f": {"tecnico_id": 2, "inicio": "2025-01-01", "fim": "2025-03-31"}})"},
    {"os_historico", "os_historico", R"({"id": 590})"},
    {"usuarios_listar", "usuarios_listar", "{}"},
    {"usuarios_ativos", "usuarios_ativos", "{}"},
    {"catalogo", "catalogo_listar", R"({"f": {}})"},
    {"catalogo_busca", "catalogo_listar", R"({"f": {"busca": "Tela"}})"},
    {"catalogo_abaixo_minimo", "catalogo_listar", R"({"f": {"abaixo_minimo": true}})"},
    {"catalogo_categorias", "catalogo_categorias", "{}"},
    {"estoque_movimentos", "estoque_movimentos", R"({"catalogoId": null})"},
    {"estoque_movimentos_item", "estoque_movimentos", R"({"catalogoId": 7})"},
    {"estoque_resumo", "estoque_resumo", "{}"},
    {"estoque_sugestao", "estoque_sugestao_compra", "{}"},
    {"inventarios", "inventarios_listar", "{}"},
    {"clientes", "clientes_listar", R"({"busca": ""})"},
    {"clientes_busca", "clientes_listar", R"({"busca": "Silva"})"},
    {"equipamentos", "equipamentos_listar", R"({"clienteId": null, "busca": ""})"},
    {"equipamentos_cliente", "equipamentos_listar", R"({"clienteId": 3, "busca": ""})"},
    {"tipos_equipamento", "tipos_equipamento_listar", "{}"},
    {"fornecedores", "fornecedores_listar", R"({"busca": ""})"},
    {"compras", "compras_listar", R"({"status": ""})"},
    {"compras_recebidas", "compras_listar", R"({"status": "recebido"})"},
    {"status_os", "status_os_listar", "{}"},
    {"formas_todas", "formas_todas", "{}"},
    {"formas_ativas", "formas_pagamento_listar", "{}"},
    {"painel", "painel", "{}"},
    {"painel_tecnico", "painel", "{}", "u1"},
    {"rel_faturamento", "rel_faturamento", R"({"inicio": "2025-01-01", "fim": "2025-12-31"})"},
    {"rel_mais_vendidos", "rel_mais_vendidos", R"({"inicio": "2025-01-01", "fim": "2025-12-31"})"},
    {"rel_mais_vendidos_mes", "rel_mais_vendidos",
     R"({"inicio": "2025-06-01", "fim": "2025-06-30"})"},
    {"rel_compras_fornecedor", "rel_compras_fornecedor",
     R"({"inicio": "2025-01-01", "fim": "2025-12-31"})"},
    {"rel_os_status", "rel_os_status", R"({"inicio": "2025-01-01", "fim": "2025-12-31"})"},
    {"rel_parados", "rel_parados", R"({"dias": 7})"},
    {"rel_comissoes", "rel_comissoes", R"({"inicio": "2025-01-01", "fim": "2025-12-31"})"},
    {"rel_comissoes_um", "rel_comissoes",
     R"({"inicio": "2024-07-01", "fim": "2025-06-30", "usuarioId": 3})"},
    {"rel_comissoes_tecnico", "rel_comissoes", R"({"inicio": "2025-01-01", "fim": "2025-12-31"})",
     "u2"},
    {"rel_comissoes_fora", "rel_comissoes", R"({"inicio": "2025-12-31", "fim": "2025-01-01"})"},
};

// Hashes the exact bytes with libsodium's SHA-256 and writes the 32-byte digest as 64 lowercase
// hex digits, two per byte; a byte 0x0a becomes "0a".
std::string sha256_hex(std::string_view texto) {
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(texto.data()), texto.size());
  std::string hex;
  for (unsigned char b : d) hex += fmt::format("{:02x}", b);
  return hex;
}

// The record is found under the folder named by ZANTU_TESTES_DIR, whatever the working directory
// is when the test runs.
std::filesystem::path registro() {
  return std::filesystem::path(ZANTU_TESTES_DIR) / "servicos" / "respostas.txt";
}

// name → "bytes sha256"
std::map<std::string, std::string> registro_ler() {
  // Reads whitespace-separated triples of name, byte count and hash, and rejoins the last two as
  // "bytes hash" to match the figura the test builds. If the file is missing the map is empty, so
  // every case fails as not recorded. A repeated name keeps its last line.
  std::map<std::string, std::string> r;
  std::ifstream entrada(registro());
  std::string nome, bytes, hash;
  while (entrada >> nome >> bytes >> hash) r[nome] = bytes + " " + hash;
  return r;
}

class Respostas : public testing::Test {
 protected:
  // The clock is fixed before the shop is generated, so the generated dates lead up to agora as
  // the answers expect.
  void SetUp() override {
    relogio_fixar(std::chrono::system_clock::from_time_t(agora));
    const auto pasta = temp.caminho() / "dados";
    std::filesystem::create_directories(pasta);
    {
      // This connection is opened inside its own block, so it is destroyed before estado_preparar
      // opens the same folder.
      Banco banco = banco_abrir_e_migrar(pasta);
      bench::loja_gerar(banco, bench::Tamanho::pequena(), agora);
      // Texts that take every path of the writer: escapes, control characters, characters beyond
      // the basic plane, a stray byte that is not UTF-8.
      banco.executar_lote(
          "UPDATE clientes SET nome = 'Ana \"Aspas\" \\ Barra' || char(9) || 'tab' WHERE id = 17;"
          "UPDATE clientes SET nome = 'Zé ' || char(1) || char(31) || char(127) || ' 😀 Silva' "
          "WHERE id = 18;"
          "UPDATE clientes SET nome = CAST(X'4A6FC3A36F20FF53696C7661' AS TEXT) WHERE id = 19;"
          "UPDATE catalogo SET nome = 'Tela ' || char(10) || '\"nova\"' || char(13) WHERE id = 7;"
          "UPDATE usuarios SET nome = 'Técnico ' || char(8) || char(12) || ' Um' WHERE id = 2;"
          "UPDATE ordens_servico SET defeito_relatado = CAST(X'C3A9E282AC' AS TEXT) || "
          "CAST(X'E282' AS TEXT) WHERE cliente_id = 17;");
      // Picks the day with the most paid receipts; ORDER BY 1 breaks ties by the earliest day, so
      // the choice is the same on every run. With no paid receipts dia_movimentado stays empty,
      // and the placeholder is replaced by nothing.
      auto c = banco.preparar(
          "SELECT pago_em FROM recebimentos WHERE pago_em IS NOT NULL "
          "GROUP BY pago_em ORDER BY COUNT(*) DESC, 1 LIMIT 1");
      if (c.passo()) dia_movimentado = c.texto(0);
    }
    estado = estado_preparar(pasta);
  }
  // Releases the fixed clock so later tests see the real time again.
  void TearDown() override { relogio_fixar(std::nullopt); }

  // The login field starts empty, so the first case always logs in. Any failure is returned as
  // text beginning with "erro", which the test reports instead of comparing a hash. In record mode
  // that text is recorded as it is.
  std::string responder(const Caso& caso) {
    if (login != caso.login) {
      const auto entrou = chamar_tarefa_local(*estado, "auth_entrar",
                                              {{"login", caso.login}, {"senha", "admin123"}});
      if (!entrou) return "erro ao entrar: " + entrou.error();
      login = caso.login;
    }
    std::string args = caso.args;
    if (const auto p = args.find("${dia_movimentado}"); p != std::string::npos) {
      // 18 is the length of "${dia_movimentado}"; only its first occurrence is replaced.
      args.replace(p, 18, dia_movimentado);
    }
    const auto r = chamar_tarefa_local(*estado, caso.cmd, json_ler(args));
    // texto() is the answer's serialized text, and those bytes are what the length and hash are
    // taken from.
    return r ? r->texto() : "erro: " + r.error();
  }

  // temp is declared before estado, so estado is destroyed first and lets go of the folder before
  // the folder is removed.
  teste::PastaTemporaria temp;
  std::unique_ptr<AppState> estado;
  std::string login;
  std::string dia_movimentado;
};

// Both modes build the figures of every case in order. Recording skips all checks and writes the
// whole list only at the end. Comparing reports each case that differs and carries on, so one run
// shows every changed answer.
TEST_F(Respostas, EveryListAndReportAnswersTheRecordedText) {
  const char* gravar = std::getenv("ZANTU_RESPOSTAS_GRAVAR");
  const auto esperadas = registro_ler();
  std::ostringstream novo;
  for (const Caso& caso : casos) {
    const std::string texto = responder(caso);
    // A figura looks like "<length> <64 hex digits>", the same shape as the values registro_ler
    // returns, so the two are compared as plain strings.
    const std::string figura = fmt::format("{} {}", texto.size(), sha256_hex(texto));
    novo << caso.nome << " " << figura << "\n";
    if (gravar) continue;
    EXPECT_FALSE(texto.starts_with("erro")) << caso.nome << ": " << texto;
    const auto it = esperadas.find(caso.nome);
    if (it == esperadas.end()) {
      ADD_FAILURE() << caso.nome << " não está em " << registro();
    } else if (it->second != figura) {
      // The text is left beside the test binary, to be compared with the previous build's.
      const std::string arquivo = fmt::format("resposta-{}.json", caso.nome);
      // Binary mode writes the bytes unchanged, so the file holds exactly the text that was
      // hashed, including the control characters and the invalid UTF-8.
      std::ofstream(arquivo, std::ios::binary) << texto;
      ADD_FAILURE() << caso.nome << ": esperava " << it->second << ", veio " << figura
                    << " (texto em " << arquivo << ")";
    }
  }
  // The file named by the variable is written in full with one line per case, in the order of
  // casos.
  if (gravar) std::ofstream(gravar) << novo.str();
}

}  // namespace
}  // namespace zantu
