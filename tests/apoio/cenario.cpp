/*
 * Runs one scenario file line by line against a fresh application state kept in a temporary
 * folder, and collects each mismatch with the file line it came from. Executor holds everything a
 * run shares: the last command's answer or query rows in `ultimo`, values kept by "->" in
 * `variaveis`, and the failures in `falhas`. executar picks a handler by each line's prefix.
 * Command and query lines set `ultimo`, and expectation lines compare against it, so an
 * expectation must come after one of them. "${...}" references are replaced before any JSON or SQL
 * is read.
 */
#include "apoio/cenario.hpp"

#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/chamar.hpp"
#include "despacho/despachante.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"

namespace zantu::teste {

namespace {

// A shorter `s` is not a problem: substr clamps it to the whole of `s`, which then differs from
// `p`.
bool comeca(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

// A trailing "\r" is dropped too, so files with CRLF endings read the same. A line of only "\r"
// gives an empty string, because `f` wraps to npos and the length comes out as 0.
std::string sem_espacos(std::string_view s) {
  const auto i = s.find_first_not_of(" \t");
  if (i == std::string_view::npos) return {};
  const auto f = s.find_last_not_of(" \t\r");
  return std::string(s.substr(i, f - i + 1));
}

struct Executor {
  std::vector<FalhaCenario> falhas;
  std::unordered_map<std::string, Json> variaveis;
  PastaTemporaria pasta;
  // Members are built in declaration order, so `pasta` exists before the state is prepared inside
  // it. They are destroyed in reverse order, so the state is closed before the folder is removed.
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho() / "dados");
  int linha = 0;
  // The last command's outcome, or the last query's rows.
  std::optional<RespostaChamada> ultimo;

  void erro(std::string msg) { falhas.push_back({linha, std::move(msg)}); }

  // In SQL lines a text is written as an SQL literal; elsewhere as JSON.
  static std::string escrever(const Json& v, bool sql) {
    // Numbers, objects and lists are written as JSON text even in SQL lines. Only strings are
    // quoted with each ' doubled, so O'Brien becomes 'O''Brien'.
    if (!sql || !v.is_string()) return v.dump();
    std::string lit = "'";
    for (char c : v.get<std::string>()) {
      if (c == '\'') lit.push_back('\'');
      lit.push_back(c);
    }
    return lit + "'";
  }

  // For each "${...}", the name runs up to the first '/' and the rest is a JSON pointer. With `os`
  // = [{"id":7}], "${os/0/id}" writes 7. Unknown names and missing paths are recorded as failures
  // and write nothing. A "${" with no closing brace is copied as it is.
  std::string substituir(std::string_view texto, bool sql = false) {
    std::string saida;
    for (std::size_t i = 0; i < texto.size();) {
      if (texto.substr(i, 2) == "${") {
        const auto fim = texto.find('}', i);
        if (fim != std::string_view::npos) {
          // ${nome} or ${nome/json/pointer}
          const std::string ref(texto.substr(i + 2, fim - i - 2));
          const auto barra = ref.find('/');
          const std::string nome = ref.substr(0, barra);
          if (auto it = variaveis.find(nome); it == variaveis.end()) {
            erro("variável desconhecida: " + nome);
          } else if (barra == std::string::npos) {
            saida += escrever(it->second, sql);
          } else {
            try {
              saida += escrever(it->second.at(Json::json_pointer(ref.substr(barra))), sql);
            } catch (const Json::exception&) {
              erro("caminho inexistente: " + ref);
            }
          }
          i = fim + 1;
          continue;
        }
      }
      saida.push_back(texto[i++]);
    }
    return saida;
  }

  // A command's arguments are read as the bridge reads them (a key given twice is marked, not
  // refused); expected answers strictly.
  std::optional<Json> json_de(std::string_view texto, bool argumentos = false) {
    try {
      const std::string pronto = substituir(texto);
      return argumentos ? json_ler_argumentos(pronto) : json_ler(pronto);
    } catch (const ErroLeitura& e) {
      erro(std::string("JSON inválido no cenário: ") + e.what());
      return std::nullopt;
    }
  }

  // The command name runs up to the first space, and the rest is its JSON arguments; with no
  // arguments it gets an empty object. When the arguments cannot be read, the failure is already
  // recorded and nothing runs.
  void chamar(std::string_view resto, bool remoto) {
    const std::string texto = sem_espacos(resto);
    const auto espaco = texto.find(' ');
    const std::string cmd = texto.substr(0, espaco);
    Json args = Json::object();
    if (espaco != std::string::npos) {
      auto lido = json_de(texto.substr(espaco + 1), true);
      if (!lido) return;
      args = std::move(*lido);
    }
    if (!remoto) {
      ultimo = chamar_tarefa_local(*estado, cmd, args);
      texto_conferir();
      return;
    }
    // The remote road dispatches with a snapshot of the current session and `true`, the remote
    // flag. Its error text is stored as it is.
    const ContextoComando ctx{estado->banco, estado->pasta_dados, estado->chave_dados};
    const auto sessao = sessao_local_copiar(*estado);
    auto r = comando_despachar(ctx, sessao, cmd, args, true);
    if (r) {
      ultimo = saida_valor(std::move(*r));
      texto_conferir();
    } else {
      ultimo = std::unexpected(r.error());
    }
  }

  // Locks the database for the whole query. Each column is converted by its SQLite type, and
  // anything neither null, integer nor float (text, blobs) is read as text. A query error becomes
  // an error answer, so "!" lines can check it.
  void consultar(std::string_view sql) {
    try {
      auto banco = estado->banco.travar();
      auto c = banco->preparar(substituir(sql, true));
      Json linhas = Json::array();
      const int colunas = c.colunas();
      while (c.passo()) {
        Json l = Json::array();
        for (int i = 0; i < colunas; ++i) {
          switch (c.tipo_coluna(i)) {
            case SQLITE_NULL:
              l.push_back(nullptr);
              break;
            case SQLITE_INTEGER:
              l.push_back(c.inteiro(i));
              break;
            case SQLITE_FLOAT:
              l.push_back(c.real(i));
              break;
            default:
              l.push_back(c.texto(i));
          }
        }
        linhas.push_back(std::move(l));
      }
      ultimo = linhas;
    } catch (const Falha& f) {
      ultimo = std::unexpected(f.what());
    }
  }

  // Unlike @consulta, a failing batch is a scenario failure at once and leaves `ultimo` untouched.
  void sql(std::string_view texto) {
    try {
      auto banco = estado->banco.travar();
      banco->executar_lote(substituir(texto, true));
    } catch (const Falha& f) {
      erro(std::string("@sql falhou: ") + f.what());
    }
  }

  // Used by the @admin, @entrar and @sair lines. `ultimo` is set here too, so "-> nome" can keep
  // what these return.
  void exigir_sucesso(std::string_view cmd, const Json& args) {
    ultimo = chamar_tarefa_local(*estado, cmd, args);
    if (!*ultimo) erro(std::string(cmd) + " falhou: " + ultimo->error());
  }

  // An answer a service wrote as text must be the very text the bridge writes for its value.
  void texto_conferir() {
    // Only successful answers a service wrote as text are checked. The text is parsed and written
    // again by json_texto, and the two must match byte for byte.
    if (!*ultimo || !(*ultimo)->escrito()) return;
    const std::string texto = (*ultimo)->texto();
    Json valor;
    try {
      valor = json_ler(texto);
    } catch (const ErroLeitura& e) {
      return erro(std::string("texto escrito ilegível: ") + e.what());
    }
    if (const std::string da_ponte = json_texto(valor); da_ponte != texto) {
      erro("texto escrito\n      " + texto + "\n      difere do da ponte\n      " + da_ponte);
    }
  }

  void conferir_valor(std::string_view texto, bool parcial) {
    // Checks run in order: a missing answer, unreadable expected JSON, a failed command, then the
    // exact or partial comparison.
    if (!ultimo) return erro("nenhum comando antes da expectativa");
    auto esperado = json_de(texto);
    if (!esperado) return;
    if (!*ultimo) return erro("esperava " + esperado->dump() + ", veio o erro: " + ultimo->error());
    const Json obtido = (*ultimo)->valor();
    const bool ok = parcial ? json_contem(obtido, *esperado) : obtido == *esperado;
    if (!ok) erro("esperava " + esperado->dump() + "\n      veio " + obtido.dump());
  }

  void conferir_erro(std::string_view texto, bool prefixo) {
    if (!ultimo) return erro("nenhum comando antes da expectativa");
    // The expected error is plain text after substitution and is never read as JSON.
    const std::string esperado = substituir(texto);
    if (*ultimo) return erro("esperava o erro \"" + esperado + "\", veio " + (*ultimo)->texto());
    const std::string& obtido = ultimo->error();
    const bool ok = prefixo ? comeca(obtido, esperado) : obtido == esperado;
    if (!ok) erro("esperava o erro \"" + esperado + "\"\n      veio \"" + obtido + "\"");
  }

  void executar(std::istream& entrada) {
    std::string bruta;
    while (std::getline(entrada, bruta)) {
      // The counter advances before blank and comment lines are skipped, so each failure carries
      // its real line number, counted from 1.
      ++linha;
      const std::string l = sem_espacos(bruta);
      if (l.empty() || l[0] == '#') continue;
      if (comeca(l, ">> ")) {
        chamar(l.substr(3), true);
      } else if (comeca(l, "> ")) {
        chamar(l.substr(2), false);
      } else if (comeca(l, "= ")) {
        conferir_valor(l.substr(2), false);
      } else if (comeca(l, "~ ")) {
        conferir_valor(l.substr(2), true);
      } else if (comeca(l, "!~ ")) {
        conferir_erro(l.substr(3), true);
      } else if (comeca(l, "! ")) {
        conferir_erro(l.substr(2), false);
      } else if (comeca(l, "-> ")) {
        // Only a successful answer can be kept; query rows count as one.
        if (!ultimo || !*ultimo) {
          erro("nada para guardar: o último comando falhou");
        } else {
          variaveis[sem_espacos(l.substr(3))] = (*ultimo)->valor();
        }
      } else if (comeca(l, "@sql ")) {
        sql(l.substr(5));
      } else if (comeca(l, "@consulta ")) {
        consultar(l.substr(10));
      } else if (comeca(l, "@hoje ")) {
        fixar_relogio(sem_espacos(l.substr(6)));
      } else if (l == "@admin") {
        exigir_sucesso("auth_criar_admin",
                       {{"nome", "Administrador"}, {"login", "admin"}, {"senha", "admin123"}});
      } else if (comeca(l, "@entrar ")) {
        std::istringstream partes(l.substr(8));
        std::string login, senha;
        // Login and password are split on whitespace. A missing password is read as an empty
        // string.
        partes >> login >> senha;
        exigir_sucesso("auth_entrar", {{"login", login}, {"senha", senha}});
      } else if (l == "@sair") {
        exigir_sucesso("auth_sair", Json::object());
      } else {
        erro("linha não reconhecida: " + l);
      }
    }
  }

  void fixar_relogio(const std::string& texto) {
    std::tm tm{};
    std::istringstream in(texto);
    in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
    if (in.fail()) return erro("@hoje espera YYYY-MM-DD HH:MM:SS");
    // -1 lets mktime decide daylight saving from the process's TZ, so the given wall-clock time is
    // kept as written.
    tm.tm_isdst = -1;
    relogio_fixar(std::chrono::system_clock::from_time_t(std::mktime(&tm)));
  }
};

}  // namespace

// "<qualquer>" matches at any depth. Objects ignore extra keys in `obtido`, lists must have the
// same length, and scalars must be equal. {"id":3,"nome":"A"} contains {"id":"<qualquer>"}, while
// [1,2] does not contain [1].
bool json_contem(const Json& obtido, const Json& esperado) {
  if (esperado.is_string() && esperado.get<std::string>() == "<qualquer>") return true;
  if (esperado.is_object()) {
    if (!obtido.is_object()) return false;
    for (const auto& [chave, valor] : esperado.items()) {
      const auto it = obtido.find(chave);
      if (it == obtido.end() || !json_contem(*it, valor)) return false;
    }
    return true;
  }
  if (esperado.is_array()) {
    if (!obtido.is_array() || obtido.size() != esperado.size()) return false;
    for (std::size_t i = 0; i < esperado.size(); ++i) {
      if (!json_contem(obtido[i], esperado[i])) return false;
    }
    return true;
  }
  return obtido == esperado;
}

std::vector<FalhaCenario> cenario_executar(const std::filesystem::path& arquivo) {
  std::ifstream entrada(arquivo);
  if (!entrada) return {{0, "não foi possível abrir " + arquivo.string()}};
  Executor ex;
  ex.executar(entrada);
  // The clock is released after the run, so later tests see real time again.
  relogio_fixar(std::nullopt);
  return std::move(ex.falhas);
}

}  // namespace zantu::teste
