#pragma once
// Where this computer's documents went last, per paper: a shop with an A4 laser and an 80 mm
// thermal printer prints each paper on its own printer, so the "Imprimir" dialog starts at the
// destination last used for the document's paper. Kept in a small file of the data folder
// (impressao.json): it belongs to this computer, whose printers a terminal and its server do not
// share, and not to the shop's database.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/documento_impresso.hpp"
#include "shell/impressoras.hpp"

namespace zantu {

// One of this computer's printers, by its queue's name, or "Salvar como PDF" (no name).
struct Destino {
  std::optional<std::string> impressora;

  bool operator==(const Destino&) const = default;
};

struct DestinosLembrados {
  std::optional<Destino> a4;
  std::optional<Destino> rolo;

  std::optional<Destino>& de(Papel p) { return p == Papel::a4 ? a4 : rolo; }
  const std::optional<Destino>& de(Papel p) const { return p == Papel::a4 ? a4 : rolo; }
};

// The file's text, {"a4": {"impressora": "Laser"}, "rolo": {"pdf": true}}; a paper whose entry is
// missing or of another shape is not remembered.
DestinosLembrados destinos_ler(std::string_view json);
std::string destinos_json(const DestinosLembrados& d);

// The file in the data folder, and what it holds: nothing remembered when it is missing or
// unreadable.
std::filesystem::path destinos_arquivo(const std::filesystem::path& pasta_dados);
DestinosLembrados destinos_carregar(const std::filesystem::path& pasta_dados);

// Remembers `destino` for the paper, keeping the other paper's as the file has it; the file is
// replaced whole (written and flushed beside it, then renamed). False when it could not be
// written: the print itself goes on, and the next one starts as before.
bool destino_lembrar(const std::filesystem::path& pasta_dados, Papel papel, const Destino& destino);

// The row the dialog starts at, in its list of `impressoras` (as listed, the default first)
// followed by "Salvar como PDF" at impressoras.size(): the remembered destination while it is still
// there; otherwise, for the roll, a printer whose paper is 80 mm wide (the first listed), and the
// first row (the default printer, or "Salvar como PDF" when there is none) for the sheet or where
// no printer takes the roll.
std::size_t destino_inicial(const std::vector<Impressora>& impressoras,
                            const std::optional<Destino>& lembrado, Papel papel);

// What the dialog tells the clerk under the destination chosen for a document on `papel`
// (`impressora` null: "Salvar como PDF"), empty when nothing is amiss: an A4 sheet does not fit a
// receipt printer's 80 mm roll. A roll's document on another printer goes without a word: a queue
// not known to be 80 mm wide may still take a roll (a 58 mm one, a driver that tells no paper).
std::string destino_aviso(Papel papel, const Impressora* impressora);

}  // namespace zantu
