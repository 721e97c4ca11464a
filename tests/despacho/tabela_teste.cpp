// The command table against a list written apart from it: every command of the core, catalogue and
// sales, customer and service-order, finance, company, dashboard and report, and backup areas,
// with its argument keys in the order they are read, the type of each, its guard, its refusal to
// remote callers and how the dispatcher locks for it.
//
// Keys and guards are not taken from the rows: each command is driven through the dispatcher (and
// the row's own declaration of its arguments, which the page's types are written from, must equal
// the list). With every argument of the wrong type the error must name the first key; giving
// that key a good value, the next; and so on. With the keys from one position on left out, the
// error must name the first required one among them (so an optional key is told from a required
// one). With every argument good, the guard is told by which guard text answers each kind of
// caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <expected>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/despachante.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/guardas.hpp"

namespace zantu {
namespace {

enum class Tipo {
  texto,
  texto_opcional,
  inteiro,
  inteiro_opcional,
  booleano,
  registro,
  lista,
  modo
};

struct Argumento {
  std::string chave;
  Tipo tipo;
  Json valido;  // a value the reader accepts (it need not pass the service's rules)
};

enum class Guarda {
  nenhuma,
  sessao,           // sessao_exigir
  admin,            // admin_exigir
  admin_atendente,  // perfil_exigir(administrador, atendente)
  admin_tecnico,    // perfil_exigir(administrador, tecnico)
  admin_se_houver,  // admin_exigir_se_houver
  sessao_previa,    // tested before any argument
  sessao_apos_os,   // os_aprovar: sessao_exigir after the service-order checks
};

// em_etapas: the lock for each step of the row, none while it hashes a password.
enum class Trava { banco, nenhuma, chave_e_banco, guarda_e_solta, em_etapas };

struct Esperado {
  std::string nome;
  std::vector<Argumento> args;
  Guarda guarda;
  bool recusado_remoto = false;
  Trava trava = Trava::banco;
};

// Good values: ids that name no row, so that a service that passes its guard touches nothing.
constexpr int64_t id_inexistente = 999999;

Argumento txt(std::string chave) {
  return {std::move(chave), Tipo::texto, ""};
}
Argumento txt_opcional(std::string chave) {
  return {std::move(chave), Tipo::texto_opcional, ""};
}
Argumento inteiro(std::string chave) {
  return {std::move(chave), Tipo::inteiro, id_inexistente};
}
Argumento opcional(std::string chave) {
  return {std::move(chave), Tipo::inteiro_opcional, id_inexistente};
}
Argumento booleano(std::string chave) {
  return {std::move(chave), Tipo::booleano, false};
}
Argumento registro(std::string chave, std::string_view valido) {
  return {std::move(chave), Tipo::registro, Json::parse(valido)};
}
Argumento lista(std::string chave) {
  return {std::move(chave), Tipo::lista, Json::array()};
}
Argumento modo(std::string chave) {
  return {std::move(chave), Tipo::modo, "local"};
}

const std::vector<Esperado>& comandos_esperados() {
  using enum Guarda;
  static const std::vector<Esperado> lista_ = {
      // Application core.
      {"auth_sair", {}, nenhuma, false, Trava::nenhuma},
      {"ping", {}, nenhuma, false, Trava::nenhuma},
      {"sistema_estado", {}, nenhuma},
      {"usuario_salvar",
       {registro("u", R"({"nome": "x", "login": "x", "perfil": "tecnico", "ativo": true})")},
       admin,
       false,
       Trava::em_etapas},
      {"usuarios_ativos", {}, sessao},
      {"usuarios_listar", {}, admin},
      {"auth_criar_admin",
       {txt("nome"), txt("login"), txt("senha")},
       nenhuma,
       false,
       Trava::em_etapas},
      {"auth_entrar", {txt("login"), txt("senha")}, nenhuma, false, Trava::em_etapas},
      {"auth_recuperar",
       {txt("login"), txt("chave"), txt("nova")},
       nenhuma,
       false,
       Trava::em_etapas},
      {"auth_trocar_senha", {txt("atual"), txt("nova")}, sessao_previa, false, Trava::em_etapas},
      {"sistema_definir_modo", {modo("modo")}, admin_se_houver, true},
      // Catalogue, stock, purchasing and sales.
      {"catalogo_categorias", {}, nenhuma},
      {"catalogo_excluir", {inteiro("id")}, admin_atendente},
      {"catalogo_listar", {registro("f", "{}")}, sessao},
      {"catalogo_por_codigo", {txt("codigo")}, sessao},
      {"catalogo_salvar",
       {registro("x", R"({"tipo": "produto", "nome": "x", "preco": 0, "controla_estoque": false,
                          "comissionavel": false, "ativo": true})")},
       admin_atendente},
      {"estoque_ajustar", {inteiro("catalogoId"), inteiro("qtd"), txt("motivo")}, admin},
      {"estoque_movimentos", {opcional("catalogoId")}, sessao},
      {"estoque_permitir_negativo", {booleano("sim")}, admin},
      {"estoque_resumo", {}, sessao},
      {"estoque_sugestao_compra", {}, sessao},
      {"inventario_abrir", {txt("observacao")}, admin},
      {"inventario_cancelar", {inteiro("id")}, admin},
      {"inventario_contar", {inteiro("id"), lista("contagens")}, admin},
      {"inventario_fechar", {inteiro("id")}, admin},
      {"inventario_obter", {inteiro("id")}, admin},
      {"inventarios_listar", {}, admin},
      {"fornecedor_excluir", {inteiro("id")}, admin_atendente},
      {"fornecedor_salvar", {registro("f", "{}")}, admin_atendente},
      {"fornecedores_listar", {txt("busca")}, sessao},
      {"compra_cancelar", {inteiro("id")}, admin_atendente},
      {"compra_enviar", {inteiro("id")}, admin_atendente},
      {"compra_obter", {inteiro("id")}, admin_atendente},
      {"compra_salvar",
       {registro("p", R"({"fornecedor_id": 999999, "itens": []})")},
       admin_atendente},
      {"compras_listar", {txt("status")}, admin_atendente},
      {"compra_receber",
       {inteiro("id"), registro("r", R"({"itens": [], "data": "2025-01-01"})")},
       admin_atendente},
      {"venda_finalizar", {registro("v", R"({"itens": [], "pagamentos": []})")}, admin_atendente},
      {"venda_cancelar", {inteiro("id"), txt("motivo")}, admin_atendente},
      {"venda_obter", {inteiro("id")}, admin_atendente},
      {"vendas_listar", {txt("inicio"), txt("fim")}, admin_atendente},
      // Customers, equipment and service orders.
      {"status_os_excluir", {inteiro("id")}, admin},
      {"status_os_listar", {}, nenhuma},
      {"status_os_salvar",
       {registro("x", R"({"nome": "x", "cor": "#000000", "ordem": 0})")},
       admin},
      {"os_config_obter", {}, nenhuma},
      {"os_config_salvar", {registro("x", R"({"garantia_dias": 90, "numero_inicial": 1})")}, admin},
      {"cliente_excluir", {inteiro("id")}, admin},
      {"cliente_obter", {inteiro("id")}, sessao},
      {"cliente_salvar", {registro("x", "{}")}, sessao},
      {"clientes_listar", {txt("busca")}, sessao},
      {"tipo_equipamento_salvar",
       {registro("t", R"({"nome": "x", "checklist_padrao": []})")},
       admin},
      {"tipos_equipamento_listar", {}, nenhuma},
      {"equipamento_excluir", {inteiro("id")}, admin},
      {"equipamento_salvar",
       {registro("e", R"({"cliente_id": 999999})")},
       sessao,
       false,
       Trava::chave_e_banco},
      {"equipamento_ver_senha", {inteiro("id")}, admin_tecnico, false, Trava::chave_e_banco},
      {"equipamentos_listar", {opcional("clienteId"), txt("busca")}, sessao},
      {"textos_obter", {}, nenhuma},
      {"textos_padrao", {}, nenhuma, false, Trava::nenhuma},
      {"textos_salvar",
       {registro("t", R"({"termo_garantia": "", "condicoes_entrada": "",
                          "condicoes_orcamento": "", "condicoes_entrega": "", "wa_entrada": "",
                          "wa_orcamento": "", "wa_pronto": "", "wa_garantia": ""})")},
       admin},
      {"os_criar", {registro("n", R"({"cliente_id": 999999, "equipamento_id": 999999})")}, sessao},
      {"os_listar", {registro("f", "{}")}, sessao},
      {"os_obter", {inteiro("id")}, sessao},
      {"os_atualizar",
       {inteiro("id"),
        registro("d", R"({"prioridade": "normal", "defeito_relatado": "", "checklist_entrada": [],
                          "obs_entrada": "", "diagnostico": "", "laudo": "", "garantia_dias": 90,
                          "numero_nota": "", "desconto": 0})")},
       sessao},
      {"os_aprovar", {inteiro("id")}, sessao_apos_os},
      {"os_mudar_status", {inteiro("id"), inteiro("statusId")}, sessao},
      {"os_recusar", {inteiro("id"), inteiro("taxa"), txt("motivo")}, sessao},
      {"os_item_excluir", {inteiro("id")}, sessao},
      {"os_item_salvar",
       {inteiro("osId"), registro("x", R"({"tipo": "servico", "descricao": "x", "qtd": 1,
                                           "valor_unit": 0, "comissionavel": false})")},
       sessao},
      {"os_tecnico_remover", {inteiro("osId"), inteiro("usuarioId")}, sessao},
      {"os_tecnico_salvar",
       {inteiro("osId"), registro("t", R"({"usuario_id": 999999, "comissao_tipo": "pct"})")},
       sessao},
      {"os_recebimento_adicionar",
       {inteiro("osId"), registro("r", R"({"valor": 1, "a_prazo": true})")},
       admin_atendente},
      {"os_recebimento_excluir", {inteiro("id")}, admin_atendente},
      {"os_foto_adicionar",
       {inteiro("osId"), txt("momento"), txt("dados"), txt("legenda")},
       sessao},
      {"os_foto_excluir", {inteiro("id")}, sessao},
      {"os_fotos", {inteiro("id")}, sessao},
      {"os_historico", {inteiro("id")}, sessao},
      // Finance.
      {"forma_salvar", {registro("f", R"({"nome": "x", "taxa_pct": 0, "ativo": true})")}, admin},
      {"formas_todas", {}, nenhuma},
      {"formas_pagamento_listar", {}, nenhuma},
      {"caixa_dia", {txt("data")}, admin_atendente},
      {"caixa_movimento",
       {txt("data"), txt("tipo"), inteiro("valor"), txt("descricao")},
       admin_atendente},
      {"caixa_movimento_excluir", {inteiro("id")}, admin},
      {"pagar_criar",
       {registro("x", R"({"descricao": "x", "valor": 1, "parcelas": 1,
                          "primeiro_vencimento": "2025-01-01"})")},
       admin},
      {"pagar_baixar", {inteiro("id"), inteiro("formaId"), txt("data")}, admin},
      {"pagar_estornar", {inteiro("id")}, admin},
      {"pagar_excluir", {inteiro("id")}, admin},
      {"pagar_listar", {registro("f", "{}")}, admin},
      {"receber_listar", {registro("f", "{}")}, admin_atendente},
      {"receber_baixar", {inteiro("id"), inteiro("formaId"), txt("data")}, admin_atendente},
      // Company record, dashboard and reports.
      {"empresa_obter", {}, nenhuma},
      {"empresa_salvar", {registro("e", "{}")}, admin_se_houver},
      {"painel", {}, sessao},
      {"rel_faturamento", {txt("inicio"), txt("fim")}, admin},
      {"rel_mais_vendidos", {txt("inicio"), txt("fim")}, admin},
      {"rel_compras_fornecedor", {txt("inicio"), txt("fim")}, admin},
      {"rel_os_status", {txt("inicio"), txt("fim")}, admin},
      {"rel_parados", {inteiro("dias")}, sessao},
      {"rel_comissoes", {txt("inicio"), txt("fim"), opcional("usuarioId")}, sessao},
      // Backup and restore.
      {"backup_fazer", {}, admin_se_houver, false, Trava::guarda_e_solta},
      {"backup_info", {}, nenhuma},
      {"backup_pasta_extra", {txt_opcional("pasta")}, admin, true},
      {"backup_restaurar", {txt("arquivo")}, admin_se_houver, true, Trava::nenhuma},
  };
  return lista_;
}

// Rows of areas not listed above, known but not checked here: none now. Any other name in the
// table is a mistake.
const std::set<std::string, std::less<>> outros_comandos = {};

const LinhaComando* linha_da_tabela(std::string_view nome) {
  for (const LinhaComando& l : tabela_comandos()) {
    if (l.nome == nome) return &l;
  }
  return nullptr;
}

TEST(TabelaComandos, HoldsEveryListedCommand) {
  const auto& esperados = comandos_esperados();
  ASSERT_EQ(esperados.size(), 101u);
  std::set<std::string, std::less<>> nomes;
  for (const Esperado& e : esperados) EXPECT_TRUE(nomes.insert(e.nome).second) << e.nome;

  std::vector<std::string> faltando;
  for (const Esperado& e : esperados) {
    if (!linha_da_tabela(e.nome)) faltando.push_back(e.nome);
  }
  std::vector<std::string> desconhecidos;
  for (const LinhaComando& l : tabela_comandos()) {
    if (!nomes.contains(l.nome) && !outros_comandos.contains(l.nome)) {
      desconhecidos.emplace_back(l.nome);
    }
  }
  auto juntar = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& n : v) s += "\n  " + n;
    return s;
  };
  EXPECT_TRUE(faltando.empty()) << faltando.size()
                                << " de 101 comandos faltam na tabela:" << juntar(faltando);
  EXPECT_TRUE(desconhecidos.empty())
      << "nomes que não são comandos do sistema:" << juntar(desconhecidos);
}

// The list above against the table's own cross-check: how many commands each guard has, and the
// three that only the server's own computer may run.
TEST(TabelaComandos, ListAgreesWithTheGuardCountsAndServerOnlyCommands) {
  std::map<Guarda, int> contagem;
  std::set<std::string> so_servidor;
  for (const Esperado& e : comandos_esperados()) {
    ++contagem[e.guarda];
    if (e.recusado_remoto) so_servidor.insert(e.nome);
  }
  using enum Guarda;
  EXPECT_EQ(contagem[nenhuma], 16);
  EXPECT_EQ(contagem[sessao], 29);
  EXPECT_EQ(contagem[sessao_apos_os], 1);
  EXPECT_EQ(contagem[admin], 29);
  EXPECT_EQ(contagem[admin_atendente], 20);
  EXPECT_EQ(contagem[admin_tecnico], 1);
  EXPECT_EQ(contagem[admin_se_houver], 4);
  EXPECT_EQ(contagem[sessao_previa], 1);
  const std::set<std::string> esperados = {"backup_pasta_extra", "backup_restaurar",
                                           "sistema_definir_modo"};
  EXPECT_EQ(so_servidor, esperados);
}

// A write's words for the clerk (sentido.hpp) are whole: only a write has them (a read is never in
// doubt), a row that tells the earlier request of an edited one also names what that one recorded
// and where to look for it, and a row's describer names the write whatever arguments it gets.
TEST(TabelaComandos, AWritesWordsForTheClerkAreWhole) {
  const Json estranhos[] = {Json(),
                            Json::array({1, 2}),
                            Json("v"),
                            Json{{"v", 1}, {"r", "x"}, {"valor", Json::array()}},
                            Json{{"v", {{"itens", {1, nullptr}}, {"pagamentos", "x"}}}},
                            Json{{"r", {{"valor", 1.5}}}, {"valor", -7}}};
  int com_palavras = 0;
  for (const LinhaComando& l : tabela_comandos()) {
    if (!l.sentido) continue;
    ++com_palavras;
    EXPECT_EQ(static_cast<int>(l.efeito), static_cast<int>(Efeito::escrita)) << l.nome;
    if (!l.sentido->anterior.empty()) {
      EXPECT_TRUE(l.sentido->gravado) << l.nome;
      EXPECT_FALSE(l.sentido->onde_conferir.empty()) << l.nome;
    }
    if (!l.sentido->descrever) continue;
    for (const Json& args : estranhos) {
      EXPECT_FALSE(l.sentido->descrever(args).texto.empty()) << l.nome << " " << args;
    }
  }
  EXPECT_GT(com_palavras, 0);
}

// ---- one command through the dispatcher ------------------------------------------------------

using Resposta = std::expected<Json, std::string>;

std::string tipo_esperado(Tipo t) {
  switch (t) {
    case Tipo::texto:
    case Tipo::texto_opcional:
    case Tipo::modo:
      return "texto";
    case Tipo::inteiro:
    case Tipo::inteiro_opcional:
      return "inteiro";
    case Tipo::booleano:
      return "booleano";
    case Tipo::registro:
      return "objeto";
    case Tipo::lista:
      return "lista";
  }
  return {};
}

// A value of the wrong JSON type for the argument, and how the reader names it.
std::pair<Json, std::string> errado(Tipo t) {
  switch (t) {
    case Tipo::inteiro:
    case Tipo::inteiro_opcional:
    case Tipo::booleano:
      return {"x", "texto \"x\""};
    default:
      return {5, "inteiro 5"};
  }
}

// The kinds of the declaration and of the list, named alike.
std::string tipo_declarado(const Campo& c) {
  const bool opcional = c.leitura == Leitura::opcional;
  switch (c.tipo) {
    case TipoCampo::texto:
      return opcional ? "texto opcional" : "texto";
    case TipoCampo::inteiro:
      return opcional ? "inteiro opcional" : "inteiro";
    case TipoCampo::booleano:
      return "booleano";
    case TipoCampo::registro:
      return "registro";
    case TipoCampo::lista:
      return "lista";
    case TipoCampo::modo:
      return "modo";
    default:
      return "outro";
  }
}
std::string tipo_listado(Tipo t) {
  switch (t) {
    case Tipo::texto:
      return "texto";
    case Tipo::texto_opcional:
      return "texto opcional";
    case Tipo::inteiro:
      return "inteiro";
    case Tipo::inteiro_opcional:
      return "inteiro opcional";
    case Tipo::booleano:
      return "booleano";
    case Tipo::registro:
      return "registro";
    case Tipo::lista:
      return "lista";
    case Tipo::modo:
      return "modo";
  }
  return "outro";
}

bool opcional_tipo(Tipo t) {
  return t == Tipo::inteiro_opcional || t == Tipo::texto_opcional;
}

std::string erro_argumento(const Argumento& a, const std::string& encontrado) {
  return "Parâmetro \"" + a.chave + "\" inválido: esperado " + tipo_esperado(a.tipo) +
         ", encontrado " + encontrado;
}

std::string descrever(const Resposta& r) {
  return r ? "valor " + r->dump() : "erro \"" + r.error() + "\"";
}

bool texto_de_guarda(const Resposta& r) {
  return !r && (r.error() == texto_sessao_expirada || r.error() == texto_so_admin ||
                r.error() == texto_perfil_sem_permissao);
}

bool erro_de_argumento(const Resposta& r) {
  return !r && r.error().starts_with("Parâmetro \"");
}

const Sessao sessao_admin{"Adm", "adm", 1, Perfil::administrador};
const Sessao sessao_atendente{"At", "at", 2, Perfil::atendente};
const Sessao sessao_tecnico{"Tec", "tec", 3, Perfil::tecnico};

class ComandoDaTabela : public testing::TestWithParam<std::string> {
 protected:
  teste::PastaTemporaria temp;
  // With an administrator, an attendant, a technician and one open service order...
  std::unique_ptr<AppState> povoado = estado_preparar(temp.caminho() / "povoado");
  // ...and a first run, without any user.
  std::unique_ptr<AppState> vazio = estado_preparar(temp.caminho() / "vazio");

