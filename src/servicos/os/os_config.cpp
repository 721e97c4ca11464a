/*
 * Reads and writes the two settings that new service orders copy: the default warranty in days and
 * the lowest starting number, each stored as decimal text under its own key. os_config_obter reads
 * both through config_inteiro_obter, which falls back to 90 and 1 when a key is absent or its text
 * is not a plain decimal integer. os_config_salvar requires an admin session, range-checks both
 * values and writes them in one transaction. Two command rows expose these as a read and a write;
 * the write carries the hint pointing to the settings screen.
 */
#include "servicos/os/os_config.hpp"

#include <charconv>
#include <string>

#include "despacho/argumentos.hpp"
#include "despacho/sentido.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"

namespace zantu {

namespace {

constexpr const char* chave_garantia = "os.garantia_dias";
constexpr const char* chave_numero = "os.numero_inicial";
// The upper bound os_config_salvar enforces on garantia_dias; its message quotes the same number.
constexpr int64_t garantia_maxima = 3650;

// Accepts only an optional sign followed by at least one ASCII digit. For example, "+42" gives 42
// and "-7" gives -7, while "", "+", " 5" and "5x" give nullopt. from_chars then rejects anything
// outside 64 bits, so "9223372036854775808" also gives nullopt.
std::optional<int64_t> inteiro_decimal(std::string_view s) {
  bool negativo = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negativo = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  // With the sign kept, the most negative value parses without overflowing its positive twin.
  const std::string texto = negativo ? "-" + std::string(s) : std::string(s);
  int64_t valor = 0;
  const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

}  // namespace

// The field schema of ConfigOs, shared by the reader below and by the "x" parameter of the save
// command.
constexpr Campo campos_config_os[] = {
    {"garantia_dias", TipoCampo::inteiro},
    {"numero_inicial", TipoCampo::inteiro},
};
constexpr Registro registro_config_os{"ConfigOs", campos_config_os};

ConfigOs config_os_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_config_os);
  ConfigOs c;
  c.garantia_dias = o.inteiro("garantia_dias");
  c.numero_inicial = o.inteiro("numero_inicial");
  return c;
}

Json config_os_para_json(const ConfigOs& c) {
  return Json{{"garantia_dias", c.garantia_dias}, {"numero_inicial", c.numero_inicial}};
}

// Unreadable stored text is treated like an absent key, so a hand-edited value such as "abc"
// yields padrao instead of failing.
int64_t config_inteiro_obter(Banco& banco, std::string_view chave, int64_t padrao) {
  const auto valor = config_obter(banco, chave);
  if (!valor) return padrao;
  return inteiro_decimal(*valor).value_or(padrao);
}

ConfigOs os_config_obter(Banco& banco) {
  ConfigOs c;
  c.garantia_dias = config_inteiro_obter(banco, chave_garantia, 90);
  c.numero_inicial = config_inteiro_obter(banco, chave_numero, 1);
  return c;
}

void os_config_salvar(Banco& banco, const std::optional<Sessao>& sessao, const ConfigOs& x) {
  admin_exigir(sessao);
  // Both checks run before the transaction opens, so a rejected value writes nothing.
  if (x.garantia_dias < 0 || x.garantia_dias > garantia_maxima) {
    falhar("Garantia deve ficar entre 0 e 3650 dias.");
  }
  if (x.numero_inicial < 1) falhar("O número inicial deve ser 1 ou mais.");
  // Both or neither: a failed second write must not leave the first one behind.
  Transacao tx(banco);
  config_gravar(banco, chave_garantia, std::to_string(x.garantia_dias));
  config_gravar(banco, chave_numero, std::to_string(x.numero_inicial));
  tx.confirmar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// The order settings are kept on their own screen, not on an order.
constexpr SentidoEscrita sentido_config{.onde_conferir =
                                            "Confira em Status e garantia, nas Configurações."};

constexpr LinhaComando linhas[] = {
    {"os_config_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{config_os_para_json(os_config_obter(*c.banco))};
     }},
    {"os_config_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("x", registro_config_os)},
     [](const Chamada& c) -> SaidaComando {
       // Only the shape of x is checked here; os_config_salvar does the session and range checks.
       const ConfigOs x = argumento(c.args, "x", config_os_de_json);
       os_config_salvar(*c.banco, c.sessao, x);
       return saida::Valor{nullptr};
     },
     &sentido_config},
};

}  // namespace

std::span<const LinhaComando> linhas_os_config() {
  return linhas;
}

}  // namespace zantu
