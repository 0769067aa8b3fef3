// Draws the picture: every visible world renderer of the scene in sorting order through the main camera
// into a world layer that is kept between frames (so a depth-only clear shows the previous frame's
// colour), then the layer onto the output and the UI canvas on top. It is also the game's RenderDevice
// for painting straight into render textures.
//
// Each frame first builds what every renderer and UI element would draw, then asks the damage tracker
// which rectangles of the target that changes. A renderer whose inputs (its transform through the
// camera, material and mesh versions, sprite, colours, the textures the cache hands out for them) are
// the ones it was last built from draws last frame's triangles again, without building or hashing
// them; the canvas can do the same for a UI element it knows to be unchanged (ReuseUiItem). With partial redraws (targets that keep their pixels:
// the offscreen surface, a software window) only those rectangles are drawn again, each clipped, from
// the kept world layer; otherwise (a GPU window) any change redraws the whole frame. A frame where
// nothing changed draws nothing, and lastFrameDrew() says so, so the caller need not present it.
//
// The drawing itself is done by the lanes (DrawLanes): one renderer alone, or, for the offscreen target,
// several at once, each drawing its own bands of rows of the same frame, which comes out the same pixel
// for pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/render/render.h"
#include "platform/sdl/sdl_damage_tracker.h"
#include "platform/sdl/sdl_geometry.h"
#include "platform/sdl/sdl_texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace db {
class Scene;
class ParticleSystem;
}  // namespace db

namespace db::sdl {

class TextCache;
class CanvasPainter;
class DrawLanes;

class SdlRenderer final : public RenderDevice {
 public:
  // Draws with `lanes` (its first renderer draws into SDL's default target), from textures of the two
  // caches, which make them on the same lanes.
  SdlRenderer(DrawLanes& lanes, TextureCache& textures, TextCache& texts);
  ~SdlRenderer() override;

  // RenderDevice: nullptr is the screen, i.e. the world layer.
  void SetRenderTarget(RenderTexture* target) override;
  RenderTexture* activeRenderTarget() const override { return active_; }
  void ClearRenderTarget(bool clearDepth, bool clearColour, Rgba colour) override;
  void DrawMeshNow(const Mesh& mesh, const Material& material, int pass,
                   const Matrix2D& transform = Matrix2D::Identity()) override;

  // One frame of `scene` into SDL's default target, which is `width` × `height` pixels.
  void RenderFrame(const Scene& scene, int width, int height);
  // The world alone (no UI) through the main camera at `width` × `height` pixels, rows top to bottom in
  // R, G, B, A order, drawn from the scene's data (meshes at that size, not the screen scaled up). The
  // screen's own frame is drawn whole again next time. False (and `rgba` empty) when SDL cannot.
  bool RenderWorld(const Scene& scene, int width, int height, std::vector<std::uint8_t>& rgba);
  // The next frame draws every pixel again.
  void InvalidateAll() { invalid_ = true; }
  // Whether the target keeps its pixels between frames, so only damaged rectangles need drawing (on by
  // default; a GPU window, whose back buffer is undefined after presenting, turns it off).
  void SetPartialRedraw(bool on) { partial_ = on; }
  bool partialRedraw() const { return partial_; }
  // Whether the last RenderFrame changed any pixel of the target.
  bool lastFrameDrew() const { return drew_; }
  // The rectangles the last RenderFrame drew: what changed, or the whole target when it was drawn
  // whole; empty when it drew nothing.
  const std::vector<PixelBox>& lastDrawn() const { return drawn_; }

  struct Stats {
    int renderers = 0;
    int triangles = 0;
    int masked = 0;
    int uiItems = 0;
    int damageRects = 0;
    int worldRects = 0;  // of those, the ones the world was drawn again in (the rest only copy the layer)
    long long damagedPixels = 0;
    bool cameraMoved = false;        // the world maps to other pixels than in the frame before
    long long maskedPixels = 0;      // drawn into the scratch target and through a mask
    long long compositePixels = 0;   // drawn into composites
    int compositesDrawn = 0;         // items blitted from a composite
    int rastersMade = 0;             // images rasterised at a new size (or taken back from the pool)
    int rasterised = 0;              // of those, rasterised from their SVG
    double rasterMs = 0.0;           // the time making them took
    int built = 0;  // items whose triangles were built this frame (none, for one that drew nothing), not kept
  };
  const Stats& lastStats() const { return stats_; }

