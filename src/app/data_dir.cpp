/*
 * Picks the player's data folder and proves it usable. ResolveDataDir only computes a path;
 * PrepareDataDir then creates it and writes a probe file, which GameApp does before it opens the
 * lock file, the log and the store there.
 */
#include "app/data_dir.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace db {

std::filesystem::path ResolveDataDir(const std::string& explicitDir) {
  if (!explicitDir.empty()) return std::filesystem::path(explicitDir);
  // A variable set to an empty string counts as unset, and the next choice is tried.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "doodlebloom";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "doodlebloom";
  return std::filesystem::current_path() / "doodlebloom-data";
}

bool PrepareDataDir(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create the data folder " + dir.string() + ": " + ec.message();
    return false;
  }
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "the data folder " + dir.string() + " is not a folder";
    return false;
  }
  // Probe with a real write: permissions alone do not tell (read-only mounts, root on a locked folder).
  auto probe = dir / (".write-test-" + std::to_string(::getpid()));
  {
    std::ofstream out(probe, std::ios::trunc);
    out << "ok";
    // The two bytes may still sit in the stream's buffer; without the flush, a full disk could go
    // unnoticed by the check below.
    out.flush();
    if (!out) {
      error = "cannot write in the data folder " + dir.string();
      std::filesystem::remove(probe, ec);
      return false;
    }
  }
  std::filesystem::remove(probe, ec);
  return true;
}

}  // namespace db
