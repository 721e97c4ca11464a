/*
 * Wraps libzip so that archives are written into, and read from, a file the caller already opened.
 * For writing, each entry gets a Fonte, which fonte_cb adapts to libzip's source protocol. Every
 * Fonte lives in the shared Estado until the archive is gone, and destino_cb is libzip's write
 * target over the open file. concluir() runs zip_close, which pulls every entry source in turn; it
 * then rethrows the first Falha any callback caught. Deflate entries of files go through
 * FonteDeflateParalelo, whose worker threads compress blocks ahead of libzip's reads. For reading,
 * origem_cb serves libzip reads at any offset of the open file, and the reader also scans the raw
 * central directory for names holding a NUL.
 */
#include "servicos/backup/zip.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "nucleo/falha.hpp"

namespace zantu {

namespace fs = std::filesystem;

// ---- writing ----------------------------------------------------------------------------------

namespace {

// DOS date and time of 1980-01-01 00:00:00: no entry carries the moment it was written.
constexpr zip_uint16_t dos_data_fixa = 0x0021;
constexpr zip_uint16_t dos_hora_fixa = 0x0000;

// What a source of entry data does; the callbacks below turn it into libzip's protocol and keep
// exceptions from crossing libzip's C frames.
class Fonte {
 public:
  virtual ~Fonte() = default;
  // Called on ZIP_SOURCE_OPEN; the implementations here reset their position or state in it, so an
  // open that comes again starts the data over.
  virtual void abrir() = 0;
  // Returns how many bytes were copied into `destino`, 0 once the data is over, and throws Falha
  // on failure.
  virtual std::size_t ler(char* destino, std::size_t n) = 0;
  virtual void fechar() = 0;
  // Fills what is known of the data. Leaving the size out makes libzip write the large-file extra
  // field into the local header whatever the size, as the archive format here asks.
  virtual void descrever(zip_stat_t& st) { (void)st; }
  // The error libzip asks for with ZIP_SOURCE_ERROR after a command returned -1; set by protegido
  // or by fonte_cb's default case.
  zip_error_t erro{};
};

}  // namespace

// Shared by the write target and by every entry source. ZipEscrita owns it, and its destructor
// body (zip_discard) runs before members are destroyed, so libzip never calls back into a freed
// Estado.
struct ZipEscrita::Estado {
  // The caller's open file; it must outlive the writer.
  ArquivoAberto& destino;
  zip_error_t erro{};
  // The first failure a source or the archive file met, as it was thrown: libzip's own text would
  // not say which file it concerns, nor that the disk is full.
  std::exception_ptr falha;
  // Owns every entry's Fonte. The FonteContexto handed to libzip only points at them, so they must
  // stay here until the archive is closed or discarded.
  std::vector<std::unique_ptr<Fonte>> fontes;
};

namespace {

// Runs one source command and turns a Falha into libzip's -1, with `codigo` and the current errno
// stored in `erro`. Only the first failure is kept, so the errors it causes later do not replace
// it. No other exception type is caught here.
template <class F>
zip_int64_t protegido(ZipEscrita::Estado& estado, zip_error_t& erro, int codigo, F&& f) {
  try {
    return f();
  } catch (const Falha&) {
    if (!estado.falha) estado.falha = std::current_exception();
    zip_error_set(&erro, codigo, errno);
    return -1;
  }
}

// The user data of one entry source. fonte_criar allocates it on the heap and fonte_cb deletes it
// on ZIP_SOURCE_FREE; it does not own the Fonte.
struct FonteContexto {
  ZipEscrita::Estado* estado;
  Fonte* fonte;
};

zip_int64_t fonte_cb(void* ud, void* dados, zip_uint64_t n, zip_source_cmd_t cmd) {
  auto& [estado, fonte] = *static_cast<FonteContexto*>(ud);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      return protegido(*estado, fonte->erro, ZIP_ER_OPEN, [&] {
        fonte->abrir();
        return zip_int64_t{0};
      });
    case ZIP_SOURCE_READ:
      return protegido(*estado, fonte->erro, ZIP_ER_READ, [&] {
        return static_cast<zip_int64_t>(fonte->ler(static_cast<char*>(dados), n));
      });
    case ZIP_SOURCE_CLOSE:
      return protegido(*estado, fonte->erro, ZIP_ER_CLOSE, [&] {
        fonte->fechar();
        return zip_int64_t{0};
      });
    // Not wrapped in protegido: the descrever overrides shown only set fields and do not throw.
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(dados);
      zip_stat_init(st);
      fonte->descrever(*st);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&fonte->erro, dados, n);
    case ZIP_SOURCE_FREE:
      // Frees only the context; the Fonte itself stays owned by Estado::fontes.
      delete static_cast<FonteContexto*>(ud);
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // No SEEK or TELL is advertised, so these sources are read from front to back.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&fonte->erro, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

class FonteBytes : public Fonte {
 public:
  explicit FonteBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  // Rewinds, so an open that comes again reads from the first byte.
  void abrir() override { pos_ = 0; }
  std::size_t ler(char* destino, std::size_t n) override {
    // Example: with 10 bytes and reads of 4, the calls return 4, 4, 2, then 0, which ends the
    // data.
    const std::size_t k = std::min(n, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, k, destino);
    pos_ += k;
    return k;
  }
  void fechar() override {}

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// A file opened only when libzip reaches its entry, so that thousands of photos never hold
// thousands of descriptors.
class FonteArquivo : public Fonte {
 public:
  // The path is kept and the file is not opened until abrir.
  explicit FonteArquivo(fs::path caminho) : caminho_(std::move(caminho)) {}
  // Rethrows with the path in front, so the message names the file that failed.
  void abrir() override {
    try {
      arquivo_ = ArquivoAberto::abrir_leitura(caminho_);
    } catch (const Falha& e) {
      falhar(caminho_.string() + ": " + e.what());
    }
  }
  std::size_t ler(char* destino, std::size_t n) override {
    try {
      return arquivo_->ler(destino, n);
    } catch (const Falha& e) {
      falhar(caminho_.string() + ": " + e.what());
    }
  }
  // Closing here releases the descriptor as soon as libzip is done with this entry.
  void fechar() override { arquivo_.reset(); }

