// A gallery picture drawn small, from its own data: its areas filled (white as line art, or with their
// preset first colour once finished) in stacking order, its outlines and decoration lines in ink over
// them, and its decoration sprites, fitted into a square texture. The gallery list and the already-done
// panel show these.
#pragma once

#include <vector>

#include "platform/render/render.h"
#include "platform/core/types.h"

namespace db {

class LevelController;

class PictureThumbnail {
 public:
  PictureThumbnail() = delete;

  static constexpr Rgba kPaper{1.0f, 1.0f, 1.0f, 1.0f};      // an area not coloured yet
  static constexpr Rgba kClear{1.0f, 1.0f, 1.0f, 0.0f};      // around the picture: the card shows through
  static constexpr Rgba kInk{0.16f, 0.14f, 0.2f, 1.0f};
  // Ink width in picture units (an outline is 2 units wide in play) and the margin around the picture
  // as a share of the side.
  static constexpr float kInkWidth = 2.2f;
  static constexpr float kMargin = 0.06f;

  // One decoration sprite as a textured quad in target pixels.
  struct SpriteQuad {
    Mesh mesh;
    std::shared_ptr<Texture> texture;
  };

  // What is drawn, in target pixels (y up), for a square target of `size` pixels: the filled areas,
  // then the ink, then the sprites.
  struct Drawing {
    Mesh fills;
    Mesh ink;
    std::vector<SpriteQuad> sprites;
  };

  // The picture of a level object (its splines as laid out at the origin). `finished`: areas in their
  // first colour; otherwise white.
  static Drawing Draw(const LevelController& level, bool finished, int size);

  // Draws `drawing` into `target` (cleared to transparent first) through the current render device, and
  // restores the device's previous target.
  static void Render(const Drawing& drawing, RenderTexture& target);
};

}  // namespace db
