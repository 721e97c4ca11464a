// The largest answers a shop of the benchmark's size can ask for, beside the server's answer
// ceiling: every read a terminal may send, on the large shop, with its widest arguments (no
// filter, empty searches, for a period the widest the date fields take, from the year 1 to the
// last day of 9999, the record with the most rows under it for an id); and the photos of an order
// that holds as many as an order may (500): its photos at the most a terminal can send in one body
// (the page reduces a picture to 1,600 pixels at most, in JPEG) or at the core's bound for a photo
// (the server's own computer, whose page sends no body over the network) until one comes back
// without its image, then one that fills what the answer's image budget has left, the rest the
// smallest a JPEG can be, each line as long as its caption may be.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ambiente.hpp"
#include "despacho/tabela.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/cripto.hpp"
#include "rede/protocolo.hpp"
#include "relatorio.hpp"
#include "servicos/os/os_fotos.hpp"

namespace zantu::bench {
namespace {

struct Medida {
  std::string cmd;
  std::string args;
  std::size_t bytes = 0;
  std::size_t linhas = 0;  // of an answer that is a list
  std::string erro;        // the answer's error, when it failed
};

std::vector<Medida>& medidas() {
  static std::vector<Medida> m;
  return m;
}

// For an id: the record with the most rows under it (or any one).
const std::map<std::string, std::string>& ids_mais_cheios() {
  static const std::map<std::string, std::string> m = {
      {"os_obter", "SELECT os_id FROM os_itens GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"},
      {"os_historico", "SELECT os_id FROM os_historico GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"},
      {"cliente_obter",
       "SELECT cliente_id FROM equipamentos GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"},
      {"compra_obter",
       "SELECT compra_id FROM compra_itens GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"},
      {"venda_obter", "SELECT venda_id FROM venda_itens GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"},
      {"inventario_obter",
       "SELECT inventario_id FROM inventario_itens GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"},
      {"equipamento_ver_senha", "SELECT id FROM equipamentos LIMIT 1"},
      {"catalogo_por_codigo",
       "SELECT codigo_barras FROM catalogo WHERE codigo_barras <> '' LIMIT 1"},
      {"caixa_dia",
       "SELECT pago_em FROM recebimentos WHERE pago_em IS NOT NULL GROUP BY 1 "
       "ORDER BY COUNT(*) DESC, 1 LIMIT 1"},
  };
  return m;
}

// A copy of the large shop of its own, with a count open over every stock-controlled item (the
// generated shop has none), so that inventario_obter reads the largest count a shop can have.
struct Loja : PastaPropria, Comandos {
  Loja() : PastaPropria("respostas", loja_grande_preparar(tamanho_da_execucao())), Comandos(pasta) {
    entrar();
    const std::string aberto = chamar_texto(
        Json{{"cmd", "inventario_abrir"}, {"args", {{"observacao", "Balanço"}}}}.dump());
    if (!json_ler(aberto).contains("ok"))
      std::fprintf(stderr, "inventario_abrir: %s\n", aberto.c_str());
  }

  // The value of the query of `cmd` in ids_mais_cheios, as JSON; null when there is none.
  Json escolhido(const std::string& cmd, bool texto) {
    const auto q = ids_mais_cheios().find(cmd);
    if (q == ids_mais_cheios().end()) return nullptr;
    auto banco = estado->banco.travar();
    auto c = banco->preparar(q->second);
    if (!c.passo()) return nullptr;
    return texto ? Json(c.texto(0)) : Json(c.inteiro(0));
  }