 protected:
  fs::path caminho_;
  std::optional<ArquivoAberto> arquivo_;
};

// Deflate at level 6 on several threads, as pigz does: the file is cut into blocks, each block is
// compressed with the 32 KiB before it as its dictionary and ends on a byte boundary (a sync
// flush), the last one ends the stream; the blocks joined in order are one valid Deflate stream.
// The compressed bytes are handed to libzip as they are, with their CRC-32 and sizes.
class FonteDeflateParalelo : public FonteArquivo {
 public:
  // The uncompressed size of each block: 1 MiB.
  static constexpr std::size_t bloco_bytes = 1 << 20;
  // The largest distance Deflate can reach back, so a block primed with this much of what comes
  // before it loses nothing at its start.
  static constexpr std::size_t dicionario_bytes = 32 * 1024;

  FonteDeflateParalelo(fs::path caminho, std::size_t threads)
      : FonteArquivo(std::move(caminho)), trabalhadores_(threads) {}
  // The workers hold `this`, so they must be joined before the members go.
  ~FonteDeflateParalelo() override { parar(); }

  // Declaring the method as Deflate marks the bytes as already compressed; with pre_comprimido in
  // adicionar, libzip copies them unchanged. Until ler has handed out the last block, no size or
  // CRC is given. After that, the totals gathered by proximo_bloco are reported.
  void descrever(zip_stat_t& st) override {
    st.valid |= ZIP_STAT_COMP_METHOD;
    st.comp_method = ZIP_CM_DEFLATE;
    if (concluido_) {
      st.valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
      st.size = tamanho_;
      st.comp_size = comprimido_;
      st.crc = crc_;
    }
  }

