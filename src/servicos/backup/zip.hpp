#pragma once
// libzip behind what the backups need. Writing: an archive streamed into a file the caller opened
// (libzip never opens a file by name here), entries from files read only when their turn comes,
// every entry in large-file (ZIP64) mode with the fixed time 1980-01-01 00:00:00, and the big
// database entry deflated on several cores. Reading: an archive from an open file, entries
// streamed with their CRC-32 checked at the end.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "nucleo/plataforma.hpp"

struct zip;
struct zip_source;

namespace zantu {

enum class MetodoZip { deflate, armazenado };

inline constexpr int nivel_deflate = 6;

class ZipEscrita {
 public:
  // The archive is written into `destino` (open for writing, positioned at its start); Deflate
  // entries of files are compressed on up to `threads` threads (at most 8).
  explicit ZipEscrita(ArquivoAberto& destino,
                      std::size_t threads = std::thread::hardware_concurrency());
  ~ZipEscrita();  // an archive not concluded is discarded
  ZipEscrita(const ZipEscrita&) = delete;

  // The file's bytes, read when the archive is written. Deflate entries of files are compressed
  // in blocks on several threads (one valid Deflate stream at level 6).
  void adicionar_arquivo(std::string_view nome, const std::filesystem::path& origem,
                         MetodoZip metodo);
  void adicionar_bytes(std::string_view nome, std::string bytes, MetodoZip metodo);
  // Writes every entry and the central directory. Throws Falha with the writer's or the system's
  // text (DiscoCheio when the archive's disk is full).
  void concluir();

  struct Estado;

 private:
  void adicionar(std::string_view nome, zip_source* fonte, MetodoZip metodo, bool pre_comprimido);
  std::unique_ptr<Estado> estado_;
  std::size_t threads_;
  zip* za_ = nullptr;
};

class ZipLeitura {
 public:
  // Reads the central directory of the archive in `origem`, which must stay open as long as this
  // reader. Throws Falha with the reader's text.
  explicit ZipLeitura(ArquivoAberto& origem);
  ~ZipLeitura();
  ZipLeitura(const ZipLeitura&) = delete;

  uint64_t quantidade() const;
  // The entry's name as UTF-8 (names not flagged as UTF-8 are read as CP437, as the format says).
  std::string nome(uint64_t indice) const;
  // The uncompressed size the archive declares.
  uint64_t tamanho_declarado(uint64_t indice) const;
  std::optional<uint64_t> localizar(std::string_view nome) const;
  // Whether the entry is marked as a symbolic link (Unix attributes).
  bool ligacao(uint64_t indice) const;
  // The first entry name of the central directory that holds a NUL byte (shown as "\0"); the
  // reader would show it with a blank in its place.
  const std::optional<std::string>& nome_com_nulo() const { return nome_com_nulo_; }

  // Streams the entry's bytes to `escrever`, at most `limite` of them whatever the archive
  // declares, and checks its CRC-32 at the end. Throws Falha with the reader's text ("O arquivo de
  // backup está danificado (<entry>)." for a checksum that does not match), or with
  // `texto_limite` when the entry holds more than `limite` bytes.
  void extrair(uint64_t indice, uint64_t limite, const std::string& texto_limite,
               const std::function<void(const char*, std::size_t)>& escrever) const;
  // The whole entry in memory (small entries only).
  std::string ler(uint64_t indice, uint64_t limite, const std::string& texto_limite) const;

 private:
  zip* za_ = nullptr;
  std::optional<std::string> nome_com_nulo_;
};

}  // namespace zantu
