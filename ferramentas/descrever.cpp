// zantu-descrever: writes to standard output the page's side of the bridge, from the command table
// and the records its arguments carry (src/despacho/descricao.hpp): each record's fields as the
// core writes them (Campos*) and as it reads them (Entrada*), each record's keys as the page
// compares its answers' keys (chaves*), the most characters of each text a record or a command
// takes (maximos, maximosComandos), the most elements of each list (elementos,
// elementosComandos), each command's argument object and its keys in the order read; and the
// measures the program prints a document by (the constants of src/shell/documento_impresso.hpp,
// which need none of the shell's code), so that the page previews a roll's length and a sheet's
// scale by the same numbers. The text is laid out as prettier lays it out, so the checked-in file
// is this output byte for byte.
#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "despacho/tabela.hpp"
#include "servicos/tabela.hpp"
#include "shell/documento_impresso.hpp"

namespace {

using namespace zantu;

[[noreturn]] void recusar(const std::string& texto) {
  std::fprintf(stderr, "zantu-descrever: %s\n", texto.c_str());
  std::exit(1);
}

// Every record reached from the rows, by name; one name, one record.
void reunir(const Registro& r, std::map<std::string_view, const Registro*>& registros) {
  auto [it, novo] = registros.emplace(r.nome, &r);
  if (!novo) {
    if (it->second != &r) recusar("dois registros com o nome " + std::string(r.nome));
    return;
  }
  for (const Campo& c : r.campos) {
    if (c.registro) reunir(*c.registro, registros);
  }
}

// The TypeScript type of one value of the field, as written (Campos) or as read (Entrada).
std::string tipo_ts(const Campo& c, std::string_view prefixo) {
  switch (c.tipo) {
    case TipoCampo::texto:
      return "string";
    case TipoCampo::inteiro:
    case TipoCampo::numero:
      return "number";
    case TipoCampo::booleano:
      return "boolean";
    case TipoCampo::modo:
      return "'local' | 'servidor' | 'terminal'";
    case TipoCampo::registro:
      return std::string(prefixo) + std::string(c.registro->nome);
    case TipoCampo::lista:
      return std::string(prefixo) + std::string(c.registro->nome) + "[]";
    case TipoCampo::textos:
      return "string[]";
    case TipoCampo::pares:
      return "[number, number][]";
  }
  recusar("tipo de campo desconhecido em " + std::string(c.chave));
}

// One member as the core writes it: always present, null where the reader takes none.
std::string membro_escrito(const Campo& c) {
  std::string t = tipo_ts(c, "Campos");
  if (c.leitura == Leitura::opcional) t += " | null";
  return std::string(c.chave) + ": " + t + ";";
}

// One member as the core reads it: required, or optional with its default, none (null) or
// left alone.
std::string membro_lido(const Campo& c) {
  std::string t = tipo_ts(c, "Entrada");
  switch (c.leitura) {
    case Leitura::obrigatoria:
      return std::string(c.chave) + ": " + t + ";";
    case Leitura::padrao:
    case Leitura::ignorada:
      return std::string(c.chave) + "?: " + t + ";";
    case Leitura::opcional:
      return std::string(c.chave) + "?: " + t + " | null;";
  }
  recusar("leitura desconhecida em " + std::string(c.chave));
}

// The keys of one field as CHAVES_RESPOSTA writes them: 0 for a value, the list of the record it
// holds (one record, or each element of a list), [0, 0] for a pair.
std::string chaves_ts(const Campo& c) {
  switch (c.tipo) {
    case TipoCampo::registro:
    case TipoCampo::lista:
      return "chaves" + std::string(c.registro->nome);
    case TipoCampo::pares:
      return "[0, 0]";
    default:
      return "0";
  }
}

// The records in an order where each comes after the records inside it.
void ordenar(const Registro& r, std::set<std::string_view>& vistos,
             std::vector<const Registro*>& ordem) {
  if (!vistos.insert(r.nome).second) return;
  for (const Campo& c : r.campos) {
    if (c.registro) ordenar(*c.registro, vistos, ordem);
  }
  ordem.push_back(&r);
}

void escrever(const std::string& texto) {
  std::fwrite(texto.data(), 1, texto.size(), stdout);
}

// One member of maximos or maximosComandos (the most characters of each of the fields' texts), or
// of elementos or elementosComandos (the most elements of each of its lists); nothing when no
// field has one.
void escrever_maximos(std::string_view nome, std::span<const Campo> campos,
                      std::size_t Campo::*medida = &Campo::maximo) {
  std::string membros;
  for (const Campo& c : campos) {
    if (c.*medida > 0) membros += fmt::format("    {}: {},\n", c.chave, c.*medida);
  }
  if (!membros.empty()) escrever(fmt::format("  {}: {{\n{}  }},\n", nome, membros));
}

}  // namespace