  void abrir() override {
    // Joins any workers left from an earlier open before the counters are reset.
    parar();
    FonteArquivo::abrir();
    tamanho_ = arquivo_->tamanho();
    // Ceiling division. Example: 2.5 MiB gives 3 blocks. An empty file still gets 1 block, so it
    // yields a finished Deflate stream.
    blocos_ = std::max<std::size_t>(1, (tamanho_ + bloco_bytes - 1) / bloco_bytes);
    pegar_ = entregar_ = 0;
    prontos_.clear();
    falha_.clear();
    parando_ = false;
    concluido_ = false;
    // The CRC-32 of no data, the starting value for crc32_combine.
    crc_ = static_cast<uint32_t>(crc32(0, nullptr, 0));
    comprimido_ = 0;
    atual_.clear();
    atual_pos_ = 0;
    const std::size_t n = trabalhadores_;
    // Workers may take blocks up to 2n beyond the one libzip reads next, which bounds how many
    // finished blocks wait in memory. Example: with 4 threads and entregar_ at 3, blocks up to 10
    // may be taken.
    janela_ = 2 * n;
    // Never more threads than blocks; a file of one block gets one thread.
    for (std::size_t i = 0; i < std::min(n, blocos_); ++i)
      threads_.emplace_back([this] { trabalhar(); });
  }

  // Fills up to `n` bytes across block boundaries. It returns fewer only after the last block, and
  // then marks the stream as complete.
  std::size_t ler(char* destino, std::size_t n) override {
    std::size_t escrito = 0;
    while (escrito < n) {
      if (atual_pos_ == atual_.size()) {
        if (entregar_ == blocos_) {
          concluido_ = true;
          break;
        }
        proximo_bloco();
      }
      const std::size_t k = std::min(n - escrito, atual_.size() - atual_pos_);
      std::copy_n(atual_.data() + atual_pos_, k, destino + escrito);
      atual_pos_ += k;
      escrito += k;
    }
    return escrito;
  }

  // Workers read through arquivo_, so they are stopped before the file is closed.
  void fechar() override {
    parar();
    FonteArquivo::fechar();
  }

 private:
  // One compressed block: its Deflate bytes, plus the CRC-32 and length of the uncompressed bytes,
  // which crc32_combine needs.
  struct Bloco {
    std::string dados;
    uint32_t crc = 0;
    std::size_t bytes = 0;
  };

  // Workers look at parando_ only before taking a block, so a block being compressed is finished
  // before its thread ends. The flag stays set until the next abrir clears it.
  void parar() {
    {
      std::lock_guard trava(mutex_);
      parando_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  // Blocks may finish out of order. This waits until the block at entregar_ is in prontos_, or
  // until a worker failed, and then throws that failure with its path.
  void proximo_bloco() {
    std::unique_lock trava(mutex_);
    cv_.wait(trava, [&] { return !falha_.empty() || prontos_.contains(entregar_); });
    if (!falha_.empty()) falhar(falha_);
    auto no = prontos_.extract(entregar_);
    // Advancing entregar_ and notifying opens the window for a worker that waits on it.
    ++entregar_;
    trava.unlock();
    cv_.notify_all();
    Bloco& b = no.mapped();
    // Extends the running CRC of everything before the block with the block's own CRC and length,
    // so the result equals one CRC over the whole file.
    crc_ = static_cast<uint32_t>(crc32_combine(crc_, b.crc, static_cast<z_off_t>(b.bytes)));
    comprimido_ += b.dados.size();
    atual_ = std::move(b.dados);
    atual_pos_ = 0;
  }

  // Takes block indices in increasing order until there are none left or parar is called.
  void trabalhar() {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock trava(mutex_);
        cv_.wait(trava,
                 [&] { return parando_ || pegar_ >= blocos_ || pegar_ < entregar_ + janela_; });
        if (parando_ || pegar_ >= blocos_) return;
        i = pegar_++;
      }
      try {
        // Compression runs outside the lock, so workers run in parallel. Each reads its input at
        // an explicit offset through ler_em.
        Bloco b = comprimir(i);
        std::lock_guard trava(mutex_);
        prontos_.emplace(i, std::move(b));
      } catch (const Falha& e) {
        std::lock_guard trava(mutex_);
        if (falha_.empty()) falha_ = caminho_.string() + ": " + e.what();
        parando_ = true;
      }
      // Wakes the reader waiting for this block and any worker held by the window.
      cv_.notify_all();
    }
  }

