#include "despacho/diretos.hpp"

#include <string>

namespace zantu {

void comando_direto(Chamador& chamador, std::string_view nome, const Json& args,
                    std::function<void(RespostaChamada)> resposta) {
  if (nome == "chamar") {
    const auto cmd = args.is_object() ? args.find("cmd") : args.end();
    if (!args.is_object() || cmd == args.end() || !cmd->is_string()) {
      resposta(std::unexpected("Argumento \"cmd\" ausente ou não é texto."));
      return;
    }
    const auto argumentos = args.find("args");
    if (argumentos == args.end()) {
      resposta(std::unexpected("Argumento \"args\" ausente."));
      return;
    }
    chamador.chamar(cmd->get<std::string>(), *argumentos, std::move(resposta));
    return;
  }
  resposta(std::unexpected("Comando da ponte desconhecido: " + std::string(nome)));
}

}  // namespace zantu
