#include "platform/sdl/sdl_texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <cstring>

#include "platform/core/log.h"

namespace db::sdl {

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr int kMaxRastersPerImage = 6;
constexpr std::uint64_t kUnusedFrames = 180;

bool EndsWithSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".svg";
}

// The one colour of every pixel of `s`, if it has one (alpha 0 counts as one colour whatever the rest).
// Compared as raw 32-bit pixels in the surface's own format, so most images stop at their first edge.
std::optional<SDL_Color> UniformColour(SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0 || s->format->BytesPerPixel != 4) return std::nullopt;
  bool locked = SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0;
  const auto* rows = static_cast<const unsigned char*>(s->pixels);
  const Uint32 amask = s->format->Amask;
  Uint32 first = 0;
  std::memcpy(&first, rows, 4);
  bool clear = amask != 0 && (first & amask) == 0;
  bool same = true;
  for (int y = 0; y < s->h && same; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(rows + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint32 p = row[x];
      if (p != first && !(clear && (p & amask) == 0)) {
        same = false;
        break;
      }
    }
  }
  if (locked) SDL_UnlockSurface(s);
  if (!same) return std::nullopt;
  if (clear) return SDL_Color{0, 0, 0, 0};
  SDL_Color c{0, 0, 0, 255};
  SDL_GetRGBA(first, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace

struct TextureCache::Entry {
  struct Raster {
    int width = 0;
    int height = 0;
    SDL_Texture* texture = nullptr;
    std::uint64_t lastUsed = 0;
    std::optional<SDL_Color> uniform;  // every pixel this colour
  };

  std::shared_ptr<bool> alive;  // the owning cache's token
  std::uint64_t textureId = 0;
  bool isSvg = false;
  bool loaded = false;
  bool failed = false;
  std::string bytes;  // SVG source
  int nativeWidth = 0;
  int nativeHeight = 0;
  std::vector<Raster> rasters;  // image rasterisations; one entry (the target) for render textures
  SDL_Texture* target = nullptr;
  bool opaque = false;
  std::optional<SDL_Color> targetUniform;  // the render texture's one colour, while it has one
  std::uint64_t lastNewRaster = 0;  // frame of the latest rasterisation, to spot a size being animated
  bool everRasterised = false;

  void DestroyAll() {
    if (alive && *alive) {
      for (Raster& r : rasters)
        if (r.texture) SDL_DestroyTexture(r.texture);
      if (target) SDL_DestroyTexture(target);
    }
    rasters.clear();
    target = nullptr;
  }
  ~Entry() { DestroyAll(); }
};

TextureCache::TextureCache(SDL_Renderer* renderer) : alive_(std::make_shared<bool>(true)), renderer_(renderer) {}

TextureCache::~TextureCache() {
  for (auto& w : entries_)
    if (auto e = w.lock()) e->DestroyAll();
  *alive_ = false;
}

TextureCache::Entry* TextureCache::EntryFor(Texture& texture) {
  auto* existing = static_cast<Entry*>(texture.backendData.get());
  if (existing && existing->alive == alive_ && existing->textureId == texture.id()) return existing;
  auto e = std::make_shared<Entry>();
  e->alive = alive_;
  e->textureId = texture.id();
  texture.backendData = e;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const std::weak_ptr<Entry>& w) { return w.expired(); }),
                 entries_.end());
  entries_.push_back(e);
  return e.get();
}

SDL_Surface* TextureCache::RasteriseSvg(const std::string& bytes, int width, int height, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
  SDL_RWclose(rw);
  if (!s) error = IMG_GetError();
  return s;
}

SDL_Texture* TextureCache::Target(RenderTexture& texture) {
  Entry* e = EntryFor(texture);
  int w = std::max(1, texture.width()), h = std::max(1, texture.height());
  if (e->target) {
    int tw = 0, th = 0;
    SDL_QueryTexture(e->target, nullptr, nullptr, &tw, &th);
    if (tw == w && th == h) return e->target;
    SDL_DestroyTexture(e->target);
    e->target = nullptr;
  }
  e->target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!e->target) {
    if (!e->failed) Log::Error(std::string("cannot create a render texture: ") + SDL_GetError());
    e->failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(e->target, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(e->target, SDL_ScaleModeLinear);
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, e->target);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, previous);
  e->opaque = false;
  e->targetUniform = SDL_Color{0, 0, 0, 0};
  texture.Create();
  return e->target;
}

void TextureCache::SetOpaque(RenderTexture& texture, bool opaque) { EntryFor(texture)->opaque = opaque; }

void TextureCache::SetUniform(RenderTexture& texture, std::optional<SDL_Color> colour) {
  EntryFor(texture)->targetUniform = colour;
}

bool TextureCache::IsOpaque(Texture& texture) {
  if (texture.kind() != Texture::Kind::Render) return false;
  auto* e = static_cast<Entry*>(texture.backendData.get());
  return e && e->alive == alive_ && e->textureId == texture.id() && e->target && e->opaque;
}