  // Draws a world particle system or, with `toPixels` from canvas units, a UI one (shared with the canvas).
  void AddParticles(const ParticleSystem& ps, const Matrix2D& rootToPixels, Rgba tint, std::vector<Batch>& out);
  // The canvas hands each UI element's batches in here, in drawing order, while the frame is built.
  std::vector<Batch>& NextItemBatches();
  // `clipped`: drawn only inside `clip` (a mask above the element).
  void CommitUiItem(std::uint64_t key, bool clipped = false, const PixelBox& clip = {});
  // Instead of NextItemBatches and CommitUiItem: the element under `key` draws exactly the batches it
  // was committed with last frame (the caller knows its inputs are the same, and that the textures those
  // batches name are still the ones the caches hand out). False when last frame had no such element;
  // the caller then builds it as usual.
  bool ReuseUiItem(std::uint64_t key, bool clipped = false, const PixelBox& clip = {});

 private:
  struct Mask {
    const GameObject* owner = nullptr;
    int sortingOrder = 0;
    std::vector<Vtx> triangles;  // three per triangle, target pixels
    Vec4 bounds;                 // of the triangles, pixels
    std::uint64_t hash = 0;      // of the triangles
  };

  // A texture the cache handed out while an item was built, and what came back; asked again, the same
  // answer shows the item's triangles still hold.
  // What a renderer or UI element drew, kept under its key from frame to frame.
  struct Built {
    std::vector<Batch> batches;
    std::vector<std::uint32_t> inputs;  // renderers: what it was built from (empty: not to be kept)
    std::vector<TextureCache::Lookup> lookups;
    std::uint64_t frame = 0;            // the last frame it was drawn in
    std::uint64_t firstHash = 0;        // of its first batch, once asked for (0: not yet)
    // Whether it may be drawn again next frame without building it: every texture it names is one the
    // cache handed out for its inputs or a copy the cache scaled from one of those to the exact size of
    // a blit (which lives while it is drawn), and SDL stretches none of its blits.
    bool keepable = false;
    Rgba tint;
    bool hasMask = false;
    Mask mask;
  };

  // A masked renderer of one colour whose alpha alone changes from frame to frame (the hint pattern as
  // it pulses), kept drawn at full alpha on a target-sized texture: a frame blits that with the alpha
  // instead of filling every triangle into the scratch target again. Drawn anew when anything but the
  // alpha changes, once it holds still for a frame.
  struct Fade {
    SDL_Texture* texture = nullptr;
    std::uint64_t hash = 0;  // of the batch, alpha left out
    Uint8 alpha = 0;         // this frame's
    bool ready = false;
    bool used = false;
    Batch full;              // what the copy is drawn from this frame
  };

  // What one renderer or UI element draws this frame.
  struct Item {
    bool ui = false;
    const std::vector<Batch>* batches = nullptr;  // kept in built_
    int mask = -1;  // index into masks_ when drawn through a mask
    Rgba clearTint;
    PixelBox box;
    bool clipped = false;  // drawn only inside `clip`
    PixelBox clip;
    std::uint64_t composite = 0;  // key into composites_ when drawn from one (0: drawn as it is)
    std::uint64_t key = 0;
    const Fade* fade = nullptr;  // masked and drawn from its copy at full alpha this frame
    bool stretches = false;      // SDL stretches one of its blits (set where lanes draw the frame)
  };

  // An opaque mesh (a colour area: its paint or its plain colour seen through its shape), kept drawn at
  // target size so a frame blits one rectangle instead of filling every triangle again. Redrawn whole
  // when its triangles or paint texture change, and only where painted otherwise.
  struct Composite {
    SDL_Texture* texture = nullptr;
    PixelBox box;            // where it goes on the target
    std::uint64_t hash = 0;  // of the batch it holds
    PixelBox stale;          // target pixels painted since it was drawn
    bool whole = true;       // to be drawn whole
    bool moved = false;      // its triangles changed since the frame before
    bool used = false;
    PixelBox redraw;         // this frame: the target pixels it is drawn again in
    Batch batch;             // ... from its triangles, moved to its own corner
  };

