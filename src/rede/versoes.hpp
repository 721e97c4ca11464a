#pragma once
// Computers of one shop on different versions of the program. A write goes between a terminal and
// its server only when both run the same version: the command table of one version may lack a
// command of the other, or a field of its records, which the older side would refuse or drop
// without a word. Reads go on. Each refusal names the computer to update.
#include <string>
#include <string_view>

namespace zantu {

// Versions as the program writes them ("1.0.2"): compared part by part, as numbers where both
// parts are digits and as text otherwise; a version that is a prefix of the other is the older.
// Negative, zero or positive, as a is older, the same or newer than b.
int versao_comparar(std::string_view a, std::string_view b);

// The version in the output of `zantu-os --version` ("Zantu OS 1.0.2"); empty when it says none.
std::string versao_da_saida(std::string_view saida);

// Why a write of this terminal (version `terminal`) is not sent to, or not run by, a server of
// version `servidor`, in the clerk's words: nothing was recorded, and which computer to update.
std::string versao_divergente_texto(std::string_view terminal, std::string_view servidor);

// The answer of a server that is ending to open its new version `nova`: the request was not
// received. Sent as 503 with this text, so that a terminal keeps any doubt it held about the key.
std::string servidor_atualizando_texto(std::string_view nova);
inline constexpr std::string_view prefixo_servidor_atualizando = "O servidor está sendo atualizado";

}  // namespace zantu
