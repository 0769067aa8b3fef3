// Which screen rectangles changed since the last frame. Each thing drawn (a world renderer, a UI
// element) is handed in as an item with a stable key and the triangles it draws; every triangle is
// reduced to a hash of all that decides its pixels (positions, colours, texture coordinates, the
// texture and blending) and its box. Comparing an item with the same key a frame earlier, only the
// triangles between the common start and the common end of the two lists count as changed, so a line
// growing at its tip or a sprite moving damages only what moved. An item its caller knows to be
// unchanged is kept as it was without being looked at (KeepItem). New, gone and reordered items damage
// all they cover, and painted render textures add their painted part wherever a triangle shows it.
//
// The damage is a short list of rectangles, merged where they overlap enough that one rectangle round
// both costs no more pixels than the two, and grown to hold whole any blit that stretches its texture
// (SDL samples a stretched blit from where the clip starts, so a part of one would not match the
// whole); an empty list means the frame would draw exactly the pixels already on the target.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/sdl/sdl_geometry.h"

namespace db::sdl {

// Integer pixel rectangle, [x0, x1) × [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool Intersects(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  PixelBox Union(const PixelBox& o) const;
  PixelBox Intersection(const PixelBox& o) const;
  long long Area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  SDL_Rect ToSdl() const { return {x0, y0, x1 - x0, y1 - y0}; }
  bool operator==(const PixelBox& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  // The pixels a float box touches, with a pixel's margin for sampling and rounding.
  static PixelBox Around(float minX, float minY, float maxX, float maxY);
};

class DamageTracker {
 public:
  static constexpr int kMaxRects = 8;

  // Starts this frame's list.
  void Begin();
  // Whether the items handed in from now on are world items (drawn into the world layer) or UI ones.
  // The damage of each is kept apart too, so a rectangle only the UI changed in needs no world redraw.
  void SetWorld(bool world) { world_ = world; }
  // One item: the triangles of `batches`, in drawing order; `salt` folds in anything else that
  // decides the item's pixels (a mask it is drawn through). Returns the item's box (empty when it draws
  // nothing).
  PixelBox AddItem(std::uint64_t key, const std::vector<Batch>& batches, std::uint64_t salt = 0);
  // The item draws exactly the triangles it was handed in with under `key` in the last frame, with the
  // same `salt`: nothing of it is looked at again, and only a change of drawing order damages it. False
  // when the last frame did not have it so (the caller then hands its triangles in with AddItem);
  // otherwise `box` is set to its box.
  bool KeepItem(std::uint64_t key, std::uint64_t salt, PixelBox& box);
  // Whether the item last handed in under `key` has a blit that stretches its texture.
  bool Stretches(std::uint64_t key) const;
  // The part of each triangle of `batch` that shows the texture region `uv` (SDL's 0..1, y down) is
  // damaged: a render texture painted since the last frame. Returns the box of all it damaged.
  PixelBox AddTextureDamage(const Batch& batch, const SDL_FRect& uv);
  // Damages a box outright.
  void AddDamage(const PixelBox& box);

  // Compares this frame's list with the last one's and keeps it for the next comparison. `full` damages
  // the whole `width` × `height` target (first frame, new size, a change the items do not show).
  const std::vector<PixelBox>& Finish(int width, int height, bool full);
  const std::vector<PixelBox>& damage() const { return rects_; }
  // Whether anything a world item drew changed inside `rect` this frame (always after a full Finish).
  bool WorldChanged(const PixelBox& rect) const;
  // Forgets the last frame, so the next one is damaged whole.
  void Reset();

 private:
  struct Piece {
    std::uint64_t hash = 0;
    PixelBox box;
  };
  // An item as it was last handed in, kept under its key.
  struct Entry {
    std::vector<Piece> pieces;
    std::vector<PixelBox> stretched;  // its blits that stretch their texture
    PixelBox box;
    std::uint64_t salt = 0;
    std::uint64_t frame = 0;  // the frame it was last handed in
    std::size_t order = 0;    // its place in that frame
    bool twice = false;       // handed in more than once that frame: compared as new next time
    bool world = false;       // a world item
  };
  // Whether an item that had the place `lastPlace` in the last frame comes after every item compared
  // in order before it this frame.
  bool InOrder(std::size_t lastPlace);
  void Merge(int width, int height);

  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t frame_ = 0;
  std::size_t order_ = 0;      // items handed in this frame
  std::size_t lastOrder_ = 0;  // the last-frame place of the latest item compared in order
  bool anyInOrder_ = false;
  bool havePrevious_ = false;
  int width_ = 0, height_ = 0;
  std::vector<Piece> pieces_;          // scratch: the pieces of the item being handed in
  std::vector<PixelBox> itemStretched_;  // scratch: its stretched blits
  std::vector<PixelBox> boxes_;
  std::vector<PixelBox> rects_;
  std::vector<PixelBox> stretched_;  // this frame's blits that stretch their texture
  std::vector<PixelBox> worldBoxes_;  // this frame's damage from world items
  bool world_ = false;
  bool worldFull_ = false;  // this frame was damaged whole
};

}  // namespace db::sdl