  // What one drawing lane keeps of the frame it draws: its renderer and what it drew.
  struct Lane {
    int index = 0;
    SDL_Renderer* renderer = nullptr;
    std::vector<PixelBox> bands;  // the rows it draws this frame
    std::vector<PixelBox> parts;  // of the changed rectangle being drawn, in those rows
    Batch::Scratch scratch;
    std::vector<Uint32> pixels;  // of the target, read back (DrawAcrossBand)
    int triangles = 0;
    int compositesDrawn = 0;
    long long maskedPixels = 0;
    long long compositePixels = 0;
  };
  // Pixels past the part drawn through a mask that are drawn into the scratch target (see DrawMasked).
  static constexpr int kScratchMargin = 8;

  bool EnsureLayer(int width, int height);
  static bool CoversTarget(const std::vector<Batch>& batches, int width, int height);
  // Brings the full-alpha copy of a masked item up to date; nullptr when it is drawn as it is this frame.
  const Fade* UpdateFade(const Item& item);
  void DrawFade(Lane& lane, const PixelBox& band, Fade& f);
  void DrawComposite(Lane& lane, const PixelBox& band, const Composite& c);
  // `batch` into a lane's copy `own` of a kept texture, inside `clip` cleared to transparent first.
  void RedrawKept(Lane& lane, SDL_Texture* own, const SDL_Rect& clip, const Batch& batch);
  // One lane's part of the frame: the world into its layer inside `worldRects`, then inside `rects` the
  // layer onto the target and the UI over it.
  void DrawLane(Lane& lane, const std::vector<PixelBox>& bands, const std::vector<PixelBox>& rects,
                const std::vector<PixelBox>& worldRects, bool clear, SDL_Color bg, bool haveLayer);
  // Lane `lane`'s state (made for every lane on first use).
  Lane& LaneState(int lane);
  void DrawBatch(Lane& lane, const Batch& batch);
  bool EnsureScratch();
  // The enabled renderers of `scene` that are not under a canvas, in drawing order; which they are is
  // worked out again only when the scene's structure changed.
  const std::vector<const Renderer*>& WorldRenderers(const Scene& scene);
  void BuildRenderer(const Renderer& r);
  // The words of everything `r`'s triangles are built from, into `out`; false for a renderer drawn anew
  // every frame (particles).
  bool InputsOf(const Renderer& r, const Matrix2D& toPixels, std::vector<std::uint32_t>& out) const;
  // Whether asking the texture cache again gives what building `b` got, and the copies it scaled from
  // those for `b`'s blits are still there (asking keeps both in use).
  // Whether the texture cache would answer each of `lookups` as it did.
  bool LookupsHold(const std::vector<TextureCache::Lookup>& lookups);
  bool StillHolds(const Built& b);
  // The next item slot of the frame, emptied.
  Item& NextItem();
  // Adds the next item to the frame under `key`: the batches being built (handed out by
  // NextItemBatches) or, `kept`, those `built` already holds from the last frame.
  void CommitItem(std::uint64_t key, bool kept, bool ui, int mask, Rgba clearTint, std::uint64_t salt,
                  bool clipped = false, const PixelBox& clip = {});
  int MaskFor(const Renderer& r) const;
  void FlushBatches(Lane& lane, const std::vector<Batch>& batches);
  void DrawMasked(Lane& lane, const Mask& mask, const Item& item, const PixelBox& clip);
  // The world's or the UI's items inside the changed rectangle `rect`, in the lane's bands.
  void DrawPass(Lane& lane, const PixelBox& rect, bool ui);
  // Draws an item that stretches a blit and reaches across the lane's bands as if no band cut it; false
  // when no band edge cuts it, or when it cannot (it is then drawn as it is).
  bool DrawAcrossBands(Lane& lane, const Item& item, const PixelBox& rect);
  // Whether an item of these batches is drawn from a composite.
  bool Composable(const std::vector<Batch>& batches) const;
  // Brings the composite of `item` up to date (what to draw again in it, which the lanes draw); false
  // when it cannot be had (the item is drawn as it is).
  bool UpdateComposite(const Item& item, Composite& c);
  // Render textures painted since the last frame: the painted part, in SDL texture coordinates.
  void MarkPainted(SDL_Texture* target, const SDL_FRect& uv);
  // The batch to add to for `texture`: the last one when it draws the same texture the same way.
  Batch& BatchFor(std::vector<Batch>& out, SDL_Texture* texture, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);

