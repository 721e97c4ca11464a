/*
 * Keeps the users table: reading a user from a command's JSON, the two user lists, saving with the
 * rule that an active administrator remains, login, password change, the first administrator and
 * recovery by key. Each password or key operation reads inside an EtapasBanco step, hashes outside
 * it, then checks again in gravar or a later step before it writes, so a change made during the
 * hash is caught. Login and recovery share the attempt counter through tentativas_admitir,
 * login_na_vez and tentativa_falhou, and check against hash_ficticio when there is no stored hash
 * to use. The command rows at the end bind each command name to its arguments and to these
 * functions.
 */
#include "servicos/sistema/usuarios.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/texto.hpp"
#include "servicos/sistema/senhas.hpp"

namespace zantu {

namespace {
// Shared by usuario_salvar and auth_criar_admin, so both refuse a blank name or login with the
// same words.
constexpr const char* texto_preencha = "Preencha nome e usuário.";
constexpr const char* texto_login_em_uso = "Já existe um usuário com esse nome de acesso.";
}  // namespace

// The fields of a "u" argument with their reading rules; the command row checks arguments against
// this record, and usuario_in_de_json reads by it.
constexpr Campo campos_usuario_in[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"nome", TipoCampo::texto, Leitura::obrigatoria, 80},
    {"login", TipoCampo::texto, Leitura::obrigatoria, 40},
    {"perfil", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"ativo", TipoCampo::booleano},
    {"comissao_padrao_pct", TipoCampo::numero, Leitura::padrao},
    {"senha", TipoCampo::texto, Leitura::padrao, comprimento::senha},
};
constexpr Registro registro_usuario_in{"UsuarioIn", campos_usuario_in};

// An absent id means a new user; a missing comissao_padrao_pct reads as 0, and a missing senha as
// empty, which on an update keeps the stored password.
UsuarioIn usuario_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_usuario_in);
  UsuarioIn u;
  u.id = o.inteiro_opcional("id");
  u.nome = o.texto("nome");
  u.login = o.texto("login");
  u.perfil = o.com("perfil", ler_perfil);
  u.ativo = o.booleano("ativo");
  u.comissao_padrao_pct = o.numero_ou("comissao_padrao_pct", 0);
  u.senha = o.texto_ou("senha", "");
  return u;
}

// Counts scalar values, not bytes: "ação" is 6 bytes in UTF-8 but 4 scalar values, and passes.
void senha_validar(std::string_view senha) {
  if (escalares_contar(senha) < 4) falhar("A senha precisa ter pelo menos 4 caracteres.");
}

// With no `id`, any row with this login is a clash; with an `id`, only a row of another id is.
bool login_buscar(Banco& banco, std::string_view login, std::optional<int64_t> id) {
  auto c = banco.preparar("SELECT id FROM usuarios WHERE login = ?1");
  c.com(login);
  while (c.passo()) {
    // Example: saving user 7 with its own login finds only row 7, which is skipped, and returns
    // false.
    if (!id || c.inteiro(0) != *id) return true;
  }
  return false;
}

namespace {
// A user's columns, as both lists read them.
constexpr Colunas colunas_usuario{"id", "nome", "login", "perfil", "ativo", "comissao_padrao_pct"};
}  // namespace

