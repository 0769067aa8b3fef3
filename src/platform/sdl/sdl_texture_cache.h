// The GPU side of textures: SVG images rasterised by SDL2_image at the size they are drawn (kept in a few
// size buckets so a scale tween does not rasterise every frame), other images loaded once, and render
// textures as SDL target textures. Everything lives in the Texture's backendData and is destroyed with
// the cache, so textures that outlive the backend (the render-texture pool is process-wide) never touch
// a dead renderer. Rasters an image drops go to a pool bounded by bytes, so the same SVG at the same size
// comes back for nothing instead of being rasterised again.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/render.h"
#include "platform/sdl/sdl_geometry.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace db::sdl {

class DrawLanes;

// Every texture it makes has its copies in each drawing lane (see DrawLanes), made and destroyed with it.
class TextureCache {
 public:
  // Rasters an image dropped (a newer size took its place, it was not drawn for a while, or the image
  // went) are kept in a pool of at most this many bytes of pixels per lane, the least recently dropped
  // going first, so that making the same SVG at the same size again costs nothing. Only rasters of at
  // most kPoolLargestPerLane bytes (and no larger than the pool) are kept: those are the sizes that come
  // back (pulsing marks, words and icons), where one large raster (a scale tween's one-off size) would
  // push out dozens of them. A raster of one colour all over keeps no pixels there: it is made again by
  // a fill of that colour.
  static constexpr std::size_t kPoolBytesPerLane = std::size_t{8} << 20;
  static constexpr std::size_t kPoolLargestPerLane = std::size_t{64} << 10;

  // Makes textures on `lanes`' first renderer, and their copies on the others; `lanes` outlives it.
  // `poolBytesPerLane` bounds the pool (kPoolBytesPerLane unless a test wants it small).
  explicit TextureCache(DrawLanes& lanes, std::size_t poolBytesPerLane = kPoolBytesPerLane);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture to draw `texture` with when it covers about `pixelWidth` × `pixelHeight` pixels of the
  // target. Render textures come back as they are; nullptr when the image cannot be loaded (logged once).
  // When every texel of what comes back is known to be one colour (a plain square, a render texture
  // cleared and not painted since), `uniform`, when given, is set to that colour, and the caller may draw
  // a solid colour in its place; otherwise it is left empty.
  SDL_Texture* ForDrawing(Texture& texture, float pixelWidth, float pixelHeight,
                          std::optional<SDL_Color>* uniform = nullptr);
  // One ForDrawing answer, kept so a later frame can ask again and see whether it still holds.
  struct Lookup {
    Texture* texture = nullptr;
    float pixelWidth = 0.0f, pixelHeight = 0.0f;
    SDL_Texture* result = nullptr;
    std::optional<SDL_Color> uniform;
    bool opaque = false;
  };
  Lookup LookUp(Texture& texture, float pixelWidth, float pixelHeight);
  // Whether ForDrawing would answer the same now: the same texture, one colour or not as before, and
  // as opaque (asking also keeps the raster in use).
  bool StillHolds(const Lookup& lookup);
  // The SDL target texture of a render texture, made (cleared to transparent) on first use.
  SDL_Texture* Target(RenderTexture& texture);

  // Rasterises an SVG file at exactly `width` × `height` (fit inside, aspect kept); the caller frees it.
  static SDL_Surface* RasteriseSvg(const std::string& bytes, int width, int height, std::string& error);

  // Whether every pixel of a render texture is known to be opaque: cleared opaque and since painted only
  // with blending, which keeps it so. Drawing it then needs no blending.
  void SetOpaque(RenderTexture& texture, bool opaque);
  bool IsOpaque(Texture& texture);
  // What a render texture holds: one colour all over (cleared), or anything (painted).
  void SetUniform(RenderTexture& texture, std::optional<SDL_Color> colour);

