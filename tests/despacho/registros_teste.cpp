// The records the commands carry, against their declarations (the page's record types are written
// from them): every declared field is read with its declared kind, and a field declared as left
// alone is not read. Each field in turn gets a value of the wrong kind inside an otherwise good
// record; the reader must name that field, or, for a field left alone, not mind it. (A key a reader
// asks for and its record does not declare fails every call that reads the record.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/despachante.hpp"
#include "nucleo/estado.hpp"

namespace zantu {
namespace {

// A value of the field's kind that its reader takes (the service's rules aside).
Json bom(const Campo& c);

Json registro_bom(const Registro& r) {
  Json o = Json::object();
  for (const Campo& c : r.campos) o[std::string(c.chave)] = bom(c);
  return o;
}

Json bom(const Campo& c) {
  switch (c.tipo) {
    case TipoCampo::texto:
      return c.chave == "perfil" ? "tecnico" : "x";
    case TipoCampo::inteiro:
    case TipoCampo::numero:
      return 1;
    case TipoCampo::booleano:
      return true;
    case TipoCampo::modo:
      return "local";
    case TipoCampo::registro:
      return registro_bom(*c.registro);
    case TipoCampo::lista:
      return Json::array({registro_bom(*c.registro)});
    case TipoCampo::textos:
      return Json::array({"x"});
    case TipoCampo::pares:
      return Json::array({Json::array({1, 1})});
  }
  return nullptr;
}

// A value no reader of the kind takes.
Json errado(const Campo& c) {
  return c.tipo == TipoCampo::numero ? Json("x") : Json(1.5);
}

// One field made wrong: the record's value, and the words the error must hold.
struct Caso {
  Json valor;
  std::string campo;  // as the error names it: "campo \"k\": " under each level
  bool ignorado;
};

// Every field of `r` (and of the records inside it) made wrong in turn.
std::vector<Caso> casos(const Registro& r) {
  std::vector<Caso> saida;
  for (const Campo& c : r.campos) {
    const std::string nome = "campo \"" + std::string(c.chave) + "\": ";
    Json v = registro_bom(r);
    v[std::string(c.chave)] = errado(c);
    saida.push_back({v, nome, c.leitura == Leitura::ignorada});
    if (!c.registro) continue;
    for (Caso& dentro : casos(*c.registro)) {
      Json w = registro_bom(r);
      const bool lista = c.tipo == TipoCampo::lista;
      w[std::string(c.chave)] = lista ? Json::array({dentro.valor}) : dentro.valor;
      saida.push_back({w, nome + (lista ? "item 0: " : "") + dentro.campo, dentro.ignorado});
    }
  }
  return saida;
}

class RegistroDeclarado : public testing::Test {
 protected:
  teste::PastaTemporaria temp;
  std::unique_ptr<AppState> estado = estado_preparar(temp.caminho());
  const Sessao admin{"Adm", "adm", 1, Perfil::administrador};

  std::string erro(std::string_view cmd, const Json& args) {
    const ContextoComando ctx{estado->banco, estado->pasta_dados, estado->chave_dados};
    auto r = comando_despachar(ctx, admin, cmd, args, false);
    return r ? std::string() : r.error();
  }
};

TEST_F(RegistroDeclarado, EveryFieldIsReadWithItsKindAndOnlyTheFieldsLeftAloneAreNot) {
  int conferidos = 0;
  for (const LinhaComando& linha : tabela_comandos()) {
    const auto declarados = linha.argumentos.lista();
    for (std::size_t i = 0; i < declarados.size(); ++i) {
      const Campo& arg = declarados[i];
      if (!arg.registro) continue;
      Json args = Json::object();
      for (const Campo& c : declarados) args[std::string(c.chave)] = bom(c);
      for (const Caso& caso : casos(*arg.registro)) {
        const bool lista = arg.tipo == TipoCampo::lista;
        args[std::string(arg.chave)] = lista ? Json::array({caso.valor}) : caso.valor;
        const std::string prefixo = "Parâmetro \"" + std::string(arg.chave) +
                                    "\" inválido: " + (lista ? "item 0: " : "") + caso.campo;
        const std::string e = erro(linha.nome, args);
        if (caso.ignorado) {
          EXPECT_FALSE(e.starts_with(prefixo)) << linha.nome << ": " << e;
        } else {
          EXPECT_TRUE(e.starts_with(prefixo))
              << linha.nome << " devia recusar " << prefixo << "...; respondeu \"" << e << "\"";
        }
        ++conferidos;
      }
    }
  }
  EXPECT_GT(conferidos, 100);
}

}  // namespace
}  // namespace zantu