  // Reads the block together with up to 32 KiB before it. Example: block 2 reads from 2 MiB − 32
  // KiB, and block 0 has no dictionary.
  Bloco comprimir(std::size_t i) const {
    const uint64_t inicio = uint64_t{i} * bloco_bytes;
    const std::size_t n = static_cast<std::size_t>(
        std::min<uint64_t>(bloco_bytes, tamanho_ > inicio ? tamanho_ - inicio : 0));
    const std::size_t dic = static_cast<std::size_t>(std::min<uint64_t>(dicionario_bytes, inicio));
    std::string entrada(dic + n, '\0');
    // A short read means the file is now shorter than tamanho_ taken at abrir.
    if (arquivo_->ler_em(entrada.data(), entrada.size(), inicio - dic) != entrada.size()) {
      falhar("o arquivo mudou durante a cópia");
    }
    auto* in = reinterpret_cast<Bytef*>(entrada.data());
    const bool ultimo = i + 1 == blocos_;

    z_stream zs{};
    // Window bits of -15 give raw Deflate with a 32 KiB window, with no zlib header or trailer, as
    // a ZIP entry holds it.
    if (deflateInit2(&zs, nivel_deflate, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      falhar("deflate: memória insuficiente");
    }
    // Ends the stream on every way out, including the throws by falhar below.
    struct Fim {
      z_stream& zs;
      ~Fim() { deflateEnd(&zs); }
    } fim{zs};
    // Priming the dictionary lets the block's first matches reach into the previous block's bytes.
    if (dic > 0 && deflateSetDictionary(&zs, in, static_cast<uInt>(dic)) != Z_OK) {
      falhar("deflate: dicionário recusado");
    }
    Bloco b;
    b.bytes = n;
    // The CRC covers only this block's own bytes, not the dictionary.
    b.crc = static_cast<uint32_t>(crc32(0, in + dic, static_cast<uInt>(n)));
    // Sized beyond deflateBound to leave room for the flush; the loop below doubles it if that is
    // not enough.
    b.dados.resize(deflateBound(&zs, n) + 64);
    zs.next_in = in + dic;
    zs.avail_in = static_cast<uInt>(n);
    // A sync flush ends the block on a byte boundary without the final-block bit, so the next
    // block's bytes can follow directly. Only the last block sets that bit with Z_FINISH.
    const int modo = ultimo ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      // Output resumes at total_out, recomputed on each pass because growing the string may move
      // its data.
      zs.next_out = reinterpret_cast<Bytef*>(b.dados.data()) + zs.total_out;
      zs.avail_out = static_cast<uInt>(b.dados.size() - zs.total_out);
      const int r = deflate(&zs, modo);
      if (r == Z_STREAM_ERROR) falhar("deflate: erro interno");
      // Under a sync flush, all input used with space still left means zlib has written
      // everything; Z_FINISH is done only at Z_STREAM_END.
      const bool pronto = ultimo ? r == Z_STREAM_END : zs.avail_in == 0 && zs.avail_out > 0;
      if (pronto) break;
      b.dados.resize(b.dados.size() * 2);
    }
    // Trims the string to the bytes actually produced.
    b.dados.resize(zs.total_out);
    return b;
  }

