#pragma once
// The server's registry of the terminals that reach it, in memory only. Any caller on the shop's
// network can name a new terminal with every request and no login, while a shop has a handful of
// computers: the registry holds only ids of the form the program sends and is bounded, shedding the
// terminal seen longest ago that no session or running request keeps.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <string_view>

namespace zantu {

// What a server knows of a terminal from its last admitted request.
struct TerminalRegistro {
  std::string nome;
  std::string ip;
  std::string versao;
  std::string visto_em;           // local date and time, "YYYY-MM-DD HH:MM:SS"
  int64_t visto_em_segundos = 0;  // the same instant, for the "active" test
};

// 16 lower-case hexadecimal characters, as a terminal makes its id.
bool terminal_id_valido(std::string_view id);
inline constexpr const char* texto_terminal_invalido =
    "Identificação de terminal inválida: deve ter 16 caracteres hexadecimais minúsculos.";

class RegistroTerminais {
 public:
  static constexpr std::size_t limite_padrao = 1024;
  explicit RegistroTerminais(std::size_t limite = limite_padrao) : limite_(limite) {}

  // Records a request of the terminal in place of what was known of it, and counts it as running
  // until `concluir`. A new terminal past the bound makes room first: the terminal seen longest
  // ago goes that neither `guardado` keeps (it holds a session) nor has a request running; when
  // every one is kept, the one seen longest ago goes all the same.
  void registrar(const std::string& id, TerminalRegistro registro,
                 const std::function<bool(const std::string& id)>& guardado);
  // The terminal's request recorded by `registrar` has ended.
  void concluir(const std::string& id);

  std::size_t size() const { return entradas_.size(); }
  bool empty() const { return entradas_.empty(); }
  bool contains(const std::string& id) const { return entradas_.contains(id); }
  // By id.
  void para_cada(
      const std::function<void(const std::string& id, const TerminalRegistro&)>& f) const;

 private:
  struct Entrada {
    TerminalRegistro registro;
    std::list<std::string>::iterator lugar;  // in ordem_
    int em_curso = 0;
  };
  void abrir_vaga(const std::function<bool(const std::string& id)>& guardado);

  std::size_t limite_;
  std::map<std::string, Entrada> entradas_;
  std::list<std::string> ordem_;  // the ids, seen longest ago first
};

}  // namespace zantu
