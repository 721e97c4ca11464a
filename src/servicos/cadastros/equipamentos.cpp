/*
 * Implements the equipment-type and equipment commands: JSON readers and writers for each record,
 * the database reads and writes behind them, the encryption of unlock passwords, and the command
 * rows handed out by linhas_equipamentos. The Campo tables describe each record's keys, types and
 * lengths both to the command rows and to the LeitorRegistro inside the _de_json readers. The
 * saving functions trim texts, check the session, write through Banco and then call
 * buscas_atualizar. A clear password lives only in EquipamentoIn, in local buffers wiped by Apagar
 * or memoria_apagar, and in the command's output; the database keeps senha_cifrar's base64 text.
 * Equipment reads share one column list, so the SELECT text and equipamento_da_linha stay in step.
 */
#include "servicos/cadastros/equipamentos.hpp"

#include <sodium.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/documentos.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/buscas.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

// Shared by the update in equipamento_salvar and by equipamento_ver_senha, so both report an
// unknown id with the same text.
constexpr const char* texto_equipamento_nao_encontrado = "Equipamento não encontrado.";

// Wipes a buffer that held a password in clear however the command ends.
class Apagar {
 public:
  // Only a reference is kept, so the string must outlive the guard. A guard declared after its
  // string is destroyed first, so the wipe runs before the string's own destructor.
  explicit Apagar(std::string& s) : s_(s) {}
  Apagar(const Apagar&) = delete;
  ~Apagar() { memoria_apagar(s_); }

 private:
  std::string& s_;
};

}  // namespace

// ---- equipment types --------------------------------------------------------------------------

constexpr Campo campos_tipo_equipamento[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"nome", TipoCampo::texto, Leitura::obrigatoria, 40},
    campo_textos("checklist_padrao", comprimento::linha, lista_guardada_teto),
};
// The same Registro serves tipo_equipamento_de_json and the tipo_equipamento_salvar command row,
// so a key added to the table must also be read below.
constexpr Registro registro_tipo_equipamento{"TipoEquipamento", campos_tipo_equipamento};

TipoEquipamento tipo_equipamento_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_tipo_equipamento);
  TipoEquipamento t;
  t.id = o.inteiro_opcional("id");
  t.nome = o.texto("nome");
  // The items are kept as sent; trimming them and dropping blank ones is left to
  // tipo_equipamento_salvar.
  t.checklist_padrao =
      o.com("checklist_padrao", [](const Json& l) { return ler_lista(l, ler_texto); });
  return t;
}

// Keys are written in alphabetical order, as in equipamento_para_json.
void tipo_equipamento_para_json(EscritorJson& e, const TipoEquipamento& t) {
  e.objeto();
  e.chave("checklist_padrao").lista();
  for (const std::string& item : t.checklist_padrao) e.valor(item);
  e.fim_lista();
  e.campo("id", t.id);
  e.campo("nome", t.nome);
  e.fim_objeto();
}

std::vector<std::string> tipo_checklist_ler(std::string_view texto) {
  // With exceptions turned off, malformed or empty text parses to a value that is not an array, so
  // a damaged column gives an empty list instead of a throw.
  const Json lido = Json::parse(texto.begin(), texto.end(), nullptr, false);
  if (!lido.is_array()) return {};
  std::vector<std::string> itens;
  itens.reserve(lido.size());
  for (const Json& item : lido) {
    // A single non-string element voids the whole list. For example, ["Tela", 3] gives {}, not
    // ["Tela"].
    if (!item.is_string()) return {};
    itens.push_back(item.get<std::string>());
  }
  return itens;
}

std::vector<TipoEquipamento> tipos_equipamento_listar(Banco& banco) {
  // The comparison with 'Outro' uses the column's NOCASE collation: any case of it goes last.
  constexpr Colunas colunas{"id", "nome", "checklist_padrao"};
  // Built on the first call and reused after that. nome = 'Outro' is 0 for every other name, so
  // those rows sort first. The trailing id gives a stable order to names that compare equal under
  // pt_BR.
  static const std::string sql =
      colunas.selecionar("FROM tipos_equipamento ORDER BY nome = 'Outro', nome COLLATE pt_BR, id");
  auto c = banco.preparar(sql);
  std::vector<TipoEquipamento> tipos;
  while (c.passo()) {
    // Looking each column up by name in colunas keeps the indexes matched to the select list, so
    // reordering that list needs no change here.
    tipos.push_back(TipoEquipamento{c.inteiro(colunas["id"]), c.texto(colunas["nome"]),
                                    tipo_checklist_ler(c.texto(colunas["checklist_padrao"]))});
  }
  return tipos;
}

