#include "platform/sdl/sdl_texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <cstring>

#include "platform/core/log.h"
#include "platform/sdl/sdl_draw_lanes.h"
#include "platform/sdl/sdl_geometry.h"

namespace db::sdl {

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr int kMaxRastersPerImage = 6;
constexpr std::uint64_t kUnusedFrames = 180;
constexpr std::size_t kPoolCount = 1024;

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

std::uint64_t PrescaleKey(SDL_Texture* source, const SDL_Rect& region, int width, int height) {
  std::uint64_t serial = TextureSerial(source);
  const int words[6] = {region.x, region.y, region.w, region.h, width, height};
  return MixWords(MixWords(kHashSeed, &serial, sizeof serial), words, sizeof words);
}

}  // namespace

struct TextureCache::Raster {
  int width = 0;
  int height = 0;
  SDL_Texture* texture = nullptr;
  std::uint64_t lastUsed = 0;
  std::optional<SDL_Color> uniform;  // every pixel this colour
  // When every pixel of the rasterised surface is this same 32-bit value in this format (one colour, not
  // clear), the raster is that surface filled: a pooled one keeps just that, and is made again by a fill.
  Uint32 solidFormat = SDL_PIXELFORMAT_UNKNOWN;
  Uint32 solidPixel = 0;
};

// A raster an image dropped: which SVG (its bytes, shared with the images that read them) at which size.
struct TextureCache::Pooled {
  std::shared_ptr<const std::string> svg;
  std::uint64_t svgHash = 0;
  Raster raster;
  std::size_t bytes = 0;
};

struct TextureCache::Entry {
  using Raster = TextureCache::Raster;

  std::shared_ptr<bool> alive;  // the owning cache's token
  DrawLanes* lanes = nullptr;    // the owning cache's, while it lives
  TextureCache* cache = nullptr;
  std::uint64_t textureId = 0;
  bool isSvg = false;
  bool loaded = false;
  bool failed = false;
  std::shared_ptr<const std::string> svg;  // SVG source
  std::uint64_t svgHash = 0;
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
      for (Raster& r : rasters) lanes->Destroy(r.texture);
      lanes->Destroy(target);
    }
    rasters.clear();
    target = nullptr;
  }
  // An image that goes while its cache lives leaves its rasters to the pool (the next image of the
  // same file takes them back).
  ~Entry() {
    if (alive && *alive)
      for (Raster& r : rasters) cache->Pool(*this, r);
    rasters.clear();
    DestroyAll();
  }
};

TextureCache::TextureCache(DrawLanes& lanes, std::size_t poolBytesPerLane)
    : alive_(std::make_shared<bool>(true)),
      lanes_(lanes),
      renderer_(lanes.renderer(0)),
      poolBytes_(poolBytesPerLane * static_cast<std::size_t>(lanes.count())) {}

TextureCache::~TextureCache() {
  for (auto& [key, p] : prescaled_) lanes_.Destroy(p.texture);
  for (Pooled& p : pool_) lanes_.Destroy(p.raster.texture);
  for (auto& w : entries_)
    if (auto e = w.lock()) e->DestroyAll();
  *alive_ = false;
}

TextureCache::Entry* TextureCache::EntryFor(Texture& texture) {
  auto* existing = static_cast<Entry*>(texture.backendData.get());
  if (existing && existing->alive == alive_ && existing->textureId == texture.id()) return existing;
  auto e = std::make_shared<Entry>();
  e->alive = alive_;
  e->lanes = &lanes_;
  e->cache = this;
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
    lanes_.Destroy(e->target);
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
  const std::function<void(SDL_Renderer*, int)> clear = [](SDL_Renderer* r, int) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
  };
  lanes_.MirrorBlank(e->target, &clear);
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
      auto svg = std::make_shared<std::string>(ss.str());
      e->svgHash = MixWords(kHashSeed, svg->data(), svg->size());
      e->svg = std::move(svg);
      e->nativeWidth = texture.width();
      e->nativeHeight = texture.height();
      if (e->svg->empty() || e->nativeWidth <= 0 || e->nativeHeight <= 0) {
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
      if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        lanes_.Mirror(t, s);
      }
      SDL_FreeSurface(s);
      if (!t) {
        e->failed = true;
        return nullptr;
      }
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
  Entry::Raster made;
  if (!MakeRaster(*e, texture, w, h, made)) return nullptr;
  if (static_cast<int>(e->rasters.size()) >= kMaxRastersPerImage) {
    // The oldest goes, unless it was handed out this frame: what was built with it is still to be
    // drawn. An image drawn at more sizes than that in one frame keeps them all until they age out.
    auto oldest = std::min_element(e->rasters.begin(), e->rasters.end(),
                                   [](const Entry::Raster& a, const Entry::Raster& b) { return a.lastUsed < b.lastUsed; });
    if (oldest->lastUsed < frame_) {
      Pool(*e, *oldest);
      e->rasters.erase(oldest);
    }
  }
  e->rasters.push_back(made);
  return use(e->rasters.back());
}

