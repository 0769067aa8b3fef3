#include "platform/sdl/sdl_damage_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace db::sdl {

namespace {

constexpr std::uint64_t kSeed = kHashSeed;
// Coordinates far outside any target are clamped to this before becoming integers.
constexpr float kLimit = 1.0e6f;

}  // namespace

PixelBox PixelBox::Union(const PixelBox& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox PixelBox::Intersection(const PixelBox& o) const {
  PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  if (r.empty()) return {};
  return r;
}

PixelBox PixelBox::Around(float minX, float minY, float maxX, float maxY) {
  // Far outside any target: clamp before converting so nothing overflows (NaN ends empty).
  auto lo = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit))) - 1; };
  auto hi = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -kLimit, kLimit))) + 1; };
  if (!(minX <= maxX) || !(minY <= maxY)) return {};
  return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

void DamageTracker::Begin() {
  ++frame_;
  order_ = 0;
  lastOrder_ = 0;
  anyInOrder_ = false;
  boxes_.clear();
  stretched_.clear();
  worldBoxes_.clear();
  worldFull_ = false;
}

bool DamageTracker::InOrder(std::size_t lastPlace) {
  if (anyInOrder_ && lastPlace < lastOrder_) return false;
  anyInOrder_ = true;
  lastOrder_ = lastPlace;
  return true;
}

PixelBox DamageTracker::AddItem(std::uint64_t key, const std::vector<Batch>& batches, std::uint64_t salt) {
  pieces_.clear();
  itemStretched_.clear();
  PixelBox box;
  for (const Batch& b : batches) {
    std::uint64_t batchHash = kSeed;
    std::uint64_t serial = TextureSerial(b.texture);
    batchHash = MixWords(batchHash, &serial, sizeof serial);
    int blend = static_cast<int>(b.blend);
    batchHash = MixWords(batchHash, &blend, sizeof blend);
    batchHash = MixWords(batchHash, &salt, sizeof salt);
    const auto& vs = b.vertices();
    const auto& idx = b.indices();
    int tw = 0, th = 0;
    if (b.texture) SDL_QueryTexture(b.texture, nullptr, nullptr, &tw, &th);
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
      if (b.texture && IsBlittedQuad(vs, idx, t)) {
        // A blit that stretches its texture samples it from where a clip rectangle starts, so it must
        // be redrawn whole or not at all.
        const SDL_Vertex& p0 = vs[static_cast<std::size_t>(idx[t])];
        const SDL_Vertex& p2 = vs[static_cast<std::size_t>(idx[t + 5])];
        // SDL blits the texels its corners' texture coordinates truncate to onto the pixels its
        // corners truncate to; only when the two differ in size is the texture stretched. One copied
        // pixel for pixel at a fractional place is cut by a clip like any other.
        const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
        const float x0 = std::min(p0.position.x, p2.position.x), x1 = std::max(p0.position.x, p2.position.x);
        const float y0 = std::min(p0.position.y, p2.position.y), y1 = std::max(p0.position.y, p2.position.y);
        const float u0 = std::min(p0.tex_coord.x, p2.tex_coord.x), u1 = std::max(p0.tex_coord.x, p2.tex_coord.x);
        const float v0 = std::min(p0.tex_coord.y, p2.tex_coord.y), v1 = std::max(p0.tex_coord.y, p2.tex_coord.y);
        const int sx = static_cast<int>(u0 * ftw), sy = static_cast<int>(v0 * fth);
        const int sw = static_cast<int>(u1 * ftw - static_cast<float>(sx));
        const int sh = static_cast<int>(v1 * fth - static_cast<float>(sy));
        if (static_cast<int>(x1 - x0) != sw || static_cast<int>(y1 - y0) != sh) {
          Vec4 qb = TriangleBounds(p0, p2, vs[static_cast<std::size_t>(idx[t + 1])]);
          Vec4 qc = TriangleBounds(p0, p2, vs[static_cast<std::size_t>(idx[t + 2])]);
          itemStretched_.push_back(PixelBox::Around(std::min(qb.x, qc.x), std::min(qb.y, qc.y),
                                                    std::max(qb.z, qc.z), std::max(qb.w, qc.w)));
        }
      }
      std::uint64_t h = batchHash;
      const SDL_Vertex* v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = &vs[static_cast<std::size_t>(idx[t + static_cast<std::size_t>(k)])];
        h = MixWords(h, v[k], sizeof(SDL_Vertex));
      }
      Vec4 tb = TriangleBounds(*v[0], *v[1], *v[2]);
      Piece p;
      p.hash = h;
      p.box = PixelBox::Around(tb.x, tb.y, tb.z, tb.w);
      box = box.Union(p.box);
      pieces_.push_back(p);
    }
  }
  stretched_.insert(stretched_.end(), itemStretched_.begin(), itemStretched_.end());

  auto [it, added] = entries_.try_emplace(key);
  Entry& e = it->second;
  const std::size_t place = order_++;
  if (!added && e.frame == frame_) {
    // Handed in twice this frame: nothing tells the two apart, so all of both is damaged, now and
    // (as a changed item) next frame.
    AddDamage(box);
    e.twice = true;
    e.box = e.box.Union(box);
    return box;
  }
  if (added || e.frame + 1 != frame_) {
    AddDamage(box);
  } else if (e.twice || !InOrder(e.order)) {
    // Drawn in another order than before: whatever it overlaps may now show differently.
    AddDamage(box.Union(e.box));
  } else {
    // Only what lies between the common start and the common end of the two lists changed.
    const Piece* a = e.pieces.data();
    const Piece* b = pieces_.data();
    std::size_t na = e.pieces.size(), nb = pieces_.size(), head = 0, tail = 0;
    while (head < na && head < nb && a[head].hash == b[head].hash) ++head;
    while (tail < na - head && tail < nb - head && a[na - 1 - tail].hash == b[nb - 1 - tail].hash) ++tail;
    PixelBox changed;
    for (std::size_t k = head; k < na - tail; ++k) changed = changed.Union(a[k].box);
    for (std::size_t k = head; k < nb - tail; ++k) changed = changed.Union(b[k].box);
    AddDamage(changed);
  }
  e.pieces.swap(pieces_);
  e.stretched.swap(itemStretched_);
  e.box = box;
  e.salt = salt;
  e.frame = frame_;
  e.order = place;
  e.twice = false;
  e.world = world_;
  return box;
}

