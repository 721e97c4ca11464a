/*
 * Creates a randomly named folder under the system temporary directory and removes it with its
 * contents on destruction, ignoring errors so the destructor never throws. Copying is deleted, so
 * each folder has a single owner.
 */
#pragma once
// A fresh data folder per test, removed afterwards.
#include <filesystem>
#include <random>
#include <string>

namespace zantu::teste {

class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::random_device rd;
    caminho_ = std::filesystem::temp_directory_path() /
               ("zantu-teste-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(caminho_);
  }
  ~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::remove_all(caminho_, ec);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  std::filesystem::path caminho_;
};

}  // namespace zantu::teste
