#pragma once
// One program per data folder. The program (and the test harness) holds this lock from before the
// database opens until the process ends; the system drops it when the process dies, however it
// dies (a kill, a power cut), so a folder is never left locked by a program that is gone.
//
// It is not the backup's lock (TravaPasta on the folder itself): that one is taken and released
// around each backup or restore, this one, on a file of its own, for the whole life of the process.
#include <filesystem>
#include <optional>
#include <string_view>

#include "nucleo/plataforma.hpp"

namespace zantu {

// The lock's file in the data folder.
inline constexpr std::string_view trava_programa_arquivo = "zantu-os.trava";

class TravaPrograma {
 public:
  // Takes the lock when no other process holds it (never waits); nullopt when one does. The file
  // is created (mode 0600) when missing. Throws Falha naming the file, with the system's message,
  // when it cannot be opened or locked.
  static std::optional<TravaPrograma> tentar(const std::filesystem::path& pasta_dados);

 private:
  explicit TravaPrograma(TravaPasta trava) : trava_(std::move(trava)) {}
  TravaPasta trava_;
};

}  // namespace zantu
