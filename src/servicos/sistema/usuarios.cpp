#include "servicos/sistema/usuarios.hpp"

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {
constexpr const char* texto_preencha = "Preencha nome e usuário.";
constexpr const char* texto_login_em_uso = "Já existe um usuário com esse nome de acesso.";
}  // namespace

constexpr Campo campos_usuario_in[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"nome", TipoCampo::texto},
    {"login", TipoCampo::texto},
    {"perfil", TipoCampo::texto},
    {"ativo", TipoCampo::booleano},
    {"comissao_padrao_pct", TipoCampo::numero, Leitura::padrao},
    {"senha", TipoCampo::texto, Leitura::padrao},
};
constexpr Registro registro_usuario_in{"UsuarioIn", campos_usuario_in};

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

void senha_validar(std::string_view senha) {
  if (escalares_contar(senha) < 4) falhar("A senha precisa ter pelo menos 4 caracteres.");
}

bool login_buscar(Banco& banco, std::string_view login, std::optional<int64_t> id) {
  auto c = banco.preparar("SELECT id FROM usuarios WHERE login = ?1");
  c.com(login);
  while (c.passo()) {
    if (!id || c.inteiro(0) != *id) return true;
  }
  return false;
}

namespace {
// A user's columns, as both lists read them.
constexpr Colunas colunas_usuario{"id", "nome", "login", "perfil", "ativo", "comissao_padrao_pct"};
}  // namespace

