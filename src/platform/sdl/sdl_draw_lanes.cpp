/*
 * Spreads drawing in software over several threads: each lane has its own SDL renderer, all of
 * them writing the pixels of one surface, and `Bands` deals out the rows so that no two lanes own
 * the same one. `Run` hands a job to the lane threads through a generation counter under the
 * mutex, works on lane 0 itself and returns once all are done. SDL textures belong to the renderer
 * that made them, so `Mirror` and `MirrorBlank` keep a copy per extra lane, which drawing code
 * looks up with `Copy`.
 */
#include "platform/sdl/sdl_draw_lanes.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/log.h"

namespace db::sdl {

namespace {

// SDL picks its blitters and fillers by CPU features it reads on first use into plain statics; reading
// them here, on the thread that makes the lanes, keeps the lanes from racing to write them.
void LearnCpuFeatures() {
  SDL_HasSSE();
  SDL_HasSSE2();
  SDL_HasSSE41();
  SDL_HasAVX();
  SDL_HasAVX2();
  SDL_HasNEON();
  SDL_SIMDGetAlignment();
  // Asking for the features is not enough: a plain copy, a blend with colour modulation and a
  // stretch run once here, so the choices made inside those paths are settled too.
  SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  if (a && b) {
    SDL_FillRect(b, nullptr, 0);
    SDL_SetSurfaceBlendMode(a, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(a, nullptr, b, nullptr);
    SDL_SetSurfaceBlendMode(a, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceColorMod(a, 200, 100, 50);
    SDL_BlitSurface(a, nullptr, b, nullptr);
    SDL_Rect small{0, 0, 2, 3};
    SDL_SoftStretchLinear(b, nullptr, b, &small);
  }
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
}

}  // namespace

// Lane 0 borrows the caller's renderer and has no surface or thread of its own, so the destructor
// starts at lane 1.
DrawLanes::DrawLanes(SDL_Renderer* renderer) { lanes_.push_back({renderer, nullptr, nullptr}); }

DrawLanes::DrawLanes(SDL_Renderer* renderer, SDL_Surface* surface, int count) : DrawLanes(renderer) {
  count = std::clamp(count, 1, kMaxLanes);
  if (count == 1 || !surface) return;
  LearnCpuFeatures();
  // Each thread keeps a pointer to its element of `starts_`; without the reserve, growth would
  // move the elements under running threads.
  starts_.reserve(static_cast<std::size_t>(count));
  for (int i = 1; i < count; ++i) {
    Lane lane;
    // The new surface wraps the same pixels without owning them, so the caller's surface must
    // outlive the lanes.
    lane.surface = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32, surface->pitch,
                                                      surface->format->format);
    if (lane.surface) lane.renderer = SDL_CreateSoftwareRenderer(lane.surface);
    if (!lane.renderer) {
      // The lanes made so far are kept: with a count of 4 and a failure at i = 2, lanes 0 and 1
      // remain.
      Log::Warning(std::string("drawing on ") + std::to_string(i) + " lanes, not " + std::to_string(count) + ": " +
                   SDL_GetError());
      SDL_FreeSurface(lane.surface);
      break;
    }
    lanes_.push_back(lane);
  }
  // Threads start only once `lanes_` has its final size, as they index into it while running.
  for (std::size_t i = 1; i < lanes_.size(); ++i) {
    starts_.push_back({this, static_cast<int>(i)});
    lanes_[i].thread = SDL_CreateThread(ThreadMain, "draw lane", &starts_.back());
    if (!lanes_[i].thread) {
      // Drawn on the calling thread instead (see Run).
      Log::Warning(std::string("cannot start a drawing lane: ") + SDL_GetError());
    }
  }
}

DrawLanes::~DrawLanes() {
  {
    // Set under the mutex, or a thread that has just tested the condition but not yet gone to
    // sleep would miss the wake-up.
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (Lane& lane : lanes_)
    if (lane.thread) SDL_WaitThread(lane.thread, nullptr);
  // The copies go with their renderers.
  copies_.clear();
  for (std::size_t i = 1; i < lanes_.size(); ++i) {
    SDL_DestroyRenderer(lanes_[i].renderer);
    SDL_FreeSurface(lanes_[i].surface);
  }
}

int DrawLanes::DefaultCount() {
  if (const char* v = std::getenv("DOODLEBLOOM_DRAW_LANES"); v && *v) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // The whole string must be a number: "4x" and "0" fall through to the warning, while one above
    // the limit is capped.
    if (end && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, kMaxLanes));
    Log::Warning(std::string("DOODLEBLOOM_DRAW_LANES must be a lane count from 1 to ") + std::to_string(kMaxLanes) +
                 ", not \"" + v + "\": drawing on one lane");
    return 1;
  }
  const unsigned threads = std::thread::hardware_concurrency();
  // `hardware_concurrency` may return 0 when it cannot tell; the clamp turns that into one lane.
  return std::clamp(static_cast<int>(threads), 1, kDefaultMaxLanes);
}

int DrawLanes::BandHeight(int height) const {
  if (bandHeight_ > 0) return bandHeight_;
  const int bands = count() * kBandsPerLane;
  // Rounded up so the bands cover every row: 100 rows in 8 bands gives 107 / 8 = 13, and 8 × 13 =
  // 104.
  return std::max(1, (height + bands - 1) / bands);
}

void DrawLanes::Bands(int lane, int width, int height, std::vector<PixelBox>& out) const {
  out.clear();
  const int rows = BandHeight(height);
  // Lanes take turns down the target. With 2 lanes, bands of 10 rows and a height of 35, lane 0
  // gets rows 0–10 and 20–30, lane 1 gets 10–20 and 30–35.
  for (int y = lane * rows; y < height; y += rows * count()) out.push_back({0, y, width, std::min(height, y + rows)});
}

int DrawLanes::ThreadMain(void* data) {
  auto* start = static_cast<Start*>(data);
  DrawLanes& self = *start->lanes;
  std::uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* work = nullptr;
    {
      std::unique_lock<std::mutex> lock(self.mutex_);
      // Comparing generations ignores spurious wake-ups, and lets a thread that starts late still
      // pick up a job posted before it first waited.
      self.wake_.wait(lock, [&] { return self.quit_ || self.generation_ != seen; });
      if (self.quit_) return 0;
      seen = self.generation_;
      work = self.work_;
    }
    (*work)(start->lane);
    {
      std::lock_guard<std::mutex> lock(self.mutex_);
      --self.running_;
    }
    self.done_.notify_one();
  }
}