SDL_Texture* TextureCache::ForDrawing(Texture& texture, float pixelWidth, float pixelHeight,
                                      std::optional<SDL_Color>* uniform) {
  if (uniform) uniform->reset();
  if (texture.kind() == Texture::Kind::Render) {
    SDL_Texture* t = Target(static_cast<RenderTexture&>(texture));
    if (t && uniform) *uniform = EntryFor(texture)->targetUniform;
    return t;
  }
  Entry* e = EntryFor(texture);
  auto use = [&](Entry::Raster& r) {
    r.lastUsed = frame_;
    if (uniform) *uniform = r.uniform;
    return r.texture;
  };
  if (e->failed) return nullptr;
  if (!e->loaded) {
    e->loaded = true;
    e->isSvg = EndsWithSvg(texture.path);
    if (e->isSvg) {
      std::ifstream in(texture.path, std::ios::binary);
      std::ostringstream ss;
      if (in) ss << in.rdbuf();
      e->bytes = ss.str();
      e->nativeWidth = texture.width();
      e->nativeHeight = texture.height();
      if (e->bytes.empty() || e->nativeWidth <= 0 || e->nativeHeight <= 0) {
        Log::Error("cannot read image " + texture.path);
        e->failed = true;
        return nullptr;
      }
    } else {
      SDL_Surface* s = nullptr;
      if (texture.encoded && !texture.encoded->empty()) {
        const std::vector<std::uint8_t>& bytes = *texture.encoded;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        s = rw ? IMG_Load_RW(rw, 1) : nullptr;
      } else {
        s = IMG_Load(texture.path.c_str());
      }
      if (!s) {
        Log::Error("cannot read image " + (texture.path.empty() ? texture.name : texture.path) + ": " + IMG_GetError());
        e->failed = true;
        return nullptr;
      }
      SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
      e->nativeWidth = s->w;
      e->nativeHeight = s->h;
      std::optional<SDL_Color> one = UniformColour(s);
      SDL_FreeSurface(s);
      if (!t) {
        e->failed = true;
        return nullptr;
      }
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      e->rasters.push_back({e->nativeWidth, e->nativeHeight, t, frame_, one});
    }
  }
  if (!e->isSvg) return use(e->rasters.front());

  // Rasterised at exactly the drawn size, so SDL can copy it pixel for pixel (much faster than scaling in
  // software, and sharper). While a size keeps changing (a scale tween) the sizes are rounded up to an
  // eighth of an octave instead, so an animation does not rasterise every frame.
  float sx = pixelWidth / static_cast<float>(e->nativeWidth);
  float sy = pixelHeight / static_cast<float>(e->nativeHeight);
  float s = std::max({sx, sy, 1.0f / 64.0f});
  bool animating = e->everRasterised && frame_ - e->lastNewRaster < 10;
  auto side = [](int native, float scale) {
    return std::clamp(static_cast<int>(std::ceil(static_cast<float>(native) * scale - 1e-3f)), 1, kMaxRasterSide);
  };
  // The exact size, when it is already there, wins even while animating (the same frame drawn again
  // picks the same raster).
  for (auto& r : e->rasters) {
    if (r.width == side(e->nativeWidth, s) && r.height == side(e->nativeHeight, s)) return use(r);
  }
  if (animating) s = std::exp2(std::ceil(std::log2(s) * 8.0f) / 8.0f);
  int w = side(e->nativeWidth, s);
  int h = side(e->nativeHeight, s);
  Entry::Raster* best = nullptr;
  for (auto& r : e->rasters) {
    if (r.width == w && r.height == h) return use(r);
    // While animating, any raster a little larger will do.
    if (animating && r.width >= w && r.height >= h && r.width <= w * 1.2f + 1 && (!best || r.width < best->width))
      best = &r;
  }
  if (best) return use(*best);
  e->lastNewRaster = frame_;
  e->everRasterised = true;
  ++rastersMade_;
  std::string error;
  SDL_Surface* surf = RasteriseSvg(e->bytes, w, h, error);
  if (!surf) {
    Log::Error("cannot rasterise " + texture.path + ": " + error);
    e->failed = true;
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surf);
  std::optional<SDL_Color> one = UniformColour(surf);
  SDL_FreeSurface(surf);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (static_cast<int>(e->rasters.size()) >= kMaxRastersPerImage) {
    auto oldest = std::min_element(e->rasters.begin(), e->rasters.end(),
                                   [](const Entry::Raster& a, const Entry::Raster& b) { return a.lastUsed < b.lastUsed; });
    SDL_DestroyTexture(oldest->texture);
    e->rasters.erase(oldest);
  }
  e->rasters.push_back({w, h, t, frame_, one});
  return use(e->rasters.back());
}

void TextureCache::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto& weak : entries_) {
    auto e = weak.lock();
    if (!e || !e->isSvg) continue;
    e->rasters.erase(std::remove_if(e->rasters.begin(), e->rasters.end(),
                                    [&](Entry::Raster& r) {
                                      if (frame_ - r.lastUsed < kUnusedFrames) return false;
                                      SDL_DestroyTexture(r.texture);
                                      return true;
                                    }),
                     e->rasters.end());
  }
}

std::size_t TextureCache::rasterCount() const {
  std::size_t n = 0;
  for (auto& weak : entries_)
    if (auto e = weak.lock()) n += e->rasters.size();
  return n;
}

}  // namespace db::sdl