  void SetUp() override {
    auto banco = povoado->banco.travar();
    banco->executar_lote(
        "INSERT INTO usuarios (id, nome, login, senha_hash, perfil) VALUES "
        "(1, 'Adm', 'adm', 'x', 'administrador'), (2, 'At', 'at', 'x', 'atendente'), "
        "(3, 'Tec', 'tec', 'x', 'tecnico');"
        "INSERT INTO clientes (id, nome) VALUES (1, 'C');"
        "INSERT INTO equipamentos (id, cliente_id, modelo) VALUES (1, 1, 'M');"
        "INSERT INTO ordens_servico (id, numero, cliente_id, equipamento_id, status_id) "
        "VALUES (1, 1, 1, 1, 1)");
  }

  static Resposta despachar(AppState& estado, const std::optional<Sessao>& sessao,
                            const std::string& cmd, const Json& args, bool remoto = false) {
    const ContextoComando ctx{estado.banco, estado.pasta_dados, estado.chave_dados};
    auto r = comando_despachar(ctx, sessao, cmd, args, remoto);
    if (!r) return std::unexpected(r.error());
    return saida_valor(std::move(*r)).valor();
  }

  // The good values of the first `n` arguments; the others wrong (`errados`) or left out.
  static Json argumentos(const Esperado& e, std::size_t n, bool errados) {
    Json args = Json::object();
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      if (i < n) {
        args[e.args[i].chave] = e.args[i].valido;
      } else if (errados) {
        args[e.args[i].chave] = errado(e.args[i].tipo).first;
      }
    }
    return args;
  }