bool TextureCache::MakeRaster(Entry& e, const Texture& texture, int width, int height, Raster& out) {
  const auto start = std::chrono::steady_clock::now();
  ++rastersMade_;
  out = Raster{width, height, nullptr, frame_, std::nullopt};
  for (auto it = pool_.begin(); it != pool_.end(); ++it) {
    if (it->svgHash != e.svgHash || it->raster.width != width || it->raster.height != height) continue;
    if (it->svg != e.svg && *it->svg != *e.svg) continue;
    const Raster kept = it->raster;
    pooledBytes_ -= it->bytes;
    pool_.erase(it);
    SDL_Surface* surf = nullptr;
    if (!kept.texture) {
      // A one-colour raster: the surface rasterising gave, filled with its one pixel value.
      surf = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kept.solidFormat);
      if (!surf || SDL_FillRect(surf, nullptr, kept.solidPixel) != 0) {
        SDL_FreeSurface(surf);
        break;  // rasterised after all
      }
    }
    out = kept;
    out.lastUsed = frame_;
    if (surf) {
      out.texture = TextureOf(surf);
      SDL_FreeSurface(surf);
    }
    rasterSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out.texture != nullptr;
  }
  ++rasterisations_;
  std::string error;
  SDL_Surface* surf = RasteriseSvg(*e.svg, width, height, error);
  if (!surf) {
    Log::Error("cannot rasterise " + texture.path + ": " + error);
    e.failed = true;
    return false;
  }
  out.uniform = UniformColour(surf);
  if (out.uniform && out.uniform->a != 0) {
    // Not clear, so every pixel is the first one, bit for bit (see UniformColour).
    out.solidFormat = surf->format->format;
    std::memcpy(&out.solidPixel, surf->pixels, sizeof out.solidPixel);
  }
  out.texture = TextureOf(surf);
  SDL_FreeSurface(surf);
  rasterSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out.texture != nullptr;
}

SDL_Texture* TextureCache::TextureOf(SDL_Surface* pixels) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, pixels);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  lanes_.Mirror(t, pixels);
  return t;
}

void TextureCache::Pool(const Entry& e, Raster& raster) {
  SDL_Texture* kept = raster.texture;
  raster.texture = nullptr;
  // A one-colour raster is made again by a fill: the pool keeps none of its pixels.
  const bool solid = raster.solidFormat != SDL_PIXELFORMAT_UNKNOWN;
  const std::size_t bytes = solid ? 0
                                  : static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height) *
                                        4 * static_cast<std::size_t>(lanes_.count());
  const std::size_t largest =
      std::min(poolBytes_, kPoolLargestPerLane * static_cast<std::size_t>(lanes_.count()));
  if (solid || !e.svg || bytes > largest) {
    lanes_.Destroy(kept);
    kept = nullptr;
  }
  if (!e.svg || (!kept && !solid)) return;
  pool_.push_front({e.svg, e.svgHash, raster, bytes});
  pool_.front().raster.texture = kept;
  pooledBytes_ += bytes;
  // One-colour rasters hold no pixels: their count is bounded too, so a search stays short.
  while (pooledBytes_ > poolBytes_ || pool_.size() > kPoolCount) {
    lanes_.Destroy(pool_.back().raster.texture);
    pooledBytes_ -= pool_.back().bytes;
    pool_.pop_back();
  }
}

TextureCache::Lookup TextureCache::LookUp(Texture& texture, float pixelWidth, float pixelHeight) {
  Lookup l;
  l.texture = &texture;
  l.pixelWidth = pixelWidth;
  l.pixelHeight = pixelHeight;
  l.result = ForDrawing(texture, pixelWidth, pixelHeight, &l.uniform);
  l.opaque = IsOpaque(texture);
  return l;
}

