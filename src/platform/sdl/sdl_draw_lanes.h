// Drawing lanes: the offscreen target drawn in horizontal bands at once, one thread and one SDL software
// renderer per band. Every lane's renderer draws into the same pixels (a surface of its own over the
// target's memory, full size, so coordinates are the same everywhere) and is clipped to its own rows, so
// lanes write disjoint rows, and a pixel inside a clip rectangle is the pixel an unclipped draw makes.
//
// SDL textures belong to one renderer, so every texture a lane draws has a copy per lane: lane 0 is the
// renderer the game made (its textures are the ones the caches hand out), and `Copy` finds the others.
// Whoever makes a texture makes its copies at the same time (Mirror, MirrorBlank) and destroys them with
// it (Destroy); what is drawn into a target texture outside a frame's bands is drawn into every copy
// (EveryLane), so all of them hold the same pixels.
//
// With one lane (a window, or DOODLEBLOOM_DRAW_LANES=1) nothing is copied, no thread is started and every call
// comes down to what drawing on the one renderer does.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/sdl/sdl_damage_tracker.h"

namespace db::sdl {

class DrawLanes {
 public:
  static constexpr int kMaxLanes = 8;
  // Lanes without DOODLEBLOOM_DRAW_LANES, at most: every lane holds a copy of every texture, so each one
  // costs memory (about 80 MB at 540 x 960, 260 MB at 1080 x 1920), and past four they gain little.
  static constexpr int kDefaultMaxLanes = 4;

  // One lane: `renderer` draws everything.
  explicit DrawLanes(SDL_Renderer* renderer);
  // Up to `count` lanes over `surface`, which `renderer` (lane 0) draws into. Fewer when SDL cannot make
  // a lane's renderer (logged).
  DrawLanes(SDL_Renderer* renderer, SDL_Surface* surface, int count);
  ~DrawLanes();
  DrawLanes(const DrawLanes&) = delete;
  DrawLanes& operator=(const DrawLanes&) = delete;

  // The lane count for an offscreen target: DOODLEBLOOM_DRAW_LANES when set (1 .. kMaxLanes), otherwise the
  // hardware threads, at most kDefaultMaxLanes.
  static int DefaultCount();

  int count() const { return static_cast<int>(lanes_.size()); }
  SDL_Renderer* renderer(int lane) const { return lanes_[static_cast<std::size_t>(lane)].renderer; }
  // The rows of a `height`-pixel target that `lane` draws, into `out`: bands of `bandHeight()` rows
  // dealt round the lanes in turn (so what changes in one part of the frame is shared out), the last one
  // shorter. The same lane always draws the same rows of a target of one size.
  void Bands(int lane, int width, int height, std::vector<PixelBox>& out) const;
  int BandHeight(int height) const;
  // Bands of `rows` each from now on (0: the default, `kBandsPerLane` for each lane).
  void SetBandHeight(int rows) { bandHeight_ = rows; }
  static constexpr int kBandsPerLane = 4;

  // Runs `work(lane)` for every lane and returns when all are done: at once, lane 0 on this thread, when
  // `parallel`, one after the other otherwise (a small frame, where waking threads costs more).
  void Run(const std::function<void(int)>& work, bool parallel = true);
  // `draw(renderer, lane)` on every lane at once, with the lane's copy of `target` as the render target
  // (nullptr: the output), unclipped; the previous target and clip come back after.
  void EveryLane(SDL_Texture* target, const std::function<void(SDL_Renderer*, int)>& draw);

  // The texture lane `lane` draws for `texture` (a texture of lane 0); `texture` itself for lane 0, and
  // nullptr for a texture without copies (drawing it there draws nothing textured).
  SDL_Texture* Copy(SDL_Texture* texture, int lane) const;
  // Gives `texture` (lane 0's, just made from `pixels`, its blend and scale modes set) a copy per lane
  // from the same pixels. A lane that cannot have one draws nothing of it (logged).
  void Mirror(SDL_Texture* texture, SDL_Surface* pixels);
  // Gives `texture` copies of its size, format, access and modes, with no pixels set: the caller draws
  // into them (EveryLane), or each lane into its own. With `draw`, that is then drawn into `texture`
  // and every copy as EveryLane draws, in the same pass over the lanes.
  void MirrorBlank(SDL_Texture* texture, const std::function<void(SDL_Renderer*, int)>* draw = nullptr);
  // Destroys `texture` and its copies.
  void Destroy(SDL_Texture* texture);

 private:
  struct Lane {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // over the target's pixels; none for lane 0
    SDL_Thread* thread = nullptr;
  };
  static int ThreadMain(void* data);
  // Gives `texture` a copy in every other lane, each made by `make` with that lane's renderer (on the
  // lane's own thread when `parallel`) and given `texture`'s modes, then `draw`n into with the original.
  void MakeCopies(SDL_Texture* texture, const std::function<SDL_Texture*(SDL_Renderer*)>& make,
                  const std::function<void(SDL_Renderer*, int)>* draw = nullptr, bool parallel = true);
  // `draw` on `lane` with `own` as its render target, unclipped; its target and clip come back after.
  void DrawOn(int lane, SDL_Texture* own, const std::function<void(SDL_Renderer*, int)>& draw);
  // The copies of `texture`, emptied (any it had are destroyed: its address may be a new texture's).
  std::vector<SDL_Texture*>& FreshCopies(SDL_Texture* texture);

  std::vector<Lane> lanes_;
  int bandHeight_ = 0;
  std::unordered_map<SDL_Texture*, std::vector<SDL_Texture*>> copies_;  // lanes 1.. of each texture
  // The pool: each worker waits for a new generation, runs its lane of `work_`, and counts itself done.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* work_ = nullptr;
  std::uint64_t generation_ = 0;
  int running_ = 0;
  bool quit_ = false;
  struct Start {
    DrawLanes* lanes;
    int lane;
  };
  std::vector<Start> starts_;
};

}  // namespace db::sdl