  std::size_t trabalhadores_;
  uint64_t tamanho_ = 0;
  std::size_t blocos_ = 0;
  std::size_t janela_ = 0;
  // Set by ler after the last block, and read by descrever.
  bool concluido_ = false;
  uint32_t crc_ = 0;
  uint64_t comprimido_ = 0;
  // The block libzip is reading now, and how far into it.
  std::string atual_;
  std::size_t atual_pos_ = 0;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t pegar_ = 0;     // next block a worker takes
  std::size_t entregar_ = 0;  // next block libzip reads
  // Finished blocks by index, removed one at a time in index order by proximo_bloco.
  std::map<std::size_t, Bloco> prontos_;
  // The first worker failure, with its path; an empty string means none.
  std::string falha_;
  bool parando_ = false;
  std::vector<std::thread> threads_;
};

// The archive file itself, as libzip's write target.
zip_int64_t destino_cb(void* ud, void* dados, zip_uint64_t n, zip_source_cmd_t cmd) {
  // libzip's write target over the caller's open file, with any Falha turned into -1 by protegido.
  auto& estado = *static_cast<ZipEscrita::Estado*>(ud);
  ArquivoAberto& arquivo = estado.destino;
  switch (cmd) {
    case ZIP_SOURCE_STAT:
      // A new archive: nothing to read first.
      zip_error_set(&estado.erro, ZIP_ER_READ, ENOENT);
      return -1;
    // Beginning, rolling back and removing a write all reset the file to empty at position 0.
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
      return protegido(estado, estado.erro, ZIP_ER_WRITE, [&] {
        arquivo.truncar(0);
        arquivo.posicionar(0);
        return zip_int64_t{0};
      });
    case ZIP_SOURCE_WRITE:
      return protegido(estado, estado.erro, ZIP_ER_WRITE, [&] {
        // escrever either writes all `n` bytes or throws, so `n` is returned.
        arquivo.escrever(dados, n);
        return static_cast<zip_int64_t>(n);
      });
    case ZIP_SOURCE_SEEK_WRITE:
      // libzip works out the target from its seek arguments, the position and the size; on a
      // negative result it has already set estado.erro.
      return protegido(estado, estado.erro, ZIP_ER_SEEK, [&]() -> zip_int64_t {
        const zip_int64_t nova = zip_source_seek_compute_offset(
            arquivo.posicao(), arquivo.tamanho(), dados, n, &estado.erro);
        if (nova < 0) return -1;
        arquivo.posicionar(static_cast<uint64_t>(nova));
        return 0;
      });
    case ZIP_SOURCE_TELL_WRITE:
      return protegido(estado, estado.erro, ZIP_ER_TELL,
                       [&] { return static_cast<zip_int64_t>(arquivo.posicao()); });
    case ZIP_SOURCE_COMMIT_WRITE:
      return protegido(estado, estado.erro, ZIP_ER_WRITE, [&] {
        // The file is synchronized before the commit is reported, so zip_close succeeds only after
        // that.
        arquivo.sincronizar();
        return zip_int64_t{0};
      });
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&estado.erro, dados, n);
    case ZIP_SOURCE_FREE:
      // Estado belongs to ZipEscrita and is not freed here.
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
          ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
      zip_error_set(&estado.erro, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Copies the text before zip_error_fini releases the error's storage.
std::string zip_erro_texto(zip_error_t* erro) {
  std::string texto = zip_error_strerror(erro);
  zip_error_fini(erro);
  return texto;
}

}  // namespace

// The thread count is clamped to 1 to 8. Example: a hardware_concurrency of 0 gives 1, and 16
// gives 8.
ZipEscrita::ZipEscrita(ArquivoAberto& destino, std::size_t threads)
    : estado_(new Estado{destino}), threads_(std::clamp<std::size_t>(threads, 1, 8)) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* fonte = zip_source_function_create(destino_cb, estado_.get(), &erro);
  if (!fonte) falhar(zip_erro_texto(&erro));
  // With the target's STAT failing and ZIP_TRUNCATE, libzip starts a new, empty archive.
  za_ = zip_open_from_source(fonte, ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (!za_) {
    // The archive did not take the source, so it is freed here.
    zip_source_free(fonte);
    falhar(zip_erro_texto(&erro));
  }
  zip_error_fini(&erro);
}

ZipEscrita::~ZipEscrita() {
  // za_ is null after a successful concluir, so only an unfinished archive is discarded.
  if (za_) zip_discard(za_);
}

// Adds one entry, with a fixed time and either the given method or, for a source that compresses
// itself, the one it declares.
void ZipEscrita::adicionar(std::string_view nome, zip_source* fonte, MetodoZip metodo,
                           bool pre_comprimido) {
  const std::string n(nome);
  const zip_int64_t i = zip_file_add(za_, n.c_str(), fonte, ZIP_FL_ENC_UTF_8);
  if (i < 0) {
    // The entry was not added, so the source is freed; that runs fonte_cb's FREE, which deletes
    // its context.
    zip_source_free(fonte);
    falhar(zip_strerror(za_));
  }
  const auto indice = static_cast<zip_uint64_t>(i);
  // A source that compresses its own data keeps the default method: libzip then copies it as is.
  const bool ok = (pre_comprimido ||
                   zip_set_file_compression(
                       za_, indice, metodo == MetodoZip::deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                       metodo == MetodoZip::deflate ? nivel_deflate : 0) == 0) &&
                  zip_file_set_dostime(za_, indice, dos_hora_fixa, dos_data_fixa, 0) == 0;
  if (!ok) falhar(zip_strerror(za_));
}

namespace {
// The Fonte is moved into estado.fontes before the libzip source exists, so it stays owned even if
// creation fails; only the context is freed here on failure.
zip_source_t* fonte_criar(zip_t* za, ZipEscrita::Estado& estado, std::unique_ptr<Fonte> f) {
  auto* contexto = new FonteContexto{&estado, f.get()};
  estado.fontes.push_back(std::move(f));
  zip_source_t* fonte = zip_source_function(za, fonte_cb, contexto);
  if (!fonte) {
    delete contexto;
    falhar(zip_strerror(za));
  }
  return fonte;
}
}  // namespace

void ZipEscrita::adicionar_arquivo(std::string_view nome, const fs::path& origem,
                                   MetodoZip metodo) {
  // Deflate entries use the parallel source, which compresses them itself, and stored entries use
  // plain file reading.
  const bool deflate = metodo == MetodoZip::deflate;
  std::unique_ptr<Fonte> f;
  if (deflate) {
    f = std::make_unique<FonteDeflateParalelo>(origem, threads_);
  } else {
    f = std::make_unique<FonteArquivo>(origem);
  }
  // `deflate` is passed as pre_comprimido, because only the parallel source delivers compressed
  // bytes.
  adicionar(nome, fonte_criar(za_, *estado_, std::move(f)), metodo, deflate);
}

void ZipEscrita::adicionar_bytes(std::string_view nome, std::string bytes, MetodoZip metodo) {
  // Bytes in memory are left to libzip to compress by the method given.
  adicionar(nome, fonte_criar(za_, *estado_, std::make_unique<FonteBytes>(std::move(bytes))),
            metodo, false);
}

// zip_close drives every entry read and archive write. On failure, the first Falha a callback
// caught is rethrown as it was, which keeps its type (DiscoCheio for a full disk); only otherwise
// is libzip's text used. On failure za_ stays set, so the destructor discards the archive.
void ZipEscrita::concluir() {
  if (zip_close(za_) != 0) {
    if (estado_->falha) std::rethrow_exception(estado_->falha);
    falhar(zip_strerror(za_));
  }
  za_ = nullptr;
}

// ---- reading ----------------------------------------------------------------------------------

namespace {

// The reading side's source state. The libzip source owns it and deletes it on ZIP_SOURCE_FREE.
struct Origem {
  ArquivoAberto& arquivo;
  uint64_t tamanho = 0;
  uint64_t pos = 0;
  zip_error_t erro{};
  std::string falha;
};

// Serves libzip reads at any offset over the open file, with a position of its own; a Falha
// becomes a read error carrying errno.
zip_int64_t origem_cb(void* ud, void* dados, zip_uint64_t n, zip_source_cmd_t cmd) {
  auto& o = *static_cast<Origem*>(ud);
  try {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        o.pos = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // ler_em may return fewer than `n` bytes near the end, and 0 past it.
        const std::size_t k = o.arquivo.ler_em(dados, n, o.pos);
        o.pos += k;
        return static_cast<zip_int64_t>(k);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(dados);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE;
        st->size = o.tamanho;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t nova =
            zip_source_seek_compute_offset(o.pos, o.tamanho, dados, n, &o.erro);
        if (nova < 0) return -1;
        o.pos = static_cast<uint64_t>(nova);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(o.pos);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&o.erro, dados, n);
      case ZIP_SOURCE_FREE:
        // The source owns its Origem, so it is freed here.
        delete &o;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&o.erro, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const Falha&) {
    zip_error_set(&o.erro, ZIP_ER_READ, errno);
    return -1;
  }
}

// A little-endian number of `n` bytes at `o`.
uint64_t le(const std::string& d, std::size_t o, std::size_t n) {
  // Example: the bytes 0x34 0x12 with n = 2 give 0x1234.
  uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i)
    v |= uint64_t{static_cast<unsigned char>(d[o + i])} << (8 * i);
  return v;
}

// Shrinks to what was actually read, so callers compare the size to decide whether the data is
// there.
std::string ler_em(const ArquivoAberto& a, uint64_t posicao, std::size_t n) {
  std::string d(n, '\0');
  d.resize(a.ler_em(d.data(), n, posicao));
  return d;
}

// The first central-directory name holding a NUL byte. libzip shows such a name with a blank in
// place of the NUL, so the raw directory is read here; anything this simple reading cannot follow
// (libzip has already accepted the structure) is taken as no NUL.
std::optional<std::string> nome_com_nulo_procurar(const ArquivoAberto& a) {
  const uint64_t tamanho = a.tamanho();
  // The end record is 22 bytes and may be followed by a comment of up to 65535 bytes, so it lies
  // within the last 65557 bytes. A smaller file is read whole.
  const std::size_t cauda = static_cast<std::size_t>(std::min<uint64_t>(tamanho, 65535 + 22));
  const std::string fim = ler_em(a, tamanho - cauda, cauda);
  // The last match is used, since a signature can also occur earlier in the data.
  const std::size_t eocd = fim.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos || eocd + 22 > fim.size()) return std::nullopt;
  // Offset 10 holds the total number of entries, and offset 16 holds where the central directory
  // starts.
  uint64_t quantidade = le(fim, eocd + 10, 2);
  uint64_t inicio = le(fim, eocd + 16, 4);
  // When the large-file locator sits just before the end record, it points (offset 8) to the
  // 56-byte large-file end record. That record holds the count at offset 32 and the start at
  // offset 48.
  if (eocd >= 20 && fim.compare(eocd - 20, 4, std::string("PK\x06\x07", 4)) == 0) {
    const std::string z = ler_em(a, le(fim, eocd - 20 + 8, 8), 56);
    if (z.size() < 56 || z.compare(0, 4, std::string("PK\x06\x06", 4)) != 0) return std::nullopt;
    quantidade = le(z, 32, 8);
    inicio = le(z, 48, 8);
  }
  uint64_t p = inicio;
  for (uint64_t i = 0; i < quantidade; ++i) {
    const std::string h = ler_em(a, p, 46);
    if (h.size() < 46 || h.compare(0, 4, std::string("PK\x01\x02", 4)) != 0) return std::nullopt;
    // Each header is 46 bytes, followed by the name (length at 28), the extra field (30) and the
    // comment (32); the next header follows them.
    const auto n = static_cast<std::size_t>(le(h, 28, 2));
    const std::string nome = ler_em(a, p + 46, n);
    if (nome.size() < n) return std::nullopt;
    if (nome.find('\0') != std::string::npos) {
      std::string mostrado;
      // Example: the bytes a, NUL, b become the text a\0b.
      for (const char c : nome) mostrado += c == '\0' ? std::string("\\0") : std::string(1, c);
      return mostrado;
    }
    p += 46 + n + le(h, 30, 2) + le(h, 32, 2);
  }
  return std::nullopt;
}

}  // namespace

ZipLeitura::ZipLeitura(ArquivoAberto& origem) {
  // Deleted here only if the source cannot be created; afterwards it belongs to the source.
  auto* o = new Origem{origem};
  o->tamanho = origem.tamanho();
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* fonte = zip_source_function_create(origem_cb, o, &erro);
  if (!fonte) {
    delete o;
    falhar(zip_erro_texto(&erro));
  }
  za_ = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
  if (!za_) {
    zip_source_free(fonte);
    falhar(zip_erro_texto(&erro));
  }
  zip_error_fini(&erro);
  try {
    // Runs only after libzip has accepted the archive.
    nome_com_nulo_ = nome_com_nulo_procurar(origem);
  } catch (const Falha&) {
    // Unreadable here means libzip's reading stands.
  }
}

ZipLeitura::~ZipLeitura() {
  if (za_) zip_discard(za_);
}

uint64_t ZipLeitura::quantidade() const {
  const zip_int64_t n = zip_get_num_entries(za_, 0);
  // A negative count from libzip is reported as no entries.
  return n < 0 ? 0 : static_cast<uint64_t>(n);
}

std::string ZipLeitura::nome(uint64_t indice) const {
  const char* n = zip_get_name(za_, indice, ZIP_FL_ENC_GUESS);
  if (!n) falhar(zip_strerror(za_));
  return n;
}

uint64_t ZipLeitura::tamanho_declarado(uint64_t indice) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za_, indice, 0, &st) != 0) falhar(zip_strerror(za_));
  // Returns 0 when the archive does not give the size.
  return (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
}