// Calls `work` once per lane and returns after the last call ends. Without `parallel` the calls
// run in lane order on the calling thread. Jobs share one set of fields, so `work` must not call
// `Run` in parallel again.
void DrawLanes::Run(const std::function<void(int)>& work, bool parallel) {
  const int n = count();
  if (n == 1 || !parallel) {
    for (int i = 0; i < n; ++i) work(i);
    return;
  }
  int threaded = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 1; i < lanes_.size(); ++i) threaded += lanes_[i].thread ? 1 : 0;
    // Only a pointer is shared; it stays valid because this call does not return before `running_`
    // reaches 0.
    work_ = &work;
    running_ = threaded;
    ++generation_;
  }
  wake_.notify_all();
  work(0);
  for (std::size_t i = 1; i < lanes_.size(); ++i)
    if (!lanes_[i].thread) work(static_cast<int>(i));
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return running_ == 0; });
  work_ = nullptr;
}

void DrawLanes::DrawOn(int lane, SDL_Texture* own, const std::function<void(SDL_Renderer*, int)>& draw) {
  SDL_Renderer* r = renderer(lane);
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  SDL_Rect clip{0, 0, 0, 0};
  const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
  if (clipped) SDL_RenderGetClipRect(r, &clip);
  SDL_SetRenderTarget(r, own);
  SDL_RenderSetClipRect(r, nullptr);
  draw(r, lane);
  // The target goes back before the clip, because the clip belongs to the current target and
  // changing targets changes it.
  SDL_SetRenderTarget(r, previous);
  SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
}

void DrawLanes::EveryLane(SDL_Texture* target, const std::function<void(SDL_Renderer*, int)>& draw) {
  Run([&](int i) {
    // A lane without a copy is skipped, since drawing with a null target would land on the shared
    // surface instead.
    SDL_Texture* own = target ? Copy(target, i) : nullptr;
    if (!target || own) DrawOn(i, own, draw);
  });
}

