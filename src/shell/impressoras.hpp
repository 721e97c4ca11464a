#pragma once
// This computer's printers, through CUPS: the installed queues, and a PDF sent to one of them. Both
// talk to the print service and may wait on it: never on the main thread.
#include <expected>
#include <string>
#include <vector>

namespace zantu {

struct Impressora {
  std::string nome;       // the queue's name, as CUPS knows it
  std::string descricao;  // what the list shows: the queue's description, else its name
  bool padrao = false;
};

// The installed queues, the default one first and the others by name; empty when there is none or
// the print service does not answer.
std::vector<Impressora> impressoras_listar();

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
