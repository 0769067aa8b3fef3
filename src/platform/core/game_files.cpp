/*
 * Derives the game's folders by path arithmetic from the running executable's location, worked out
 * afresh on each call.
 */
#include "platform/core/game_files.h"

#include <system_error>

namespace db {

std::filesystem::path GameFiles::BinaryDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

std::string_view GameFiles::FromBinary() {
#ifdef DB_GAME_FILES_FROM_BINARY
  return DB_GAME_FILES_FROM_BINARY;
#else
  return "../share/games/doodlebloom";
#endif
}

// Normalising is purely textual and never touches the disk: /opt/bin with
// ../share/games/doodlebloom becomes /opt/share/games/doodlebloom.
std::filesystem::path GameFiles::Root() { return (BinaryDir() / FromBinary()).lexically_normal(); }

std::filesystem::path GameFiles::ContentDir() { return Root() / "content"; }

std::filesystem::path GameFiles::SoundDir() { return Root() / "sounds"; }

}  // namespace db