// Any session may call it, so it leaves out login and ativo; every row it returns is active
// anyway.
TextoJson usuarios_ativos(Banco& banco, const std::optional<Sessao>& sessao) {
  sessao_exigir(sessao);
  // `perfil <> 'tecnico'` is false for technicians and false sorts first, so technicians lead,
  // then by name in pt_BR order, then by id.
  static const std::string sql = colunas_usuario.selecionar(
      "FROM usuarios WHERE ativo = 1 ORDER BY perfil <> 'tecnico', nome COLLATE pt_BR, id");
  auto c = banco.preparar(sql);
  EscritorJson e;
  e.lista();
  while (c.passo()) {
    e.objeto();
    e.campo("comissao_padrao_pct", c.real(colunas_usuario["comissao_padrao_pct"]));
    e.campo("id", c.inteiro(colunas_usuario["id"]));
    e.campo("nome", c.vista(colunas_usuario["nome"]));
    e.campo("perfil", c.vista(colunas_usuario["perfil"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

TextoJson usuarios_listar(Banco& banco, const std::optional<Sessao>& sessao) {
  // Administrators only: this list also shows logins and inactive users.
  admin_exigir(sessao);
  static const std::string sql =
      colunas_usuario.selecionar("FROM usuarios ORDER BY ativo DESC, nome COLLATE pt_BR, id");
  auto c = banco.preparar(sql);
  EscritorJson e;
  e.lista();
  while (c.passo()) {
    e.objeto();
    e.campo("ativo", c.booleano(colunas_usuario["ativo"]));
    e.campo("comissao_padrao_pct", c.real(colunas_usuario["comissao_padrao_pct"]));
    e.campo("id", c.inteiro(colunas_usuario["id"]));
    e.campo("login", c.vista(colunas_usuario["login"]));
    e.campo("nome", c.vista(colunas_usuario["nome"]));
    e.campo("perfil", c.vista(colunas_usuario["perfil"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

namespace {

// What a save checks before it writes, in its order, once before the hash and once more after it.
void usuario_conferir(Banco& banco, const UsuarioIn& u, std::string_view login) {
  // The user's own id is excluded, so keeping one's login is no clash.
  if (login_buscar(banco, login, u.id)) falhar(texto_login_em_uso);
  // An update of an id that no longer exists fails here instead of updating no row.
  if (u.id) {
    auto c = banco.preparar("SELECT 1 FROM usuarios WHERE id = ?1");
    c.com(*u.id);
    if (!c.passo()) falhar("Usuário não encontrado.");
  }
}

}  // namespace

ValorResposta usuario_salvar(EtapasBanco& etapas, std::string_view origem,
                             const std::optional<Sessao>& sessao, const UsuarioIn& u) {
  admin_exigir(sessao);
  const std::string nome = aparar(u.nome);
  const std::string login = aparar(u.login);
  if (nome.empty() || login.empty()) falhar(texto_preencha);
  // Written as a negation so that NaN, for which both comparisons are false, is refused too.
  if (!(u.comissao_padrao_pct >= 0 && u.comissao_padrao_pct <= 100)) {
    falhar("A comissão padrão deve ficar entre 0% e 100%.");
  }
  // A new user always gets a password; an update only when one is given.
  std::optional<std::string> hash;
  // A new user with an empty senha reaches senha_validar and fails there.
  if (!u.id || !u.senha.empty()) {
    // Checked before the hash so a taken login or a missing user fails before the costly hash.
    etapas.passo([&](Banco& banco) { usuario_conferir(banco, u, login); });
    senha_validar(u.senha);
    hash = senha_hash_gerar_na_vez(origem, u.senha);
  }

  return etapas.gravar([&](Banco& banco) -> ValorResposta {
    // Checked again: another save may have taken the login or removed the user while the hash was
    // made.
    usuario_conferir(banco, u, login);
    int64_t id = 0;
    const std::string_view perfil = perfil_texto(u.perfil);
    if (u.id) {
      id = *u.id;
      banco
          .preparar(
              "UPDATE usuarios SET nome = ?1, login = ?2, perfil = ?3, ativo = ?4, "
              "comissao_padrao_pct = ?5 WHERE id = ?6")
          .com(nome, login, perfil, u.ativo, u.comissao_padrao_pct, id)
          .executar();
      // An update without a password leaves senha_hash as it was.
      if (hash) {
        banco.preparar("UPDATE usuarios SET senha_hash = ?1 WHERE id = ?2")
            .com(*hash, id)
            .executar();
      }
    } else {
      banco
          .preparar(
              "INSERT INTO usuarios (nome, login, senha_hash, perfil, ativo, "
              "comissao_padrao_pct) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
          .com(nome, login, *hash, perfil, u.ativo, u.comissao_padrao_pct)
          .executar();
      id = banco.ultimo_id();
    }
    // Counted after the write so it sees the result: deactivating or demoting the only active
    // administrator leaves zero here and the save fails.
    if (!admins_ativos_contar(banco)) {
      falhar("É preciso manter pelo menos um administrador ativo.");
    }
    return id;
  });
}

// ---- login, first administrator, recovery ---------------------------------------------------

std::string texto_tentativas(int64_t segundos) {
  // Example: 1 gives "Aguarde 1 segundo"; any other count takes "segundos".
  return fmt::format("Muitas tentativas erradas. Aguarde {} {} e tente de novo.", segundos,
                     segundos == 1 ? "segundo" : "segundos");
}

namespace {

// Before the check: refused at once while the login or its source is held back.
void tentativas_admitir(Protegido<TentativasLogin>* tentativas, std::string_view origem,
                        std::string_view login) {
  // Without a counter, attempts are never held back.
  if (!tentativas) return;
  // admitir answers with the seconds left to wait when this login or source is held back, and
  // nothing when the attempt may go ahead.
  if (const auto espera = tentativas->travar()->admitir(origem, login, relogio_agora())) {
    falhar(texto_tentativas(*espera));
  }
}

// A login's check, held to the logins' rate unless its source logged in before.
LoginNaVez login_na_vez(Protegido<TentativasLogin>* tentativas, std::string_view origem,
                        std::string_view login) {
  // Without a counter no source counts as known.
  return {.login = login, .conhecida = tentativas && tentativas->travar()->conhecida(origem)};
}

// After a check that failed: counted, and answered with `texto`.
[[noreturn]] void tentativa_falhou(Protegido<TentativasLogin>* tentativas, std::string_view origem,
                                   std::string_view login, const char* texto) {
  // Counted before the failure is raised, so the next admitir sees it.
  if (tentativas) tentativas->travar()->falhou(origem, login, relogio_agora());
  falhar(texto);
}

}  // namespace

Sessao auth_entrar(EtapasBanco& etapas, Protegido<TentativasLogin>* tentativas,
                   std::string_view origem, std::string_view login_dado, std::string_view senha) {
  // Trimmed before both the counter and the lookup, so " ana" and "ana" share one count.
  const std::string login = aparar(login_dado);
  tentativas_admitir(tentativas, origem, login);
  constexpr Colunas colunas{"id", "nome", "login", "senha_hash", "perfil", "ativo"};
  // The statements are built once, on the first call.
  static const std::string por_login = colunas.selecionar("FROM usuarios WHERE login = ?1");
  static const std::string por_id = colunas.selecionar("FROM usuarios WHERE id = ?1");
  struct Usuario {
    int64_t id = 0;
    std::string nome, login, senha_hash;
    Perfil perfil = Perfil::tecnico;
    bool ativo = false;
  };
  const auto ler = [&](const std::string& sql, const auto& valor) {
    return etapas.passo([&](Banco& banco) -> std::optional<Usuario> {
      auto c = banco.preparar(sql);
      c.com(valor);
      if (!c.passo()) return std::nullopt;
      return Usuario{c.inteiro(colunas["id"]),
                     c.texto(colunas["nome"]),
                     c.texto(colunas["login"]),
                     c.texto(colunas["senha_hash"]),
                     perfil_de_texto(c.texto(colunas["perfil"])),
                     c.booleano(colunas["ativo"])};
    });
  };
  constexpr const char* incorretos = "Usuário ou senha incorretos.";
  // Read in its own step; the hash check below runs outside it.
  const std::optional<Usuario> lido = ler(por_login, login);
  // An unknown login costs a check all the same: how long the answer takes tells nothing.
  const bool confere = senha_conferir_na_vez(origem, senha, lido ? lido->senha_hash : hash_ficticio,
                                             login_na_vez(tentativas, origem, login));
  // An unknown login and a wrong password get the same text and are both counted.
  if (!lido || !confere) tentativa_falhou(tentativas, origem, login, incorretos);
  // The user as he is now: a password changed meanwhile is no longer the one checked.
  const std::optional<Usuario> agora = ler(por_id, lido->id);
  // This refusal is not counted: the password was right when checked.
  if (!agora || agora->senha_hash != lido->senha_hash) falhar(incorretos);
  // Cleared before the active check, and only after a correct password, so a wrong password on a
  // deactivated user still gets only the generic text.
  if (tentativas) tentativas->travar()->acertou(origem, login);
  if (!agora->ativo) falhar("Este usuário está desativado. Fale com o administrador.");
  return Sessao{agora->nome, agora->login, agora->id, agora->perfil};
}

ValorResposta auth_trocar_senha(EtapasBanco& etapas, std::string_view origem, const Sessao& sessao,
                                std::string_view atual, std::string_view nova) {
  // Checked before any read or hash, so a short new password costs nothing.
  senha_validar(nova);
  const std::string hash = etapas.passo([&](Banco& banco) {
    auto c = banco.preparar("SELECT senha_hash FROM usuarios WHERE id = ?1");
    c.com(sessao.id).uma_linha();
    return c.texto(0);
  });
  constexpr const char* incorreta = "Senha atual incorreta.";
  // Not counted by TentativasLogin: the caller already holds a session.
  if (!senha_conferir_na_vez(origem, atual, hash)) falhar(incorreta);
  const std::string novo = senha_hash_gerar_na_vez(origem, nova);
  return etapas.gravar([&](Banco& banco) -> ValorResposta {
    // Changed meanwhile, the password checked is no longer the current one.
    if (banco.preparar("UPDATE usuarios SET senha_hash = ?1 WHERE id = ?2 AND senha_hash = ?3")
            .com(novo, sessao.id, hash)
            .executar() == 0) {
      falhar(incorreta);
    }
    return nullptr;
  });
}

std::string chave_recuperacao_gerar() {
  // 32 characters, so each byte's low five bits pick one: a byte 0xE3 gives 3, which is 'D'.
  static constexpr std::string_view alfabeto = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  unsigned char bytes[20];
  bytes_aleatorios(bytes, sizeof bytes);
  std::string chave;
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    // A dash before bytes 5, 10 and 15: 20 characters plus 3 dashes make 23.
    if (i > 0 && i % 5 == 0) chave.push_back('-');
    chave.push_back(alfabeto[bytes[i] & 31]);
  }
  return chave;
}

// Example: "abcd-e 12" gives "ABCDE12"; dashes, spaces and non-ASCII bytes are dropped, so a key
// typed in lower case or without dashes still matches.
std::string chave_normalizar(std::string_view chave) {
  std::string saida;
  for (char ch : chave) {
    if (ch >= 'a' && ch <= 'z') {
      saida.push_back(static_cast<char>(ch - 'a' + 'A'));
    } else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      saida.push_back(ch);
    }
  }
  return saida;
}

namespace {

// What the first administrator's creation checks, once before the hashes and once more after them.
void primeiro_admin_conferir(Banco& banco, std::string_view login) {
  // Any active administrator ends first-run creation; from then on users come through
  // usuario_salvar.
  if (admins_ativos_contar(banco)) {
    falhar("O administrador já foi criado. Entre com usuário e senha.");
  }
  // Checked against every row, active or not.
  if (login_buscar(banco, login, std::nullopt)) falhar(texto_login_em_uso);
}

constexpr const char* texto_chave_incorreta = "Usuário ou chave incorretos.";

// Compared whole by the defaulted ==, so a changed id or a new key hash both count as different.
struct Recuperavel {
  int64_t id = 0;
  std::string hash;
  bool operator==(const Recuperavel&) const = default;
};

// The active administrator of the login with a recovery key; none for any other login (unknown,
// deactivated, another profile, no key), which gets the same answer after the same check.
std::optional<Recuperavel> recuperavel_ler(Banco& banco, std::string_view login) {
  // Only the first row found is read.
  constexpr Colunas colunas{"id", "recuperacao_hash", "perfil"};
  static const std::string sql = colunas.selecionar("FROM usuarios WHERE login = ?1 AND ativo = 1");
  auto c = banco.preparar(sql);
  c.com(login);
  // A missing or inactive login and any profile other than administrator are all answered the
  // same, with nothing.
  if (!c.passo() || perfil_de_texto(c.texto(colunas["perfil"])) != Perfil::administrador) {
    return std::nullopt;
  }
  auto hash = c.texto_opcional(colunas["recuperacao_hash"]);
  // An administrator without a stored key cannot recover.
  if (!hash) return std::nullopt;
  return Recuperavel{c.inteiro(colunas["id"]), std::move(*hash)};
}

}  // namespace

// Checks, then hashes outside any step, then checks again and inserts inside a transaction.
AdminCriado auth_criar_admin(EtapasBanco& etapas, std::string_view origem,
                             std::string_view nome_dado, std::string_view login_dado,
                             std::string_view senha) {
  const std::string nome = aparar(nome_dado);
  const std::string login = aparar(login_dado);
  if (nome.empty() || login.empty()) falhar(texto_preencha);
  // Checked before the first step, so a short password reads nothing.
  senha_validar(senha);
  etapas.passo([&](Banco& banco) { primeiro_admin_conferir(banco, login); });

  AdminCriado criado;
  // Only its hash is stored; the plain key leaves through `criado` and nowhere else.
  criado.chave_recuperacao = chave_recuperacao_gerar();
  const std::string hash_senha = senha_hash_gerar_na_vez(origem, senha);
  const std::string hash_chave =
      senha_hash_gerar_na_vez(origem, chave_normalizar(criado.chave_recuperacao));
  // Two first-run attempts may both come this far: the second meets the first one's administrator.
  etapas.passo([&](Banco& banco) {
    primeiro_admin_conferir(banco, login);
    // The insert and ultimo_id run under one transaction, so the session gets the id of this
    // insert.
    Transacao tx(banco);
    banco
        .preparar(
            "INSERT INTO usuarios (nome, login, senha_hash, recuperacao_hash, perfil) "
            "VALUES (?1, ?2, ?3, ?4, 'administrador')")
        .com(nome, login, hash_senha, hash_chave)
        .executar();
    criado.sessao = Sessao{nome, login, banco.ultimo_id(), Perfil::administrador};
    tx.confirmar();
  });
  return criado;
}

ValorResposta auth_recuperar(EtapasBanco& etapas, Protegido<TentativasLogin>* tentativas,
                             std::string_view origem, std::string_view login_dado,
                             std::string_view chave, std::string_view nova) {
  // Checked before the counter, so a short new password is refused without counting or checking.
  senha_validar(nova);
  const std::string login = aparar(login_dado);
  tentativas_admitir(tentativas, origem, login);
  const std::optional<Recuperavel> lido =
      etapas.passo([&](Banco& banco) { return recuperavel_ler(banco, login); });
  const bool confere =
      senha_conferir_na_vez(origem, chave_normalizar(chave), lido ? lido->hash : hash_ficticio,
                            login_na_vez(tentativas, origem, login));
  if (!lido || !confere) tentativa_falhou(tentativas, origem, login, texto_chave_incorreta);
  // Cleared once the key matches, before the new hash is made.
  if (tentativas) tentativas->travar()->acertou(origem, login);
  const std::string novo = senha_hash_gerar_na_vez(origem, nova);
  return etapas.gravar([&](Banco& banco) -> ValorResposta {
    // Deactivated, demoted or given another key meanwhile: the key checked no longer opens it.
    if (recuperavel_ler(banco, login) != lido) falhar(texto_chave_incorreta);
    // The id comes from the first read, which the comparison above has just confirmed.
    banco.preparar("UPDATE usuarios SET senha_hash = ?1 WHERE id = ?2")
        .com(novo, lido->id)
        .executar();
    return nullptr;
  });
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Wraps an answer with the session that the row's Efeito::abre_sessao opens.
SaidaComando entrou(const Sessao& s, Json valor) {
  return saida::Entrou{std::move(valor), s};
}

// One row per command: name, kind, remote rule, effect, argument fields with their bounds, and the
// function that reads the arguments and calls the service.
constexpr LinhaComando linhas[] = {
    {"auth_criar_admin",
     TipoComando::em_etapas,
     Remoto::recusado_no_primeiro_uso,
     Efeito::abre_sessao,
     {{"nome", TipoCampo::texto, Leitura::obrigatoria, 80},
      {"login", TipoCampo::texto, Leitura::obrigatoria, 40},
      {"senha", TipoCampo::texto, Leitura::obrigatoria, comprimento::senha}},
     [](const Chamada& c) -> SaidaComando {
       const auto nome = arg_texto(c.args, "nome");
       const auto login = arg_texto(c.args, "login");
       const auto senha = arg_texto(c.args, "senha");
       const AdminCriado criado = auth_criar_admin(*c.etapas, c.ctx.origem, nome, login, senha);
       // The answer is a two-item array, the session and then the plain recovery key, shown only
       // in this answer.
       return entrou(criado.sessao,
                     Json::array({sessao_para_json(criado.sessao), criado.chave_recuperacao}));
     }},
    {"auth_entrar",
     TipoComando::em_etapas,
     Remoto::atendido,
     Efeito::abre_sessao,
     // A user stored before the bounds of a login and a password still enters with what was
     // stored (and is then asked for a password within the bound).
     {{"login", TipoCampo::texto, Leitura::obrigatoria, comprimento::guardado},
      {"senha", TipoCampo::texto, Leitura::obrigatoria, comprimento::guardado}},
     [](const Chamada& c) -> SaidaComando {
       const auto login = arg_texto(c.args, "login");
       const auto senha = arg_texto(c.args, "senha");
       // The counter comes from the call's context; a context without one does no holding back.
       const Sessao s = auth_entrar(*c.etapas, c.ctx.tentativas, c.ctx.origem, login, senha);
       return entrou(s, sessao_para_json(s));
     }},
    {"auth_recuperar",
     TipoComando::em_etapas,
     Remoto::atendido,
     Efeito::escrita,
     {{"login", TipoCampo::texto, Leitura::obrigatoria, comprimento::guardado},
      {"chave", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"nova", TipoCampo::texto, Leitura::obrigatoria, comprimento::senha}},
     [](const Chamada& c) -> SaidaComando {
       const auto login = arg_texto(c.args, "login");
       const auto chave = arg_texto(c.args, "chave");
       const auto nova = arg_texto(c.args, "nova");
       // Answers with nullptr on success.
       return saida::Valor{
           auth_recuperar(*c.etapas, c.ctx.tentativas, c.ctx.origem, login, chave, nova)};
     }},
    {"auth_trocar_senha",
     TipoComando::em_etapas,
     Remoto::atendido,
     Efeito::escrita,
     {{"atual", TipoCampo::texto, Leitura::obrigatoria, comprimento::guardado},
      {"nova", TipoCampo::texto, Leitura::obrigatoria, comprimento::senha}},
     [](const Chamada& c) -> SaidaComando {
       // Before the arguments: a call without a session is told so, whatever it sent.
       const Sessao& s = sessao_exigir(c.sessao);
       const auto atual = arg_texto(c.args, "atual");
       const auto nova = arg_texto(c.args, "nova");
       return saida::Valor{auth_trocar_senha(*c.etapas, c.ctx.origem, s, atual, nova)};
     }},
    {"usuario_salvar",
     TipoComando::em_etapas,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("u", registro_usuario_in)},
     [](const Chamada& c) -> SaidaComando {
       // Read through the UsuarioIn record; an admin check happens only inside usuario_salvar.
       const UsuarioIn u = argumento(c.args, "u", usuario_in_de_json);
       return saida::Valor{usuario_salvar(*c.etapas, c.ctx.origem, c.sessao, u)};
     }},
    {"usuarios_ativos",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       // An ordinary command: it gets the database directly, with no steps.
       return saida::Valor{usuarios_ativos(*c.banco, c.sessao)};
     }},
    {"usuarios_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{usuarios_listar(*c.banco, c.sessao)};
     }},
};

}  // namespace

// The rows stay static; tabela_areas_instalar copies them into the one table.
std::span<const LinhaComando> linhas_usuarios() {
  return linhas;
}

}  // namespace zantu