int64_t tipo_equipamento_salvar(Banco& banco, const std::optional<Sessao>& sessao,
                                const TipoEquipamento& t) {
  admin_exigir(sessao);
  // The trimmed name is both the one checked and the one stored, so a name made only of spaces is
  // refused.
  const std::string nome = aparar(t.nome);
  if (nome.empty()) falhar("Informe o nome do tipo.");
  std::vector<std::string> itens;
  // Items are trimmed and blank ones dropped. For example, {" Tela ", "", "Bateria"} becomes
  // ["Tela", "Bateria"].
  for (const std::string& item : t.checklist_padrao) {
    std::string limpo = aparar(item);
    if (!limpo.empty()) itens.push_back(std::move(limpo));
  }
  // Stored as JSON text, which is the form tipo_checklist_ler reads back.
  const std::string checklist = textos_para_json(itens).dump();
  std::size_t guardados = 0;
  if (t.id) {
    auto c = banco.preparar(
        "SELECT " ZANTU_ITENS_JSON("checklist_padrao") " FROM tipos_equipamento WHERE id = ?1");
    // The count of items stored now for this id. It stays 0 for a new type or for an id that
    // matches no row.
    if (c.com(*t.id).passo()) guardados = static_cast<std::size_t>(c.inteiro(0));
  }
  // Both the new count and the stored count are passed in, together with the ceiling
  // checklist_itens_maximo.
  lista_conferir(itens.size(), guardados, checklist_itens_maximo, "O check-list");

  try {
    if (t.id) {
      const int64_t alteradas =
          banco
              .preparar(
                  "UPDATE tipos_equipamento SET nome = ?1, checklist_padrao = ?2 WHERE id = ?3")
              .com(nome, checklist, *t.id)
              .executar();
      // executar answers the number of rows changed, so 0 means no type has this id.
      if (alteradas == 0) falhar("Tipo não encontrado.");
      // Equipment searches filter on the type's t.busca, so the search data is refreshed after
      // every type write, before the id is returned.
      buscas_atualizar(banco);
      return *t.id;
    }
    banco.preparar("INSERT INTO tipos_equipamento (nome, checklist_padrao) VALUES (?1, ?2)")
        .com(nome, checklist)
        .executar();
    // Read right after the INSERT on the same connection, so it gives the new type's id.
    const int64_t id = banco.ultimo_id();
    buscas_atualizar(banco);
    return id;
  } catch (const Falha& f) {
    // The table's UNIQUE NOCASE on nome is the one rule on names.
    if (std::string_view(f.what()).find("UNIQUE") != std::string_view::npos) {
      // falhar throws, so a duplicate name never reaches the rethrow below.
      falhar("Já existe um tipo com esse nome.");
    }
    // Any other failure passes through unchanged, including "Tipo não encontrado.".
    throw;
  }
}

// ---- passwords --------------------------------------------------------------------------------

std::string senha_cifrar(const ChaveDados& chave, std::string_view senha) {
  // Checked against libsodium's message ceiling before cifrar is called. Too long a text fails
  // with the same message the header promises for any refusal by the cipher.
  if (senha.size() > crypto_aead_chacha20poly1305_ietf_MESSAGEBYTES_MAX) {
    falhar("Falha ao criptografar.");
  }
  Bytes selado = cifrar(chave, senha);
  std::string texto = base64_codificar(selado);
  // The sealed bytes are wiped once the base64 text has been made; only the text leaves the
  // function.
  memoria_apagar(selado);
  return texto;
}

std::optional<std::string> senha_decifrar(const ChaveDados& chave, std::string_view armazenada) {
  const std::optional<Bytes> selado = base64_decodificar(armazenada);
  // Decoded bytes no longer than the nonce can hold no ciphertext, so they are refused before
  // decifrar is called. With the header's 12-byte nonce, 12 decoded bytes give nullopt.
  if (!selado || selado->size() <= cifra_nonce_bytes) return std::nullopt;
  std::optional<std::string> claro = decifrar(chave, *selado);
  // Bytes that open but are not UTF-8 are wiped and refused, so equipamento_ver_senha only ever
  // returns UTF-8 text.
  if (claro && !utf8_valido(*claro)) {
    memoria_apagar(*claro);
    return std::nullopt;
  }
  return claro;
}

// ---- equipment --------------------------------------------------------------------------------