bool DamageTracker::KeepItem(std::uint64_t key, std::uint64_t salt, PixelBox& box) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  Entry& e = it->second;
  if (e.frame + 1 != frame_ || e.twice || e.salt != salt) return false;
  if (!InOrder(e.order)) AddDamage(e.box);
  stretched_.insert(stretched_.end(), e.stretched.begin(), e.stretched.end());
  e.frame = frame_;
  e.order = order_++;
  e.world = world_;
  box = e.box;
  return true;
}

bool DamageTracker::Stretches(std::uint64_t key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && !it->second.stretched.empty();
}

PixelBox DamageTracker::AddTextureDamage(const Batch& batch, const SDL_FRect& uv) {
  PixelBox all;
  const auto& vs = batch.vertices();
  const auto& idx = batch.indices();
  const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
  for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
    const SDL_Vertex& a = vs[static_cast<std::size_t>(idx[t])];
    const SDL_Vertex& b = vs[static_cast<std::size_t>(idx[t + 1])];
    const SDL_Vertex& c = vs[static_cast<std::size_t>(idx[t + 2])];
    float tu0 = std::min({a.tex_coord.x, b.tex_coord.x, c.tex_coord.x});
    float tu1 = std::max({a.tex_coord.x, b.tex_coord.x, c.tex_coord.x});
    float tv0 = std::min({a.tex_coord.y, b.tex_coord.y, c.tex_coord.y});
    float tv1 = std::max({a.tex_coord.y, b.tex_coord.y, c.tex_coord.y});
    if (tu1 < u0 || tu0 > u1 || tv1 < v0 || tv0 > v1) continue;
    Vec4 tb = TriangleBounds(a, b, c);
    float minX = tb.x, minY = tb.y, maxX = tb.z, maxY = tb.w;
    // The triangle maps texture coordinates to positions affinely; the painted region's corners,
    // inside the triangle's own coordinates, bound where it shows.
    float du1 = b.tex_coord.x - a.tex_coord.x, dv1 = b.tex_coord.y - a.tex_coord.y;
    float du2 = c.tex_coord.x - a.tex_coord.x, dv2 = c.tex_coord.y - a.tex_coord.y;
    float det = du1 * dv2 - du2 * dv1;
    if (std::fabs(det) > 1e-12f) {
      float cu0 = std::max(u0, tu0), cu1 = std::min(u1, tu1), cv0 = std::max(v0, tv0), cv1 = std::min(v1, tv1);
      float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
      int k = 0;
      for (float cu : {cu0, cu1})
        for (float cv : {cv0, cv1}) {
          float pu = cu - a.tex_coord.x, pv = cv - a.tex_coord.y;
          float s = (pu * dv2 - du2 * pv) / det, r = (du1 * pv - pu * dv1) / det;
          float x = a.position.x + s * (b.position.x - a.position.x) + r * (c.position.x - a.position.x);
          float y = a.position.y + s * (b.position.y - a.position.y) + r * (c.position.y - a.position.y);
          if (k++ == 0) {
            bx0 = bx1 = x;
            by0 = by1 = y;
          } else {
            bx0 = std::min(bx0, x);
            bx1 = std::max(bx1, x);
            by0 = std::min(by0, y);
            by1 = std::max(by1, y);
          }
        }
      minX = std::max(minX, bx0);
      maxX = std::min(maxX, bx1);
      minY = std::max(minY, by0);
      maxY = std::min(maxY, by1);
      if (minX > maxX || minY > maxY) continue;
    }
    // One more pixel around: a filtered texel reaches its neighbours.
    PixelBox box = PixelBox::Around(minX, minY, maxX, maxY);
    const PixelBox grown{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    AddDamage(grown);
    all = all.Union(grown);
  }
  return all;
}

