#pragma once
// A terminal's writes whose outcome is unknown: the request went out, and no answer came back (a
// time-out, a connection cut). They are kept in the data folder, so that a terminal closed or
// restarted after such a failure still asks its server, once it reaches it again, what became of
// each, and tells the clerk.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nucleo/json.hpp"

namespace zantu {

inline constexpr std::string_view arquivo_pedidos_pendentes = "pedidos_pendentes.json";

struct PedidoPendente {
  std::string chave;
  std::string cmd;
  std::string servidor;
  std::string descricao;   // "A venda de R$ 79,90" (pedido_descrever)
  bool feminino = false;   // the agreement of the description's noun
  std::string enviado_em;  // local, "YYYY-MM-DD HH:MM:SS"
};

// The list, in the data folder's pedidos_pendentes.json, written whole each time (it holds a
// handful). One object serves a process: it reads the file once and keeps the list, so that an
// answered write costs no reading of the disk. A file that cannot be read counts as an empty
// list; one that cannot be written loses nothing else.
class PedidosPendentes {
 public:
  // Adds the request, or puts it in place of the one of the same key. At most 64 are kept: the
  // oldest goes first.
  void guardar(const std::filesystem::path& pasta, const PedidoPendente& pedido);
  void esquecer(const std::filesystem::path& pasta, const std::string& chave);
  std::vector<PedidoPendente> listar(const std::filesystem::path& pasta);

 private:
  std::vector<PedidoPendente>& lidos(const std::filesystem::path& pasta);

  std::mutex mutex_;
  std::filesystem::path pasta_;
  std::optional<std::vector<PedidoPendente>> pedidos_;
};

// What the request is, in the shop's words, for the clerk who sent it: "A venda de R$ 79,90",
// "O pagamento de R$ 50,00 da OS", … and "O pedido" for a command without a description of its
// own. The flag tells a feminine noun.
std::pair<std::string, bool> pedido_descrever(std::string_view cmd, const Json& args);

// The clerk's sentence for a pending request, recorded or not; `registro` names what it recorded
// ("Venda nº 8") when known. `hoje` is "YYYY-MM-DD": a request of another day says its date.
std::string pendente_texto(const PedidoPendente& pedido, bool registrado,
                           const std::optional<std::string>& registro, std::string_view hoje);

}  // namespace zantu
