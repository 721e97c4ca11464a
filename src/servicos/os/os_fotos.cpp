/*
 * Stores, lists and deletes a service order's photos, with each photo's bytes in a file under the
 * data folder and one os_fotos row naming it. Adding checks the data URL and the image signature,
 * then writes the bytes under a temporary name. It inserts the row and the history line inside a
 * Transacao, publishes the file under its final name and only then confirms. A TemporarioDescartar
 * guard removes the temporary file if anything throws before publishing. Listing reads files only
 * through paths that foto_arquivo_partes accepts, and spends a character budget on the data URLs.
 * Deleting confirms the row's removal before it touches the file.
 */
#include "servicos/os/os_fotos.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"
#include "servicos/os/os_estado.hpp"
#include "servicos/os/os_sentido.hpp"

namespace zantu {

namespace {

constexpr std::string_view prefixo_jpeg = "data:image/jpeg;base64,";
constexpr std::string_view prefixo_png = "data:image/png;base64,";
// The leading bytes of each format; the decoded image must start with the signature chosen by its
// prefix.
constexpr std::string_view assinatura_jpeg = "\xFF\xD8\xFF";
constexpr std::string_view assinatura_png = "\x89PNG\r\n\x1A\n";
// Written as hex, these bytes give the 12 hex digits of each file name.
constexpr std::size_t token_bytes = 6;

bool so_digitos(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool hex_minusculo_valido(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "{momento}-{token}.{ext}"
bool foto_nome_valido(std::string_view nome) {
  // The first prefix followed by a dash decides the name, since the loop returns at once.
  for (std::string_view momento : {"entrada", "saida"}) {
    if (!nome.starts_with(momento) || nome.substr(momento.size(), 1) != "-") continue;
    const std::string_view resto = nome.substr(momento.size() + 1);
    const std::string_view token = resto.substr(0, token_bytes * 2);
    // The min keeps substr from throwing when the rest is shorter than the token; ext is then
    // empty and the name fails. For example, "entrada-0a1b2c3d4e5f.jpg" gives the token
    // "0a1b2c3d4e5f" and the extension ".jpg".
    const std::string_view ext = resto.substr(std::min(resto.size(), token_bytes * 2));
    return token.size() == token_bytes * 2 && hex_minusculo_valido(token) &&
           (ext == ".jpg" || ext == ".png");
  }
  return false;
}

std::string foto_pasta_nome(int64_t numero) {
  // Pads to at least six digits: order 42 gives os-000042, and larger numbers keep all their
  // digits.
  return fmt::format("os-{:06}", numero);
}

// Removes the temporary file of a photo unless it was published.
class TemporarioDescartar {
 public:
  TemporarioDescartar(const std::filesystem::path& base, std::vector<std::string> pasta,
                      std::string nome)
      : base_(base), partes_(std::move(pasta)) {
    // The parts are the folder parts followed by the file name, the form arquivo_remover_sem_links
    // takes.
    partes_.push_back(std::move(nome));
  }
  // Not copyable, so only one guard can act on a file.
  TemporarioDescartar(const TemporarioDescartar&) = delete;
  // Runs on every exit, an exception included, until cancelar() is called.
  ~TemporarioDescartar() {
    if (ativo_) arquivo_remover_sem_links(base_, partes_);
  }
  void cancelar() { ativo_ = false; }

 private:
  std::filesystem::path base_;
  std::vector<std::string> partes_;
  bool ativo_ = true;
};

}  // namespace

std::optional<std::vector<std::string>> foto_arquivo_partes(std::string_view arquivo) {
  constexpr std::string_view raiz = "fotos/";
  constexpr std::string_view pasta_prefixo = "os-";
  if (!arquivo.starts_with(raiz)) return std::nullopt;
  const std::string_view resto = arquivo.substr(raiz.size());
  const auto barra = resto.find('/');
  if (barra == std::string_view::npos) return std::nullopt;
  const std::string_view pasta = resto.substr(0, barra);
  const std::string_view nome = resto.substr(barra + 1);
  // The folder needs "os-" and at least six characters after it, all digits, and the name must
  // pass foto_nome_valido. "fotos/os-000042/saida-0a1b2c3d4e5f.png" gives three parts.
  // "fotos/os-42/…" fails, and so does a name holding another slash, because its extension no
  // longer matches.
  if (!pasta.starts_with(pasta_prefixo) || pasta.size() < pasta_prefixo.size() + 6 ||
      !so_digitos(pasta.substr(pasta_prefixo.size())) || !foto_nome_valido(nome)) {
    return std::nullopt;
  }
  return std::vector<std::string>{"fotos", std::string(pasta), std::string(nome)};
}

int64_t os_foto_adicionar(Banco& banco, const std::optional<Sessao>& sessao,
                          const std::filesystem::path& pasta_dados, int64_t os_id,
                          std::string_view momento, std::string_view dados,
                          std::string_view legenda) {
  const Sessao& s = sessao_exigir(sessao);
  // One timestamp for both the row's criado_em and the history line.
  const std::string agora = data_hora_agora();
  if (momento != "entrada" && momento != "saida") falhar("Momento da foto inválido.");
  std::string_view ext;
  std::string_view assinatura;
  // The prefix decides both the extension and the signature checked after decoding; any other
  // media type is refused.
  if (dados.starts_with(prefixo_jpeg)) {
    ext = "jpg";
    assinatura = assinatura_jpeg;
    dados.remove_prefix(prefixo_jpeg.size());
  } else if (dados.starts_with(prefixo_png)) {
    ext = "png";
    assinatura = assinatura_png;
    dados.remove_prefix(prefixo_png.size());
  } else {
    falhar("Imagem inválida (use JPG ou PNG).");
  }
  const std::optional<Bytes> imagem = base64_decodificar(dados);
  if (!imagem) falhar("Imagem inválida.");
  const std::string_view bytes(reinterpret_cast<const char*>(imagem->data()), imagem->size());
  // The bytes must be the image the media type declares, not whatever was sent under its name.
  if (!bytes.starts_with(assinatura)) falhar("Imagem inválida.");
  // The limit applies to the decoded bytes, not to the base64 text.
  if (bytes.size() > foto_bytes_maximo) falhar("Foto muito grande.");

  // Also fails for an unknown order before any file is written; the order number names the folder.
  const OsEstado estado = os_estado_carregar(banco, os_id);
  auto fotos = banco.preparar("SELECT count(*) FROM os_fotos WHERE os_id = ?1");
  fotos.com(os_id).uma_linha();
  // Once the count reaches fotos_por_os_maximo, the add is refused.
  if (fotos.inteiro(0) >= static_cast<int64_t>(fotos_por_os_maximo)) {
    falhar(fmt::format("Esta OS já tem {} fotos, o máximo. Exclua alguma antes de adicionar outra.",
                       fotos_por_os_maximo));
  }
  const std::vector<std::string> pasta{"fotos", foto_pasta_nome(estado.numero)};
  pasta_criar_sem_links(pasta_dados, pasta);
  std::array<unsigned char, token_bytes> token{};
  bytes_aleatorios(token.data(), token.size());
  // For example, "entrada-0a1b2c3d4e5f.jpg"; the extension comes from the data URL's prefix.
  const std::string nome =
      fmt::format("{}-{}.{}", momento, hex_minusculo(token.data(), token.size()), ext);
  // Relative and with forward slashes, the form foto_arquivo_partes accepts when the photo is read
  // or deleted.
  const std::string arquivo = fmt::format("{}/{}/{}", pasta[0], pasta[1], nome);

  // The file keeps a temporary name until its row and history line stand, so that no photo ever
  // has a row without its file or a file without its row.
  std::string temporario;
  try {
    temporario = gravar_arquivo_temporario(pasta_dados, pasta, bytes);
  } catch (const DiscoCheio&) {
    // Rethrown with a message that names this action.
    throw DiscoCheio(texto_disco_cheio_para("guardar a foto"));
  }
  // From here on, an exception before cancelar() removes the temporary file.
  TemporarioDescartar descartar(pasta_dados, pasta, temporario);
  Transacao tx(banco);
  banco
      .preparar(
          "INSERT INTO os_fotos (os_id, momento, arquivo, legenda, criado_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5)")
      .com(os_id, momento, arquivo, aparar(legenda), agora)
      .executar();
  const int64_t id = banco.ultimo_id();
  os_historico_registrar(
      banco, os_id, s.id,
      momento == "entrada" ? "Foto de entrada adicionada" : "Foto de saída adicionada",
      std::nullopt, std::nullopt, agora);
  // Published only after the row and history line are written. If this throws, the guard removes
  // the temporary file and confirmar is never reached.
  arquivo_temporario_publicar(pasta_dados, pasta, temporario, nome);
  // After publishing, the destructor must not remove anything under the temporary name.
  descartar.cancelar();
  // If the commit fails, the published file is removed so that no file is left without its row,
  // and the failure goes on to the caller.
  try {
    tx.confirmar();
  } catch (const Falha&) {
    arquivo_remover_sem_links(pasta_dados, std::vector<std::string>{pasta[0], pasta[1], nome});
    throw;
  }
  return id;
}

namespace {
// A photo as the list answers it; `arquivo` says where its bytes are.
constexpr Colunas colunas_foto{"id", "momento", "legenda", "criado_em", "arquivo"};
// What removing a photo needs: its order and its file.
constexpr Colunas colunas_foto_excluida{"os_id", "arquivo"};

// The most bytes of a file whose data URL under `prefixo` takes at most `caracteres`.
std::size_t bytes_em_base64(std::size_t caracteres, std::string_view prefixo) {
  // A budget smaller than the prefix leaves room for nothing.
  if (caracteres < prefixo.size()) return 0;
  // Each 4 base64 characters carry 3 bytes. A budget of 100 characters under the 23-character JPEG
  // prefix leaves 77 characters, which is 19 groups and so 57 bytes.
  return (caracteres - prefixo.size()) / 4 * 3;
}
}  // namespace

TextoJson os_fotos(Banco& banco, const std::optional<Sessao>& sessao,
                   const std::filesystem::path& pasta_dados, int64_t os_id, std::size_t orcamento) {
  sessao_exigir(sessao);
  static const std::string sql =
      colunas_foto.selecionar("FROM os_fotos WHERE os_id = ?1 ORDER BY id");
  auto c = banco.preparar(sql);
  c.com(os_id);
  constexpr const auto& k = colunas_foto;
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  while (c.passo()) {
    const std::string arquivo = c.texto(k["arquivo"]);
    // Any stored path not ending in ".png" is sent under the JPEG prefix.
    const std::string_view prefixo = arquivo.ends_with(".png") ? prefixo_png : prefixo_jpeg;
    std::string dados;
    if (const auto partes = foto_arquivo_partes(arquivo)) {
      // A file larger than what is left is not read at all.
      const std::size_t cabe = std::min(foto_bytes_maximo, bytes_em_base64(orcamento, prefixo));
      // When nothing comes back, `dados` stays "" and the photo's other fields are still listed.
      if (const auto conteudo = arquivo_ler_sem_links(pasta_dados, *partes, cabe)) {
        const auto* inicio = reinterpret_cast<const unsigned char*>(conteudo->data());
        dados = std::string(prefixo) + base64_codificar(inicio, conteudo->size());
        // Padded base64 of at most `cabe` bytes fits in what is left, so this subtraction never
        // goes below zero.
        orcamento -= dados.size();
      }
    }
    e.objeto();
    e.campo("criado_em", c.vista(k["criado_em"]));
    e.campo("dados", dados);
    e.campo("id", c.inteiro(k["id"]));
    e.campo("legenda", c.vista(k["legenda"]));
    e.campo("momento", c.vista(k["momento"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

void os_foto_excluir(Banco& banco, const std::optional<Sessao>& sessao,
                     const std::filesystem::path& pasta_dados, int64_t foto_id) {
  const Sessao& s = sessao_exigir(sessao);
  const std::string agora = data_hora_agora();
  int64_t os_id = 0;
  std::string arquivo;
  {
    // Read before the transaction to learn the photo's order and file path.
    static const std::string sql = colunas_foto_excluida.selecionar("FROM os_fotos WHERE id = ?1");
    auto c = banco.preparar(sql);
    // An unknown id fails before anything changes.
    if (!c.com(foto_id).passo()) falhar("Foto não encontrada.");
    os_id = c.inteiro(colunas_foto_excluida["os_id"]);
    arquivo = c.texto(colunas_foto_excluida["arquivo"]);
  }
  {
    Transacao tx(banco);
    banco.preparar("DELETE FROM os_fotos WHERE id = ?1").com(foto_id).executar();
    os_historico_registrar(banco, os_id, s.id, "Foto excluída", std::nullopt, std::nullopt, agora);
    tx.confirmar();
  }
  // Only once the row is gone: a failure above keeps the photo whole.
  if (const auto partes = foto_arquivo_partes(arquivo)) {
    // A stored path outside the layout is never touched; only its row goes.
    arquivo_remover_sem_links(pasta_dados, *partes);
  }
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Each row gives a command, its fields and its handler. Both writers carry sentido_na_os; the
// listing has none.
constexpr LinhaComando linhas[] = {
    {"os_foto_adicionar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"osId", TipoCampo::inteiro},
      {"momento", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"dados", TipoCampo::texto, Leitura::obrigatoria, 0, Medida::bytes},
      {"legenda", TipoCampo::texto, Leitura::obrigatoria, comprimento::linha}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t os_id = arg_inteiro(c.args, "osId");
       const std::string momento = arg_texto(c.args, "momento");
       const std::string dados = arg_texto(c.args, "dados");
       const std::string legenda = arg_texto(c.args, "legenda");
       return saida::Valor{os_foto_adicionar(*c.banco, c.sessao, c.ctx.pasta_dados, os_id, momento,
                                             dados, legenda)};
     },
     &sentido_na_os,
     Espera::longa},
    {"os_foto_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       os_foto_excluir(*c.banco, c.sessao, c.ctx.pasta_dados, id);
       return saida::Valor{nullptr};
     },
     &sentido_na_os,
     Espera::longa},
    {"os_fotos",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       // No budget is passed, so the listing uses fotos_resposta_dados_maximo.
       return saida::Valor{os_fotos(*c.banco, c.sessao, c.ctx.pasta_dados, id)};
     },
     nullptr,
     Espera::longa},
};

}  // namespace

std::span<const LinhaComando> linhas_os_fotos() {
  // A span over this namespace-level array, so it stays valid for the whole program.
  return linhas;
}

}  // namespace zantu