  // Mesh geometry with a material's look. `cut` limits to u <= cut (ink); `vertexColours` multiplies them in.
  void AddMesh(const Mesh& mesh, const Matrix2D& toPixels, const Material* material, const PropertySheet* block,
               ShaderKind kind, std::vector<Batch>& out);
  void AddSprite(const SpriteRenderer& sr, const Matrix2D& toPixels, std::vector<Batch>& out);
  SDL_Texture* TextureFor(const std::shared_ptr<Texture>& tex, Vec2 pixelsPerUnit);
  // The same, but for a texture whose texels are all one colour: nullptr and `solid`, with `colour`
  // multiplied by that colour, since a solid fill draws the same pixels far faster than a textured one.
  SDL_Texture* TextureFor(const std::shared_ptr<Texture>& tex, Vec2 pixelsPerUnit, Rgba& colour, bool& solid);

  SDL_Renderer* renderer_;  // lane 0's
  DrawLanes& lanes_;
  std::vector<Lane> laneState_;
  std::vector<Composite*> compositeWork_;  // this frame's composites and fading copies to draw again
  std::vector<Fade*> fadeWork_;
  TextureCache& textures_;
  TextCache& texts_;
  std::unique_ptr<CanvasPainter> canvas_;
  RenderTexture* active_ = nullptr;
  SDL_Texture* layer_ = nullptr;
  SDL_Texture* scratch_ = nullptr;  // where masked renderers are drawn before going through the mask
  int width_ = 0;
  int height_ = 0;
  bool layerFresh_ = true;
  bool partial_ = true;
  bool invalid_ = true;
  bool drew_ = false;
  std::vector<PixelBox> drawn_;
  // Of drawn_, the rectangles the world is drawn again in: where a world item changed. Elsewhere the
  // layer still holds what it drew before (each lane's in its own rows, while the rows stay the same).
  std::vector<PixelBox> worldRects_;
  std::vector<PixelBox> lastBands_;  // every lane's rows in the last frame drawn
  std::vector<PixelBox> bandsScratch_;
  bool worldOnly_ = false;  // RenderWorld: the canvas is not collected
  bool rebuild_ = false;     // this frame builds every item anew (a full redraw asked for)
  std::uint64_t frameKey_ = 0;
  std::uint64_t frameNumber_ = 0;
  Matrix2D worldToPixels_;
  Matrix2D lastWorldToPixels_;
  std::vector<const Mask*> masks_;  // this frame's, kept in built_
  std::vector<Item> items_;
  const Scene* worldScene_ = nullptr;
  std::uint64_t worldVersion_ = 0;
  std::vector<const Renderer*> worldRenderers_;
  std::size_t itemCount_ = 0;
  std::unordered_map<std::uint64_t, Built> built_;
  // World renderers that drew nothing last frame (empty, hidden, see-through), with what they were built
  // from: with the same inputs and textures they draw nothing again, and are not built to find that out.
  struct DrewNothing {
    std::vector<std::uint32_t> inputs;
    std::vector<TextureCache::Lookup> lookups;
    std::uint64_t frame = 0;
  };
  std::unordered_map<std::uint64_t, DrewNothing> drewNothing_;
  // Scratch of the item being built: its batches, mask, texture lookups and inputs.
  std::vector<Batch> building_;
  Mask buildingMask_;
  std::vector<TextureCache::Lookup> lookups_;
  std::vector<std::uint32_t> inputs_;
  DamageTracker damage_;
  std::unordered_map<SDL_Texture*, SDL_FRect> painted_;
  std::unordered_map<std::uint64_t, Composite> composites_;
  std::unordered_map<std::uint64_t, Fade> fades_;
  // Ribbons of the line renderers, rebuilt when the points, widths, colours or loop flag change.
  struct LineMesh {
    bool used = false;
    std::uint64_t creation = 0;
    std::uint64_t version = 0;
    float startWidth = 0.0f, endWidth = 0.0f, miterLimit = 0.0f;
    bool loop = false;
    Rgba startColor, endColor;
    Mesh mesh;
  };
  std::unordered_map<const LineRenderer*, LineMesh> lineMeshes_;
  Stats stats_;
  int idMainTex_, idColor_, idST_, idAlpha_, idDrawUV_, idCenterSize_;
};

}  // namespace db::sdl
