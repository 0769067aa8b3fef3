// Where the game's own read-only files are: the pictures, sprites and avatars (content/) and the sounds
// synthesised at build time (sounds/). They sit one fixed, relative step from the running binary:
// <prefix>/share/games/doodlebloom beside <prefix>/games/doodlebloom when installed, and
// <build>/share/games/doodlebloom beside <build>/bin in the build tree. So the build tree, an installed
// game moved to another prefix and the package all find them, with no path compiled in.
//
// This is the one place that decides the default; a content folder named on the command line replaces
// the content folder only.
#pragma once

#include <filesystem>
#include <string_view>

namespace db {

class GameFiles {
 public:
  // The folder of the running program (read from /proc/self/exe). When that cannot be read, the
  // current folder, so a relative step still means something.
  static std::filesystem::path BinaryDir();
  // The step from BinaryDir() to Root(), as the build configured it ("../share/games/doodlebloom").
  static std::string_view FromBinary();
  // BinaryDir() / FromBinary(), normalised. It may not exist (a binary copied away on its own); callers
  // that load from it report the missing path.
  static std::filesystem::path Root();
  static std::filesystem::path ContentDir();  // Root() / "content"
  static std::filesystem::path SoundDir();    // Root() / "sounds"
};

}  // namespace db
