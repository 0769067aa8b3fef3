// The GPU side of textures: SVG images rasterised by SDL2_image at the size they are drawn (kept in a few
// size buckets so a scale tween does not rasterise every frame), other images loaded once, and render
// textures as SDL target textures. Everything lives in the Texture's backendData and is destroyed with
// the cache, so textures that outlive the backend (the render-texture pool is process-wide) never touch
// a dead renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace db::sdl {

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* renderer);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture to draw `texture` with when it covers about `pixelWidth` × `pixelHeight` pixels of the
  // target. Render textures come back as they are; nullptr when the image cannot be loaded (logged once).
  SDL_Texture* ForDrawing(Texture& texture, float pixelWidth, float pixelHeight);
  // The SDL target texture of a render texture, made (cleared to transparent) on first use.
  SDL_Texture* Target(RenderTexture& texture);

  // Rasterises an SVG file at exactly `width` × `height` (fit inside, aspect kept); the caller frees it.
  static SDL_Surface* RasteriseSvg(const std::string& bytes, int width, int height, std::string& error);

  // Whether every pixel of a render texture is known to be opaque: cleared opaque and since painted only
  // with blending, which keeps it so. Drawing it then needs no blending.
  void SetOpaque(RenderTexture& texture, bool opaque);
  bool IsOpaque(Texture& texture);

  // Frees rasterisations that were not drawn for a while.
  void EndFrame();
  std::uint64_t frame() const { return frame_; }
  std::size_t rasterCount() const;

 private:
  struct Entry;
  Entry* EntryFor(Texture& texture);
  std::shared_ptr<bool> alive_;
  SDL_Renderer* renderer_;
  std::vector<std::weak_ptr<Entry>> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace db::sdl