  // Swaps the last of `batches`, when it is only blits (rectangles SDL copies from its texture) and
  // SDL would stretch some of them, for unscaled blits of copies scaled once to their exact size. The
  // pixels are the same (each copy is SDL's own linear stretch of that region to that size, in the
  // source's pixel format, and the tint is still applied by the blit), but a frame costs a copy, and a
  // part of one redrawn gives the same pixels as the part of the whole (a stretched blit samples afresh
  // from where the clip starts, so a damaged part of it would have to redraw all of it). On one lane the
  // copies are made once the same pieces are drawn two frames in a row, so a size being animated is not
  // copied every frame; until then (or when SDL cannot make one) the batch stays as it is. On several
  // lanes a copy is made at once, for the frame: a stretched blit that a lane's band cuts would
  // otherwise have every lane stretch and blend all of it through its scratch target (see
  // SdlRenderer::DrawAcrossBands), where from a copy each lane blends only its own rows. A copy made so
  // goes at the end of a frame that did not ask for it, and stays once two frames in a row do.
  void UseScaledCopies(std::vector<Batch>& batches);
  // Marks `texture` drawn this frame when it is one of those copies (for a caller that draws batches it
  // kept from an earlier frame); false when it is not (or no longer) one.
  bool TouchCopy(SDL_Texture* texture);
  // How many of those copies there are (each with its lane copies).
  std::size_t scaledCopyCount() const { return copyKeys_.size(); }

  // Drops rasterisations that were not drawn for a while (into the pool).
  void EndFrame();
  std::uint64_t frame() const { return frame_; }
  std::size_t rasterCount() const;
  // How many rasters of SVG images were made so far: rasterised, or taken back from the pool.
  std::uint64_t rastersMade() const { return rastersMade_; }
  // How many of those were rasterised from the SVG, and the time making all of them took (rasterising,
  // the texture and its lane copies), in seconds.
  std::uint64_t rasterisations() const { return rasterisations_; }
  double rasterSeconds() const { return rasterSeconds_; }
  // The pool: bytes of pixels it holds (every lane's copies together) and its rasters.
  std::size_t pooledBytes() const { return pooledBytes_; }
  std::size_t pooledCount() const { return pool_.size(); }

 private:
  struct Entry;
  struct Raster;
  Entry* EntryFor(Texture& texture);
  // `e`'s image at exactly `width` × `height`: from the pool when it holds it, rasterised otherwise;
  // false (logged) when it cannot be rasterised.
  bool MakeRaster(Entry& e, const Texture& texture, int width, int height, Raster& out);
  // Hands a raster `e` no longer keeps to the pool (or destroys it, when it is too large for it).
  void Pool(const Entry& e, Raster& raster);
  // A texture (with its lane copies) of `pixels`, as every raster is made.
  SDL_Texture* TextureOf(SDL_Surface* pixels);
  // `region` of `source` scaled to exactly `width` × `height`, as SDL scales it when it blits that
  // region at that size; on one lane nullptr unless it was asked for in the frame before too (see
  // UseScaledCopies).
  SDL_Texture* Prescaled(SDL_Texture* source, const SDL_Rect& region, int width, int height);
  std::shared_ptr<bool> alive_;
  DrawLanes& lanes_;
  SDL_Renderer* renderer_;
  std::vector<std::weak_ptr<Entry>> entries_;
  struct Prescale {
    SDL_Texture* texture = nullptr;
    std::uint64_t lastUsed = 0;
    std::uint64_t source = 0;  // serial of the texture it copies
    bool transient = false;    // made for one frame (see Prescaled); goes unless asked for the next
  };
  // By source texture serial, region and size (see PrescaleKey in the .cpp).
  std::unordered_map<std::uint64_t, Prescale> prescaled_;
  std::vector<std::uint64_t> transient_;  // keys of the copies made for one frame
  // Destroys a copy (with its lane copies) and forgets it; returns the next one.
  std::unordered_map<std::uint64_t, Prescale>::iterator DropCopy(std::unordered_map<std::uint64_t, Prescale>::iterator it);
  std::unordered_map<SDL_Texture*, std::uint64_t> copyKeys_;  // each live copy's key in prescaled_
  struct Pooled;
  std::list<Pooled> pool_;  // the most recently dropped first
  std::size_t poolBytes_;   // its bound, over all lanes
  std::size_t pooledBytes_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t rastersMade_ = 0;
  std::uint64_t rasterisations_ = 0;
  double rasterSeconds_ = 0.0;
};

}  // namespace db::sdl