int main() {
  tabela_areas_instalar();
  const auto tabela = tabela_comandos();
  std::map<std::string_view, const Registro*> registros;
  for (const LinhaComando& l : tabela) {
    for (const Campo& c : l.argumentos.lista()) {
      if (c.registro) reunir(*c.registro, registros);
    }
  }

  escrever(
      "// Written by zantu-descrever from the core's command table: do not edit. `make ponte` "
      "writes it\n"
      "// again; `make test` fails while it differs from the table.\n");

  for (const auto& [nome, r] : registros) {
    escrever("\n/** " + std::string(nome) + " as the core writes it: every field. */\n");
    escrever("export interface Campos" + std::string(nome) + " {\n");
    for (const Campo& c : r->campos) escrever("  " + membro_escrito(c) + "\n");
    escrever("}\n");
    escrever("\n/** " + std::string(nome) + " as the core reads it: a left-out field takes its " +
             "default. */\n");
    escrever("export interface Entrada" + std::string(nome) + " {\n");
    for (const Campo& c : r->campos) escrever("  " + membro_lido(c) + "\n");
    escrever("}\n");
  }

  std::set<std::string_view> vistos;
  std::vector<const Registro*> ordem;
  for (const auto& [nome, r] : registros) ordenar(*r, vistos, ordem);
  escrever("\n/** Each record's keys, for the page's answer keys (chavesRespostas.ts). */\n");
  for (const Registro* r : ordem) {
    escrever("export const chaves" + std::string(r->nome) + " = {\n");
    for (const Campo& c : r->campos) {
      escrever("  " + std::string(c.chave) + ": " + chaves_ts(c) + ",\n");
    }
    escrever("} as const;\n");
  }

  escrever(
      "\n/**\n * The most characters each record's texts may hold (a list of texts: each one): the "
      "core refuses\n * a longer one, and the page's fields stop there.\n */\n");
  escrever("export const maximos = {\n");
  for (const auto& [nome, r] : registros) escrever_maximos(nome, r->campos);
  escrever("} as const;\n");

  escrever("\n/** The most characters each command's text arguments may hold. */\n");
  escrever("export const maximosComandos = {\n");
  for (const LinhaComando& l : tabela) escrever_maximos(l.nome, l.argumentos.lista());
  escrever("} as const;\n");

  escrever(
      "\n/** The most elements each record's lists may hold: the core refuses a longer one. */\n");
  escrever("export const elementos = {\n");
  for (const auto& [nome, r] : registros) escrever_maximos(nome, r->campos, &Campo::elementos);
  escrever("} as const;\n");

  escrever("\n/** The most elements each command's list arguments may hold. */\n");
  escrever("export const elementosComandos = {\n");
  for (const LinhaComando& l : tabela) {
    escrever_maximos(l.nome, l.argumentos.lista(), &Campo::elementos);
  }
  escrever("} as const;\n");

  escrever("\n/** Every business command's argument object. */\n");
  escrever("export interface ArgumentosComandos {\n");
  for (const LinhaComando& l : tabela) {
    const auto args = l.argumentos.lista();
    if (args.empty()) {
      escrever("  " + std::string(l.nome) + ": Record<never, never>;\n");
      continue;
    }
    escrever("  " + std::string(l.nome) + ": {\n");
    for (const Campo& c : args) escrever("    " + membro_lido(c) + "\n");
    escrever("  };\n");
  }
  escrever("}\n");

  escrever("\n/** Each command's argument keys, in the order the core reads them. */\n");
  escrever("export const chavesComandos = {\n");
  for (const LinhaComando& l : tabela) {
    std::string chaves;
    for (const Campo& c : l.argumentos.lista()) {
      if (!chaves.empty()) chaves += ", ";
      chaves += "'" + std::string(c.chave) + "'";
    }
    escrever("  " + std::string(l.nome) + ": [" + chaves + "],\n");
  }
  escrever("} as const;\n");

  escrever("\n/** The commands that only read, as the command table marks them. */\n");
  escrever("export const leiturasComandos = [\n");
  for (const LinhaComando& l : tabela) {
    if (l.efeito == Efeito::leitura) escrever("  '" + std::string(l.nome) + "',\n");
  }
  escrever("] as const;\n");

  escrever(
      "\n/**\n"
      " * The measures the program prints a document by (src/shell/documento_impresso.hpp): its "
      "papers,\n"
      " * the rule of a roll's length and that of a sheet's scale.\n"
      " */\n");
  escrever("export const medidasImpressao = {\n");
  const std::pair<const char*, double> medidas[] = {
      {"a4_altura_mm", a4_altura_mm},
      {"a4_margem_mm", a4_margem_mm},
      {"a4_altura_util_px", a4_altura_util_px},
      {"a4_escala_minima", a4_escala_minima},
      {"rolo_largura_mm", rolo_largura_mm},
      {"rolo_margem_pt", rolo_margem_pt},
      {"rolo_folga_pt", rolo_folga_pt},
      {"rolo_altura_minima_mm", rolo_altura_minima_mm},
      {"rolo_altura_maxima_mm", rolo_altura_maxima_mm},
  };
  for (const auto& [nome, valor] : medidas) escrever(fmt::format("  {}: {},\n", nome, valor));
  escrever("} as const;\n");
  return 0;
}