std::optional<uint64_t> ZipLeitura::localizar(std::string_view nome) const {
  const std::string n(nome);
  const zip_int64_t i = zip_name_locate(za_, n.c_str(), ZIP_FL_ENC_GUESS);
  if (i < 0) return std::nullopt;
  return static_cast<uint64_t>(i);
}

bool ZipLeitura::ligacao(uint64_t indice) const {
  zip_uint8_t sistema = 0;
  zip_uint32_t atributos = 0;
  // The upper 16 bits of the external attributes hold the Unix mode when the entry was made on
  // Unix; any failure counts as not a link.
  if (zip_file_get_external_attributes(za_, indice, 0, &sistema, &atributos) != 0) return false;
  return sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & S_IFMT) == S_IFLNK;
}

void ZipLeitura::extrair(uint64_t indice, uint64_t limite, const std::string& texto_limite,
                         const std::function<void(const char*, std::size_t)>& escrever) const {
  // Reads the entry in 64 KiB chunks and checks the running total against `limite` before each
  // chunk is passed on. Example: with a limit of 100 and a first read of 150 bytes, it throws
  // before anything is written.
  zip_file_t* f = zip_fopen_index(za_, indice, 0);
  if (!f) falhar(zip_strerror(za_));
  // Closes the entry on every way out, including throws.
  struct Fechar {
    zip_file_t* f;
    ~Fechar() { zip_fclose(f); }
  } fechar{f};
  std::vector<char> buf(1 << 16);
  uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(f, buf.data(), buf.size());
    // A CRC-32 mismatch shows up as a read error at the end of the data, and it gets the message
    // about a damaged backup.
    if (n < 0 && zip_error_code_zip(zip_file_get_error(f)) == ZIP_ER_CRC) {
      falhar(fmt::format("O arquivo de backup está danificado ({}).", nome(indice)));
    }
    if (n < 0) falhar(zip_file_strerror(f));
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > limite) falhar(texto_limite);
    escrever(buf.data(), static_cast<std::size_t>(n));
  }
}

// Gathers the whole entry into one string through extrair, with the same limit.
std::string ZipLeitura::ler(uint64_t indice, uint64_t limite,
                            const std::string& texto_limite) const {
  std::string conteudo;
  extrair(indice, limite, texto_limite,
          [&](const char* p, std::size_t n) { conteudo.append(p, n); });
  return conteudo;
}

}  // namespace zantu
