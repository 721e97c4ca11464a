#pragma once
// This computer's printers, through CUPS: the installed queues, and a PDF sent to one of them. Both
// talk to the print service and may wait on it: never on the main thread.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

struct Impressora {
  std::string nome;       // the queue's name, as CUPS knows it
  std::string descricao;  // what the list shows: the queue's description, else its name
  bool padrao = false;
  bool rolo_80mm = false;  // its paper is 80 mm wide: a receipt printer
};

// The installed queues, the default one first and the others by name; empty when there is none or
// the print service does not answer.
std::vector<Impressora> impressoras_listar();

// The width of a medium in millimetres, from its name as CUPS gives it: a PWG name
// ("iso_a4_210x297mm", "custom_80.08x209.9mm_80.08x209.9mm", "om_80x200mm_80x200mm"), a PPD's
// ("A4", "Custom.80x150mm", "X80MMY210MM") or a legacy one; nullopt for a name it cannot tell.
std::optional<double> midia_largura_mm(std::string_view nome);

// Whether a queue prints on the 80 mm roll, from its media as CUPS tells them: the medium it takes
// by default (the destination's "media" option, else the printer's "media-default"; empty when
// none is given) decides when its width is known; without it, the media it supports ("media-
// supported"), when one is 80 mm wide and none is wider (an A4 printer that also takes a narrow
// custom size is not a receipt printer).
bool midia_rolo_80mm(std::string_view padrao, const std::vector<std::string>& suportadas);

struct TrabalhoImpressao {
  Impressora impressora;
  std::string arquivo;  // a PDF
  std::string titulo;   // the job's name in the printer's queue
  int copias = 1;
  std::string midia;  // the paper, as CUPS names it ("A4", "Custom.80x150mm")
};

// Sends the job; answers its number, or a sentence in Portuguese that names the printer (as the
// list shows it) and the reason the job was not taken.
std::expected<int, std::string> impressora_enviar(const TrabalhoImpressao& t);

}  // namespace zantu
