/*
 * Keeps, per paper, the print destination last used on this computer, and picks the dialog's
 * starting row and warning from it. destinos_ler and destinos_json turn the file's text into
 * DestinosLembrados and back, handling each paper on its own. destinos_carregar reads
 * impressao.json from the data folder. destino_lembrar loads that file, changes one paper's entry
 * and writes the whole file again. destino_inicial and destino_aviso take the printer list and the
 * remembered entry to give the row the dialog starts at and the text it shows under it.
 */
#include "shell/destino_impressao.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {

namespace {

constexpr char nome_arquivo[] = "impressao.json";
const std::string partes_arquivo[] = {nome_arquivo};
constexpr std::size_t tamanho_maximo = 64 * 1024;  // two short entries; anything larger is not ours

constexpr const char* chave(Papel p) {
  // Any paper other than a4 maps to "rolo".
  return p == Papel::a4 ? "a4" : "rolo";
}

std::optional<Destino> destino_de(const nlohmann::json& o, Papel p) {
  const auto v = o.find(chave(p));
  if (v == o.end() || !v->is_object()) return std::nullopt;
  // "pdf": true wins over an "impressora" key in the same entry; a Destino with no name stands for
  // "Salvar como PDF".
  if (const auto pdf = v->find("pdf"); pdf != v->end() && *pdf == true) return Destino{};
  // A blank printer name is not remembered, so the entry yields nullopt.
  if (const auto i = v->find("impressora");
      i != v->end() && i->is_string() && !i->get<std::string>().empty()) {
    return Destino{i->get<std::string>()};
  }
  return std::nullopt;
}

}  // namespace

DestinosLembrados destinos_ler(std::string_view json) {
  DestinosLembrados d;
  const nlohmann::json o = json_ler_ou_nulo(json);
  // Text that does not give an object remembers nothing for either paper.
  if (!o.is_object()) return d;
  for (const Papel p : {Papel::a4, Papel::rolo}) d.de(p) = destino_de(o, p);
  return d;
}

std::string destinos_json(const DestinosLembrados& d) {
  nlohmann::json o = nlohmann::json::object();
  for (const Papel p : {Papel::a4, Papel::rolo}) {
    const auto& destino = d.de(p);
    // A paper with nothing remembered gets no key, so reading the file back leaves it nullopt
    // again.
    if (!destino) continue;
    o[chave(p)] = destino->impressora ? nlohmann::json{{"impressora", *destino->impressora}}
                                      : nlohmann::json{{"pdf", true}};
  }
  return o.dump(2) + "\n";
}

std::filesystem::path destinos_arquivo(const std::filesystem::path& pasta_dados) {
  return pasta_dados / nome_arquivo;
}

DestinosLembrados destinos_carregar(const std::filesystem::path& pasta_dados) {
  // When the read gives no text, nothing is remembered for either paper.
  const auto texto = arquivo_ler_sem_links(pasta_dados, partes_arquivo, tamanho_maximo);
  return texto ? destinos_ler(*texto) : DestinosLembrados{};
}

bool destino_lembrar(const std::filesystem::path& pasta_dados, Papel papel,
                     const Destino& destino) {
  // Reading the file first keeps the other paper's entry as it was.
  DestinosLembrados d = destinos_carregar(pasta_dados);
  d.de(papel) = destino;
  try {
    const std::string temporario = gravar_arquivo_temporario(pasta_dados, {}, destinos_json(d));
    try {
      // If the rename fails, the temporary is removed and the failure rethrown, so the outer catch
      // answers false.
      arquivo_temporario_substituir(pasta_dados, {}, temporario, nome_arquivo);
    } catch (const Falha&) {
      const std::string partes[] = {temporario};
      arquivo_remover_sem_links(pasta_dados, partes);
      throw;
    }
  } catch (const Falha&) {
    return false;
  }
  return true;
}

std::size_t destino_inicial(const std::vector<Impressora>& impressoras,
                            const std::optional<Destino>& lembrado, Papel papel) {
  // A remembered PDF always starts at the PDF row (impressoras.size()), whatever printers there
  // are.
  if (lembrado && !lembrado->impressora) return impressoras.size();
  const auto linha = [&](auto&& escolher) {
    const auto i = std::find_if(impressoras.begin(), impressoras.end(), escolher);
    return i == impressoras.end() ? std::nullopt
                                  : std::optional<std::size_t>(i - impressoras.begin());
  };
  // A remembered printer no longer listed falls through to the choice made as if nothing were
  // remembered.
  if (lembrado) {
    if (auto i = linha([&](const Impressora& p) { return p.nome == *lembrado->impressora; })) {
      return *i;
    }
  }
  // A shop's first receipt goes to its receipt printer, not to the sheet's laser that is the
  // system's default.
  if (papel == Papel::rolo) {
    // Example: {Laser (default), Térmica (80 mm)} on the roll with nothing remembered gives row 1.
    if (auto i = linha([](const Impressora& p) { return p.rolo_80mm; })) return *i;
  }
  // With no printers, row 0 is "Salvar como PDF".
  return 0;
}

std::string destino_aviso(Papel papel, const Impressora* impressora) {
  // A null printer (PDF) never warns.
  if (papel == Papel::a4 && impressora && impressora->rolo_80mm) {
    return "Este documento é A4 e não cabe no rolo de 80 mm desta impressora.";
  }
  return {};
}

}  // namespace zantu
