// Where the player's data lives: --data-dir, else $XDG_DATA_HOME/doodlebloom, else
// ~/.local/share/doodlebloom. Created on first use.
#pragma once

#include <filesystem>
#include <string>

namespace db {

// The folder to use, before it is created. `explicitDir` is --data-dir (empty when not given).
std::filesystem::path ResolveDataDir(const std::string& explicitDir);
// Creates the folder and checks that a file can be written in it. False with `error` naming the folder
// and the reason.
bool PrepareDataDir(const std::filesystem::path& dir, std::string& error);

}  // namespace db