  // The widest value of each field: no filter where one may be left out, every search empty, a
  // year for a period, everything for a flag or a count of days.
  Json largos(const std::string& cmd, std::span<const Campo> campos) {
    Json x = Json::object();
    for (const Campo& c : campos) {
      const std::string chave(c.chave);
      const bool opcional = c.leitura != Leitura::obrigatoria;
      switch (c.tipo) {
        case TipoCampo::texto:
          if (chave == "inicio") {
            x[chave] = "0001-01-01";
          } else if (chave == "fim") {
            x[chave] = "9999-12-31";
          } else if (Json v = escolhido(cmd, true); !v.is_null()) {
            x[chave] = v;
          } else {
            x[chave] = "";
          }
          break;
        case TipoCampo::inteiro:
        case TipoCampo::numero:
          if (opcional) {
            x[chave] = nullptr;
          } else if (chave == "dias") {
            x[chave] = 0;
          } else {
            x[chave] = escolhido(cmd, false);
          }
          break;
        case TipoCampo::booleano:
          x[chave] = false;
          break;
        case TipoCampo::registro:
          x[chave] = c.registro ? largos(cmd, c.registro->campos) : Json::object();
          break;
        case TipoCampo::lista:
        case TipoCampo::textos:
        case TipoCampo::pares:
          x[chave] = Json::array();
          break;
        case TipoCampo::modo:
          break;
      }
    }
    return x;
  }
};

Medida medir(Comandos& comandos, const std::string& cmd, const Json& args) {
  Medida m{cmd, args.dump()};
  const std::string texto = comandos.chamar_texto(Json{{"cmd", cmd}, {"args", args}}.dump());
  m.bytes = texto.size();
  const Json r = json_ler(texto);
  if (r.contains("erro")) {
    m.erro = r["erro"].is_string() ? r["erro"].get<std::string>() : r["erro"].dump();
  } else if (!r.contains("ok")) {
    m.erro = "sem resposta";
  } else if (r["ok"].is_array()) {
    m.linhas = r["ok"].size();
  }
  return m;
}

void BM_respostas_maiores(benchmark::State& st) {
  Loja loja;
  std::vector<Medida> feitas;
  for (auto _ : st) {
    feitas.clear();
    for (const LinhaComando& linha : tabela_comandos()) {
      if (linha.efeito != Efeito::leitura || linha.remoto != Remoto::atendido) continue;
      const std::string cmd(linha.nome);
      if (cmd == "os_fotos") continue;  // the large shop has none: measured below
      feitas.push_back(medir(loja, cmd, loja.largos(cmd, linha.argumentos.lista())));
    }
  }
  std::size_t maior = 0;
  for (const Medida& m : feitas) maior = std::max(maior, m.bytes);
  st.counters["maior_bytes"] = static_cast<double>(maior);
  medidas().insert(medidas().end(), feitas.begin(), feitas.end());
}
BENCHMARK(BM_respostas_maiores)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A JPEG's signature and then noise, which no compression makes smaller, as a data URL.
std::string foto(std::size_t bytes, std::mt19937_64& aleatorio) {
  Bytes b(bytes);
  for (auto& x : b) x = static_cast<unsigned char>(aleatorio());
  b[0] = 0xFF;
  b[1] = 0xD8;
  b[2] = 0xFF;
  b[3] = 0xE0;
  return "data:image/jpeg;base64," + base64_codificar(b);
}

// The order's photos as they were added: the answer's bytes after each large photo, until one
// comes back without its image (the budget is spent), and last with as many photos as an order
// keeps.
struct Fotos {
  std::size_t bytes_foto = 0;
  std::vector<std::pair<std::size_t, std::size_t>> resposta;  // photos, the answer's bytes
  std::string erro;
};

std::map<std::string, Fotos>& fotos() {
  static std::map<std::string, Fotos> f;
  return f;
}

void fotos_medir(benchmark::State& st, const std::string& nome, std::size_t bytes_foto) {
  const bool pequena = tamanho_da_execucao() == Tamanho::pequena();
  Fotos f{bytes_foto};
  for (auto _ : st) {
    PastaPropria pasta("respostas-fotos", loja_grande_preparar(Tamanho::pequena()));
    Comandos comandos(pasta.pasta);
    comandos.entrar();
    std::mt19937_64 aleatorio(66);
    const int64_t os_id = 1;
    f.resposta.clear();
    std::size_t guardadas = 0;
    const auto adicionar = [&](std::size_t bytes) {
      const Medida posta = medir(comandos, "os_foto_adicionar",
                                 {{"osId", os_id},
                                  {"momento", "entrada"},
                                  {"dados", foto(bytes, aleatorio)},
                                  {"legenda", std::string(comprimento::linha, 'x')}});
      if (!posta.erro.empty()) f.erro = posta.erro;
      guardadas += f.erro.empty();
      return f.erro.empty();
    };
    // The answer's bytes counted; whether its last photo came with its image. `imagens`: the
    // characters of the images it carried.
    std::size_t imagens = 0;
    const auto ler = [&] {
      const std::string texto =
          comandos.chamar_texto(Json{{"cmd", "os_fotos"}, {"args", {{"id", os_id}}}}.dump());
      const Json r = json_ler(texto);
      if (!r.contains("ok")) f.erro = r.value("erro", std::string("sem resposta"));
      f.resposta.emplace_back(guardadas, texto.size());
      if (!f.erro.empty() || r["ok"].empty()) return false;
      imagens = 0;
      for (const Json& l : r["ok"]) imagens += l.value("dados", "").size();
      return !r["ok"].back().value("dados", "").empty();
    };
    // Large photos while each comes back whole: the one that does not has met the budget.
    while (guardadas < fotos_por_os_maximo && adicionar(bytes_foto) && ler()) {
      if (pequena && guardadas >= 2) break;
    }
    const std::size_t ate = pequena ? guardadas + 2 : fotos_por_os_maximo;
    // One photo fills what the budget has left beside the smallest photos that follow it.
    const std::size_t url_minima = foto(4, aleatorio).size();
    const std::size_t reserva = (ate - std::min(ate, guardadas + 1)) * url_minima + 64;
    if (f.erro.empty() && guardadas < ate &&
        imagens + reserva + url_minima < fotos_resposta_dados_maximo) {
      const std::size_t caracteres = fotos_resposta_dados_maximo - imagens - reserva;
      adicionar(std::min(bytes_foto, caracteres / 4 * 3 - 32));
    }
    while (f.erro.empty() && guardadas < ate && adicionar(4)) {
    }
    if (f.erro.empty()) ler();
  }
  st.counters["fotos"] = static_cast<double>(f.resposta.size());
  fotos()[nome] = f;
}

// The most a terminal sends in one body: the body's bound, less the request around the data URL,
// in the bytes its base64 stands for.
constexpr std::size_t foto_do_terminal = (corpo_pedido_maximo - 256) / 4 * 3 - 32;

void BM_os_fotos_do_terminal(benchmark::State& st) {
  fotos_medir(st, "fotos no máximo de um corpo de terminal", foto_do_terminal);
}
BENCHMARK(BM_os_fotos_do_terminal)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_os_fotos_no_limite(benchmark::State& st) {
  fotos_medir(st, "fotos no limite do núcleo (só no computador do servidor)", 8'000'000);
}
BENCHMARK(BM_os_fotos_no_limite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

double mib(std::size_t bytes) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    if (medidas().empty() && fotos().empty()) return;
    std::printf("teto de uma resposta do servidor: %zu bytes (%.0f MiB)\n", resposta_chamar_maxima,
                mib(resposta_chamar_maxima));
    std::vector<Medida> m = medidas();
    std::sort(m.begin(), m.end(),
              [](const Medida& a, const Medida& b) { return a.bytes > b.bytes; });
    for (const Medida& x : m) {
      const std::string linhas = x.linhas ? fmt::format(", {} linhas", x.linhas) : "";
      std::printf("  %-24s %11zu bytes (%6.2f MiB, %5.2f%% do teto%s) %.80s%s%s\n", x.cmd.c_str(),
                  x.bytes, mib(x.bytes),
                  100.0 * static_cast<double>(x.bytes) / resposta_chamar_maxima, linhas.c_str(),
                  x.args.c_str(), x.erro.empty() ? "" : " ERRO: ", x.erro.c_str());
    }
    for (const auto& [nome, f] : fotos()) {
      std::printf("os_fotos, %s (%zu bytes cada):", nome.c_str(), f.bytes_foto);
      for (std::size_t i = 0; i < f.resposta.size(); ++i) {
        if (i < 2 || i + 2 >= f.resposta.size()) {
          const auto [n, bytes] = f.resposta[i];
          std::printf(" %zu: %zu bytes (%.1f%%);", n, bytes,
                      100.0 * static_cast<double>(bytes) / resposta_chamar_maxima);
        } else if (i == 2) {
          std::printf(" …");
        }
      }
      std::printf("%s%s\n", f.erro.empty() ? "" : " ERRO: ", f.erro.c_str());
    }
    std::printf("(meta: toda resposta que uma loja deste tamanho pede abaixo do teto)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