void DamageTracker::AddDamage(const PixelBox& box) {
  if (box.empty()) return;
  boxes_.push_back(box);
  if (world_) worldBoxes_.push_back(box);
}

bool DamageTracker::WorldChanged(const PixelBox& rect) const {
  if (worldFull_) return true;
  for (const PixelBox& b : worldBoxes_)
    if (b.Intersects(rect)) return true;
  return false;
}

void DamageTracker::Merge(int width, int height) {
  PixelBox screen{0, 0, width, height};
  rects_.clear();
  for (const PixelBox& raw : boxes_) {
    PixelBox b = raw.Intersection(screen);
    if (b.empty()) continue;
    // Join every rectangle it overlaps where one rectangle round both has no more pixels than the two
    // (their overlap is then drawn twice, which draws the same pixels again), and again with what that
    // reaches. Two that touch only at a corner or along a thin strip stay apart.
    bool merged = true;
    while (merged) {
      merged = false;
      for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (rects_[i].Intersects(b) && b.Union(rects_[i]).Area() <= b.Area() + rects_[i].Area()) {
          b = b.Union(rects_[i]);
          rects_[i] = rects_.back();
          rects_.pop_back();
          merged = true;
          break;
        }
      }
    }
    rects_.push_back(b);
  }
  // Too many: join the pair whose union adds the least area.
  while (rects_.size() > static_cast<std::size_t>(kMaxRects)) {
    std::size_t bi = 0, bj = 1;
    long long best = -1;
    for (std::size_t i = 0; i < rects_.size(); ++i)
      for (std::size_t j = i + 1; j < rects_.size(); ++j) {
        long long grow = rects_[i].Union(rects_[j]).Area() - rects_[i].Area() - rects_[j].Area();
        if (best < 0 || grow < best) {
          best = grow;
          bi = i;
          bj = j;
        }
      }
    rects_[bi] = rects_[bi].Union(rects_[bj]);
    rects_[bj] = rects_.back();
    rects_.pop_back();
  }
}

const std::vector<PixelBox>& DamageTracker::Finish(int width, int height, bool full) {
  // Items of the last frame not handed in this one are gone: they damage all they covered.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.frame == frame_) {
      ++it;
      continue;
    }
    if (it->second.frame + 1 == frame_) {
      world_ = it->second.world;
      AddDamage(it->second.box);
    }
    it = entries_.erase(it);
  }
  if (full || !havePrevious_ || width != width_ || height != height_) {
    boxes_.clear();
    boxes_.push_back({0, 0, width, height});
    worldFull_ = true;
  }
  Merge(width, height);
  // A rectangle that cuts through a stretched blit grows to hold all of it; merged again as it grows.
  PixelBox screen{0, 0, width, height};
  for (bool grew = true; grew && rects_.size() > 0 && !(rects_.size() == 1 && rects_[0].Area() == screen.Area());) {
    grew = false;
    for (PixelBox& r : rects_)
      for (const PixelBox& s : stretched_) {
        PixelBox whole = s.Intersection(screen);
        if (r.Intersects(whole) && r.Union(whole).Area() != r.Area()) {
          r = r.Union(whole);
          grew = true;
        }
      }
    if (grew) {
      boxes_.swap(rects_);
      Merge(width, height);
    }
  }
  havePrevious_ = true;
  width_ = width;
  height_ = height;
  return rects_;
}

void DamageTracker::Reset() { havePrevious_ = false; }

}  // namespace db::sdl
