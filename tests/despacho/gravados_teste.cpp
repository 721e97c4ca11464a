// Every stored record saved and read back, driven by its declaration (descricao.hpp). Each field
// the record declares gets a value of its kind that no other field of the record has; the record
// is saved, read back through the commands a screen reads it with, and compared field by field;
// then every field gets another value and the record is saved again (its UPDATE; a record never
// edited once saved is created a second time) and compared again. A field declared but not read
// from the argument, not written by the INSERT or the UPDATE, or not read back from its row comes
// back with another value, and the failure names it.
//
// Each pair of the table says only what the service's rules ask of the values (a valid CPF, a
// date, the id of a customer that exists) and how its read command shows the record; the fields
// themselves come from the declaration, so a field added to a record is checked without a word
// here. A command that stores a record and has no pair fails the second test.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/despachante.hpp"
#include "nucleo/estado.hpp"
#include "servicos/limites.hpp"

namespace zantu {
namespace {

struct FalhaChamada : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A shop with two of everything a record may name, and a session of its administrator.
class Loja {
 public:
  Loja() {
    auto r = comando_despachar(ctx_, std::nullopt, "auth_criar_admin",
                               {{"nome", "Adm"}, {"login", "adm"}, {"senha", "admin123"}}, false);
    if (!r) throw FalhaChamada(r.error());
    sessao_ = std::get<saida::Entrou>(*r).sessao;
    // A sale or a line may take more than the stock holds: these tests are about the records.
    chamar("estoque_permitir_negativo", {{"sim", true}});
    cliente1 = inteiro("cliente_salvar", {{"x", {{"nome", "Ana"}}}});
    cliente2 = inteiro("cliente_salvar", {{"x", {{"nome", "Bruno"}}}});
    tipo1 = tipo("Relógio");
    tipo2 = tipo("Drone");
    fornecedor1 = inteiro("fornecedor_salvar", {{"f", {{"nome", "Peças Sul"}}}});
    fornecedor2 = inteiro("fornecedor_salvar", {{"f", {{"nome", "Peças Norte"}}}});
    tecnico1 = usuario("tec1");
    tecnico2 = usuario("tec2");
    produto1 = item("produto", "Tela");
    produto2 = item("produto", "Bateria");
    servico = item("servico", "Troca de tela");
    equipamento =
        inteiro("equipamento_salvar", {{"e", {{"cliente_id", cliente1}, {"modelo", "X"}}}});
    os_origem = os_abrir();
    os_linhas = os_abrir();
    os_paga = os_abrir();
    item_valor(os_paga, 1'000'000);
    inventario = inteiro("inventario_abrir", {{"observacao", ""}});
  }

  Json chamar(std::string_view cmd, const Json& args) {
    auto r = comando_despachar(ctx_, sessao_, cmd, args, false);
    if (!r) throw FalhaChamada(fmt::format("{} {}: {}", cmd, args.dump(), r.error()));
    return saida_valor(std::move(*r)).valor();
  }
  int64_t inteiro(std::string_view cmd, const Json& args) {
    return chamar(cmd, args).get<int64_t>();
  }
  // The error text, or empty when the command succeeded; without the administrator's session.
  std::string erro_sem_sessao(std::string_view cmd, const Json& args) {
    auto r = comando_despachar(ctx_, std::nullopt, cmd, args, false);
    return r ? std::string() : r.error();
  }

  int64_t tipo(std::string_view nome) {
    return inteiro("tipo_equipamento_salvar",
                   {{"t", {{"nome", nome}, {"checklist_padrao", Json::array()}}}});
  }
  int64_t usuario(std::string_view login) {
    return inteiro("usuario_salvar", {{"u",
                                       {{"nome", login},
                                        {"login", login},
                                        {"perfil", "tecnico"},
                                        {"ativo", true},
                                        {"senha", "1234"}}}});
  }
  int64_t item(std::string_view tipo, std::string_view nome) {
    return inteiro("catalogo_salvar", {{"x",
                                        {{"tipo", tipo},
                                         {"nome", nome},
                                         {"preco", 1000},
                                         {"controla_estoque", tipo == "produto"},
                                         {"comissionavel", true},
                                         {"ativo", true}}}});
  }
  int64_t os_abrir() {
    return inteiro("os_criar",
                   {{"n", {{"cliente_id", cliente1}, {"equipamento_id", equipamento}}}});
  }
  void item_valor(int64_t os, int64_t valor) {
    chamar("os_item_salvar", {{"osId", os},
                              {"x",
                               {{"tipo", "servico"},
                                {"descricao", "Mão de obra"},
                                {"qtd", 1},
                                {"valor_unit", valor},
                                {"comissionavel", true}}}});
  }

  // The element of a list whose `chave` holds `valor`.
  static Json achar(const Json& lista, std::string_view chave, const Json& valor) {
    for (const Json& x : lista) {
      if (x.contains(chave) && x.at(chave) == valor) return x;
    }
    throw FalhaChamada(fmt::format("nenhum elemento com {} = {}", chave, valor.dump()));
  }
  // The id of the payment method with this name (the lists show the name only).
  Json forma_id(const Json& nome) {
    if (nome.is_null()) return nullptr;
    return achar(chamar("formas_todas", Json::object()), "nome", nome).at("id");
  }

  // The error text, or empty when the command succeeded; with the administrator's session.
  std::string erro(std::string_view cmd, const Json& args) {
    auto r = comando_despachar(ctx_, sessao_, cmd, args, false);
    return r ? std::string() : r.error();
  }
  // Rows the shop's connection has changed since it opened: a refused call must leave it as it was.
  int64_t alteracoes() {
    auto banco = estado_->banco.travar();
    auto c = banco->preparar("SELECT total_changes()");
    c.passo();
    return c.inteiro(0);
  }

  int64_t cliente1 = 0, cliente2 = 0, tipo1 = 0, tipo2 = 0, fornecedor1 = 0, fornecedor2 = 0;
  int64_t tecnico1 = 0, tecnico2 = 0, produto1 = 0, produto2 = 0, servico = 0, equipamento = 0;
  int64_t os_origem = 0, os_linhas = 0, os_paga = 0, inventario = 0;
  std::vector<int64_t> compras_recebidas;  // the orders compra_receber receives, one per round
  static constexpr int64_t forma1 = 1, forma2 = 2;  // "Dinheiro" and "PIX", from the schema

