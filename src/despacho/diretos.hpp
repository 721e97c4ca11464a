#pragma once
// The bridge's direct commands by name, shared by the desktop window's bridge and the test
// harness so that both behave the same. Every one runs on a worker; the command is looked up first,
// then its arguments are read (the shell's own argument reading), then it runs.
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "despacho/chamar.hpp"

namespace zantu {

// Answers through `resposta`, possibly on another thread. An unknown name is refused. `args` is the
// argument object as json_ler_argumentos read it: a key given twice is refused only when the
// command reads it (for chamar: `cmd` and `args` here, the business arguments by the dispatcher).
void comando_direto(Chamador& chamador, std::string_view nome, Json args,
                    std::function<void(RespostaChamada)> resposta);

// The same from the argument object's text; a text that is not JSON is refused once the command is
// known.
void comando_direto_texto(Chamador& chamador, std::string_view nome, std::string_view texto,
                          std::function<void(RespostaChamada)> resposta);

// The answer's text as the test harness sends it: {"ok": value} or {"erro": text}. A text the
// service wrote goes in as it is.
std::string resposta_ok_erro_texto(RespostaChamada&& r);

// The argument object of a bridge call from its text (json_ler_argumentos), or the error text.
std::expected<Json, std::string> argumentos_ler(std::string_view texto);

// The error text of a bridge call's argument: it names the argument and the command.
std::unexpected<std::string> argumento_direto_invalido(std::string_view comando,
                                                       std::string_view chave,
                                                       std::string_view descricao);

// Reads one argument of a bridge call with `ler`: missing is null; a key given twice anywhere in
// its value is refused.
template <class F>
auto argumento_direto(std::string_view comando, const Json& args, std::string_view chave, F&& ler)
    -> std::expected<decltype(ler(std::declval<const Json&>())), std::string> {
  static const Json nulo;
  const auto it = args.is_object() ? args.find(chave) : args.end();
  const Json& valor = it == args.end() ? nulo : *it;
  if (auto repeticao = json_repeticao(valor)) {
    return argumento_direto_invalido(comando, chave, *repeticao);
  }
  try {
    return ler(valor);
  } catch (const ErroLeitura& e) {
    return argumento_direto_invalido(comando, chave, e.what());
  }
}

}  // namespace zantu