EquipamentoIn::~EquipamentoIn() {
  // The defaulted copy operations give each copy its own buffer, and each copy's destructor wipes
  // its own.
  if (senha) memoria_apagar(*senha);
}

// Keys read with Leitura::padrao become the empty text when absent, through texto_ou. senha is
// opcional, and the reader below also treats null as "keep the stored password".
constexpr Campo campos_equipamento_in[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"cliente_id", TipoCampo::inteiro},
    {"tipo_id", TipoCampo::inteiro, Leitura::opcional},
    {"marca", TipoCampo::texto, Leitura::padrao, 60},
    {"modelo", TipoCampo::texto, Leitura::padrao, 80},
    {"serie_imei", TipoCampo::texto, Leitura::padrao, 60},
    {"senha", TipoCampo::texto, Leitura::opcional, 60},
    {"acessorios", TipoCampo::texto, Leitura::padrao, 200},
    {"observacoes", TipoCampo::texto, Leitura::padrao, 1000},
};
constexpr Registro registro_equipamento_in{"EquipamentoIn", campos_equipamento_in};

EquipamentoIn equipamento_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_equipamento_in);
  EquipamentoIn e;
  e.id = o.inteiro_opcional("id");
  e.cliente_id = o.inteiro("cliente_id");
  e.tipo_id = o.inteiro_opcional("tipo_id");
  e.marca = o.texto_ou("marca", "");
  e.modelo = o.texto_ou("modelo", "");
  e.serie_imei = o.texto_ou("serie_imei", "");
  // Copied straight from the argument into the record, so that no temporary keeps the clear text.
  o.com("senha", [&](const Json& s) {
    // Null leaves e.senha none, which equipamento_salvar treats as keeping the stored password on
    // an update.
    if (s.is_null()) return;
    if (!s.is_string()) (void)ler_texto(s);  // the reader's own description of the type
    e.senha.emplace(s.get_ref<const std::string&>());
  });
  e.acessorios = o.texto_ou("acessorios", "");
  e.observacoes = o.texto_ou("observacoes", "");
  return e;
}

// Only tem_senha is written, never the password or its stored form.
void equipamento_para_json(EscritorJson& j, const Equipamento& e) {
  j.objeto();
  j.campo("acessorios", e.acessorios);
  j.campo("cliente_id", e.cliente_id);
  j.campo("cliente_nome", e.cliente_nome);
  j.campo("criado_em", e.criado_em);
  j.campo("id", e.id);
  j.campo("marca", e.marca);
  j.campo("modelo", e.modelo);
  j.campo("observacoes", e.observacoes);
  j.campo("serie_imei", e.serie_imei);
  j.campo("tem_senha", e.tem_senha);
  j.campo("tipo_id", e.tipo_id);
  j.campo("tipo_nome", e.tipo_nome);
  j.fim_objeto();
}

Json equipamento_para_json(const Equipamento& e) {
  // The Json value is built by the same writer code as the list, so the order's detail and the
  // list carry the same keys.
  return json_escrito([&](EscritorJson& j) { equipamento_para_json(j, e); });
}

