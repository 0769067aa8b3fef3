// Writes a picture in the level file format (docs/levels.md), and a small SVG icon of it: its areas in
// their right colours under its outlines.
#pragma once

#include <string>

#include "game/level_loader.h"

namespace db {

class PictureWriter {
 public:
  PictureWriter() = delete;

  // The picture as level JSON. Control points carry what the loader needs to rebuild them exactly:
  // broken points their position, smooth points their position and tangentOut.
  static std::string ToJson(const Picture& picture);

  // An icon of `size` pixels square.
  static std::string IconSvg(const Picture& picture, int size = 128);
};

}  // namespace db