bool TextureCache::StillHolds(const Lookup& l) {
  std::optional<SDL_Color> uniform;
  if (ForDrawing(*l.texture, l.pixelWidth, l.pixelHeight, &uniform) != l.result) return false;
  if (uniform.has_value() != l.uniform.has_value()) return false;
  if (uniform && std::memcmp(&*uniform, &*l.uniform, sizeof(SDL_Color)) != 0) return false;
  return IsOpaque(*l.texture) == l.opaque;
}

SDL_Texture* TextureCache::Prescaled(SDL_Texture* source, const SDL_Rect& region, int width, int height) {
  if (!source || region.w <= 0 || region.h <= 0 || width <= 0 || height <= 0) return nullptr;
  if (width > kMaxRasterSide || height > kMaxRasterSide) return nullptr;
  auto [it, added] = prescaled_.try_emplace(PrescaleKey(source, region, width, height));
  Prescale& p = it->second;
  p.source = TextureSerial(source);
  const bool steady = !added && p.lastUsed + 1 >= frame_;
  p.lastUsed = frame_;
  if (p.texture) {
    if (steady) p.transient = false;
    return p.texture;
  }
  // On several lanes a copy is made at once, for this frame (see UseScaledCopies).
  if (!steady && lanes_.count() == 1) return nullptr;
  p.transient = !steady;
  if (p.transient) transient_.push_back(it->first);
  Uint32 format = 0;
  if (SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // The copy is SDL's own stretch: the source's region, unblended and unmodulated, into a target of
  // the source's pixel format (so the stretch writes it directly, as it writes its own scratch copy
  // when it blits stretched, and the tint is applied by the blit from it as before). Each lane makes
  // its own from its copy of the source, the same way.
  std::vector<char> copied(static_cast<std::size_t>(lanes_.count()), 0);
  const std::function<void(SDL_Renderer*, int)> stretch = [&](SDL_Renderer* renderer, int lane) {
    SDL_Texture* from = lanes_.Copy(source, lane);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(from, &blend);
    SDL_GetTextureColorMod(from, &r, &g, &b);
    SDL_GetTextureAlphaMod(from, &a);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(from, 255, 255, 255);
    SDL_SetTextureAlphaMod(from, 255);
    SDL_Rect whole{0, 0, width, height};
    copied[static_cast<std::size_t>(lane)] = SDL_RenderCopy(renderer, from, &region, &whole) == 0;
    SDL_SetTextureBlendMode(from, blend);
    SDL_SetTextureColorMod(from, r, g, b);
    SDL_SetTextureAlphaMod(from, a);
  };
  lanes_.MirrorBlank(t, &stretch);
  if (std::find(copied.begin(), copied.end(), 0) != copied.end()) {
    lanes_.Destroy(t);
    return nullptr;
  }
  p.texture = t;
  copyKeys_[t] = it->first;
  return t;
}

std::unordered_map<std::uint64_t, TextureCache::Prescale>::iterator TextureCache::DropCopy(
    std::unordered_map<std::uint64_t, Prescale>::iterator it) {
  if (it->second.texture) {
    copyKeys_.erase(it->second.texture);
    lanes_.Destroy(it->second.texture);
  }
  return prescaled_.erase(it);
}

bool TextureCache::TouchCopy(SDL_Texture* texture) {
  auto it = copyKeys_.find(texture);
  if (it == copyKeys_.end()) return false;
  prescaled_[it->second].lastUsed = frame_;
  return true;
}

void TextureCache::UseScaledCopies(std::vector<Batch>& batches) {
  if (batches.empty()) return;
  const Batch& in = batches.back();
  if (!in.texture) return;
  const auto& vs = in.vertices();
  const auto& idx = in.indices();
  if (idx.empty() || idx.size() % 6 != 0) return;
  int access = 0, tw = 0, th = 0;
  if (SDL_QueryTexture(in.texture, nullptr, &access, &tw, &th) != 0) return;
  if (access == SDL_TEXTUREACCESS_TARGET) return;  // a render texture changes when painted; a copy would not
  const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
  struct Piece {
    SDL_Rect src, dst;
    SDL_Color colour;
  };
  std::vector<Piece> pieces;
  bool stretched = false;
  for (std::size_t t = 0; t < idx.size(); t += 6) {
    if (!IsBlittedQuad(vs, idx, t)) return;
    // Opposite corners of the rectangle, the pair's first and last vertices: bottom-left and top-right
    // for an element that is neither turned nor mirrored (any other is left as SDL draws it).
    const SDL_Vertex& p = vs[static_cast<std::size_t>(idx[t])];
    const SDL_Vertex& q = vs[static_cast<std::size_t>(idx[t + 5])];
    const float x0 = p.position.x, x1 = q.position.x, y0 = q.position.y, y1 = p.position.y;
    const float u0 = p.tex_coord.x, u1 = q.tex_coord.x, v0 = q.tex_coord.y, v1 = p.tex_coord.y;
    if (!(x0 < x1 && y0 < y1 && u0 < u1 && v0 < v1)) return;
    // SDL's software renderer blits a rectangle from the texels its corners' coordinates truncate to,
    // onto the pixels its corners truncate to (in the same float arithmetic, done here alike).
    Piece piece;
    piece.src.x = static_cast<int>(u0 * ftw);
    piece.src.y = static_cast<int>(v0 * fth);
    piece.src.w = static_cast<int>(u1 * ftw - static_cast<float>(piece.src.x));
    piece.src.h = static_cast<int>(v1 * fth - static_cast<float>(piece.src.y));
    piece.dst = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    piece.colour = p.color;
    stretched = stretched || piece.dst.w != piece.src.w || piece.dst.h != piece.src.h ||
                x0 != static_cast<float>(piece.dst.x) || y0 != static_cast<float>(piece.dst.y);
    pieces.push_back(piece);
  }
  if (!stretched) return;
  // Every piece from a copy, or none (a piece drawn as it is would not keep its exact coordinates).
  // Each is asked for every frame, so all become ready together.
  std::vector<SDL_Texture*> copies;
  for (const Piece& piece : pieces) copies.push_back(Prescaled(in.texture, piece.src, piece.dst.w, piece.dst.h));
  if (std::find(copies.begin(), copies.end(), nullptr) != copies.end()) return;
  std::vector<Batch> out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (out.empty() || out.back().texture != copies[i]) {
      out.emplace_back();
      out.back().texture = copies[i];
      out.back().blend = in.blend;
    }
    const float x0 = static_cast<float>(piece.dst.x), y0 = static_cast<float>(piece.dst.y);
    const float x1 = static_cast<float>(piece.dst.x + piece.dst.w), y1 = static_cast<float>(piece.dst.y + piece.dst.h);
    const Rgba c = FromSdlColor(piece.colour);
    // Corners in the order every canvas quad has (bottom-left first, y down), which SDL takes for a
    // blit the right way round; texture coordinates with v up, as AddPolygon takes them.
    Vtx quad[4] = {{x0, y1, c, 0.0f, 0.0f, 0.0f}, {x1, y1, c, 1.0f, 0.0f, 0.0f}, {x1, y0, c, 1.0f, 1.0f, 0.0f},
                   {x0, y0, c, 0.0f, 1.0f, 0.0f}};
    out.back().AddPolygon(quad, 4);
  }
  batches.pop_back();
  for (Batch& b : out) batches.push_back(std::move(b));
}