int64_t equipamento_salvar(Banco& banco, const std::optional<Sessao>& sessao,
                           const ChaveDados& chave, const EquipamentoIn& e) {
  // Any signed-in profile may save equipment.
  sessao_exigir(sessao);
  const std::string marca = aparar(e.marca);
  const std::string modelo = aparar(e.modelo);
  const std::string serie_imei = aparar(e.serie_imei);
  const std::string acessorios = aparar(e.acessorios);
  const std::string observacoes = aparar(e.observacoes);
  // Either brand or model is enough. This check runs before the transaction opens.
  if (marca.empty() && modelo.empty()) falhar("Informe a marca ou o modelo do equipamento.");

  // The customer check and every write below run inside tx. A falhar thrown before confirmar
  // leaves without reaching it.
  Transacao tx(banco);
  if (!banco.preparar("SELECT 1 FROM clientes WHERE id = ?1").com(e.cliente_id).passo()) {
    falhar("Escolha o cliente dono do equipamento.");
  }

  // What to write in senha_desbloqueio; none keeps the stored value of an update.
  std::optional<std::string> armazenada;
  if (e.senha) {
    std::string clara = aparar(*e.senha);
    // Wipes clara when this block ends, including when senha_cifrar throws.
    Apagar apagar(clara);
    // A blank password after trimming stores the empty text, which means none. For example, "  "
    // stores "", and " 1234 " stores the encryption of "1234".
    armazenada = clara.empty() ? std::string() : senha_cifrar(chave, clara);
  } else if (!e.id) {
    armazenada = std::string();
  }

  int64_t id = 0;
  if (e.id) {
    id = *e.id;
    const int64_t alteradas =
        banco
            .preparar(
                "UPDATE equipamentos SET cliente_id = ?1, tipo_id = ?2, marca = ?3, modelo = ?4, "
                "serie_imei = ?5, acessorios = ?6, observacoes = ?7 WHERE id = ?8")
            .com(e.cliente_id, e.tipo_id, marca, modelo, serie_imei, acessorios, observacoes, id)
            .executar();
    // Zero changed rows means an unknown id. The throw comes before the password column is
    // touched.
    if (alteradas == 0) falhar(texto_equipamento_nao_encontrado);
    // The password column is written in its own UPDATE, and only when armazenada is set, so
    // leaving senha out keeps the stored value.
    if (armazenada) {
      banco.preparar("UPDATE equipamentos SET senha_desbloqueio = ?1 WHERE id = ?2")
          .com(*armazenada, id)
          .executar();
    }
  } else {
    banco
        .preparar(
            "INSERT INTO equipamentos (cliente_id, tipo_id, marca, modelo, serie_imei, "
            "senha_desbloqueio, acessorios, observacoes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .com(e.cliente_id, e.tipo_id, marca, modelo, serie_imei, *armazenada, acessorios,
             observacoes)
        .executar();
    id = banco.ultimo_id();
  }
  // Refreshed inside the transaction, before confirmar.
  buscas_atualizar(banco);
  tx.confirmar();
  return id;
}

std::string equipamento_ver_senha(Banco& banco, const std::optional<Sessao>& sessao,
                                  const ChaveDados& chave, int64_t id) {
  // Stricter than the session check of equipamento_salvar: only these two profiles may see a
  // password.
  perfil_exigir(sessao, Perfil::administrador, Perfil::tecnico);
  auto c = banco.preparar("SELECT senha_desbloqueio FROM equipamentos WHERE id = ?1");
  if (!c.com(id).passo()) falhar(texto_equipamento_nao_encontrado);
  const std::string armazenada = c.texto(0);
  // The empty text means no password, so it is answered without decrypting.
  if (armazenada.empty()) return {};
  std::optional<std::string> claro = senha_decifrar(chave, armazenada);
  if (!claro) falhar("Não foi possível ler a senha (chave de dados diferente).");
  // A copy, then the original wiped: moving a short string would leave its bytes behind.
  std::string senha = *claro;
  memoria_apagar(*claro);
  return senha;
}

namespace {

// The columns of an `Equipamento`, read by equipamento_da_linha.
constexpr Colunas colunas_equipamento{
    "e.id",         "e.cliente_id",  "c.nome",
    "e.tipo_id",    "t.nome",        "e.marca",
    "e.modelo",     "e.serie_imei",  "e.senha_desbloqueio <> '' AS tem_senha",
    "e.acessorios", "e.observacoes", "e.criado_em"};

// The inner join leaves out equipment whose customer row is missing. The left join keeps equipment
// without a type, and its NULL t.nome becomes tipo_nome none.
#define ZANTU_EQUIPAMENTO_JUNCOES                               \
  "FROM equipamentos e JOIN clientes c ON c.id = e.cliente_id " \
  "LEFT JOIN tipos_equipamento t ON t.id = e.tipo_id "

Equipamento equipamento_da_linha(const Comando& c) {
  Equipamento e;
  e.id = c.inteiro(colunas_equipamento["e.id"]);
  e.cliente_id = c.inteiro(colunas_equipamento["e.cliente_id"]);
  e.cliente_nome = c.texto(colunas_equipamento["c.nome"]);
  e.tipo_id = c.inteiro_opcional(colunas_equipamento["e.tipo_id"]);
  e.tipo_nome = c.texto_opcional(colunas_equipamento["t.nome"]);
  e.marca = c.texto(colunas_equipamento["e.marca"]);
  e.modelo = c.texto(colunas_equipamento["e.modelo"]);
  e.serie_imei = c.texto(colunas_equipamento["e.serie_imei"]);
  // Looked up by its alias. Only whether the stored text is non-empty is selected, never the text
  // itself.
  e.tem_senha = c.booleano(colunas_equipamento["tem_senha"]);
  e.acessorios = c.texto(colunas_equipamento["e.acessorios"]);
  e.observacoes = c.texto(colunas_equipamento["e.observacoes"]);
  e.criado_em = c.texto(colunas_equipamento["e.criado_em"]);
  return e;
}

}  // namespace