SDL_Texture* DrawLanes::Copy(SDL_Texture* texture, int lane) const {
  if (lane == 0 || !texture) return texture;
  auto it = copies_.find(texture);
  // Null means the texture was never mirrored, or this lane's copy could not be made.
  if (it == copies_.end()) return nullptr;
  return it->second[static_cast<std::size_t>(lane - 1)];
}

std::vector<SDL_Texture*>& DrawLanes::FreshCopies(SDL_Texture* texture) {
  std::vector<SDL_Texture*>& copies = copies_[texture];
  for (SDL_Texture* t : copies)
    if (t) SDL_DestroyTexture(t);
  copies.assign(lanes_.size() - 1, nullptr);
  return copies;
}

void DrawLanes::MakeCopies(SDL_Texture* texture, const std::function<SDL_Texture*(SDL_Renderer*)>& make,
                           const std::function<void(SDL_Renderer*, int)>* draw, bool parallel) {
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_ScaleMode scale = SDL_ScaleModeLinear;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetTextureScaleMode(texture, &scale);
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  // The slots exist before the lanes start, and each lane writes only its own, so no lock is
  // needed.
  std::vector<SDL_Texture*>& copies = FreshCopies(texture);
  // Each lane makes its own (the pixels set, or a large target zeroed, on every lane at once).
  Run([&](int lane) {
    SDL_Texture* t = texture;
    if (lane > 0) {
      t = make(renderer(lane));
      if (!t) return;
      SDL_SetTextureBlendMode(t, blend);
      SDL_SetTextureScaleMode(t, scale);
      SDL_SetTextureColorMod(t, r, g, b);
      SDL_SetTextureAlphaMod(t, a);
      copies[static_cast<std::size_t>(lane - 1)] = t;
    }
    // Lane 0 draws on the original while the others draw on their copies, so all end up with the
    // same content.
    if (draw) DrawOn(lane, t, *draw);
  }, parallel);
  if (std::find(copies.begin(), copies.end(), nullptr) != copies.end())
    Log::Warning("cannot copy a texture to every drawing lane: those draw nothing of it");
}

void DrawLanes::Mirror(SDL_Texture* texture, SDL_Surface* pixels) {
  if (count() == 1 || !texture || !pixels) return;
  Uint32 format = 0;
  int w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0) return;
  if (pixels->format->format != format || SDL_HasColorKey(pixels) || SDL_HasSurfaceRLE(pixels) || pixels->w != w ||
      pixels->h != h) {
    // SDL converts such pixels as it makes the texture; each copy is made the same way, one by one
    // (converting reads the surface's blit state, which is not to be shared between threads).
    MakeCopies(texture, [pixels](SDL_Renderer* r) { return SDL_CreateTextureFromSurface(r, pixels); }, nullptr, false);
    return;
  }
  // Format and size match, so the raw rows can be uploaded as they are; the lanes only read the
  // surface and may do so at once.
  MakeCopies(texture, [&](SDL_Renderer* r) {
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t && SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
      SDL_DestroyTexture(t);
      t = nullptr;
    }
    return t;
  });
}

// The copies take the texture's format, access and size but not its content, which has to come
// from `draw`.
void DrawLanes::MirrorBlank(SDL_Texture* texture, const std::function<void(SDL_Renderer*, int)>* draw) {
  if (!texture) return;
  if (count() == 1) {
    if (draw) DrawOn(0, texture, *draw);
    return;
  }
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0) return;
  MakeCopies(texture, [&](SDL_Renderer* r) { return SDL_CreateTexture(r, format, access, w, h); }, draw);
}

void DrawLanes::Destroy(SDL_Texture* texture) {
  if (!texture) return;
  auto it = copies_.find(texture);
  if (it != copies_.end()) {
    for (SDL_Texture* t : it->second)
      if (t) SDL_DestroyTexture(t);
    // The entry must go with the texture: a later one at the same address would otherwise find
    // destroyed copies.
    copies_.erase(it);
  }
  SDL_DestroyTexture(texture);
}

}  // namespace db::sdl