 private:
  teste::PastaTemporaria pasta_;
  std::unique_ptr<AppState> estado_ = estado_preparar(pasta_.caminho());
  ContextoComando ctx_{estado_->banco, estado_->pasta_dados, estado_->chave_dados};
  std::optional<Sessao> sessao_;
};

// What one save sent, as the pair's reader sees it.
struct Gravacao {
  const Json& args;           // the save's arguments
  std::optional<int64_t> id;  // the record's id: answered on creation, sent on an update
};

// One stored record: the command that saves it, the record argument, the values its service's
// rules ask for, and the record as its read command shows it (the declared keys).
struct Par {
  std::string_view salvar;
  std::string_view chave;
  // Sets what the service's rules ask of the values in round 0 (creation) or 1 (update).
  std::function<void(Loja&, Json& valor, int rodada)> ajustar;
  std::function<Json(Loja&, const Gravacao&)> ler;
  // The other arguments of the save (the order a line belongs to).
  std::function<Json(Loja&, int rodada)> outros = nullptr;
  // How round 1 saves: the same command with the record's id (an update, the default), another
  // command and argument (the order's editing), or a second creation where a record is never
  // edited once saved.
  enum class Segunda { atualizar, outro_comando, criar } segunda = Segunda::atualizar;
  std::string_view atualizar = {}, chave_atualizar = {};
  std::function<void(Loja&, const Gravacao&)> antes_de_atualizar = nullptr;
  // Fields no command stores from this record (each pair says why) and fields only its
  // creation stores.
  std::set<std::string_view> nao_guardados = {};
  std::set<std::string_view> so_na_criacao = {};
};

const Campo& argumento_declarado(std::string_view cmd, std::string_view chave) {
  const LinhaComando* linha = comando_encontrar(cmd);
  if (!linha) throw FalhaChamada(fmt::format("{} não está na tabela", cmd));
  for (const Campo& c : linha->argumentos.lista()) {
    if (c.chave == chave) return c;
  }
  throw FalhaChamada(fmt::format("{} não declara \"{}\"", cmd, chave));
}

// Whether a text field is held to a count of its characters (an image is held to its bytes).
bool tem_maximo(const Campo& c) {
  return (c.tipo == TipoCampo::texto || c.tipo == TipoCampo::textos) && c.maximo > 0 &&
         c.medida != Medida::bytes;
}

// A text of at most `maximo` characters made of `inicio` (ASCII): its end when it is longer, the
// end that tells it from another field's or another round's.
std::string texto_cabendo(std::string inicio, std::size_t maximo) {
  if (inicio.size() > maximo) inicio.erase(0, inicio.size() - maximo);
  while (!inicio.empty() && inicio.front() == ' ') inicio.erase(0, 1);
  return inicio;
}

// A text of exactly `tamanho` characters that holds `inicio`, the rest letters of two bytes each,
// so that a count of bytes would find it twice as long.
std::string texto_de(const std::string& inicio, std::size_t tamanho) {
  std::string texto = texto_cabendo(inicio, tamanho);
  for (std::size_t i = texto.size(); i < tamanho; ++i) texto += "ç";
  return texto;
}

// A value of the field's kind; `n` numbers the values so that no two fields get the same one, and
// round 1 starts at an odd distance from round 0 so that every boolean flips. `no_limite`: every
// text as long as its field allows.
Json preencher(const Campo& c, int& n, bool no_limite = false);

Json preencher_registro(const Registro& r, int& n, bool no_limite = false) {
  Json o = Json::object();
  for (const Campo& c : r.campos) {
    if (c.leitura == Leitura::ignorada) continue;
    o[std::string(c.chave)] = preencher(c, n, no_limite);
  }
  return o;
}

Json preencher(const Campo& c, int& n, bool no_limite) {
  const int k = ++n;
  const auto texto = [&](const std::string& inicio) -> Json {
    if (!tem_maximo(c)) return inicio;
    return no_limite ? texto_de(inicio, c.maximo) : texto_cabendo(inicio, c.maximo);
  };
  switch (c.tipo) {
    case TipoCampo::texto:
      return texto(fmt::format("{} {}", c.chave, k));
    case TipoCampo::inteiro:
      return k;
    case TipoCampo::numero:
      return k + 0.5;
    case TipoCampo::booleano:
      return k % 2 == 1;
    case TipoCampo::modo:
      return "local";
    case TipoCampo::textos:
      return Json::array(
          {texto(fmt::format("{} {} a", c.chave, k)), texto(fmt::format("{} {} b", c.chave, k))});
    case TipoCampo::pares:
      return Json::array({Json::array({k, k})});
    case TipoCampo::registro:
      return preencher_registro(*c.registro, n, no_limite);
    case TipoCampo::lista: {
      Json primeiro = preencher_registro(*c.registro, n, no_limite);
      return Json::array({std::move(primeiro), preencher_registro(*c.registro, n, no_limite)});
    }
  }
  return nullptr;
}

// Every field of `r` that a save stores, `esperado` against `obtido`; each difference names its
// field by its path.
void comparar(const Campo& c, const Json& esperado, const Json& obtido, const std::string& caminho,
              std::vector<std::string>& diferencas);

void comparar_campos(const Registro& r, const Json& esperado, const Json& obtido,
                     const std::string& caminho, const std::set<std::string_view>& pular,
                     std::vector<std::string>& diferencas) {
  if (!obtido.is_object()) {
    diferencas.push_back(
        fmt::format("\"{}\" gravado como registro, lido {}", caminho, obtido.dump()));
    return;
  }
  for (const Campo& f : r.campos) {
    if (f.leitura == Leitura::ignorada || pular.contains(f.chave)) continue;
    const std::string chave(f.chave);
    const std::string dentro = caminho.empty() ? chave : caminho + "." + chave;
    if (!obtido.contains(chave)) {
      diferencas.push_back(fmt::format("\"{}\" não volta na leitura", dentro));
    } else {
      comparar(f, esperado.value(chave, Json()), obtido.at(chave), dentro, diferencas);
    }
  }
}

void comparar(const Campo& c, const Json& esperado, const Json& obtido, const std::string& caminho,
              std::vector<std::string>& diferencas) {
  if (c.tipo == TipoCampo::registro && esperado.is_object()) {
    comparar_campos(*c.registro, esperado, obtido, caminho, {}, diferencas);
  } else if (c.tipo == TipoCampo::lista && esperado.is_array()) {
    if (!obtido.is_array() || obtido.size() != esperado.size()) {
      diferencas.push_back(fmt::format("\"{}\" gravado com {} itens, lido {}", caminho,
                                       esperado.size(), obtido.dump()));
      return;
    }
    for (std::size_t i = 0; i < esperado.size(); ++i) {
      comparar_campos(*c.registro, esperado[i], obtido[i], fmt::format("{}[{}]", caminho, i), {},
                      diferencas);
    }
  } else if (esperado != obtido) {
    diferencas.push_back(
        fmt::format("\"{}\" gravado {}, lido {}", caminho, esperado.dump(), obtido.dump()));
  }
}

// What the services' rules ask of a value, round by round.
const char* const documentos[] = {"11.222.333/0001-81", "529.982.247-25"};
const char* const datas[] = {"2031-02-03", "2031-09-10"};

// A list's rows of one payable, added up: its whole value, its number of instalments and the
// first's due date.
void parcelas_somar(const Json& linha, Json& conta) {
  conta["valor"] = conta.value("valor", int64_t{0}) + linha.at("valor").get<int64_t>();
  conta["parcelas"] = conta.value("parcelas", int64_t{0}) + 1;
  if (linha.at("parcela").get<std::string>().starts_with("1/")) {
    conta["primeiro_vencimento"] = linha.at("vencimento");
  }
}

std::vector<Par> pares() {
  using S = Par::Segunda;
  return {
      {.salvar = "cliente_salvar",
       .chave = "x",
       .ajustar =
           [](Loja&, Json& x, int r) {
             x["tipo"] = r == 0 ? "PJ" : "PF";
             x["cpf_cnpj"] = documentos[r];
             x["email"] = fmt::format("cliente{}@loja.com.br", r);
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             return l.chamar("cliente_obter", {{"id", *g.id}});
           }},

      {.salvar = "equipamento_salvar",
       .chave = "e",
       .ajustar =
           [](Loja& l, Json& e, int r) {
             e["cliente_id"] = r == 0 ? l.cliente1 : l.cliente2;
             e["tipo_id"] = r == 0 ? l.tipo1 : l.tipo2;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             const Json dono = g.args.at("e").at("cliente_id");
             Json lido =
                 Loja::achar(l.chamar("equipamentos_listar", {{"clienteId", dono}, {"busca", ""}}),
                             "id", *g.id);
             lido["senha"] = l.chamar("equipamento_ver_senha", {{"id", *g.id}});
             return lido;
           }},

      {.salvar = "tipo_equipamento_salvar",
       .chave = "t",
       .ajustar = [](Loja&, Json&, int) {},
       .ler =
           [](Loja& l, const Gravacao& g) {
             return Loja::achar(l.chamar("tipos_equipamento_listar", Json::object()), "id", *g.id);
           }},

      // A product that controls its stock, then (its stock taken back to zero) a service, which
      // controls none and keeps no minimum. The opening stock is its first movement.
      {.salvar = "catalogo_salvar",
       .chave = "x",
       .ajustar =
           [](Loja&, Json& x, int r) {
             x["tipo"] = r == 0 ? "produto" : "servico";
             x["controla_estoque"] = r == 0;
             if (r == 1) x["estoque_minimo"] = 0;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             Json lido = Loja::achar(l.chamar("catalogo_listar", {{"f", {{"inativos", true}}}}),
                                     "id", *g.id);
             lido["estoque_inicial"] = 0;
             for (const Json& m : l.chamar("estoque_movimentos", {{"catalogoId", *g.id}})) {
               if (m.at("motivo") == "Estoque inicial") lido["estoque_inicial"] = m.at("qtd");
             }
             return lido;
           },
       .antes_de_atualizar =
           [](Loja& l, const Gravacao& g) {
             l.chamar("estoque_ajustar", {{"catalogoId", *g.id},
                                          {"qtd", -g.args.at("x").at("estoque_inicial").get<int>()},
                                          {"motivo", "Zerar antes de mudar o tipo"}});
           },
       .so_na_criacao = {"estoque_inicial"}},

      // `compras` counts the supplier's orders: the answers write it, no save stores it.
      {.salvar = "fornecedor_salvar",
       .chave = "f",
       .ajustar =
           [](Loja&, Json& f, int r) {
             f["cnpj_cpf"] = documentos[r];
             f["email"] = fmt::format("fornecedor{}@loja.com.br", r);
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             return Loja::achar(l.chamar("fornecedores_listar", {{"busca", ""}}), "id", *g.id);
           },
       .nao_guardados = {"compras"}},

      // The password is read back by logging in with it (a deactivated user is told so only when
      // the password matched).
      {.salvar = "usuario_salvar",
       .chave = "u",
       .ajustar = [](Loja&, Json& u, int r) { u["perfil"] = r == 0 ? "tecnico" : "atendente"; },
       .ler =
           [](Loja& l, const Gravacao& g) {
             const Json& u = g.args.at("u");
             Json lido = Loja::achar(l.chamar("usuarios_listar", Json::object()), "id", *g.id);
             const std::string e = l.erro_sem_sessao(
                 "auth_entrar", {{"login", u.at("login")}, {"senha", u.at("senha")}});
             const bool confere = e.empty() || e.find("desativado") != std::string::npos;
             lido["senha"] = confere ? u.at("senha") : Json("(outra senha)");
             return lido;
           }},

      // The roles and the final flag belong to the nine statuses of the schema, which no command
      // writes; `qtd_os` counts the orders in the status.
      {.salvar = "status_os_salvar",
       .chave = "x",
       .ajustar = [](Loja&, Json& x, int r) { x["cor"] = r == 0 ? "#12ab34" : "#cd56ef"; },
       .ler =
           [](Loja& l, const Gravacao& g) {
             return Loja::achar(l.chamar("status_os_listar", Json::object()), "id", *g.id);
           },
       .nao_guardados = {"papel", "finaliza", "qtd_os"}},

      {.salvar = "empresa_salvar",
       .chave = "e",
       .ajustar =
           [](Loja&, Json& e, int r) {
             e["cnpj_cpf"] = documentos[r];
             e["email"] = fmt::format("loja{}@loja.com.br", r);
             e["uf"] = r == 0 ? "SC" : "PR";
             e["cep"] = r == 0 ? "88000-000" : "80000-000";
             e["logo"] = r == 0 ? "data:image/png;base64,AAAA" : "data:image/jpeg;base64,BBBB";
           },
       .ler = [](Loja& l, const Gravacao&) { return l.chamar("empresa_obter", Json::object()); }},

      {.salvar = "textos_salvar",
       .chave = "t",
       .ajustar = [](Loja&, Json&, int) {},
       .ler = [](Loja& l, const Gravacao&) { return l.chamar("textos_obter", Json::object()); }},

      {.salvar = "os_config_salvar",
       .chave = "x",
       .ajustar = [](Loja&, Json&, int) {},
       .ler = [](Loja& l, const Gravacao&) { return l.chamar("os_config_obter", Json::object()); }},

      {.salvar = "forma_salvar",
       .chave = "f",
       .ajustar = [](Loja&, Json&, int) {},
       .ler =
           [](Loja& l, const Gravacao& g) {
             return Loja::achar(l.chamar("formas_todas", Json::object()), "id", *g.id);
           }},

      // A bill is split into its instalments when created and never edited: read back, they add
      // up to it.
      {.salvar = "pagar_criar",
       .chave = "x",
       .ajustar =
           [](Loja& l, Json& x, int r) {
             x["fornecedor_id"] = r == 0 ? l.fornecedor1 : l.fornecedor2;
             x["valor"] = x.at("valor").get<int64_t>() * 1000;
             x["primeiro_vencimento"] = datas[r];
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             const Json& x = g.args.at("x");
             Json lido = Json::object();
             for (const Json& p : l.chamar("pagar_listar", {{"f", {{"situacao", "abertas"}}}})) {
               if (p.at("descricao") != x.at("descricao")) continue;
               parcelas_somar(p, lido);
               for (const char* k : {"descricao", "categoria", "observacao"}) lido[k] = p.at(k);
               lido["fornecedor_id"] = Loja::achar(l.chamar("fornecedores_listar", {{"busca", ""}}),
                                                   "nome", p.at("fornecedor_nome"))
                                           .at("id");
             }
             return lido;
           },
       .segunda = S::criar},

      // An order is opened with one record and edited with another, its data after the intake;
      // a discount needs a line to be taken from.
      {.salvar = "os_criar",
       .chave = "n",
       .ajustar =
           [](Loja& l, Json& n, int r) {
             n["prioridade"] = r == 0 ? "alta" : "urgente";
             n["previsao_entrega"] = datas[r];
             if (r == 1) return;  // the data after intake: os_atualizar's record
             n["cliente_id"] = l.cliente1;
             n["equipamento_id"] = l.equipamento;
             n["tecnico_id"] = l.tecnico1;
             n["os_origem_id"] = l.os_origem;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             Json lido = l.chamar("os_obter", {{"id", *g.id}});
             lido["cliente_id"] = lido.at("cliente").at("id");
             lido["equipamento_id"] = lido.at("equipamento").at("id");
             const Json& tecnicos = lido.at("tecnicos");
             lido["tecnico_id"] = tecnicos.empty() ? Json() : tecnicos.at(0).at("usuario_id");
             return lido;
           },
       .segunda = S::outro_comando,
       .atualizar = "os_atualizar",
       .chave_atualizar = "d",
       .antes_de_atualizar = [](Loja& l, const Gravacao& g) { l.item_valor(*g.id, 100'000); }},

      {.salvar = "os_item_salvar",
       .chave = "x",
       .ajustar =
           [](Loja& l, Json& x, int r) {
             x["tipo"] = r == 0 ? "peca" : "servico";
             x["catalogo_id"] = r == 0 ? l.produto1 : l.servico;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             return Loja::achar(l.chamar("os_obter", {{"id", l.os_linhas}}).at("itens"), "id",
                                *g.id);
           },
       .outros =
           [](Loja& l, int) {
             return Json{{"osId", l.os_linhas}};
           }},

      // A technician's line is the user's on the order: saving it again changes its commission.
      {.salvar = "os_tecnico_salvar",
       .chave = "t",
       .ajustar =
           [](Loja& l, Json& t, int r) {
             t["usuario_id"] = l.tecnico2;
             t["comissao_tipo"] = r == 0 ? "pct" : "fixo";
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             return Loja::achar(l.chamar("os_obter", {{"id", l.os_linhas}}).at("tecnicos"),
                                "usuario_id", g.args.at("t").at("usuario_id"));
           },
       .outros =
           [](Loja& l, int) {
             return Json{{"osId", l.os_linhas}};
           }},

      // A payment is added or deleted, never edited; on credit it is not paid yet.
      {.salvar = "os_recebimento_adicionar",
       .chave = "r",
       .ajustar =
           [](Loja&, Json& x, int r) {
             x["valor"] = x.at("valor").get<int64_t>() * 100;
             x["forma_pagamento_id"] = r == 0 ? Loja::forma1 : Loja::forma2;
             x["a_prazo"] = r == 0;
             x["vencimento"] = datas[r];
             // What was handed over is told for a payment made now, never less than it.
             x["valor_dado"] = r == 0 ? Json(nullptr) : Json(x.at("valor").get<int64_t>() + 500);
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             Json lido = Loja::achar(l.chamar("os_obter", {{"id", l.os_paga}}).at("recebimentos"),
                                     "id", *g.id);
             lido["a_prazo"] = lido.at("pago_em").is_null();
             return lido;
           },
       .outros =
           [](Loja& l, int) {
             return Json{{"osId", l.os_paga}};
           },
       .segunda = S::criar},

      {.salvar = "compra_salvar",
       .chave = "p",
       .ajustar =
           [](Loja& l, Json& p, int r) {
             p["fornecedor_id"] = r == 0 ? l.fornecedor1 : l.fornecedor2;
             p["previsao"] = datas[r];
             p["itens"][0]["catalogo_id"] = l.produto1;
             p["itens"][1]["catalogo_id"] = l.produto2;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             return l.chamar("compra_obter", {{"id", *g.id}});
           }},

      // Receiving an order (a new one each round): what arrived of each line, the supplier's
      // invoice, the day, and the bill it leaves to pay.
      {.salvar = "compra_receber",
       .chave = "r",
       .ajustar =
           [](Loja& l, Json& r, int rodada) {
             const Json compra = l.chamar("compra_obter", {{"id", l.compras_recebidas.back()}});
             r["itens"] = Json::array();
             for (const Json& i : compra.at("itens")) {
               r["itens"].push_back({i.at("id"), i.at("qtd_pedida").get<int64_t>() - 1});
             }
             r["data"] = datas[rodada];
             r["conta"]["valor"] = r["conta"]["valor"].get<int64_t>() * 1000;
             r["conta"]["primeiro_vencimento"] = datas[1 - rodada];
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             const Json id = g.args.at("id");
             const Json compra = l.chamar("compra_obter", {{"id", id}});
             Json lido = {{"numero_nota", compra.at("numero_nota_fornecedor")},
                          {"data", compra.at("recebido_em")},
                          {"itens", Json::array()},
                          {"conta", Json::object()}};
             for (const Json& i : compra.at("itens")) {
               lido["itens"].push_back({i.at("id"), i.at("qtd_recebida")});
             }
             for (const Json& p : l.chamar("pagar_listar", {{"f", {{"situacao", "abertas"}}}})) {
               if (p.at("compra_id") == id) parcelas_somar(p, lido["conta"]);
             }
             return lido;
           },
       .outros =
           [](Loja& l, int rodada) {
             const Json linhas = {
                 {{"catalogo_id", l.produto1}, {"qtd_pedida", 10 + rodada}, {"custo_unit", 100}},
                 {{"catalogo_id", l.produto2}, {"qtd_pedida", 20}, {"custo_unit", 200}}};
             l.compras_recebidas.push_back(l.inteiro(
                 "compra_salvar", {{"p", {{"fornecedor_id", l.fornecedor1}, {"itens", linhas}}}}));
             return Json{{"id", l.compras_recebidas.back()}};
           },
       .segunda = S::criar},

      // A sale is never edited (a new one each round): its payments add up to its total, paid
      // now (dated today: no other day is kept) or on credit.
      {.salvar = "venda_finalizar",
       .chave = "v",
       .ajustar =
           [](Loja& l, Json& v, int r) {
             v["cliente_id"] = r == 0 ? l.cliente1 : l.cliente2;
             v["itens"][0]["catalogo_id"] = r == 0 ? l.produto1 : l.produto2;
             v["itens"][1]["catalogo_id"] = nullptr;
             int64_t total = -v.at("desconto").get<int64_t>();
             for (Json& i : v["itens"]) {
               i["valor_unit"] = i.at("valor_unit").get<int64_t>() * 100;
               total += i.at("qtd").get<int64_t>() * i.at("valor_unit").get<int64_t>() -
                        i.at("desconto").get<int64_t>();
             }
             Json& agora = v["pagamentos"][0];
             Json& prazo = v["pagamentos"][1];
             agora["forma_pagamento_id"] = r == 0 ? Loja::forma1 : Loja::forma2;
             agora["a_prazo"] = false;
             agora["vencimento"] = nullptr;
             agora["valor"] = total - prazo.at("valor").get<int64_t>();
             agora["valor_dado"] = agora.at("valor").get<int64_t>() + 100 + r;
             prazo["forma_pagamento_id"] = nullptr;
             prazo["a_prazo"] = true;
             prazo["vencimento"] = datas[r];
             prazo["valor_dado"] = nullptr;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             Json lido = l.chamar("venda_obter", {{"id", *g.id}});
             for (Json& p : lido["pagamentos"]) {
               p["forma_pagamento_id"] = l.forma_id(p.at("forma_nome"));
               p["a_prazo"] = p.at("pago_em").is_null();
               if (!p.at("a_prazo")) p["vencimento"] = nullptr;
             }
             return lido;
           },
       .segunda = S::criar},

      // A count is saved as often as the clerk likes until the inventory is closed.
      {.salvar = "inventario_contar",
       .chave = "contagens",
       .ajustar =
           [](Loja& l, Json& contagens, int) {
             contagens[0]["catalogo_id"] = l.produto1;
             contagens[1]["catalogo_id"] = l.produto2;
           },
       .ler =
           [](Loja& l, const Gravacao& g) {
             const Json itens = l.chamar("inventario_obter", {{"id", l.inventario}}).at("itens");
             Json lido = Json::array();
             for (const Json& k : g.args.at("contagens")) {
               lido.push_back(Loja::achar(itens, "catalogo_id", k.at("catalogo_id")));
             }
             return lido;
           },
       .outros =
           [](Loja& l, int) {
             return Json{{"id", l.inventario}};
           }},
  };
}

// One save and its reading back: what was sent and the record's id.
struct Rodada {
  Json enviado;
  std::optional<int64_t> id;
};

// Fills the declared argument, lets the pair adjust it, saves, reads back and compares. Round 1
// of an update sends the record's id and expects the fields only a creation stores as round 0
// left them.
Rodada rodada(Loja& loja, const Par& p, int r, const Rodada* anterior,
              std::vector<std::string>& diferencas, bool no_limite = false) {
  const bool outro = r == 1 && p.segunda == Par::Segunda::outro_comando;
  const bool atualiza = r == 1 && p.segunda == Par::Segunda::atualizar;
  const std::string_view cmd = outro ? p.atualizar : p.salvar;
  const std::string chave(outro ? p.chave_atualizar : p.chave);
  const Campo& arg = argumento_declarado(cmd, chave);

  Json args = p.outros ? p.outros(loja, r) : Json::object();
  if (outro) args["id"] = *anterior->id;
  int n = r == 0 ? 0 : 31;
  Json valor = preencher(arg, n, no_limite);
  const bool tem_id = arg.tipo == TipoCampo::registro && valor.contains("id");
  if (tem_id) valor["id"] = atualiza ? Json(*anterior->id) : Json();
  p.ajustar(loja, valor, r);
  args[chave] = valor;

  const Json resposta = loja.chamar(cmd, args);
  std::optional<int64_t> id = r == 0 ? std::nullopt : anterior->id;
  if (r == 0 || p.segunda == Par::Segunda::criar) {
    id = resposta.is_number_integer() ? std::optional(resposta.get<int64_t>()) : std::nullopt;
  }
  const Json lido = p.ler(loja, Gravacao{args, id});

  Json esperado = valor;
  if (tem_id) esperado["id"] = *id;
  if (atualiza) {
    for (std::string_view campo : p.so_na_criacao) {
      esperado[std::string(campo)] = anterior->enviado.at(std::string(campo));
    }
  }
  std::vector<std::string> achadas;
  if (arg.tipo == TipoCampo::registro) {
    comparar_campos(*arg.registro, esperado, lido, "", p.nao_guardados, achadas);
  } else {
    comparar(arg, esperado, lido, chave, achadas);
  }
  for (const std::string& a : achadas) {
    diferencas.push_back(fmt::format("{} ({}): {}", cmd, r == 0 ? "criado" : "gravado de novo", a));
  }
  return {std::move(args[chave]), id};
}

// Both rounds of every pair, with texts of their declared kind (short) or each as long as its field
// allows.
void pares_gravar_e_ler(bool no_limite) {
  Loja loja;
  for (const Par& p : pares()) {
    std::vector<std::string> diferencas;
    try {
      const Rodada primeira = rodada(loja, p, 0, nullptr, diferencas, no_limite);
      if (p.antes_de_atualizar) {
        const Json args = {{std::string(p.chave), primeira.enviado}};
        p.antes_de_atualizar(loja, Gravacao{args, primeira.id});
      }
      rodada(loja, p, 1, &primeira, diferencas, no_limite);
    } catch (const std::exception& e) {
      diferencas.push_back(fmt::format("{}: {}", p.salvar, e.what()));
    }
    for (const std::string& d : diferencas) ADD_FAILURE() << d;
  }
}

TEST(RegistroGravado, EveryDeclaredFieldIsSavedReadBackAndSavedAgain) {
  pares_gravar_e_ler(false);
}

// Every text of every stored record at its field's maximum (in characters of two bytes each) is
// saved, read back whole, and saved again.
TEST(RegistroGravado, EveryTextAtItsMaximumIsSavedAndReadBackWhole) {
  pares_gravar_e_ler(true);
}

// A command that stores a record (one with a record argument that is not a read) must have its
// pair above, or a field added to its record would go unchecked.
TEST(RegistroGravado, EveryCommandThatStoresARecordHasItsPair) {
  std::set<std::string_view> com_par;
  for (const Par& p : pares()) {
    com_par.insert(p.salvar);
    if (!p.atualizar.empty()) com_par.insert(p.atualizar);
  }
  for (const LinhaComando& linha : tabela_comandos()) {
    if (comando_so_leitura(linha.nome)) continue;
    for (const Campo& c : linha.argumentos.lista()) {
      if (c.registro) {
        EXPECT_TRUE(com_par.contains(linha.nome))
            << linha.nome << " grava o registro " << c.registro->nome
            << " e não tem par de gravar e ler em " << __FILE__;
      }
    }
  }
}

// ---- writes whose plain arguments are stored --------------------------------------------------

// A write that stores arguments of its own rather than a record: the arguments that only name the
// row it acts on (a new one each round, so that a round never finds the last one's values), what
// the service's rules ask of the values, and the stored arguments as the command that lists them
// shows them, under the arguments' own names. Every declared argument that does not name the row
// is filled from its declaration and must come back.
struct ParArgumentos {
  std::string_view cmd;
  std::function<Json(Loja&, int rodada)> alvo = [](Loja&, int) { return Json::object(); };
  std::function<void(Loja&, Json& args, int rodada)> ajustar = [](Loja&, Json&, int) {};
  std::function<Json(Loja&, const Json& args, const Json& resposta)> ler;
};

// The arguments that only name the row a write acts on, or the one whose values it changes.
const std::set<std::string_view> enderecos = {"id", "osId", "usuarioId"};

// Writes with arguments of their own that this test does not read back, and why.
const std::map<std::string_view, std::string_view> sem_par_de_argumentos = {
    {"auth_entrar", "guarda só a sessão: confere o usuário e a senha"},
    {"auth_criar_admin", "só roda sem administrador, e esta loja já tem o seu"},
    {"auth_recuperar", "a senha nova fica só como hash; senhas_teste entra com ela"},
    {"auth_trocar_senha", "a senha nova fica só como hash; senhas_teste entra com ela"},
    {"backup_restaurar", "o arquivo é o que se lê, nada dele fica gravado"},
};

const char* const imagens[] = {
    "data:image/png;base64,iVBORw0KGgoAAAAB",  // the PNG signature and a byte of its own
    "data:image/png;base64,iVBORw0KGgoAAAAC",
};

int64_t status_do_papel(Loja& l, std::string_view papel) {
  return Loja::achar(l.chamar("status_os_listar", Json::object()), "papel", papel)
      .at("id")
      .get<int64_t>();
}

// An order's credit payment, due on a day of its own: a receivable to settle.
int64_t a_receber(Loja& l, int rodada) {
  return l.inteiro(
      "os_recebimento_adicionar",
      {{"osId", l.os_paga},
       {"r", {{"valor", 100 + rodada}, {"a_prazo", true}, {"vencimento", datas[rodada]}}}});
}

// A bill of one instalment, found by its own description.
int64_t a_pagar(Loja& l, int rodada) {
  const std::string descricao = fmt::format("Conta a baixar {}", rodada);
  l.chamar("pagar_criar", {{"x",
                            {{"descricao", descricao},
                             {"valor", 1000},
                             {"parcelas", 1},
                             {"primeiro_vencimento", datas[rodada]}}}});
  return Loja::achar(l.chamar("pagar_listar", {{"f", {{"situacao", "abertas"}}}}), "descricao",
                     descricao)
      .at("id")
      .get<int64_t>();
}

// A settled bill or receivable of the day it was paid, with its method and date under the
// arguments' names.
Json baixa_lida(Loja& l, std::string_view listar, const Json& args) {
  const Json f = {{"situacao", "pagas"}, {"inicio", args.at("data")}, {"fim", args.at("data")}};
  for (const Json& linha : l.chamar(listar, {{"f", f}})) {
    if (linha.at("id") != args.at("id")) continue;
    return {{"formaId", l.forma_id(linha.at("forma_nome"))}, {"data", linha.at("pago_em")}};
  }
  return Json::object();
}

std::vector<ParArgumentos> pares_de_argumentos(const std::filesystem::path& fora) {
  return {
      // A movement is found among the day's lines as the only one of the drawer; its note comes
      // after its kind.
      {.cmd = "caixa_movimento",
       .ajustar =
           [](Loja&, Json& a, int r) {
             a["data"] = r == 0 ? "2031-04-01" : "2031-04-02";
             a["tipo"] = r == 0 ? "suprimento" : "sangria";
           },
       .ler =
           [](Loja& l, const Json& a, const Json&) {
             const Json dia = l.chamar("caixa_dia", {{"data", a.at("data")}});
             for (const Json& m : dia.at("movimentos")) {
               if (m.at("caixa_id").is_null()) continue;
               const std::string descricao = m.at("descricao");
               const auto dois_pontos = descricao.find(": ");
               return Json{{"data", a.at("data")},
                           {"tipo", m.at("tipo")},
                           {"valor", m.at("valor")},
                           {"descricao", dois_pontos == std::string::npos
                                             ? std::string()
                                             : descricao.substr(dois_pontos + 2)}};
             }
             return Json::object();
           }},

      {.cmd = "estoque_ajustar",
       .alvo =
           [](Loja& l, int) {
             return Json{{"catalogoId", l.produto1}};
           },
       .ler =
           [](Loja& l, const Json& a, const Json&) {
             const Json movimentos =
                 l.chamar("estoque_movimentos", {{"catalogoId", a.at("catalogoId")}});
             Json ultimo = movimentos.at(0);
             for (const Json& m : movimentos) {
               if (m.at("id") > ultimo.at("id")) ultimo = m;
             }
             return Json{{"qtd", ultimo.at("qtd")}, {"motivo", ultimo.at("motivo")}};
           }},

      // One inventory is open at a time: the one open before each round is cancelled.
      {.cmd = "inventario_abrir",
       .alvo =
           [](Loja& l, int) {
             for (const Json& i : l.chamar("inventarios_listar", Json::object())) {
               if (i.at("status") == "aberto")
                 l.chamar("inventario_cancelar", {{"id", i.at("id")}});
             }
             return Json::object();
           },
       .ler =
           [](Loja& l, const Json&, const Json& id) {
             return Json{
                 {"observacao", l.chamar("inventario_obter", {{"id", id}}).at("observacao")}};
           }},

      {.cmd = "os_foto_adicionar",
       .alvo =
           [](Loja& l, int) {
             return Json{{"osId", l.os_origem}};
           },
       .ajustar =
           [](Loja&, Json& a, int r) {
             a["momento"] = r == 0 ? "entrada" : "saida";
             a["dados"] = imagens[r];
           },
       .ler =
           [](Loja& l, const Json& a, const Json& id) {
             const Json foto = Loja::achar(l.chamar("os_fotos", {{"id", a.at("osId")}}), "id", id);
             return Json{{"momento", foto.at("momento")},
                         {"dados", foto.at("dados")},
                         {"legenda", foto.at("legenda")}};
           }},

      {.cmd = "os_mudar_status",
       .alvo =
           [](Loja& l, int) {
             return Json{{"id", l.os_abrir()}};
           },
       .ajustar =
           [](Loja& l, Json& a, int r) {
             a["statusId"] = status_do_papel(l, r == 0 ? "diagnostico" : "aguardando_peca");
           },
       .ler =
           [](Loja& l, const Json& a, const Json&) {
             return Json{
                 {"statusId", l.chamar("os_obter", {{"id", a.at("id")}}).at("status").at("id")}};
           }},

      {.cmd = "os_recusar",
       .alvo =
           [](Loja& l, int) {
             return Json{{"id", l.os_abrir()}};
           },
       .ler =
           [](Loja& l, const Json& a, const Json&) {
             const Json os = l.chamar("os_obter", {{"id", a.at("id")}});
             return Json{{"taxa", os.at("taxa_diagnostico")}, {"motivo", os.at("motivo_recusa")}};
           }},

      {.cmd = "pagar_baixar",
       .alvo =
           [](Loja& l, int r) {
             return Json{{"id", a_pagar(l, r)}};
           },
       .ajustar =
           [](Loja&, Json& a, int r) {
             a["formaId"] = r == 0 ? Loja::forma1 : Loja::forma2;
             a["data"] = datas[r];
           },
       .ler = [](Loja& l, const Json& a, const Json&) { return baixa_lida(l, "pagar_listar", a); }},

      {.cmd = "receber_baixar",
       .alvo =
           [](Loja& l, int r) {
             return Json{{"id", a_receber(l, r)}};
           },
       .ajustar =
           [](Loja&, Json& a, int r) {
             a["formaId"] = r == 0 ? Loja::forma2 : Loja::forma1;
             a["data"] = datas[1 - r];
           },
       .ler = [](Loja& l, const Json& a,
                 const Json&) { return baixa_lida(l, "receber_listar", a); }},

      {.cmd = "venda_cancelar",
       .alvo =
           [](Loja& l, int) {
             const Json venda = {
                 {"itens", {{{"descricao", "Avulso"}, {"qtd", 1}, {"valor_unit", 1000}}}},
                 {"pagamentos", {{{"forma_pagamento_id", Loja::forma1}, {"valor", 1000}}}}};
             return Json{{"id", l.inteiro("venda_finalizar", {{"v", venda}})}};
           },
       .ler =
           [](Loja& l, const Json& a, const Json&) {
             return Json{
                 {"motivo", l.chamar("venda_obter", {{"id", a.at("id")}}).at("motivo_cancel")}};
           }},

      {.cmd = "backup_pasta_extra",
       .ajustar = [fora](Loja&, Json& a,
                         int r) { a["pasta"] = (fora / fmt::format("extra {}", r)).string(); },
       .ler =
           [](Loja& l, const Json&, const Json&) {
             return Json{{"pasta", l.chamar("backup_info", Json::object()).at("pasta_extra")}};
           }},

      {.cmd = "sistema_definir_modo",
       .ajustar = [](Loja&, Json& a, int r) { a["modo"] = r == 0 ? "servidor" : "local"; },
       .ler =
           [](Loja& l, const Json&, const Json&) {
             return Json{{"modo", l.chamar("sistema_estado", Json::object()).at("modo")}};
           }},

      // Last: the stock may go below zero for the rounds above.
      {.cmd = "estoque_permitir_negativo",
       .ler =
           [](Loja& l, const Json&, const Json&) {
             return Json{
                 {"sim", l.chamar("estoque_resumo", Json::object()).at("permite_negativo")}};
           }},
  };
}

// Each argument pair twice: in round 0 its texts of their kind, in round 1 each as long as its
// argument allows.
TEST(ArgumentoGravado, EveryStoredArgumentIsReadBack) {
  Loja loja;
  teste::PastaTemporaria fora;
  for (const ParArgumentos& p : pares_de_argumentos(fora.caminho())) {
    std::vector<std::string> diferencas;
    const LinhaComando* linha = comando_encontrar(p.cmd);
    if (!linha) {
      ADD_FAILURE() << p.cmd << " não está na tabela";
      continue;
    }
    for (int r = 0; r < 2; ++r) {
      const char* rodada = r == 0 ? "primeira vez" : "segunda vez, no máximo";
      try {
        Json args = p.alvo(loja, r);
        std::vector<std::string_view> guardados;
        int n = r == 0 ? 0 : 31;
        for (const Campo& c : linha->argumentos.lista()) {
          if (args.contains(c.chave)) continue;
          guardados.push_back(c.chave);
          args[std::string(c.chave)] = preencher(c, n, r == 1);
        }
        p.ajustar(loja, args, r);
        const Json resposta = loja.chamar(p.cmd, args);
        const Json lido = p.ler(loja, args, resposta);
        for (std::string_view chave : guardados) {
          const std::string k(chave);
          if (!lido.contains(k)) {
            diferencas.push_back(
                fmt::format("{} ({}): \"{}\" não volta na leitura", p.cmd, rodada, k));
          } else if (lido.at(k) != args.at(k)) {
            diferencas.push_back(fmt::format("{} ({}): \"{}\" gravado {}, lido {}", p.cmd, rodada,
                                             k, args.at(k).dump(), lido.at(k).dump()));
          }
        }
      } catch (const std::exception& e) {
        diferencas.push_back(fmt::format("{} ({}): {}", p.cmd, rodada, e.what()));
      }
    }
    for (const std::string& d : diferencas) ADD_FAILURE() << d;
  }
}

// A write with an argument of its own, beside the ones that name its row and the records the test
// above reads back, must have its pair, or a stored argument added to it would go unchecked.
TEST(ArgumentoGravado, EveryWriteThatStoresAnArgumentHasItsPair) {
  teste::PastaTemporaria fora;
  std::set<std::string_view> com_par;
  for (const ParArgumentos& p : pares_de_argumentos(fora.caminho())) com_par.insert(p.cmd);
  for (const LinhaComando& linha : tabela_comandos()) {
    if (linha.efeito == Efeito::leitura) continue;
    for (const Campo& c : linha.argumentos.lista()) {
      if (c.registro || enderecos.contains(c.chave)) continue;
      EXPECT_TRUE(com_par.contains(linha.nome) || sem_par_de_argumentos.contains(linha.nome))
          << linha.nome << " grava o argumento \"" << c.chave
          << "\" e não tem par de gravar e ler em " << __FILE__;
    }
  }
  for (const auto& [cmd, motivo] : sem_par_de_argumentos) {
    EXPECT_FALSE(com_par.contains(cmd)) << cmd << ": " << motivo;
  }
}

// ---- the length of every text -----------------------------------------------------------------

// Every text a command reads, in an argument or in a record, is held to a number of characters:
// only images and files are held to their bytes instead.
TEST(Comprimento, EveryTextReadHasAMaximum) {
  const std::set<std::string_view> imagens_e_arquivos = {"dados", "logo"};
  std::set<const Registro*> vistos;
  std::function<void(const Campo&, const std::string&)> conferir = [&](const Campo& c,
                                                                       const std::string& onde) {
    if (c.leitura == Leitura::ignorada) return;
    if (c.registro) {
      if (!vistos.insert(c.registro).second) return;
      for (const Campo& f : c.registro->campos) conferir(f, std::string(c.registro->nome));
      return;
    }
    if (c.tipo != TipoCampo::texto && c.tipo != TipoCampo::textos) {
      EXPECT_EQ(c.maximo, 0u) << onde << " \"" << c.chave << "\" não é texto e tem máximo";
    } else if (c.medida == Medida::bytes) {
      EXPECT_TRUE(imagens_e_arquivos.contains(c.chave))
          << onde << " \"" << c.chave << "\" conta bytes e não é imagem nem arquivo";
    } else {
      EXPECT_GT(c.maximo, 0u) << onde << " \"" << c.chave << "\" é um texto sem máximo";
    }
  };
  for (const LinhaComando& linha : tabela_comandos()) {
    for (const Campo& c : linha.argumentos.lista()) conferir(c, std::string(linha.nome));
  }
}

// A text held to a count of characters inside an argument's value: where it is (a JSON pointer),
// its field, and the words that name it in a refusal.
struct TextoLimitado {
  Json::json_pointer caminho;
  const Campo* campo;
  std::string nome;
};

void textos_limitados(const Campo& c, const Json::json_pointer& caminho, const std::string& nome,
                      std::vector<TextoLimitado>& saida) {
  if (c.leitura == Leitura::ignorada) return;
  const auto campos = [&](const Json::json_pointer& onde, const std::string& dito) {
    for (const Campo& f : c.registro->campos) {
      textos_limitados(f, onde / std::string(f.chave),
                       fmt::format("{}campo \"{}\": ", dito, f.chave), saida);
    }
  };
  switch (c.tipo) {
    case TipoCampo::texto:
      if (tem_maximo(c)) saida.push_back({caminho, &c, nome});
      break;
    case TipoCampo::textos:
      if (tem_maximo(c)) saida.push_back({caminho / std::size_t{0}, &c, nome + "item 0: "});
      break;
    case TipoCampo::registro:
      campos(caminho, nome);
      break;
    case TipoCampo::lista:
      campos(caminho / std::size_t{0}, nome + "item 0: ");
      break;
    default:
      break;
  }
}

// Every declared text of every command, one character past its maximum (the rest of the
// arguments filled from their declarations), is refused with its field's name and its maximum,
// and nothing is written. The reader refuses it before anything runs, as a malformed argument;
// the texts a service measures once trimmed are refused in that service's words, which name the
// maximum too.
TEST(Comprimento, EveryTextPastItsMaximumIsRefusedAndNothingWritten) {
  // The values the readers themselves check, wherever the field stands.
  const std::map<std::string, Json> lidos_com_regra = {{"/u/perfil", "tecnico"}};
  Loja loja;
  for (const LinhaComando& linha : tabela_comandos()) {
    int n = 0;
    Json base = Json::object();
    for (const Campo& c : linha.argumentos.lista()) base[std::string(c.chave)] = preencher(c, n);
    for (const auto& [caminho, valor] : lidos_com_regra) {
      const Json::json_pointer p(caminho);
      if (base.contains(p)) base[p] = valor;
    }
    for (const Campo& a : linha.argumentos.lista()) {
      std::vector<TextoLimitado> textos;
      textos_limitados(a, Json::json_pointer("/" + std::string(a.chave)), "", textos);
      for (const TextoLimitado& t : textos) {
        Json args = base;
        args[t.caminho] = texto_de("x", t.campo->maximo + 1);
        const int64_t antes = loja.alteracoes();
        const std::string erro = loja.erro(linha.nome, args);
        const std::string onde = fmt::format("{} {}", linha.nome, t.caminho.to_string());
        if (t.campo->medida == Medida::leitor) {
          EXPECT_EQ(erro, fmt::format("Parâmetro \"{}\" inválido: {}no máximo {} caracteres.",
                                      a.chave, t.nome, t.campo->maximo))
              << onde;
        } else {
          EXPECT_NE(erro.find(fmt::format("{}", t.campo->maximo)), std::string::npos)
              << onde << ": " << erro;
        }
        EXPECT_EQ(loja.alteracoes(), antes) << onde << " gravou recusado";
      }
    }
  }
}

// ---- the number of elements of every list ----------------------------------------------------

bool e_lista(const Campo& c) {
  return c.tipo == TipoCampo::lista || c.tipo == TipoCampo::textos || c.tipo == TipoCampo::pares;
}

// Every list a command reads, in an argument or in a record, is held to a number of elements.
TEST(Elementos, EveryListReadHasAMaximum) {
  std::set<const Registro*> vistos;
  std::function<void(const Campo&, const std::string&)> conferir = [&](const Campo& c,
                                                                       const std::string& onde) {
    if (c.leitura == Leitura::ignorada) return;
    if (e_lista(c)) {
      EXPECT_GT(c.elementos, 0u) << onde << " \"" << c.chave << "\" é uma lista sem máximo";
    } else {
      EXPECT_EQ(c.elementos, 0u) << onde << " \"" << c.chave << "\" não é lista e tem máximo";
    }
    if (c.registro && vistos.insert(c.registro).second) {
      for (const Campo& f : c.registro->campos) conferir(f, std::string(c.registro->nome));
    }
  };
  for (const LinhaComando& linha : tabela_comandos()) {
    for (const Campo& c : linha.argumentos.lista()) conferir(c, std::string(linha.nome));
  }
}

// A list held to a number of elements inside an argument's value, found as textos_limitados
// finds the texts.
void listas_limitadas(const Campo& c, const Json::json_pointer& caminho, const std::string& nome,
                      std::vector<TextoLimitado>& saida) {
  if (c.leitura == Leitura::ignorada) return;
  if (e_lista(c) && c.elementos > 0) saida.push_back({caminho, &c, nome});
  if (!c.registro) return;
  const Json::json_pointer dentro = c.tipo == TipoCampo::lista ? caminho / std::size_t{0} : caminho;
  const std::string dito = c.tipo == TipoCampo::lista ? nome + "item 0: " : nome;
  for (const Campo& f : c.registro->campos) {
    listas_limitadas(f, dentro / std::string(f.chave),
                     fmt::format("{}campo \"{}\": ", dito, f.chave), saida);
  }
}

// A declared list of a command: the argument that holds it, and where it stands in it.
struct ListaDeclarada {
  std::string_view cmd;
  std::string_view argumento;
  TextoLimitado lista;
};

std::vector<ListaDeclarada> listas_declaradas() {
  std::vector<ListaDeclarada> saida;
  for (const LinhaComando& linha : tabela_comandos()) {
    for (const Campo& a : linha.argumentos.lista()) {
      std::vector<TextoLimitado> listas;
      listas_limitadas(a, Json::json_pointer("/" + std::string(a.chave)), "", listas);
      for (TextoLimitado& l : listas) saida.push_back({linha.nome, a.chave, std::move(l)});
    }
  }
  return saida;
}

// Every declared list of every command, one element past its maximum (the rest of the arguments
// filled from their declarations), is refused by the reader with its field's name and its
// maximum before anything runs, and nothing is written.
TEST(Elementos, EveryListPastItsMaximumIsRefusedAndNothingWritten) {
  Loja loja;
  for (const auto& [cmd, argumento, lista] : listas_declaradas()) {
    int n = 0;
    Json args = Json::object();
    for (const Campo& c : comando_encontrar(cmd)->argumentos.lista()) {
      args[std::string(c.chave)] = preencher(c, n);
    }
    const std::string onde = fmt::format("{} {}", cmd, lista.caminho.to_string());
    Json& valor = args[lista.caminho];
    ASSERT_TRUE(valor.is_array() && !valor.empty()) << onde;
    const Json primeiro = valor.at(0);
    valor = Json::array();
    for (std::size_t i = 0; i <= lista.campo->elementos; ++i) valor.push_back(primeiro);
    const int64_t antes = loja.alteracoes();
    EXPECT_EQ(loja.erro(cmd, args), fmt::format("Parâmetro \"{}\" inválido: {}no máximo {} itens.",
                                                argumento, lista.nome, lista.campo->elementos))
        << onde;
    EXPECT_EQ(loja.alteracoes(), antes) << onde << " gravou recusado";
  }
}

// One list at its maximum: the arguments that fill it with `n` elements a service takes, and how
// many of them the shop holds once it is saved.
struct ListaCheia {
  std::string_view cmd;
  std::string_view caminho;
  std::function<Json(Loja&, std::size_t n)> args;
  std::function<std::size_t(Loja&, const Json& args, const Json& resposta)> lidos;
};

Json dados_os(const Json& checklist) {
  return {{"prioridade", "normal"}, {"defeito_relatado", ""}, {"checklist_entrada", checklist},
          {"obs_entrada", ""},      {"diagnostico", ""},      {"laudo", ""},
          {"garantia_dias", 90},    {"numero_nota", ""},      {"desconto", 0}};
}

Json checklist_de(std::size_t n) {
  Json lista = Json::array();
  for (std::size_t i = 0; i < n; ++i) {
    lista.push_back({{"item", fmt::format("Item {}", i)}, {"resp", "sim"}});
  }
  return lista;
}

// An order of `n` lines of one product, in draft.
int64_t compra_de(Loja& l, std::size_t n) {
  Json linhas = Json::array();
  for (std::size_t i = 0; i < n; ++i) {
    linhas.push_back({{"catalogo_id", l.produto1}, {"qtd_pedida", 2}, {"custo_unit", 100}});
  }
  return l.inteiro("compra_salvar", {{"p", {{"fornecedor_id", l.fornecedor1}, {"itens", linhas}}}});
}

// A sale of `n` loose lines of R$ 1,00 paid in `pagamentos` equal parts of cash.
Json venda_de(std::size_t n, std::size_t pagamentos) {
  Json v = {{"cliente_id", nullptr}, {"itens", Json::array()}, {"pagamentos", Json::array()}};
  for (std::size_t i = 0; i < n; ++i) {
    v["itens"].push_back({{"catalogo_id", nullptr},
                          {"descricao", fmt::format("Avulso {}", i)},
                          {"qtd", 1},
                          {"valor_unit", 100 * static_cast<int64_t>(pagamentos)}});
  }
  for (std::size_t i = 0; i < pagamentos; ++i) {
    v["pagamentos"].push_back(
        {{"forma_pagamento_id", Loja::forma1}, {"valor", 100 * static_cast<int64_t>(n)}});
  }
  return {{"v", v}};
}

std::vector<ListaCheia> listas_cheias() {
  return {
      {"tipo_equipamento_salvar", "/t/checklist_padrao",
       [](Loja&, std::size_t n) {
         Json itens = Json::array();
         for (std::size_t i = 0; i < n; ++i) itens.push_back(fmt::format("Item {}", i));
         return Json{{"t", {{"nome", "Bancada"}, {"checklist_padrao", itens}}}};
       },
       [](Loja& l, const Json&, const Json& id) {
         return Loja::achar(l.chamar("tipos_equipamento_listar", Json::object()), "id", id)
             .at("checklist_padrao")
             .size();
       }},
      {"os_criar", "/n/checklist_entrada",
       [](Loja& l, std::size_t n) {
         return Json{{"n",
                      {{"cliente_id", l.cliente1},
                       {"equipamento_id", l.equipamento},
                       {"checklist_entrada", checklist_de(n)}}}};
       },
       [](Loja& l, const Json&, const Json& id) {
         return l.chamar("os_obter", {{"id", id}}).at("checklist_entrada").size();
       }},
      {"os_atualizar", "/d/checklist_entrada",
       [](Loja& l, std::size_t n) {
         return Json{{"id", l.os_abrir()}, {"d", dados_os(checklist_de(n))}};
       },
       [](Loja& l, const Json& args, const Json&) {
         return l.chamar("os_obter", {{"id", args.at("id")}}).at("checklist_entrada").size();
       }},
      {"compra_salvar", "/p/itens",
       [](Loja& l, std::size_t n) {
         Json linhas = Json::array();
         for (std::size_t i = 0; i < n; ++i) {
           linhas.push_back({{"catalogo_id", l.produto2}, {"qtd_pedida", 1}, {"custo_unit", 1}});
         }
         return Json{{"p", {{"fornecedor_id", l.fornecedor2}, {"itens", linhas}}}};
       },
       [](Loja& l, const Json&, const Json& id) {
         return l.chamar("compra_obter", {{"id", id}}).at("itens").size();
       }},
      // One pair for each line of an order of as many lines as an order holds.
      {"compra_receber", "/r/itens",
       [](Loja& l, std::size_t n) {
         const int64_t id = compra_de(l, n);
         Json pares = Json::array();
         const Json compra = l.chamar("compra_obter", {{"id", id}});
         for (const Json& i : compra.at("itens")) {
           pares.push_back({i.at("id"), 1});
         }
         return Json{{"id", id}, {"r", {{"itens", pares}, {"data", datas[0]}}}};
       },
       [](Loja& l, const Json& args, const Json&) {
         std::size_t recebidas = 0;
         const Json compra = l.chamar("compra_obter", {{"id", args.at("id")}});
         for (const Json& i : compra.at("itens")) {
           recebidas += static_cast<std::size_t>(i.at("qtd_recebida").get<int64_t>());
         }
         return recebidas;
       }},
      {"venda_finalizar", "/v/itens", [](Loja&, std::size_t n) { return venda_de(n, 1); },
       [](Loja& l, const Json&, const Json& id) {
         return l.chamar("venda_obter", {{"id", id}}).at("itens").size();
       }},
      {"venda_finalizar", "/v/pagamentos", [](Loja&, std::size_t n) { return venda_de(1, n); },
       [](Loja& l, const Json&, const Json& id) {
         return l.chamar("venda_obter", {{"id", id}}).at("pagamentos").size();
       }},
      // Each count of the same product stands over the one before it: the last is the list's.
      {"inventario_contar", "/contagens",
       [](Loja& l, std::size_t n) {
         Json contagens = Json::array();
         for (std::size_t i = 0; i < n; ++i) {
           contagens.push_back({{"catalogo_id", l.produto1}, {"contado", i + 1}});
         }
         return Json{{"id", l.inventario}, {"contagens", contagens}};
       },
       [](Loja& l, const Json&, const Json&) {
         const Json itens = l.chamar("inventario_obter", {{"id", l.inventario}}).at("itens");
         return Loja::achar(itens, "catalogo_id", l.produto1).at("contado").get<std::size_t>();
       }},
  };
}

// The lists a record may hold longer from before their bound: their reader takes up to
// lista_guardada_teto, and their service holds the bound against what the record kept.
const std::map<std::pair<std::string_view, std::string>, std::size_t>& limites_do_servico() {
  static const std::map<std::pair<std::string_view, std::string>, std::size_t> m = {
      {{"tipo_equipamento_salvar", "/t/checklist_padrao"}, checklist_itens_maximo},
      {{"os_criar", "/n/checklist_entrada"}, checklist_itens_maximo},
      {{"os_atualizar", "/d/checklist_entrada"}, checklist_itens_maximo},
      {{"compra_salvar", "/p/itens"}, compra_linhas_maximo},
      {{"compra_receber", "/r/itens"}, compra_linhas_maximo},
  };
  return m;
}

// Every declared list at its maximum is saved and holds every element; each has its case above.
TEST(Elementos, EveryListAtItsMaximumIsSavedWhole) {
  std::set<std::pair<std::string_view, std::string>> declaradas;
  std::map<std::pair<std::string_view, std::string>, std::size_t> maximos;
  for (const auto& [cmd, argumento, lista] : listas_declaradas()) {
    declaradas.insert({cmd, lista.caminho.to_string()});
    maximos[{cmd, lista.caminho.to_string()}] = lista.campo->elementos;
  }
  std::set<std::pair<std::string_view, std::string>> com_caso;
  Loja loja;
  for (const ListaCheia& caso : listas_cheias()) {
    const std::pair<std::string_view, std::string> chave{caso.cmd, std::string(caso.caminho)};
    com_caso.insert(chave);
    const std::string onde = fmt::format("{} {}", caso.cmd, caso.caminho);
    if (!maximos.contains(chave)) {
      ADD_FAILURE() << onde << " não é uma lista declarada";
      continue;
    }
    std::size_t n = maximos.at(chave);
    const auto servico = limites_do_servico().find(chave);
    if (servico != limites_do_servico().end()) {
      EXPECT_EQ(n, lista_guardada_teto) << onde;
      n = servico->second;
    }
    try {
      const Json args = caso.args(loja, n);
      ASSERT_EQ(args.at(Json::json_pointer(std::string(caso.caminho))).size(), n) << onde;
      const Json resposta = loja.chamar(caso.cmd, args);
      EXPECT_EQ(caso.lidos(loja, args, resposta), n) << onde;
    } catch (const std::exception& e) {
      ADD_FAILURE() << onde << ": " << e.what();
    }
  }
  EXPECT_EQ(com_caso, declaradas) << "cada lista declarada tem seu caso em listas_cheias()";
}

}  // namespace
}  // namespace zantu
