#pragma once
// What the backup suites share: a data folder with its state, small file helpers, and a reader of
// an archive's raw headers (to see what libzip's reader would hide).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/estado.hpp"

namespace zantu::teste {

namespace fs = std::filesystem;

inline std::string ler(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void escrever(const fs::path& arquivo, std::string_view conteudo) {
  fs::create_directories(arquivo.parent_path());
  std::ofstream f(arquivo, std::ios::binary);
  f << conteudo;
}

// Every file below a folder, relative to it, sorted.
inline std::vector<std::string> arvore(const fs::path& pasta) {
  std::vector<std::string> nomes;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(pasta, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    nomes.push_back(fs::relative(it->path(), pasta).generic_string());
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

// One entry as the central directory and its local header give it.
struct EntradaZip {
  std::string nome;
  uint16_t metodo = 0;
  uint16_t hora = 0;
  uint16_t data = 0;
  uint16_t flags = 0;
  uint32_t crc = 0;
  uint64_t offset = 0;
  std::string extra_local;
  std::string extra_central;
  std::string comentario;
};

inline uint16_t u16(const std::string& d, std::size_t o) {
  return static_cast<uint16_t>(static_cast<unsigned char>(d[o]) |
                               static_cast<unsigned char>(d[o + 1]) << 8);
}
inline uint32_t u32(const std::string& d, std::size_t o) {
  return u16(d, o) | static_cast<uint32_t>(u16(d, o + 2)) << 16;
}

// The entries of a small archive (no ZIP64 end record), in central-directory order.
inline std::vector<EntradaZip> entradas_zip(const std::string& d) {
  std::vector<EntradaZip> lista;
  const std::size_t fim = d.rfind(std::string("PK\x05\x06", 4));
  if (fim == std::string::npos) return lista;
  const uint16_t n = u16(d, fim + 10);
  std::size_t p = u32(d, fim + 16);
  for (uint16_t i = 0; i < n; ++i) {
    EntradaZip e;
    e.flags = u16(d, p + 8);
    e.metodo = u16(d, p + 10);
    e.hora = u16(d, p + 12);
    e.data = u16(d, p + 14);
    e.crc = u32(d, p + 16);
    const uint16_t nl = u16(d, p + 28), el = u16(d, p + 30), cl = u16(d, p + 32);
    e.offset = u32(d, p + 42);
    e.nome = d.substr(p + 46, nl);
    e.extra_central = d.substr(p + 46 + nl, el);
    e.comentario = d.substr(p + 46 + nl + el, cl);
    const std::size_t l = e.offset;
    e.extra_local = d.substr(l + 30 + u16(d, l + 26), u16(d, l + 28));
    lista.push_back(std::move(e));
    p += 46 + nl + el + cl;
  }
  return lista;
}

class LojaTeste {
 public:
  PastaTemporaria temp;
  fs::path pasta = temp.caminho() / "dados";
  std::unique_ptr<AppState> estado = estado_preparar(pasta);

  fs::path backups() const { return pasta / "backups"; }
  // The live database's bytes, with the WAL folded in first.
  std::string banco_bytes() {
    estado->banco.travar()->executar_lote("PRAGMA wal_checkpoint(TRUNCATE)");
    return ler(pasta / "zevuruz.db");
  }
};

}  // namespace zantu::teste