void TextureCache::EndFrame() {
  // Copies made for one frame go unless this frame asked for them too.
  std::size_t kept = 0;
  for (std::uint64_t key : transient_) {
    auto it = prescaled_.find(key);
    if (it == prescaled_.end() || !it->second.transient) continue;
    if (it->second.lastUsed >= frame_) {
      transient_[kept++] = key;
      continue;
    }
    DropCopy(it);
  }
  transient_.resize(kept);
  ++frame_;
  if (frame_ % 60 != 0) return;
  // A copy lives while it is asked for or while the raster it was made from is drawn: a renderer that
  // draws last frame's batches again (built from the same inputs) asks the cache for its rasters only.
  std::unordered_map<std::uint64_t, std::uint64_t> rasterUse;
  for (auto& weak : entries_)
    if (auto e = weak.lock())
      for (const Entry::Raster& r : e->rasters) rasterUse[TextureSerial(r.texture)] = r.lastUsed;
  for (auto it = prescaled_.begin(); it != prescaled_.end();) {
    std::uint64_t last = it->second.lastUsed;
    auto source = rasterUse.find(it->second.source);
    if (source != rasterUse.end()) last = std::max(last, source->second);
    if (frame_ - last < kUnusedFrames) {
      ++it;
      continue;
    }
    it = DropCopy(it);
  }
  for (auto& weak : entries_) {
    auto e = weak.lock();
    if (!e || !e->isSvg) continue;
    e->rasters.erase(std::remove_if(e->rasters.begin(), e->rasters.end(),
                                    [&](Entry::Raster& r) {
                                      if (frame_ - r.lastUsed < kUnusedFrames) return false;
                                      Pool(*e, r);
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
