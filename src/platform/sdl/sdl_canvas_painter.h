// Draws the UI canvas over the picture: images (simple, sliced, filled horizontally, vertically or
// radially), texts and UI particles, in the order the canvas lists them.
#pragma once

#include <vector>

#include "platform/sdl/sdl_geometry.h"
#include "platform/media/ui.h"

struct SDL_Renderer;

namespace db::sdl {

class TextureCache;
class TextCache;
class SdlRenderer;

class CanvasPainter {
 public:
  CanvasPainter(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts, SdlRenderer& world);

  // Builds what every UI item of `scene` draws on a target of `width` × `height` pixels and hands each
  // to the world renderer as one item of the frame. Returns how many items draw something.
  int Collect(const Scene& scene, int width, int height);

 private:
  void AddImage(const UiDrawItem& item, const Matrix2D& toPixels, Batch& out);
  void AddText(const UiDrawItem& item, const Matrix2D& toPixels, Batch& out);

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  TextCache& texts_;
  SdlRenderer& world_;
};

}  // namespace db::sdl
