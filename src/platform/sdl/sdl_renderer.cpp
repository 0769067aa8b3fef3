#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "platform/media/effects.h"
#include "platform/core/scene.h"
#include "platform/sdl/sdl_canvas_painter.h"
#include "platform/sdl/sdl_draw_lanes.h"
#include "platform/sdl/sdl_text_cache.h"
#include "platform/sdl/sdl_texture_cache.h"
#include "platform/media/ui.h"

namespace db::sdl {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

float ScaleX(const Matrix2D& m) { return std::hypot(m.a, m.b); }
float ScaleY(const Matrix2D& m) { return std::hypot(m.c, m.d); }

bool IsUnder(const GameObject* obj, const GameObject* ancestor) {
  for (const GameObject* o = obj; o; o = o->transform().parent())
    if (o == ancestor) return true;
  return false;
}

// World to target pixels (y down) for an orthographic camera, taken from three projected points.
Matrix2D Projection(const Camera* cam, int width, int height) {
  Matrix2D m;
  float w = static_cast<float>(width), h = static_cast<float>(height);
  if (!cam) {
    // No camera: world units are pixels around the centre, y up.
    m.a = 1.0f;
    m.d = -1.0f;
    m.tx = w * 0.5f;
    m.ty = h * 0.5f;
    return m;
  }
  float aspect = h > 0.0f ? w / h : 1.0f;
  Vec2 o = cam->WorldToViewportPoint({0.0f, 0.0f}, aspect);
  Vec2 ex = cam->WorldToViewportPoint({1.0f, 0.0f}, aspect) - o;
  Vec2 ey = cam->WorldToViewportPoint({0.0f, 1.0f}, aspect) - o;
  m.a = ex.x * w;
  m.b = -ex.y * h;
  m.c = ey.x * w;
  m.d = -ey.y * h;
  m.tx = o.x * w;
  m.ty = (1.0f - o.y) * h;
  return m;
}

// The pixels all of `batches` cover (min x, min y, max x, max y); empty bounds when they draw nothing.
Vec4 BatchesBounds(const std::vector<Batch>& batches) {
  Vec4 b = EmptyBounds();
  for (const Batch& batch : batches) {
    Vec4 bb;
    if (!batch.Bounds(bb)) continue;
    GrowBounds(b, {bb.x, bb.y});
    GrowBounds(b, {bb.z, bb.w});
  }
  return b;
}

// Forgets the kept textures (composites, copies) not drawn this frame, and clears the mark of the rest.
template <class Kept>
void DropUnused(Kept& kept, DrawLanes& lanes) {
  for (auto it = kept.begin(); it != kept.end();) {
    if (!it->second.used) {
      lanes.Destroy(it->second.texture);
      it = kept.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace

SdlRenderer::SdlRenderer(DrawLanes& lanes, TextureCache& textures, TextCache& texts)
    : renderer_(lanes.renderer(0)),
      lanes_(lanes),
      textures_(textures),
      texts_(texts),
      canvas_(std::make_unique<CanvasPainter>(lanes.renderer(0), textures, texts, *this)),
      idMainTex_(Shader::PropertyToID("_MainTex")),
      idColor_(Shader::PropertyToID("_Color")),
      idST_(Shader::PropertyToID("_MainTex_ST")),
      idAlpha_(Shader::PropertyToID("_Alpha")),
      idDrawUV_(Shader::PropertyToID("_DrawUVDistance")),
      idCenterSize_(Shader::PropertyToID("_CenterSize")) {}

SdlRenderer::~SdlRenderer() {
  for (auto& [key, c] : composites_) lanes_.Destroy(c.texture);
  for (auto& [key, f] : fades_) lanes_.Destroy(f.texture);
  lanes_.Destroy(layer_);
  lanes_.Destroy(scratch_);
}

SdlRenderer::Lane& SdlRenderer::LaneState(int lane) {
  if (laneState_.empty()) {
    laneState_.resize(static_cast<std::size_t>(lanes_.count()));
    for (int i = 0; i < lanes_.count(); ++i) {
      laneState_[static_cast<std::size_t>(i)].index = i;
      laneState_[static_cast<std::size_t>(i)].renderer = lanes_.renderer(i);
    }
  }
  return laneState_[static_cast<std::size_t>(lane)];
}

void SdlRenderer::DrawBatch(Lane& lane, const Batch& batch) {
  SDL_Texture* texture = lanes_.Copy(batch.texture, lane.index);
  if (lanes_.count() == 1 || !SDL_RenderIsClipEnabled(lane.renderer)) {
    batch.Draw(lane.renderer, texture, lane.scratch);
    lane.triangles += batch.triangleCount();
    return;
  }
  // Lanes draw every batch in many small clips: only the triangles that reach into the clip go to SDL.
  SDL_Rect clip;
  SDL_RenderGetClipRect(lane.renderer, &clip);
  batch.Draw(lane.renderer, texture, lane.scratch, &clip, &lane.triangles);
}

Batch& SdlRenderer::BatchFor(std::vector<Batch>& out, SDL_Texture* texture, SDL_BlendMode blend) {
  if (out.empty() || out.back().texture != texture || out.back().blend != blend) {
    out.emplace_back();
    out.back().texture = texture;
    out.back().blend = blend;
  }
  return out.back();
}

// ---------------------------------------------------------------------------------------------------
// RenderDevice

void SdlRenderer::SetRenderTarget(RenderTexture* target) { active_ = target; }

void SdlRenderer::ClearRenderTarget(bool /*clearDepth*/, bool clearColour, Rgba colour) {
  if (!clearColour) return;  // no depth buffer: nothing else to clear
  SDL_Texture* target = active_ ? textures_.Target(*active_) : layer_;
  if (!target) return;
  SDL_Color c = ToSdlColor(colour);
  // Every lane's copy holds the same paint.
  lanes_.EveryLane(target, [c](SDL_Renderer* r, int) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
  });
  if (active_) textures_.SetOpaque(*active_, c.a == 255);
  if (active_) textures_.SetUniform(*active_, c);
  if (active_) MarkPainted(target, {0.0f, 0.0f, 1.0f, 1.0f});
  else invalid_ = true;  // drawn into the world layer outside a frame
}

void SdlRenderer::MarkPainted(SDL_Texture* target, const SDL_FRect& uv) {
  auto [it, added] = painted_.try_emplace(target, uv);
  if (added) return;
  SDL_FRect& r = it->second;
  float x0 = std::min(r.x, uv.x), y0 = std::min(r.y, uv.y);
  float x1 = std::max(r.x + r.w, uv.x + uv.w), y1 = std::max(r.y + r.h, uv.y + uv.h);
  r = {x0, y0, x1 - x0, y1 - y0};
}

void SdlRenderer::DrawMeshNow(const Mesh& mesh, const Material& material, int /*pass*/, const Matrix2D& transform) {
  SDL_Texture* target = active_ ? textures_.Target(*active_) : layer_;
  if (!target) return;
  int w = 0, h = 0;
  SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
  Matrix2D view;
  ShaderKind kind = material.kind();
  if (kind == ShaderKind::Draw) {
    Vec4 cs = material.GetVector(idCenterSize_);
    if (cs.z == 0.0f || cs.w == 0.0f) return;
    view.a = static_cast<float>(w) / cs.z;
    view.d = -static_cast<float>(h) / cs.w;
    view.tx = (0.5f - cs.x / cs.z) * static_cast<float>(w);
    view.ty = (0.5f + cs.y / cs.w) * static_cast<float>(h);
  } else if (active_) {
    view.d = -1.0f;
    view.ty = static_cast<float>(h);
  } else {
    view = worldToPixels_;
  }
  std::vector<Batch> batches;
  AddMesh(mesh, view * transform, &material, nullptr, kind, batches);
  LaneState(0);
  lanes_.EveryLane(target, [this, &batches](SDL_Renderer*, int lane) { FlushBatches(laneState_[static_cast<std::size_t>(lane)], batches); });
  if (active_ && !batches.empty()) textures_.SetUniform(*active_, std::nullopt);
  if (!active_) {
    invalid_ = true;  // drawn into the world layer outside a frame
    return;
  }
  Vec4 b = BatchesBounds(batches);
  if (b.x > b.z || w <= 0 || h <= 0) return;
  // A texel of margin: the brush's filtered edge reaches the next one.
  float fw = static_cast<float>(w), fh = static_cast<float>(h);
  float x0 = std::max(0.0f, (std::floor(b.x) - 1.0f) / fw), y0 = std::max(0.0f, (std::floor(b.y) - 1.0f) / fh);
  float x1 = std::min(1.0f, (std::ceil(b.z) + 1.0f) / fw), y1 = std::min(1.0f, (std::ceil(b.w) + 1.0f) / fh);
  if (x1 > x0 && y1 > y0) MarkPainted(target, {x0, y0, x1 - x0, y1 - y0});
}

// ---------------------------------------------------------------------------------------------------
// Frame

bool SdlRenderer::EnsureLayer(int width, int height) {
  if (layer_ && width == width_ && height == height_) return true;
  lanes_.Destroy(layer_);
  lanes_.Destroy(scratch_);
  layer_ = scratch_ = nullptr;
  width_ = width;
  height_ = height;
  layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
  lanes_.MirrorBlank(layer_);
  layerFresh_ = true;
  return layer_ != nullptr;
}

bool SdlRenderer::EnsureScratch() {
  if (scratch_) return true;
  scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
  if (scratch_) SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
  lanes_.MirrorBlank(scratch_);
  return scratch_ != nullptr;
}

bool SdlRenderer::RenderWorld(const Scene& scene, int width, int height, std::vector<std::uint8_t>& rgba) {
  rgba.clear();
  if (width <= 0 || height <= 0) return false;
  const int screenW = Screen::width(), screenH = Screen::height();
  // The screen's world layer is set aside, not replaced: a camera that keeps the last frame's colour (the
  // photo card) draws the next frames over what it holds.
  SDL_Texture* keptLayer = layer_;
  SDL_Texture* keptScratch = scratch_;
  const int keptWidth = width_, keptHeight = height_;
  const bool keptFresh = layerFresh_;
  layer_ = scratch_ = nullptr;
  // One whole frame at the asked size, in a layer of its own: its world layer is the picture.
  invalid_ = true;
  worldOnly_ = true;
  RenderFrame(scene, width, height);
  worldOnly_ = false;
  bool ok = layer_ && width_ == width && height_ == height;
  if (ok) {
    rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, layer_);
    ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (!ok) rgba.clear();
  }
  lanes_.Destroy(layer_);
  lanes_.Destroy(scratch_);
  layer_ = keptLayer;
  scratch_ = keptScratch;
  width_ = keptWidth;
  height_ = keptHeight;
  layerFresh_ = keptFresh;
  Screen::SetResolution(screenW, screenH);
  // The screen itself was drawn on: the next frame draws it whole again, from the kept layer.
  invalid_ = true;
  return ok;
}

// Whether the batches are one opaque untextured convex quad (two triangles) holding every corner of a
// width x height target with a pixel to spare, so that nothing drawn before them shows.
bool SdlRenderer::CoversTarget(const std::vector<Batch>& batches, int width, int height) {
  if (batches.size() != 1) return false;
  const Batch& b = batches.front();
  const std::vector<SDL_Vertex>& vs = b.vertices();
  const std::vector<int>& ix = b.indices();
  if (b.texture || b.blend != SDL_BLENDMODE_NONE || ix.size() != 6) return false;
  SDL_FPoint tri[2][3];
  for (int i = 0; i < 6; ++i) {
    const SDL_Vertex& v = vs[static_cast<std::size_t>(ix[static_cast<std::size_t>(i)])];
    if (v.color.a != 255) return false;
    tri[i / 3][i % 3] = v.position;
  }
  // The two triangles share one side, a diagonal of the quad: going round, the corner only the first
  // has, a shared one, the corner only the second has, the other shared one.
  auto same = [](SDL_FPoint p, SDL_FPoint q) { return p.x == q.x && p.y == q.y; };
  auto inSecond = [&](SDL_FPoint p) { return same(p, tri[1][0]) || same(p, tri[1][1]) || same(p, tri[1][2]); };
  auto inFirst = [&](SDL_FPoint p) { return same(p, tri[0][0]) || same(p, tri[0][1]) || same(p, tri[0][2]); };
  std::vector<SDL_FPoint> shared;
  SDL_FPoint only[2];
  int onlyCount[2] = {0, 0};
  for (const SDL_FPoint& p : tri[0]) {
    if (inSecond(p)) shared.push_back(p);
    else if (onlyCount[0]++ == 0) only[0] = p;
  }
  for (const SDL_FPoint& p : tri[1])
    if (!inFirst(p) && onlyCount[1]++ == 0) only[1] = p;
  if (shared.size() != 2 || onlyCount[0] != 1 || onlyCount[1] != 1) return false;
  const SDL_FPoint quad[4] = {only[0], shared[0], only[1], shared[1]};
  const float cx[4] = {-1.0f, width + 1.0f, width + 1.0f, -1.0f};
  const float cy[4] = {-1.0f, -1.0f, height + 1.0f, height + 1.0f};
  // Every corner on the same side of each edge as the quad's other vertices (which also proves it convex).
  float sign = 0.0f;
  for (int e = 0; e < 4; ++e) {
    const SDL_FPoint p = quad[e], q = quad[(e + 1) % 4];
    const float ex = q.x - p.x, ey = q.y - p.y;
    for (int k = 0; k < 6; ++k) {
      const SDL_FPoint r = k < 2 ? quad[(e + 2 + k) % 4] : SDL_FPoint{cx[k - 2], cy[k - 2]};
      const float side = ex * (r.y - p.y) - ey * (r.x - p.x);
      if (sign == 0.0f) sign = side;
      if (side * sign <= 0.0f) return false;
    }
  }
  return true;
}

void SdlRenderer::RenderFrame(const Scene& scene, int width, int height) {
  stats_ = {};
  LaneState(0);
  for (Lane& l : laneState_) {
    l.triangles = l.compositesDrawn = 0;
    l.maskedPixels = l.compositePixels = 0;
  }
  drew_ = false;
  if (width <= 0 || height <= 0) return;
  const std::uint64_t rastersBefore = textures_.rastersMade();
  const std::uint64_t rasterisedBefore = textures_.rasterisations();
  const double rasterSecondsBefore = textures_.rasterSeconds();
  Screen::SetResolution(width, height);
  bool haveLayer = EnsureLayer(width, height);
  // Paint that logic asked for since the last frame, before anything shows it.
  RenderCommandQueue::Main().Run(*this);
  const Camera* cam = Camera::Main(scene);
  Rgba bg = cam ? cam->backgroundColor : Rgba{0.0f, 0.0f, 0.0f, 1.0f};
  bool clear = !cam || cam->clearFlags == CameraClearFlags::SolidColor;
  worldToPixels_ = Projection(cam, width, height);
  const Matrix2D& was = lastWorldToPixels_;
  stats_.cameraMoved = was.a != worldToPixels_.a || was.b != worldToPixels_.b || was.c != worldToPixels_.c ||
                       was.d != worldToPixels_.d || was.tx != worldToPixels_.tx || was.ty != worldToPixels_.ty;
  lastWorldToPixels_ = worldToPixels_;

  // Build: what every renderer and UI element draws, and where that differs from the last frame. A
  // redraw of everything builds everything anew too.
  ++frameNumber_;
  rebuild_ = invalid_ || layerFresh_;
  masks_.clear();
  itemCount_ = 0;
  damage_.Begin();
  damage_.SetWorld(true);
  if (haveLayer)
    for (const Renderer* r : WorldRenderers(scene)) BuildRenderer(*r);
  damage_.SetWorld(false);
  if (!worldOnly_) stats_.uiItems = canvas_->Collect(scene, width, height);
  // What the target kept never shows under a world item that covers it opaquely (the backdrop behind a
  // card tilted by the camera): such a frame draws as if cleared, only where it changed.
  for (std::size_t i = 0; i < itemCount_ && !clear; ++i)
    clear = !items_[i].ui && CoversTarget(*items_[i].batches, width, height);
  SDL_Color bgc = ToSdlColor(bg);
  std::uint64_t key = (static_cast<std::uint64_t>(bgc.r) << 24 | static_cast<std::uint64_t>(bgc.g) << 16 |
                       static_cast<std::uint64_t>(bgc.b) << 8) ^
                      (clear ? 1u : 2u) ^ (haveLayer ? 4u : 8u);
  bool full = invalid_ || layerFresh_ || key != frameKey_;
  frameKey_ = key;
  invalid_ = false;
  const std::vector<PixelBox>& damage = damage_.Finish(width, height, full);
  painted_.clear();
  drawn_ = damage;
  // A camera that keeps the last frame's colour draws over it: redrawing only a part would blend the
  // rest differently, so such frames redraw whole when anything changed.
  if ((!partial_ || !clear) && !damage.empty()) drawn_.assign(1, PixelBox{0, 0, width, height});
  const std::vector<PixelBox>* rects = &drawn_;

  compositeWork_.clear();
  fadeWork_.clear();
  if (!rects->empty() && haveLayer) {
    // Composites and fading copies that show in this frame's rectangles are brought up to date before
    // the passes (made here, drawn by each lane in its rows).
    auto shows = [rects](const PixelBox& box) {
      for (const PixelBox& r : *rects)
        if (r.Intersects(box)) return true;
      return false;
    };
    bool scratch = false;
    const bool lanes = lanes_.count() > 1 && !worldOnly_;
    for (std::size_t i = 0; i < itemCount_; ++i) {
      Item& item = items_[i];
      if (item.composite && shows(item.box)) UpdateComposite(item, composites_[item.composite]);
      if (item.mask >= 0 && !worldOnly_ && shows(item.box)) item.fade = UpdateFade(item);
      item.stretches = lanes && damage_.Stretches(item.key);
      scratch = scratch || item.mask >= 0 || item.stretches;
    }
    if (scratch) EnsureScratch();
  }

  if (!rects->empty()) {
    drew_ = true;
    stats_.damageRects = static_cast<int>(rects->size());
    for (const PixelBox& r : *rects) stats_.damagedPixels += r.Area();
    // The picture of RenderWorld is read from lane 0's layer, so it is drawn there whole.
    const bool oneLane = worldOnly_ || lanes_.count() == 1;
    const PixelBox whole{0, 0, width, height};
    LaneState(0);
    bandsScratch_.clear();
    for (Lane& l : laneState_) {
      if (oneLane) l.bands.assign(1, whole);
      else lanes_.Bands(l.index, width, height, l.bands);
      bandsScratch_.insert(bandsScratch_.end(), l.bands.begin(), l.bands.end());
    }
    // Where only the UI changed, the world layer is copied as it is. Not when the layer is new, the
    // lanes' rows moved, the camera draws over the last frame, or the target does not keep its pixels.
    const bool allWorld = full || layerFresh_ || !clear || !partial_ || worldOnly_ || bandsScratch_ != lastBands_;
    lastBands_.swap(bandsScratch_);
    worldRects_.clear();
    for (const PixelBox& r : *rects)
      if (allWorld || damage_.WorldChanged(r)) worldRects_.push_back(r);
    stats_.worldRects = static_cast<int>(worldRects_.size());
    auto draw = [&](int lane) {
      Lane& l = laneState_[static_cast<std::size_t>(lane)];
      DrawLane(l, l.bands, *rects, worldRects_, clear, bgc, haveLayer);
    };
    if (oneLane) draw(0);
    else lanes_.Run(draw);
    if (haveLayer) layerFresh_ = false;
  }
  for (const Lane& l : laneState_) {
    stats_.triangles += l.triangles;
    stats_.maskedPixels += l.maskedPixels;
    stats_.compositePixels += l.compositePixels;
    stats_.compositesDrawn += l.compositesDrawn;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  stats_.rastersMade = static_cast<int>(textures_.rastersMade() - rastersBefore);
  stats_.rasterised = static_cast<int>(textures_.rasterisations() - rasterisedBefore);
  stats_.rasterMs = (textures_.rasterSeconds() - rasterSecondsBefore) * 1000.0;
  textures_.EndFrame();
  texts_.EndFrame();
  DropUnused(composites_, lanes_);
  if (!worldOnly_) DropUnused(fades_, lanes_);
  // Forget what was built for items not drawn this frame, and line meshes of renderers not drawn.
  std::erase_if(built_, [this](const auto& kv) { return kv.second.frame != frameNumber_; });
  std::erase_if(drewNothing_, [this](const auto& kv) { return kv.second.frame != frameNumber_; });
  for (auto it = lineMeshes_.begin(); it != lineMeshes_.end();) {
    if (!it->second.used) {
      it = lineMeshes_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

const std::vector<const Renderer*>& SdlRenderer::WorldRenderers(const Scene& scene) {
  if (worldScene_ != &scene || worldVersion_ != scene.structureVersion()) {
    worldScene_ = &scene;
    worldVersion_ = scene.structureVersion();
    worldRenderers_.clear();
    for (const Renderer* r : SortedRenderers(scene))
      if (!IsUnderCanvas(*r->gameObject())) worldRenderers_.push_back(r);
  }
  // The order moves with sortingOrder, which is no part of the structure.
  if (!std::is_sorted(worldRenderers_.begin(), worldRenderers_.end(), DrawnBefore))
    std::sort(worldRenderers_.begin(), worldRenderers_.end(), DrawnBefore);
  return worldRenderers_;
}

const SdlRenderer::Fade* SdlRenderer::UpdateFade(const Item& item) {
  if (item.batches->size() != 1) return nullptr;
  const Batch& batch = item.batches->front();
  const std::vector<SDL_Vertex>& vs = batch.vertices();
  if (!batch.texture || batch.blend != SDL_BLENDMODE_BLEND || vs.empty()) return nullptr;
  const SDL_Color c = vs.front().color;
  std::uint64_t hash = TextureSerial(batch.texture);
  for (const SDL_Vertex& v : vs) {
    if (v.color.r != c.r || v.color.g != c.g || v.color.b != c.b || v.color.a != c.a) return nullptr;
    hash = MixWords(hash, &v.position, sizeof v.position);
    hash = MixWords(hash, &v.tex_coord, sizeof v.tex_coord);
  }
  hash = MixWords(hash, &c, 3);
  hash = MixWords(hash, batch.indices().data(), batch.indices().size() * sizeof(int));
  Fade& f = fades_[item.key];
  f.used = true;
  f.alpha = c.a;
  if (hash != f.hash) {
    // Changed (or new): drawn as it is this frame; the copy is made if it stays so.
    f.hash = hash;
    f.ready = false;
    return nullptr;
  }
  // At full alpha SDL blends with a quicker routine that rounds otherwise than the one it modulates
  // with, so such a frame is drawn as it is (the copy stays for the frames after).
  if (c.a == 255 || c.a == 0) return nullptr;
  if (f.ready) return &f;
  int tw = 0, th = 0;
  if (f.texture) SDL_QueryTexture(f.texture, nullptr, nullptr, &tw, &th);
  if (f.texture && (tw != width_ || th != height_)) {
    lanes_.Destroy(f.texture);
    f.texture = nullptr;
  }
  if (!f.texture) {
    f.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!f.texture) return nullptr;
    SDL_SetTextureBlendMode(f.texture, SDL_BLENDMODE_BLEND);
    lanes_.MirrorBlank(f.texture);
  }
  // Its triangles as they are, but opaque in their colour and copied without blending: each pixel holds
  // the texel with the colour multiplied in, as the triangles would blend it before their alpha. Each
  // lane draws its rows (DrawFade).
  f.full = batch;
  f.full.blend = SDL_BLENDMODE_NONE;
  f.full.SetAlpha(255);
  fadeWork_.push_back(&f);
  f.ready = true;
  return &f;
}

void SdlRenderer::DrawFade(Lane& lane, const PixelBox& band, Fade& f) {
  SDL_Texture* own = lanes_.Copy(f.texture, lane.index);
  if (!own || band.empty()) return;
  RedrawKept(lane, own, band.ToSdl(), f.full);
  // The image itself blends again where it is drawn as it is.
  if (SDL_Texture* image = lanes_.Copy(f.full.texture, lane.index)) SDL_SetTextureBlendMode(image, SDL_BLENDMODE_BLEND);
  lane.compositePixels += band.Area();
}

void SdlRenderer::RedrawKept(Lane& lane, SDL_Texture* own, const SDL_Rect& clip, const Batch& batch) {
  SDL_Renderer* r = lane.renderer;
  SDL_SetRenderTarget(r, own);
  SDL_RenderSetClipRect(r, &clip);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderFillRect(r, &clip);
  DrawBatch(lane, batch);
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

bool SdlRenderer::UpdateComposite(const Item& item, Composite& c) {
  if (c.box.empty()) return false;
  const int w = c.box.x1 - c.box.x0, h = c.box.y1 - c.box.y0;
  if (c.whole) {
    int tw = 0, th = 0;
    if (c.texture) SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
    if (c.texture && (tw != w || th != h)) {
      lanes_.Destroy(c.texture);
      c.texture = nullptr;
    }
    if (!c.texture) {
      c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!c.texture) return false;
      SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
      lanes_.MirrorBlank(c.texture);
    }
  }
  PixelBox region = c.whole ? c.box : c.stale.Intersection(c.box);
  if (!region.empty()) {
    // Drawn as on the target, moved by whole pixels: each lane draws the rows of it that land in its
    // own (DrawComposite).
    c.batch = item.batches->front();
    c.batch.Translate(static_cast<float>(-c.box.x0), static_cast<float>(-c.box.y0));
    c.redraw = region;
    compositeWork_.push_back(&c);
  }
  c.whole = false;
  c.stale = {};
  return true;
}

void SdlRenderer::DrawComposite(Lane& lane, const PixelBox& band, const Composite& c) {
  const PixelBox part = c.redraw.Intersection(band);
  SDL_Texture* own = lanes_.Copy(c.texture, lane.index);
  if (part.empty() || !own) return;
  // Into a rectangle cleared to transparent: the opaque paint lands as it would, and the blit leaves
  // every pixel outside the shape alone.
  RedrawKept(lane, own, {part.x0 - c.box.x0, part.y0 - c.box.y0, part.x1 - part.x0, part.y1 - part.y0}, c.batch);
  lane.compositePixels += part.Area();
}

// One lane's part of a frame: the composites and fading copies it needs, then the rectangles that
// changed, cut to its rows, into the world layer and onto the target.
void SdlRenderer::DrawLane(Lane& lane, const std::vector<PixelBox>& bands, const std::vector<PixelBox>& rects,
                           const std::vector<PixelBox>& worldRects, bool clear, SDL_Color bg, bool haveLayer) {
  SDL_Renderer* r = lane.renderer;
  for (const PixelBox& band : bands) {
    for (const Composite* c : compositeWork_) DrawComposite(lane, band, *c);
    // A fading copy is read into the scratch target a few rows past the band too (see DrawMasked).
    const PixelBox fadeRows{band.x0, std::max(0, band.y0 - kScratchMargin), band.x1,
                            std::min(height_, band.y1 + kScratchMargin)};
    for (Fade* f : fadeWork_) DrawFade(lane, fadeRows, *f);
  }
  SDL_Texture* layer = lanes_.Copy(layer_, lane.index);
  if (haveLayer) {
    SDL_SetRenderTarget(r, layer);
    for (const PixelBox& rect : worldRects) {
      if (clear || layerFresh_) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
        for (const PixelBox& band : bands) {
          const PixelBox part = rect.Intersection(band);
          if (part.empty()) continue;
          SDL_Rect clip = part.ToSdl();
          SDL_RenderSetClipRect(r, &clip);
          SDL_RenderFillRect(r, &clip);
        }
      }
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      DrawPass(lane, rect, false);
    }
    SDL_RenderSetClipRect(r, nullptr);
  }
  SDL_SetRenderTarget(r, nullptr);
  for (const PixelBox& rect : rects) {
    for (const PixelBox& band : bands) {
      const PixelBox part = rect.Intersection(band);
      if (part.empty()) continue;
      SDL_Rect clip = part.ToSdl();
      SDL_RenderSetClipRect(r, &clip);
      if (haveLayer) {
        SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, layer, &clip, &clip);
      } else {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderFillRect(r, &clip);
      }
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    DrawPass(lane, rect, true);
  }
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_RenderFlush(r);
}

bool SdlRenderer::Composable(const std::vector<Batch>& batches) const {
  // Held opaque inside its triangles and transparent around them, it blits as the same pixels. Not for
  // a picture drawn once at another size (nothing would reuse it), nor for what SDL blits already.
  return !worldOnly_ && batches.size() == 1 && batches.front().blend == SDL_BLENDMODE_NONE &&
         !batches.front().AllBlitted();
}

void SdlRenderer::DrawPass(Lane& lane, const PixelBox& rect, bool ui) {
  // Item by item, each in every part of `rect` the lane draws (the order of items is what matters; the
  // parts do not overlap).
  std::vector<PixelBox>& parts = lane.parts;
  parts.clear();
  for (const PixelBox& band : lane.bands)
    if (PixelBox part = rect.Intersection(band); !part.empty()) parts.push_back(part);
  SDL_Renderer* r = lane.renderer;
  for (std::size_t i = 0; i < itemCount_; ++i) {
    const Item& item = items_[i];
    if (item.ui != ui || !item.box.Intersects(rect)) continue;
    if (item.stretches && item.mask < 0 && DrawAcrossBands(lane, item, rect)) continue;
    for (const PixelBox& part : parts) {
      if (!item.box.Intersects(part)) continue;
      SDL_Rect clip = part.ToSdl();
      SDL_RenderSetClipRect(r, &clip);
      if (item.composite) {
        auto it = composites_.find(item.composite);
        if (it != composites_.end() && it->second.texture && !it->second.whole && it->second.stale.empty()) {
          SDL_Rect dst = it->second.box.ToSdl();
          SDL_Rect src{0, 0, dst.w, dst.h};
          SDL_RenderCopy(r, lanes_.Copy(it->second.texture, lane.index), &src, &dst);
          ++lane.triangles;
          ++lane.compositesDrawn;
          continue;
        }
      }
      if (item.mask >= 0) {
        DrawMasked(lane, *masks_[static_cast<std::size_t>(item.mask)], item, part);
      } else if (item.clipped) {
        SDL_Rect both = item.clip.Intersection(part).ToSdl();
        SDL_RenderSetClipRect(r, &both);
        FlushBatches(lane, *item.batches);
      } else {
        FlushBatches(lane, *item.batches);
      }
    }
  }
}

SdlRenderer::Item& SdlRenderer::NextItem() {
  if (itemCount_ == items_.size()) items_.emplace_back();
  Item& item = items_[itemCount_];
  item.composite = 0;
  return item;
}

std::vector<Batch>& SdlRenderer::NextItemBatches() {
  NextItem();
  building_.clear();
  lookups_.clear();
  return building_;
}

void SdlRenderer::CommitItem(std::uint64_t key, bool kept, bool ui, int mask, Rgba clearTint, std::uint64_t salt,
                             bool clipped, const PixelBox& clip) {
  Item& item = items_[itemCount_];
  auto found = built_.find(key);
  // A key drawn twice in one frame: each further one is kept under a key of its own, the same one
  // from frame to frame.
  while (!kept && found != built_.end() && found->second.frame == frameNumber_) {
    key = (MixWords(key, &key, sizeof key) & ~1ull) | (key & 1u);
    found = built_.find(key);
  }
  Built& b = found != built_.end() ? found->second : built_[key];
  item.key = key;
  item.fade = nullptr;
  if (!kept) {
    b.batches.swap(building_);
    b.lookups.swap(lookups_);
    b.inputs.swap(inputs_);
    inputs_.clear();
    b.firstHash = 0;
    b.tint = clearTint;
    b.hasMask = false;
    ++stats_.built;
  }
  b.frame = frameNumber_;
  item.ui = ui;
  item.batches = &b.batches;
  item.mask = mask;
  item.clearTint = clearTint;
  item.clipped = clipped;
  item.clip = clip;
  // A clip that moves changes what shows even when the triangles stay.
  if (clipped) salt ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.x0)) * 0x9E3779B97F4A7C15ull) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.y0)) << 7) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.x1)) << 23) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.y1)) << 41) ^ 1u;
  if (!kept || !damage_.KeepItem(key, salt, item.box)) item.box = damage_.AddItem(key, b.batches, salt);
  if (!kept) {
    b.keepable = !b.inputs.empty() && !damage_.Stretches(key);
    for (const Batch& batch : b.batches) {
      bool known = !batch.texture;
      for (const TextureCache::Lookup& l : b.lookups) known = known || l.result == batch.texture;
      // A copy the cache scaled from one of them stays while it is drawn (see StillHolds).
      b.keepable = b.keepable && (known || textures_.TouchCopy(batch.texture));
    }
  }
  if (clipped) item.box = item.box.Intersection(clip);
  if (mask >= 0) {
    // Drawn only where the mask covers it.
    const Vec4& mb = masks_[static_cast<std::size_t>(mask)]->bounds;
    item.box = item.box.Intersection(PixelBox::Around(mb.x, mb.y, mb.z, mb.w));
  }
  PixelBox painted;
  if (!painted_.empty()) {
    for (const Batch& batch : b.batches) {
      if (!batch.texture) continue;
      auto it = painted_.find(batch.texture);
      if (it != painted_.end()) painted = painted.Union(damage_.AddTextureDamage(batch, it->second));
    }
  }
  if (item.composite) {
    Composite& c = composites_[item.composite];
    c.used = true;
    if (!b.firstHash) b.firstHash = b.batches.front().Hash();
    std::uint64_t hash = b.firstHash;
    PixelBox box = item.box.Intersection({0, 0, width_, height_});
    if (hash != c.hash || !(box == c.box)) {
      c.whole = true;
      c.hash = hash;
      c.box = box;
      c.stale = {};
      // Moving frame after frame (a camera zoom): drawn as it is until it settles, not composed anew
      // every frame.
      if (c.moved) item.composite = 0;
      c.moved = c.texture != nullptr;  // a first build is no move
    } else {
      c.moved = false;
      if (!c.whole) c.stale = c.stale.Union(painted.Intersection(box));
    }
  }
  ++itemCount_;
}