  void conferir_argumentos(const Esperado& e) {
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const Argumento& a = e.args[i];
      const Resposta r = despachar(*povoado, sessao_admin, e.nome, argumentos(e, i, true));
      EXPECT_EQ(descrever(r), descrever(std::unexpected(erro_argumento(a, errado(a.tipo).second))))
          << "argumento " << i + 1 << " (\"" << a.chave << "\") com os anteriores bons e os "
          << "seguintes do tipo errado";

      const Resposta sem = despachar(*povoado, sessao_admin, e.nome, argumentos(e, i, false));
      const auto obrigatorio =
          std::find_if(e.args.begin() + static_cast<std::ptrdiff_t>(i), e.args.end(),
                       [](const Argumento& x) { return !opcional_tipo(x.tipo); });
      if (obrigatorio != e.args.end()) {
        EXPECT_EQ(descrever(sem), descrever(std::unexpected(erro_argumento(*obrigatorio, "null"))))
            << "sem os argumentos a partir de \"" << a.chave << "\"";
      } else {
        EXPECT_FALSE(erro_de_argumento(sem))
            << "sem os argumentos opcionais a partir de \"" << a.chave << "\": " << descrever(sem);
      }
    }
    const Resposta bons =
        despachar(*povoado, sessao_admin, e.nome, argumentos(e, e.args.size(), false));
    EXPECT_FALSE(erro_de_argumento(bons)) << "com todos os argumentos bons: " << descrever(bons);
  }