// No session check is made here. An unknown id gives nullopt rather than a failure.
std::optional<Equipamento> equipamento_obter(Banco& banco, int64_t id) {
  static const std::string sql =
      colunas_equipamento.selecionar(ZANTU_EQUIPAMENTO_JUNCOES "WHERE e.id = ?1");
  auto c = banco.preparar(sql);
  if (!c.com(id).passo()) return std::nullopt;
  return equipamento_da_linha(c);
}

std::vector<Equipamento> equipamentos_listar(Banco& banco, const std::optional<Sessao>& sessao,
                                             std::optional<int64_t> cliente_id,
                                             std::string_view busca) {
  sessao_exigir(sessao);
  // ?1 IS NULL makes a none cliente_id list every customer's equipment. The newest 300 by id are
  // returned.
  static const std::string sql =
      colunas_equipamento.selecionar(ZANTU_EQUIPAMENTO_JUNCOES
                                     "WHERE (?1 IS NULL OR e.cliente_id = ?1) "
                                     "AND busca_confere(?2, e.busca, c.busca_nome, t.busca) "
                                     "ORDER BY e.id DESC LIMIT 300");
  // Runs before the query, so the e.busca, c.busca_nome and t.busca columns the filter reads are
  // brought up to date first.
  buscas_atualizar(banco);
  auto c = banco.preparar(sql);
  c.com(cliente_id, busca);
  std::vector<Equipamento> lista;
  while (c.passo()) lista.push_back(equipamento_da_linha(c));
  return lista;
}

#undef ZANTU_EQUIPAMENTO_JUNCOES

void equipamento_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  // Deleting equipment is for administrators only.
  admin_exigir(sessao);
  banco.preparar("DELETE FROM equipamentos WHERE id = ?1").com(id).executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Each row gives the command's name, kind, remote handling, effect, argument fields and handler.
// The two com_chave_dados rows are the ones whose handlers dereference c.chave_dados.
constexpr LinhaComando linhas[] = {
    {"equipamento_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       equipamento_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     }},
    {"equipamento_salvar",
     TipoComando::com_chave_dados,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("e", registro_equipamento_in)},
     [](const Chamada& c) -> SaidaComando {
       const EquipamentoIn e = argumento(c.args, "e", equipamento_in_de_json);
       return saida::Valor{equipamento_salvar(*c.banco, c.sessao, *c.chave_dados, e)};
     }},
    {"equipamento_ver_senha",
     TipoComando::com_chave_dados,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       std::string senha = equipamento_ver_senha(*c.banco, c.sessao, *c.chave_dados, id);
       // Declared after senha, so the local copy is wiped after Json(senha) has copied it into the
       // output value.
       Apagar apagar(senha);
       return saida::Valor{Json(senha)};
     }},
    {"equipamentos_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"clienteId", TipoCampo::inteiro, Leitura::opcional},
      {"busca", TipoCampo::texto, Leitura::obrigatoria, comprimento::linha}},
     [](const Chamada& c) -> SaidaComando {
       // The command's key is clienteId, while the function's parameter is cliente_id.
       const auto cliente_id = arg_inteiro_opcional(c.args, "clienteId");
       const std::string busca = arg_texto(c.args, "busca");
       // Each record is streamed into one writer instead of being built as its own Json value.
       EscritorJson j;
       j.lista();
       for (const Equipamento& e : equipamentos_listar(*c.banco, c.sessao, cliente_id, busca)) {
         equipamento_para_json(j, e);
       }
       j.fim_lista();
       return saida::Valor{std::move(j).terminar()};
     }},
    {"tipo_equipamento_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("t", registro_tipo_equipamento)},
     [](const Chamada& c) -> SaidaComando {
       const TipoEquipamento t = argumento(c.args, "t", tipo_equipamento_de_json);
       return saida::Valor{tipo_equipamento_salvar(*c.banco, c.sessao, t)};
     }},
    {"tipos_equipamento_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       // No session argument is used: types are listed to any caller.
       EscritorJson e;
       e.lista();
       for (const TipoEquipamento& t : tipos_equipamento_listar(*c.banco)) {
         tipo_equipamento_para_json(e, t);
       }
       e.fim_lista();
       return saida::Valor{std::move(e).terminar()};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_equipamentos() {
  // A view of the static table, valid for the whole run of the program.
  return linhas;
}

}  // namespace zantu
