// What build of the game this is, for --version and bug reports.
#pragma once

#include <string>

namespace db {

class BuildInfo {
 public:
  // "doodlebloom 1.0.0", with " (git <describe>)" added when the build was made from a git checkout.
  static std::string VersionLine();
  // `git describe --tags --always --dirty` of the checkout at build time; empty outside a checkout.
  static std::string GitDescribe();
};

}  // namespace db
