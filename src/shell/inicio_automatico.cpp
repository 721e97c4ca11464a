#include "shell/inicio_automatico.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "nucleo/falha.hpp"

namespace zantu {

namespace fs = std::filesystem;

namespace {

// One argument of the Exec key: quoted, with the characters the desktop-entry format reserves
// escaped; the string escape of the file then doubles every backslash once more, and "%" (a field
// code) is written "%%".
std::string exec_argumento(std::string_view arg) {
  std::string citado = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
    citado += c;
  }
  citado += '"';
  std::string saida;
  for (char c : citado) {
    if (c == '\\') {
      saida += "\\\\";
    } else if (c == '%') {
      saida += "%%";
    } else {
      saida += c;
    }
  }
  return saida;
}

// A string value of the format: its own escapes for the characters a line cannot hold.
std::string valor_texto(std::string_view texto) {
  std::string saida;
  for (char c : texto) {
    if (c == '\\') {
      saida += "\\\\";
    } else if (c == '\n') {
      saida += "\\n";
    } else {
      saida += c;
    }
  }
  return saida;
}

std::optional<std::string> arquivo_ler(const fs::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  if (!entrada) return std::nullopt;
  std::string texto((std::istreambuf_iterator<char>(entrada)), {});
  if (entrada.bad()) return std::nullopt;
  return texto;
}

}  // namespace

const std::string_view programa_instalado = ZANTU_PROGRAMA_INSTALADO;

fs::path inicio_automatico_arquivo() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    falhar("Não foi possível determinar a pasta de configuração do usuário (HOME não definido).");
  }
  return base / "autostart" / "zantu-os.desktop";
}

std::string inicio_automatico_conteudo(std::string_view executavel) {
  // Only the installed program has its icon in the desktop's theme.
  const bool instalado = executavel == programa_instalado;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zantu OS\n"
         "Comment=Zantu OS - ordens de serviço para assistências técnicas\n"
         "Exec=" +
         exec_argumento(executavel) + " --minimizado\n" +
         // A session skips an entry whose program is gone (the package removed, a build folder
         // deleted) instead of failing to start it.
         "TryExec=" + valor_texto(executavel) + "\n" + (instalado ? "Icon=com.brisquel.os\n" : "") +
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool inicio_automatico_ligado() {
  std::error_code ec;
  return fs::is_regular_file(inicio_automatico_arquivo(), ec);
}

void inicio_automatico_ligar(std::string_view executavel) {
  const fs::path arquivo = inicio_automatico_arquivo();
  std::error_code ec;
  fs::create_directories(arquivo.parent_path(), ec);
  if (ec) falhar(ec.message());
  const fs::path temporario = arquivo.string() + ".tmp";
  {
    std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
    saida << inicio_automatico_conteudo(executavel);
    saida.close();
    if (!saida) falhar("Não foi possível gravar " + temporario.string() + ".");
  }
  fs::rename(temporario, arquivo, ec);
  if (ec) {
    fs::remove(temporario);
    falhar(ec.message());
  }
}

bool inicio_automatico_renovar(std::string_view executavel) {
  const fs::path arquivo = inicio_automatico_arquivo();
  const std::optional<std::string> atual = arquivo_ler(arquivo);
  if (!atual || *atual == inicio_automatico_conteudo(executavel)) return false;
  inicio_automatico_ligar(executavel);
  return true;
}

void inicio_automatico_desligar() {
  std::error_code ec;
  fs::remove(inicio_automatico_arquivo(), ec);
  if (ec) falhar(ec.message());
}

}  // namespace zantu