void SdlRenderer::CommitUiItem(std::uint64_t key, bool clipped, const PixelBox& clip) {
  // UI elements are told apart from renderers by the low bit (renderer keys are even).
  inputs_.clear();
  CommitItem((key << 1) | 1u, false, true, -1, {}, 0, clipped, clip);
}

bool SdlRenderer::ReuseUiItem(std::uint64_t key, bool clipped, const PixelBox& clip) {
  if (rebuild_) return false;
  key = (key << 1) | 1u;
  auto it = built_.find(key);
  if (it == built_.end() || it->second.frame + 1 != frameNumber_) return false;
  // A blit SDL stretches is redrawn whole where damage cuts it, which only a rebuilt item tells.
  if (damage_.Stretches(key)) return false;
  NextItem();
  CommitItem(key, true, true, -1, {}, 0, clipped, clip);
  return true;
}

// A blit SDL stretches samples its texture afresh from where a clip cuts it, so one cut by the lane's
// band would come out otherwise than drawn whole. The lane draws such an item into its scratch target
// instead, clipped only as one lane drawing the whole frame would clip it, over a copy of what its own
// rows hold, and copies its own rows back: the other rows of the scratch are left as they come.
bool SdlRenderer::DrawAcrossBands(Lane& lane, const Item& item, const PixelBox& rect) {
  const PixelBox reach = item.box.Intersection(rect);
  bool inside = false;
  for (const PixelBox& part : lane.parts) inside = inside || (part.y0 <= reach.y0 && reach.y1 <= part.y1);
  if (inside || reach.empty()) return false;  // no band edge cuts it: drawn as it is
  SDL_Renderer* r = lane.renderer;
  SDL_Texture* scratch = lanes_.Copy(scratch_, lane.index);
  if (!scratch) return false;
  SDL_Texture* target = SDL_GetRenderTarget(r);
  // What the lane's own rows hold under the item, into the scratch target at the same place.
  for (const PixelBox& part : lane.parts) {
    const PixelBox area = reach.Intersection(part);
    if (area.empty()) continue;
    SDL_Rect rows = area.ToSdl();
    if (target) {
      SDL_SetRenderTarget(r, scratch);
      SDL_RenderSetClipRect(r, &rows);
      SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(r, target, &rows, &rows);
    } else {
      lane.pixels.resize(static_cast<std::size_t>(rows.w) * static_cast<std::size_t>(rows.h));
      if (SDL_RenderReadPixels(r, &rows, SDL_PIXELFORMAT_ARGB8888, lane.pixels.data(), rows.w * 4) != 0) return false;
      SDL_UpdateTexture(scratch, &rows, lane.pixels.data(), rows.w * 4);
    }
  }
  SDL_SetRenderTarget(r, scratch);
  SDL_Rect whole = (item.clipped ? item.clip.Intersection(rect) : rect).ToSdl();
  SDL_RenderSetClipRect(r, &whole);
  FlushBatches(lane, *item.batches);
  SDL_SetRenderTarget(r, target);
  SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_NONE);
  for (const PixelBox& part : lane.parts) {
    const PixelBox area = reach.Intersection(part);
    if (area.empty()) continue;
    SDL_Rect rows = area.ToSdl();
    SDL_RenderSetClipRect(r, &rows);
    SDL_RenderCopy(r, scratch, &rows, &rows);
  }
  SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_BLEND);
  return true;
}