  void conferir_guarda(const Esperado& e) {
    const Json bons = argumentos(e, e.args.size(), false);
    const std::string S = texto_sessao_expirada;
    const std::string A = texto_so_admin;
    const std::string P = texto_perfil_sem_permissao;
    const std::string passa;  // any answer that is not a guard's
    struct Chamador {
      const char* descricao;
      AppState* estado;
      std::optional<Sessao> sessao;
    };
    const Chamador chamadores[] = {
        {"sem sessão, com administrador cadastrado", povoado.get(), std::nullopt},
        {"atendente", povoado.get(), sessao_atendente},
        {"técnico", povoado.get(), sessao_tecnico},
        {"administrador", povoado.get(), sessao_admin},
        {"sem sessão, antes do primeiro administrador", vazio.get(), std::nullopt},
    };
    std::array<std::string, 5> esperado;
    switch (e.guarda) {
      case Guarda::nenhuma:
      case Guarda::sessao_apos_os:
        esperado = {passa, passa, passa, passa, passa};
        break;
      case Guarda::sessao:
      case Guarda::sessao_previa:
        esperado = {S, passa, passa, passa, S};
        break;
      case Guarda::admin:
        esperado = {S, A, A, passa, S};
        break;
      case Guarda::admin_atendente:
        esperado = {S, passa, P, passa, S};
        break;
      case Guarda::admin_tecnico:
        esperado = {S, P, passa, passa, S};
        break;
      case Guarda::admin_se_houver:
        esperado = {S, A, A, passa, passa};
        break;
    }
    for (std::size_t i = 0; i < std::size(chamadores); ++i) {
      const Chamador& c = chamadores[i];
      const Resposta r = despachar(*c.estado, c.sessao, e.nome, bons);
      if (esperado[i].empty()) {
        EXPECT_FALSE(texto_de_guarda(r) || erro_de_argumento(r))
            << c.descricao << " devia passar pela guarda: " << descrever(r);
      } else {
        EXPECT_EQ(descrever(r), descrever(std::unexpected(esperado[i]))) << c.descricao;
      }
    }

    // Without a session, nothing but the empty object: a required argument is reported before
    // the guard, except where the dispatcher itself asks for the session first.
    const auto obrigatorio = std::find_if(
        e.args.begin(), e.args.end(), [](const Argumento& x) { return !opcional_tipo(x.tipo); });
    const Resposta vazia = despachar(*povoado, std::nullopt, e.nome, Json::object());
    if (e.guarda == Guarda::sessao_previa) {
      EXPECT_EQ(descrever(vazia), descrever(std::unexpected(S))) << "sem sessão e sem argumentos";
      const Resposta errados = despachar(*povoado, std::nullopt, e.nome, argumentos(e, 0, true));
      EXPECT_EQ(descrever(errados), descrever(std::unexpected(S)))
          << "sem sessão, argumentos do tipo errado";
    } else if (obrigatorio != e.args.end()) {
      EXPECT_EQ(descrever(vazia), descrever(std::unexpected(erro_argumento(*obrigatorio, "null"))))
          << "sem sessão e sem argumentos";
    } else if (!esperado[0].empty()) {
      EXPECT_EQ(descrever(vazia), descrever(std::unexpected(esperado[0])))
          << "sem sessão e sem argumentos";
    }

    // Approval checks the order before the session: unknown order first, then the session.
    if (e.guarda == Guarda::sessao_apos_os) {
      EXPECT_EQ(descrever(despachar(*povoado, std::nullopt, e.nome, {{"id", id_inexistente}})),
                descrever(std::unexpected(std::string("OS não encontrada."))));
      EXPECT_EQ(descrever(despachar(*povoado, std::nullopt, e.nome, {{"id", 1}})),
                descrever(std::unexpected(S)))
          << "sem sessão, numa OS aberta";
    }
  }
};