TextoJson usuarios_ativos(Banco& banco, const std::optional<Sessao>& sessao) {
  sessao_exigir(sessao);
  static const std::string sql = colunas_usuario.selecionar(
      "FROM usuarios WHERE ativo = 1 ORDER BY perfil <> 'tecnico', nome COLLATE NOCASE");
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
  admin_exigir(sessao);
  static const std::string sql =
      colunas_usuario.selecionar("FROM usuarios ORDER BY ativo DESC, nome COLLATE NOCASE");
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

int64_t usuario_salvar(Banco& banco, const std::optional<Sessao>& sessao, const UsuarioIn& u) {
  admin_exigir(sessao);
  const std::string nome = aparar(u.nome);
  const std::string login = aparar(u.login);
  if (nome.empty() || login.empty()) falhar(texto_preencha);
  if (!(u.comissao_padrao_pct >= 0 && u.comissao_padrao_pct <= 100)) {
    falhar("A comissão padrão deve ficar entre 0% e 100%.");
  }
  if (login_buscar(banco, login, u.id)) falhar(texto_login_em_uso);

  Transacao tx(banco);
  int64_t id = 0;
  const std::string_view perfil = perfil_texto(u.perfil);
  if (u.id) {
    id = *u.id;
    const int64_t alteradas =
        banco
            .preparar(
                "UPDATE usuarios SET nome = ?1, login = ?2, perfil = ?3, ativo = ?4, "
                "comissao_padrao_pct = ?5 WHERE id = ?6")
            .com(nome, login, perfil, u.ativo, u.comissao_padrao_pct, id)
            .executar();
    if (alteradas == 0) falhar("Usuário não encontrado.");
    if (!u.senha.empty()) {
      senha_validar(u.senha);
      banco.preparar("UPDATE usuarios SET senha_hash = ?1 WHERE id = ?2")
          .com(senha_hash_gerar(u.senha), id)
          .executar();
    }
  } else {
    senha_validar(u.senha);
    banco
        .preparar(
            "INSERT INTO usuarios (nome, login, senha_hash, perfil, ativo, comissao_padrao_pct) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .com(nome, login, senha_hash_gerar(u.senha), perfil, u.ativo, u.comissao_padrao_pct)
        .executar();
    id = banco.ultimo_id();
  }
  if (!admins_ativos_contar(banco)) falhar("É preciso manter pelo menos um administrador ativo.");
  tx.confirmar();
  return id;
}

// ---- login, first administrator, recovery ---------------------------------------------------

Sessao auth_entrar(Banco& banco, std::string_view login, std::string_view senha) {
  constexpr Colunas colunas{"id", "nome", "login", "senha_hash", "perfil", "ativo"};
  static const std::string sql = colunas.selecionar("FROM usuarios WHERE login = ?1");
  auto c = banco.preparar(sql);
  c.com(aparar(login));
  constexpr const char* incorretos = "Usuário ou senha incorretos.";
  if (!c.passo()) falhar(incorretos);
  if (!senha_conferir(senha, c.texto(colunas["senha_hash"]))) falhar(incorretos);
  if (!c.booleano(colunas["ativo"])) {
    falhar("Este usuário está desativado. Fale com o administrador.");
  }
  return Sessao{c.texto(colunas["nome"]), c.texto(colunas["login"]), c.inteiro(colunas["id"]),
                perfil_de_texto(c.texto(colunas["perfil"]))};
}

void auth_trocar_senha(Banco& banco, const Sessao& sessao, std::string_view atual,
                       std::string_view nova) {
  senha_validar(nova);
  std::string hash;
  {
    auto c = banco.preparar("SELECT senha_hash FROM usuarios WHERE id = ?1");
    c.com(sessao.id).uma_linha();
    hash = c.texto(0);
  }
  if (!senha_conferir(atual, hash)) falhar("Senha atual incorreta.");
  banco.preparar("UPDATE usuarios SET senha_hash = ?1 WHERE id = ?2")
      .com(senha_hash_gerar(nova), sessao.id)
      .executar();
}

std::string chave_recuperacao_gerar() {
  static constexpr std::string_view alfabeto = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  unsigned char bytes[20];
  bytes_aleatorios(bytes, sizeof bytes);
  std::string chave;
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    if (i > 0 && i % 5 == 0) chave.push_back('-');
    chave.push_back(alfabeto[bytes[i] & 31]);
  }
  return chave;
}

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

AdminCriado auth_criar_admin(Banco& banco, std::string_view nome_dado, std::string_view login_dado,
                             std::string_view senha) {
  const std::string nome = aparar(nome_dado);
  const std::string login = aparar(login_dado);
  if (nome.empty() || login.empty()) falhar(texto_preencha);
  senha_validar(senha);
  if (admins_ativos_contar(banco)) {
    falhar("O administrador já foi criado. Entre com usuário e senha.");
  }
  if (login_buscar(banco, login, std::nullopt)) falhar(texto_login_em_uso);

  AdminCriado criado;
  criado.chave_recuperacao = chave_recuperacao_gerar();
  const std::string hash_senha = senha_hash_gerar(senha);
  const std::string hash_chave = senha_hash_gerar(chave_normalizar(criado.chave_recuperacao));
  Transacao tx(banco);
  banco
      .preparar(
          "INSERT INTO usuarios (nome, login, senha_hash, recuperacao_hash, perfil) "
          "VALUES (?1, ?2, ?3, ?4, 'administrador')")
      .com(nome, login, hash_senha, hash_chave)
      .executar();
  criado.sessao = Sessao{nome, login, banco.ultimo_id(), Perfil::administrador};
  tx.confirmar();
  return criado;
}

void auth_recuperar(Banco& banco, std::string_view login, std::string_view chave,
                    std::string_view nova) {
  senha_validar(nova);
  constexpr const char* incorretos = "Usuário ou chave incorretos.";
  int64_t id = 0;
  std::optional<std::string> hash;
  {
    constexpr Colunas colunas{"id", "recuperacao_hash", "perfil"};
    static const std::string sql =
        colunas.selecionar("FROM usuarios WHERE login = ?1 AND ativo = 1");
    auto c = banco.preparar(sql);
    c.com(aparar(login));
    if (!c.passo()) falhar(incorretos);
    if (perfil_de_texto(c.texto(colunas["perfil"])) != Perfil::administrador) {
      falhar("Peça a um administrador para redefinir a sua senha em Usuários.");
    }
    id = c.inteiro(colunas["id"]);
    hash = c.texto_opcional(colunas["recuperacao_hash"]);
  }
  if (!hash || !senha_conferir(chave_normalizar(chave), *hash)) falhar(incorretos);
  banco.preparar("UPDATE usuarios SET senha_hash = ?1 WHERE id = ?2")
      .com(senha_hash_gerar(nova), id)
      .executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

SaidaComando entrou(const Sessao& s, Json valor) {
  return saida::Entrou{std::move(valor), s};
}

constexpr LinhaComando linhas[] = {
    {"auth_criar_admin",
     TipoComando::ordinario,
     false,
     Efeito::escrita,
     {{"nome", TipoCampo::texto}, {"login", TipoCampo::texto}, {"senha", TipoCampo::texto}},
     [](const Chamada& c) -> SaidaComando {
       const auto nome = arg_texto(c.args, "nome");
       const auto login = arg_texto(c.args, "login");
       const auto senha = arg_texto(c.args, "senha");
       const AdminCriado criado = auth_criar_admin(*c.banco, nome, login, senha);
       return entrou(criado.sessao,
                     Json::array({sessao_para_json(criado.sessao), criado.chave_recuperacao}));
     }},
    {"auth_entrar",
     TipoComando::ordinario,
     false,
     Efeito::escrita,
     {{"login", TipoCampo::texto}, {"senha", TipoCampo::texto}},
     [](const Chamada& c) -> SaidaComando {
       const auto login = arg_texto(c.args, "login");
       const auto senha = arg_texto(c.args, "senha");
       const Sessao s = auth_entrar(*c.banco, login, senha);
       return entrou(s, sessao_para_json(s));
     }},
    {"auth_recuperar",
     TipoComando::ordinario,
     false,
     Efeito::escrita,
     {{"login", TipoCampo::texto}, {"chave", TipoCampo::texto}, {"nova", TipoCampo::texto}},
     [](const Chamada& c) -> SaidaComando {
       const auto login = arg_texto(c.args, "login");
       const auto chave = arg_texto(c.args, "chave");
       const auto nova = arg_texto(c.args, "nova");
       auth_recuperar(*c.banco, login, chave, nova);
       return saida::Valor{nullptr};
     }},
    {"auth_trocar_senha",
     TipoComando::sessao_previa,
     false,
     Efeito::escrita,
     {{"atual", TipoCampo::texto}, {"nova", TipoCampo::texto}},
     [](const Chamada& c) -> SaidaComando {
       const auto atual = arg_texto(c.args, "atual");
       const auto nova = arg_texto(c.args, "nova");
       auth_trocar_senha(*c.banco, *c.sessao, atual, nova);
       return saida::Valor{nullptr};
     }},
    {"usuario_salvar",
     TipoComando::ordinario,
     false,
     Efeito::escrita,
     {campo_registro("u", registro_usuario_in)},
     [](const Chamada& c) -> SaidaComando {
       const UsuarioIn u = argumento(c.args, "u", usuario_in_de_json);
       return saida::Valor{usuario_salvar(*c.banco, c.sessao, u)};
     }},
    {"usuarios_ativos",
     TipoComando::ordinario,
     false,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{usuarios_ativos(*c.banco, c.sessao)};
     }},
    {"usuarios_listar",
     TipoComando::ordinario,
     false,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{usuarios_listar(*c.banco, c.sessao)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_usuarios() {
  return linhas;
}

}  // namespace zantu