void SdlRenderer::FlushBatches(Lane& lane, const std::vector<Batch>& batches) {
  for (const Batch& b : batches) DrawBatch(lane, b);
}

int SdlRenderer::MaskFor(const Renderer& r) const {
  for (std::size_t i = masks_.size(); i-- > 0;)
    if (r.sortingOrder > masks_[i]->sortingOrder && IsUnder(r.gameObject(), masks_[i]->owner)) return static_cast<int>(i);
  return -1;
}

// The renderer is drawn into the scratch target (one that only fades, from its copy at full alpha),
// then the mask's triangles are drawn onto the layer textured with that scratch, pixel for pixel. Only
// the region the renderer covers is cleared and composited (a clip rectangle, which the rasteriser
// applies per pixel), so the cost follows the scribbles, not the area.
void SdlRenderer::DrawMasked(Lane& lane, const Mask& mask, const Item& item, const PixelBox& clip) {
  const std::vector<Batch>& batches = *item.batches;
  const Rgba clearTint = item.clearTint;
  Vec4 b = BatchesBounds(batches);
  int x0 = std::max({0, static_cast<int>(std::floor(b.x)) - 1, static_cast<int>(std::floor(mask.bounds.x)) - 1});
  int y0 = std::max({0, static_cast<int>(std::floor(b.y)) - 1, static_cast<int>(std::floor(mask.bounds.y)) - 1});
  int x1 = std::min({width_, static_cast<int>(std::ceil(b.z)) + 1, static_cast<int>(std::ceil(mask.bounds.z)) + 1});
  int y1 = std::min({height_, static_cast<int>(std::ceil(b.w)) + 1, static_cast<int>(std::ceil(mask.bounds.w)) + 1});
  PixelBox box = PixelBox{x0, y0, x1, y1}.Intersection(clip);
  if (box.empty()) return;  // nothing of it falls inside the mask (and the redrawn part) on screen
  // The mask's triangles sample the scratch target a texel off here and there, so it is drawn a few
  // pixels past the part composited: they find what is drawn there this frame, not what an earlier
  // draw left (which differs between lanes, and between a part and the whole).
  const PixelBox drawn = PixelBox{box.x0 - kScratchMargin, box.y0 - kScratchMargin, box.x1 + kScratchMargin,
                                  box.y1 + kScratchMargin}.Intersection({0, 0, width_, height_});
  SDL_Rect region = box.ToSdl();
  SDL_Rect scratchRegion = drawn.ToSdl();
  lane.maskedPixels += box.Area();
  SDL_Renderer* renderer = lane.renderer;
  SDL_Texture* scratch = lanes_.Copy(scratch_, lane.index);
  if (!scratch) {
    FlushBatches(lane, batches);
    return;
  }
  SDL_Texture* layerTarget = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, scratch);
  // Cleared to the draw's own colour at zero alpha, so blending the draw in keeps its colour exact at
  // soft edges and the composite needs no premultiplied blending (which not every renderer has).
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_Color c = ToSdlColor(clearTint);
  SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 0);
  SDL_RenderFillRect(renderer, &scratchRegion);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(renderer, &scratchRegion);
  SDL_Texture* fade = item.fade ? lanes_.Copy(item.fade->texture, lane.index) : nullptr;
  if (fade) {
    // SDL multiplies the copy's alpha by this frame's and blends it in as it blends each triangle.
    SDL_SetTextureBlendMode(fade, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(fade, item.fade->alpha);
    SDL_RenderCopy(renderer, fade, &scratchRegion, &scratchRegion);
  } else {
    FlushBatches(lane, batches);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderTarget(renderer, layerTarget);
  Batch composite;
  composite.texture = scratch_;
  float w = static_cast<float>(width_), h = static_cast<float>(height_);
  for (std::size_t i = 0; i + 2 < mask.triangles.size(); i += 3) {
    Vtx t[3] = {mask.triangles[i], mask.triangles[i + 1], mask.triangles[i + 2]};
    for (Vtx& v : t) {
      v.c = {1.0f, 1.0f, 1.0f, 1.0f};
      v.u = v.x / w;
      v.v = 1.0f - v.y / h;
    }
    composite.AddPolygon(t, 3);
  }
  SDL_RenderSetClipRect(renderer, &region);
  int composited = 0;
  composite.Draw(renderer, scratch, lane.scratch, lanes_.count() > 1 ? &region : nullptr, &composited);
  // Back to the pass's own clip on the layer.
  SDL_Rect passClip = clip.ToSdl();
  SDL_RenderSetClipRect(renderer, &passClip);
}

bool SdlRenderer::InputsOf(const Renderer& r, const Matrix2D& toPixels, std::vector<std::uint32_t>& out) const {
  out.clear();
  const RendererKind kind = r.rendererKind();
  if (kind == RendererKind::Particles || kind == RendererKind::Other) return false;
  const Material* mat = r.sharedMaterial().get();
  PutWords(out, static_cast<std::uint32_t>(kind));
  PutWords(out, toPixels);
  PutWords(out, reinterpret_cast<std::uintptr_t>(mat));
  PutWords(out, mat ? static_cast<std::uint32_t>(mat->kind()) : 0u);
  PutWords(out, mat ? mat->version() : 0u);
  PutWords(out, r.propertyBlock().version());
  switch (kind) {
    case RendererKind::Sprite: {
      const auto& sr = static_cast<const SpriteRenderer&>(r);
      const Sprite* sprite = sr.sprite.get();
      PutWords(out, reinterpret_cast<std::uintptr_t>(sprite));
      if (sprite) {
        const Texture* tex = sprite->texture.get();
        PutWords(out, reinterpret_cast<std::uintptr_t>(tex));
        PutWords(out, tex ? tex->id() : 0u);
        PutWords(out, tex ? tex->width() : 0);
        PutWords(out, tex ? tex->height() : 0);
        PutWords(out, sprite->rect);
        PutWords(out, sprite->pixelsPerUnit);
        PutWords(out, sprite->pivot);
      }
      PutWords(out, sr.color);
      PutWords(out, (sr.flipX ? 1u : 0u) | (sr.flipY ? 2u : 0u));
      break;
    }
    case RendererKind::Line: {
      const auto& lr = static_cast<const LineRenderer&>(r);
      PutWords(out, lr.version());
      PutWords(out, lr.startWidth);
      PutWords(out, lr.endWidth);
      PutWords(out, lr.miterLimit);
      PutWords(out, lr.startColor);
      PutWords(out, lr.endColor);
      PutWords(out, (lr.loop ? 1u : 0u) | (lr.useWorldSpace ? 2u : 0u));
      break;
    }
    case RendererKind::Mesh: {
      const MeshFilter* mf = static_cast<const MeshRenderer&>(r).meshFilter();
      const Mesh* mesh = mf ? mf->mesh.get() : nullptr;
      PutWords(out, reinterpret_cast<std::uintptr_t>(mesh));
      PutWords(out, mesh ? mesh->version() : 0u);
      break;
    }
    case RendererKind::Particles:
    case RendererKind::Other:
      break;
  }
  return true;
}

bool SdlRenderer::LookupsHold(const std::vector<TextureCache::Lookup>& lookups) {
  return std::all_of(lookups.begin(), lookups.end(), [this](const TextureCache::Lookup& l) { return textures_.StillHolds(l); });
}

bool SdlRenderer::StillHolds(const Built& b) {
  if (!LookupsHold(b.lookups)) return false;
  // Anything else its batches draw is a copy scaled from one of those rasters, kept by being drawn.
  for (const Batch& batch : b.batches) {
    if (!batch.texture) continue;
    bool known = false;
    for (const TextureCache::Lookup& l : b.lookups) known = known || l.result == batch.texture;
    if (!known && !textures_.TouchCopy(batch.texture)) return false;
  }
  return true;
}

void SdlRenderer::BuildRenderer(const Renderer& r) {
  const RendererKind kind = r.rendererKind();
  if (kind == RendererKind::Other) return;
  const Material* mat = r.sharedMaterial().get();
  const Transform& tr = r.gameObject()->transform();
  const std::uint64_t key = r.creationSequence() << 1;
  const bool worldPoints = kind == RendererKind::Particles ||
                           (kind == RendererKind::Line && static_cast<const LineRenderer&>(r).useWorldSpace);
  const Matrix2D toPixels = worldPoints ? worldToPixels_ : worldToPixels_ * Matrix2D::LocalToWorld(tr);

  // Built from the same inputs as last frame: its triangles are the ones it drew then.
  const bool keepable = InputsOf(r, toPixels, inputs_);
  if (keepable && !rebuild_) {
    // Kept as it was: a line's mesh stays with it.
    auto kept = [&] {
      if (kind == RendererKind::Line) {
        auto slot = lineMeshes_.find(static_cast<const LineRenderer*>(&r));
        if (slot != lineMeshes_.end()) slot->second.used = true;
      }
      ++stats_.renderers;
    };
    auto none = drewNothing_.find(key);
    if (none != drewNothing_.end() && none->second.frame + 1 == frameNumber_ && none->second.inputs == inputs_ &&
        LookupsHold(none->second.lookups)) {
      none->second.frame = frameNumber_;
      kept();
      return;
    }
    auto it = built_.find(key);
    if (it != built_.end() && it->second.keepable && it->second.frame + 1 == frameNumber_ &&
        it->second.inputs == inputs_ && StillHolds(it->second)) {
      Built& b = it->second;
      kept();
      Item& item = NextItem();
      if (b.hasMask) {
        if (Composable(b.batches)) item.composite = key | 1u;
        CommitItem(key, true, false, -1, b.tint, 0);
        masks_.push_back(&b.mask);
        return;
      }
      int mask = MaskFor(r);
      if (mask >= 0) ++stats_.masked;
      if (mask < 0 && kind == RendererKind::Mesh && Composable(b.batches)) item.composite = key | 1u;
      CommitItem(key, true, false, mask, b.tint, mask >= 0 ? masks_[static_cast<std::size_t>(mask)]->hash : 0);
      return;
    }
  }

  std::vector<Batch>& batches = NextItemBatches();
  const PropertySheet* block = r.propertyBlock().empty() ? nullptr : &r.propertyBlock();
  Rgba tint = mat ? mat->GetColor(idColor_) : Rgba{};
  switch (kind) {
    case RendererKind::Sprite: {
      const auto& sr = static_cast<const SpriteRenderer&>(r);
      AddSprite(sr, toPixels, batches);
      tint = MulColor(tint, sr.color);
      break;
    }
    case RendererKind::Line: {
      const auto& lr = static_cast<const LineRenderer&>(r);
      LineMesh& slot = lineMeshes_[&lr];
      bool same = slot.creation == lr.creationSequence() && slot.version == lr.version() &&
                  slot.startWidth == lr.startWidth && slot.endWidth == lr.endWidth && slot.loop == lr.loop &&
                  slot.miterLimit == lr.miterLimit && slot.startColor == lr.startColor &&
                  slot.endColor == lr.endColor && slot.creation != 0;
      if (!same) {
        lr.BakeMesh(slot.mesh);
        slot.creation = lr.creationSequence();
        slot.version = lr.version();
        slot.startWidth = lr.startWidth;
        slot.endWidth = lr.endWidth;
        slot.miterLimit = lr.miterLimit;
        slot.loop = lr.loop;
        slot.startColor = lr.startColor;
        slot.endColor = lr.endColor;
      }
      slot.used = true;
      AddMesh(slot.mesh, toPixels, mat, block, mat ? mat->kind() : ShaderKind::UnlitTexture, batches);
      break;
    }
    case RendererKind::Mesh: {
      const auto& mr = static_cast<const MeshRenderer&>(r);
      MeshFilter* mf = mr.meshFilter();
      if (!mf || !mf->mesh || !mf->mesh->IndicesInRange()) return;
      ShaderKind shader = mat ? mat->kind() : ShaderKind::UnlitTexture;
      AddMesh(*mf->mesh, toPixels, mat, block, shader, batches);
      if (shader == ShaderKind::Mask) {
        // Drawn as it is; from then on it limits the renderers above it in its own tree to its triangles.
        Mask& m = buildingMask_;
        m.owner = r.gameObject();
        m.sortingOrder = r.sortingOrder;
        m.bounds = EmptyBounds();
        m.triangles.clear();
        std::uint64_t h = 1469598103934665603ull;
        const auto& vs = mf->mesh->vertices();
        for (std::uint32_t i : mf->mesh->triangles()) {
          Vtx v;
          Vec2 p = toPixels.Apply(vs[i].xy());
          v.x = p.x;
          v.y = p.y;
          m.triangles.push_back(v);
          GrowBounds(m.bounds, p);
          std::uint32_t words[2];
          std::memcpy(words, &p, sizeof words);
          h = ((h ^ words[0]) * 1099511628211ull ^ words[1]) * 1099511628211ull;
        }
        m.hash = h;
        // Its opaque paint is drawn from a composite kept between frames.
        if (Composable(batches)) items_[itemCount_].composite = key | 1u;
        Built& b = built_[key];
        CommitItem(key, false, false, -1, tint, 0);
        std::swap(b.mask, buildingMask_);
        b.hasMask = true;
        masks_.push_back(&b.mask);
        ++stats_.renderers;
        return;
      }
      break;
    }
    case RendererKind::Particles:
      AddParticles(static_cast<const ParticleSystem&>(r), worldToPixels_, tint, batches);
      break;
    case RendererKind::Other:
      return;
  }
  ++stats_.renderers;
  if (batches.empty()) {
    ++stats_.built;
    if (keepable) {
      DrewNothing& none = drewNothing_[key];
      none.inputs = inputs_;
      none.lookups = lookups_;
      none.frame = frameNumber_;
    }
    return;
  }
  int mask = MaskFor(r);
  if (mask >= 0) ++stats_.masked;
  // An opaque mesh of its own (a colour area with its paint or its plain colour) is drawn from a composite.
  if (mask < 0 && r.rendererKind() == RendererKind::Mesh && Composable(batches)) items_[itemCount_].composite = key | 1u;
  CommitItem(key, false, false, mask, tint, mask >= 0 ? masks_[static_cast<std::size_t>(mask)]->hash : 0);
}

SDL_Texture* SdlRenderer::TextureFor(const std::shared_ptr<Texture>& tex, Vec2 pixelsPerUnit) {
  if (!tex) return nullptr;
  return textures_.ForDrawing(*tex, pixelsPerUnit.x, pixelsPerUnit.y);
}

SDL_Texture* SdlRenderer::TextureFor(const std::shared_ptr<Texture>& tex, Vec2 pixelsPerUnit, Rgba& colour, bool& solid) {
  solid = false;
  if (!tex) return nullptr;
  lookups_.push_back(textures_.LookUp(*tex, pixelsPerUnit.x, pixelsPerUnit.y));
  const TextureCache::Lookup& l = lookups_.back();
  if (!l.result || !l.uniform) return l.result;
  solid = true;
  colour = MulColor(colour, FromSdlColor(*l.uniform));
  return nullptr;
}

void SdlRenderer::AddMesh(const Mesh& mesh, const Matrix2D& toPixels, const Material* material,
                          const PropertySheet* block, ShaderKind kind, std::vector<Batch>& out) {
  const auto& vs = mesh.vertices();
  const auto& tris = mesh.triangles();
  if (vs.empty() || tris.size() < 3 || !mesh.IndicesInRange()) return;
  const auto& uvs = mesh.uv();
  const auto& cols = mesh.colors();
  bool hasUv = uvs.size() == vs.size();
  bool hasCols = cols.size() == vs.size();

  Rgba color = material ? material->GetColor(idColor_) : Rgba{};
  std::shared_ptr<Texture> tex;
  if (block) tex = block->GetTexture(idMainTex_);
  if (!tex && material) tex = material->GetTexture(idMainTex_);
  if (kind == ShaderKind::VertexColour) tex.reset();
  Vec4 st{1.0f, 1.0f, 0.0f, 0.0f};
  if (material && material->HasProperty(idST_)) st = material->GetVector(idST_, st);
  float cut = std::numeric_limits<float>::infinity();
  if (kind == ShaderKind::InkLine && material) cut = material->GetFloat(idDrawUV_, 0.0f);
  if (kind == ShaderKind::Pattern) color.a *= material ? material->GetFloat(idAlpha_, 0.0f) : 1.0f;
  if (Invisible(color)) return;
  if (cut <= 0.0f) return;

  SDL_Texture* sdlTex = nullptr;
  if (tex && hasUv) {
    bool solid = false;
    sdlTex = TextureFor(tex, TexelDensity(mesh, toPixels, st), color, solid);
    if (!sdlTex && !solid) return;  // an image that cannot be drawn shows nothing (logged by the cache)
    if (Invisible(color)) return;
  }
  bool tiled = sdlTex && !(st.x == 1.0f && st.y == 1.0f && st.z == 0.0f && st.w == 0.0f);
  // An opaque paint texture (or a solid colour) in an opaque colour needs no blending.
  bool opaque = color.a >= 1.0f && (!sdlTex || (tex->kind() == Texture::Kind::Render && textures_.IsOpaque(*tex)));
  if (opaque && hasCols)
    for (const Rgba& c : cols)
      if (c.a < 1.0f) opaque = false;
  Batch& batch = BatchFor(out, sdlTex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  bool cutting = std::isfinite(cut);
  Vtx tri[3], clipped[4];
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    for (int k = 0; k < 3; ++k) {
      std::uint32_t i = tris[t + k];
      Vtx& v = tri[k];
      Vec2 p = toPixels.Apply(vs[i].xy());
      v.x = p.x;
      v.y = p.y;
      v.c = hasCols ? MulColor(color, cols[i]) : color;
      Vec2 uv = hasUv ? uvs[i] : Vec2{};
      v.k = uv.x;
      v.u = uv.x * st.x + st.z;
      v.v = uv.y * st.y + st.w;
    }
    const Vtx* poly = tri;
    int n = 3;
    if (cutting) {
      n = ClipPolygon(tri, 3, clipped, [cut](const Vtx& v) { return cut - v.k; });
      poly = clipped;
      if (n < 3) continue;
    }
    if (tiled) batch.AddTiledPolygon(poly, n);
    else batch.AddPolygon(poly, n);
  }
}

void SdlRenderer::AddSprite(const SpriteRenderer& sr, const Matrix2D& toPixels, std::vector<Batch>& out) {
  const Sprite* sprite = sr.sprite.get();
  if (!sprite) return;
  Rgba color = MulColor(sr.color, sr.sharedMaterial() ? sr.sharedMaterial()->GetColor(idColor_) : Rgba{});
  if (Invisible(color)) return;
  Vec4 lb = sprite->localBounds();
  const Texture* tex = sprite->texture.get();
  float tw = tex ? static_cast<float>(std::max(1, tex->width())) : 1.0f;
  float th = tex ? static_cast<float>(std::max(1, tex->height())) : 1.0f;
  float u0 = sprite->rect.x / tw, u1 = (sprite->rect.x + sprite->rect.z) / tw;
  float v0 = sprite->rect.y / th, v1 = (sprite->rect.y + sprite->rect.w) / th;
  if (sr.flipX) std::swap(u0, u1);
  if (sr.flipY) std::swap(v0, v1);
  SDL_Texture* sdlTex = nullptr;
  if (sprite->texture) {
    float quadW = (lb.z - lb.x) * ScaleX(toPixels), quadH = (lb.w - lb.y) * ScaleY(toPixels);
    float du = std::max(std::fabs(u1 - u0), 1e-4f), dv = std::max(std::fabs(v1 - v0), 1e-4f);
    bool solid = false;
    sdlTex = TextureFor(sprite->texture, {quadW / du, quadH / dv}, color, solid);
    if (!sdlTex && !solid) return;
    if (Invisible(color)) return;
  }
  Vtx q[4];
  Vec2 corners[4] = {{lb.x, lb.y}, {lb.z, lb.y}, {lb.z, lb.w}, {lb.x, lb.w}};
  float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    Vec2 p = toPixels.Apply(corners[i]);
    q[i].x = p.x;
    q[i].y = p.y;
    q[i].c = color;
    q[i].u = us[i];
    q[i].v = vs[i];
  }
  BatchFor(out, sdlTex, !sdlTex && color.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND).AddPolygon(q, 4);
  // A sprite SDL would stretch (at a fractional place or size) is drawn from a copy at its exact size.
  if (out.size() == 1) textures_.UseScaledCopies(out);
}

