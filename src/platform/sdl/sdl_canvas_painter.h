// Draws the UI canvas over the picture: images (simple, sliced, filled horizontally, vertically or
// radially), texts and UI particles, in the order the canvas lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/sdl_geometry.h"
#include "platform/sdl/sdl_text_cache.h"
#include "platform/sdl/sdl_texture_cache.h"
#include "platform/media/ui.h"

struct SDL_Renderer;

namespace db::sdl {

class TextCache;
class SdlRenderer;

class CanvasPainter {
 public:
  CanvasPainter(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts, SdlRenderer& world);

  // Builds what every UI item of `scene` draws on a target of `width` × `height` pixels and hands each
  // to the world renderer as one item of the frame. An image or text whose inputs (place, rectangle,
  // colour, sprite and its texture, fill and slices; string, size, weight, alignment, wrap) are the
  // ones of last frame, and whose textures the caches still hand out, is not built again: the renderer
  // draws last frame's batches. Returns how many items draw something.
  int Collect(const Scene& scene, int width, int height);

 private:
  // What an element was last built from, and the textures the caches handed it.
  struct TextLookup {
    std::string text;
    int pixelSize = 0;
    bool bold = false;
    int wrap = 0;
    TextCache::Align align = TextCache::Align::Left;
    SDL_Texture* result = nullptr;
  };
  struct Built {
    std::uint64_t frame = 0;
    std::vector<std::uint32_t> inputs;
    std::vector<TextureCache::Lookup> images;
    std::vector<TextLookup> texts;
    std::vector<SDL_Texture*> textures;  // of its batches
  };

  void AddImage(const UiDrawItem& item, const Matrix2D& toPixels, Batch& out);
  void AddText(const UiDrawItem& item, const Matrix2D& toPixels, Batch& out);
  // The inputs of an image or text item drawn through `toPixels` (empty for anything else).
  static void InputsOf(const UiDrawItem& item, const Matrix2D& toPixels, std::vector<std::uint32_t>& out);
  // Whether the caches still hand out what `b` was built with (and keep its scaled copies).
  bool TexturesHold(const Built& b);

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  TextCache& texts_;
  SdlRenderer& world_;
  UiDrawList list_;
  std::unordered_map<const void*, Built> built_;  // by element
  std::uint64_t frame_ = 0;                        // collections so far
  Built* building_ = nullptr;                      // the element being built: lookups go here
  std::vector<std::uint32_t> inputs_;              // scratch
};

}  // namespace db::sdl