// The reads, written apart from the rows: a terminal sends them without a request key and a server
// keeps no answer of theirs, so a write listed here could run twice.
const std::set<std::string>& leituras_esperadas() {
  static const std::set<std::string> leituras = {
      "backup_info",
      "caixa_dia",
      "catalogo_categorias",
      "catalogo_listar",
      "catalogo_por_codigo",
      "cliente_obter",
      "clientes_listar",
      "compra_obter",
      "compras_listar",
      "empresa_obter",
      "equipamento_ver_senha",
      "equipamentos_listar",
      "estoque_movimentos",
      "estoque_resumo",
      "estoque_sugestao_compra",
      "formas_pagamento_listar",
      "formas_todas",
      "fornecedores_listar",
      "inventario_obter",
      "inventarios_listar",
      "os_config_obter",
      "os_fotos",
      "os_historico",
      "os_listar",
      "os_obter",
      "pagar_listar",
      "painel",
      "ping",
      "receber_listar",
      "rel_comissoes",
      "rel_compras_fornecedor",
      "rel_faturamento",
      "rel_mais_vendidos",
      "rel_os_status",
      "rel_parados",
      "sistema_estado",
      "status_os_listar",
      "textos_obter",
      "textos_padrao",
      "tipos_equipamento_listar",
      "usuarios_ativos",
      "usuarios_listar",
      "venda_obter",
      "vendas_listar",
  };
  return leituras;
}