void SdlRenderer::AddParticles(const ParticleSystem& ps, const Matrix2D& rootToPixels, Rgba tint, std::vector<Batch>& out) {
  const auto& particles = ps.particles();
  if (particles.empty()) return;
  Matrix2D toPixels = rootToPixels * ps.ParticleToRoot();
  float pixelScale = std::max(ScaleX(toPixels), ScaleY(toPixels));
  std::size_t spriteCount = std::max<std::size_t>(1, ps.sprites.size());
  // The largest size each sprite is drawn at this frame sets its rasterisation.
  std::vector<float> maxSize(spriteCount, 0.0f);
  for (const auto& p : particles) {
    std::size_t s = static_cast<std::size_t>(p.spriteIndex) % spriteCount;
    maxSize[s] = std::max(maxSize[s], ps.SizeAt(p) * pixelScale);
  }
  for (std::size_t s = 0; s < spriteCount; ++s) {
    if (maxSize[s] <= 0.0f) continue;
    const Sprite* sprite = s < ps.sprites.size() ? ps.sprites[s].get() : nullptr;
    SDL_Texture* sdlTex = nullptr;
    float aspect = 1.0f;
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (sprite && sprite->texture) {
      float tw = static_cast<float>(std::max(1, sprite->texture->width()));
      float th = static_cast<float>(std::max(1, sprite->texture->height()));
      u0 = sprite->rect.x / tw;
      u1 = (sprite->rect.x + sprite->rect.z) / tw;
      v0 = sprite->rect.y / th;
      v1 = (sprite->rect.y + sprite->rect.w) / th;
      aspect = sprite->rect.w > 0.0f ? sprite->rect.z / sprite->rect.w : 1.0f;
      float longSide = std::max(sprite->rect.z, sprite->rect.w);
      float texScale = maxSize[s] / std::max(longSide, 1.0f);
      sdlTex = TextureFor(sprite->texture, {tw * texScale, th * texScale});
      if (!sdlTex) continue;
    }
    Batch& batch = BatchFor(out, sdlTex);
    for (const auto& p : particles) {
      if (static_cast<std::size_t>(p.spriteIndex) % spriteCount != s) continue;
      float size = ps.SizeAt(p);
      float hw = size * 0.5f, hh = size * 0.5f;
      if (aspect >= 1.0f) hh /= aspect;
      else hw *= aspect;
      float a = p.rotation * kDegToRad, cs = std::cos(a), sn = std::sin(a);
      Rgba c = MulColor(tint, {p.color.r, p.color.g, p.color.b, ps.AlphaAt(p)});
      if (Invisible(c)) continue;
      Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
      float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
      Vtx q[4];
      for (int i = 0; i < 4; ++i) {
        Vec2 r{local[i].x * cs - local[i].y * sn + p.position.x, local[i].x * sn + local[i].y * cs + p.position.y};
        Vec2 px = toPixels.Apply(r);
        q[i].x = px.x;
        q[i].y = px.y;
        q[i].c = c;
        q[i].u = us[i];
        q[i].v = vs[i];
      }
      batch.AddPolygon(q, 4);
    }
  }
}

}  // namespace db::sdl