// The logins and the logout, which change the session rather than the shop's data.
const std::map<std::string, Efeito>& sessoes_esperadas() {
  static const std::map<std::string, Efeito> sessoes = {
      {"auth_criar_admin", Efeito::abre_sessao},
      {"auth_entrar", Efeito::abre_sessao},
      {"auth_sair", Efeito::fecha_sessao},
  };
  return sessoes;
}

// The first-run steps, which a terminal may not take while no active administrator exists.
const std::set<std::string> primeiro_uso_esperado = {"auth_criar_admin", "backup_fazer",
                                                     "empresa_salvar"};

// The commands whose answer a terminal waits longer for.
const std::set<std::string> espera_longa_esperada = {"backup_fazer", "os_foto_adicionar",
                                                     "os_foto_excluir", "os_fotos"};

TEST_P(ComandoDaTabela, KeysGuardAndRemoteRefusalAsListed) {
  const auto& esperados = comandos_esperados();
  const auto it = std::find_if(esperados.begin(), esperados.end(),
                               [&](const Esperado& e) { return e.nome == GetParam(); });
  ASSERT_NE(it, esperados.end());
  const Esperado& e = *it;
  const LinhaComando* linha = linha_da_tabela(e.nome);
  ASSERT_TRUE(linha) << "o comando " << e.nome << " falta na tabela";

  const Remoto remoto = e.recusado_remoto                        ? Remoto::recusado
                        : primeiro_uso_esperado.contains(e.nome) ? Remoto::recusado_no_primeiro_uso
                                                                 : Remoto::atendido;
  EXPECT_EQ(static_cast<int>(linha->remoto), static_cast<int>(remoto)) << "chamadas remotas";
  const auto de_sessao = sessoes_esperadas().find(e.nome);
  const Efeito efeito = leituras_esperadas().contains(e.nome)    ? Efeito::leitura
                        : de_sessao != sessoes_esperadas().end() ? de_sessao->second
                                                                 : Efeito::escrita;
  EXPECT_EQ(static_cast<int>(linha->efeito), static_cast<int>(efeito))
      << "leitura, escrita ou sessão";
  EXPECT_EQ(linha->espera == Espera::longa, espera_longa_esperada.contains(e.nome))
      << "quanto um terminal espera a resposta";
  const Resposta remota = despachar(*povoado, std::nullopt, e.nome, Json::object(), true);
  if (e.recusado_remoto) {
    EXPECT_EQ(descrever(remota), descrever(std::unexpected(std::string(texto_so_servidor))));
  } else {
    EXPECT_NE(descrever(remota), descrever(std::unexpected(std::string(texto_so_servidor))));
  }

  const TipoComando tipo_esperado_linha = [&] {
    switch (e.trava) {
      case Trava::nenhuma:
        return TipoComando::sem_trava;
      case Trava::chave_e_banco:
        return TipoComando::com_chave_dados;
      case Trava::guarda_e_solta:
        return TipoComando::backup_escrita;
      case Trava::em_etapas:
        return TipoComando::em_etapas;
      case Trava::banco:
        break;
    }
    return TipoComando::ordinario;
  }();
  EXPECT_EQ(static_cast<int>(linha->tipo), static_cast<int>(tipo_esperado_linha))
      << "como o despachante trava para este comando";

  // The row's declaration (what the page's types are written from) is the list too.
  std::vector<std::string> declarados, listados;
  for (const Campo& c : linha->argumentos.lista()) {
    declarados.push_back(std::string(c.chave) + " " + tipo_declarado(c));
  }
  for (const Argumento& a : e.args) listados.push_back(a.chave + " " + tipo_listado(a.tipo));
  EXPECT_EQ(declarados, listados) << "argumentos declarados na linha";

  conferir_argumentos(e);
  conferir_guarda(e);
}

std::vector<std::string> nomes_esperados() {
  std::vector<std::string> nomes;
  for (const Esperado& e : comandos_esperados()) nomes.push_back(e.nome);
  return nomes;
}

INSTANTIATE_TEST_SUITE_P(Tabela, ComandoDaTabela, testing::ValuesIn(nomes_esperados()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace zantu
