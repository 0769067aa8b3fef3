#include "platform/sdl/sdl_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace db::sdl {

namespace {
constexpr int kMaxTilesPerPolygon = 4096;
constexpr int kMaxVerts = 24;

// SDL's software triangle filler works in 32-bit integers: it multiplies the triangle's doubled area,
// in half-pixel units (8 × its area in pixels), by texture coordinates in texels (and by colour
// channels when the colours vary). Past 2^31 the product wraps, the texel it reads lands far outside
// the image and large images crash the game. Triangles are split until area × largest factor stays a
// quarter below that point.
constexpr double kMaxAreaTimesFactor = static_cast<double>(1u << 26);
// Split depth cap: 2^12 pieces for one triangle is already far past any image on any screen.
constexpr int kMaxSplitDepth = 12;

double TwiceArea(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  return std::fabs(static_cast<double>(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                   static_cast<double>(b.position.y - a.position.y) * (c.position.x - a.position.x));
}

SDL_Vertex Mid(const SDL_Vertex& a, const SDL_Vertex& b) {
  SDL_Vertex m;
  m.position = {(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f};
  m.tex_coord = {(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f};
  auto ch = [](Uint8 p, Uint8 q) { return static_cast<Uint8>((static_cast<int>(p) + static_cast<int>(q) + 1) / 2); };
  m.color = {ch(a.color.r, b.color.r), ch(a.color.g, b.color.g), ch(a.color.b, b.color.b), ch(a.color.a, b.color.a)};
  return m;
}

bool SameColour(const SDL_Color& a, const SDL_Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

std::uint64_t MixWords(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i + 4 <= n; i += 4) {
    std::uint32_t w;
    std::memcpy(&w, p + i, 4);
    h = (h ^ w) * 1099511628211ull;
  }
  return h ^ (h >> 29);
}

SDL_Color ToSdlColor(Rgba c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Vec4 TriangleBounds(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  return {std::min({a.position.x, b.position.x, c.position.x}), std::min({a.position.y, b.position.y, c.position.y}),
          std::max({a.position.x, b.position.x, c.position.x}), std::max({a.position.y, b.position.y, c.position.y})};
}

bool IsBlittedQuad(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx, std::size_t t) {
  if (t + 5 >= idx.size()) return false;
  if (idx[t + 3] != idx[t + 2] || idx[t + 4] != idx[t + 1]) return false;
  const SDL_Vertex& a = v[static_cast<std::size_t>(idx[t])];
  const SDL_Vertex& b = v[static_cast<std::size_t>(idx[t + 1])];
  const SDL_Vertex& c = v[static_cast<std::size_t>(idx[t + 2])];
  const SDL_Vertex& d = v[static_cast<std::size_t>(idx[t + 5])];
  // a-b-d-c around: a→b one side, b→d the next, d→c, c→a.
  // Each side runs along x or y, and its texture coordinate runs along the same axis.
  auto side = [](const SDL_Vertex& p, const SDL_Vertex& q) {
    bool alongX = p.position.y == q.position.y && p.tex_coord.y == q.tex_coord.y;
    bool alongY = p.position.x == q.position.x && p.tex_coord.x == q.tex_coord.x;
    return alongX || alongY;
  };
  return side(a, b) && side(b, d) && side(d, c) && side(c, a) && SameColour(a.color, b.color) &&
         SameColour(a.color, c.color) && SameColour(a.color, d.color);
}

std::uint64_t TextureSerial(SDL_Texture* texture) {
  if (!texture) return 0;
  static std::uint64_t next = 0;
  void* data = SDL_GetTextureUserData(texture);
  if (!data) {
    data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(++next));
    SDL_SetTextureUserData(texture, data);
  }
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
}

void Batch::AddPolygon(const Vtx* v, int n) {
  if (n < 3) return;
  int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < n; ++i) {
    SDL_Vertex s;
    s.position = {v[i].x, v[i].y};
    s.color = ToSdlColor(v[i].c);
    s.tex_coord = {v[i].u, 1.0f - v[i].v};
    vertices_.push_back(s);
  }
  if (n == 4) {
    // (0, 1, 3), (3, 1, 2): SDL's software renderer spots this pair as a rectangle and blits it.
    for (int k : {0, 1, 3, 3, 1, 2}) indices_.push_back(base + k);
    return;
  }
  for (int i = 1; i + 1 < n; ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
}

void Batch::AddTiledPolygon(const Vtx* v, int n) {
  if (n < 3) return;
  float umin = v[0].u, umax = v[0].u, vmin = v[0].v, vmax = v[0].v;
  for (int i = 1; i < n; ++i) {
    umin = std::min(umin, v[i].u);
    umax = std::max(umax, v[i].u);
    vmin = std::min(vmin, v[i].v);
    vmax = std::max(vmax, v[i].v);
  }
  if (!std::isfinite(umin) || !std::isfinite(umax) || !std::isfinite(vmin) || !std::isfinite(vmax)) return;
  int i0 = static_cast<int>(std::floor(umin)), i1 = static_cast<int>(std::ceil(umax));
  int j0 = static_cast<int>(std::floor(vmin)), j1 = static_cast<int>(std::ceil(vmax));
  if (i1 <= i0) i1 = i0 + 1;
  if (j1 <= j0) j1 = j0 + 1;
  if ((i1 - i0) * (j1 - j0) > kMaxTilesPerPolygon || n > kMaxVerts - 4) {
    // Too many repeats to split: clamp into one repeat rather than draw garbage.
    Vtx c[kMaxVerts];
    int m = std::min(n, kMaxVerts);
    for (int i = 0; i < m; ++i) {
      c[i] = v[i];
      c[i].u = std::clamp(c[i].u - static_cast<float>(i0), 0.0f, 1.0f);
      c[i].v = std::clamp(c[i].v - static_cast<float>(j0), 0.0f, 1.0f);
    }
    AddPolygon(c, m);
    return;
  }
  Vtx a[kMaxVerts], b[kMaxVerts];
  for (int i = i0; i < i1; ++i) {
    for (int j = j0; j < j1; ++j) {
      float fi = static_cast<float>(i), fj = static_cast<float>(j);
      int m = n;
      std::copy(v, v + n, a);
      m = ClipPolygon(a, m, b, [&](const Vtx& p) { return p.u - fi; });
      if (m < 3) continue;
      m = ClipPolygon(b, m, a, [&](const Vtx& p) { return fi + 1.0f - p.u; });
      if (m < 3) continue;
      m = ClipPolygon(a, m, b, [&](const Vtx& p) { return p.v - fj; });
      if (m < 3) continue;
      m = ClipPolygon(b, m, a, [&](const Vtx& p) { return fj + 1.0f - p.v; });
      if (m < 3) continue;
      for (int k = 0; k < m; ++k) {
        a[k].u = std::clamp(a[k].u - fi, 0.0f, 1.0f);
        a[k].v = std::clamp(a[k].v - fj, 0.0f, 1.0f);
      }
      AddPolygon(a, m);
    }
  }
}

namespace {

// Whether SDL's software renderer draws triangle `q` (three vertex indices), coming right after the
// triangle `p` it has not drawn yet, together with it as one rectangle: the two share exactly two
// vertices, the corners form a rectangle along the axes and all four have one colour. The same test, in
// the same arithmetic, as SDL's own.
bool SdlPairsAsRect(const std::vector<SDL_Vertex>& v, const int* p, const int* q) {
  int shared = 0;
  for (int j = 0; j < 3; ++j) shared += (p[j] == q[0] || p[j] == q[1] || p[j] == q[2]) ? 1 : 0;
  if (shared != 2) return false;
  auto x = [&](int k) { return v[static_cast<std::size_t>(k)].position.x; };
  auto y = [&](int k) { return v[static_cast<std::size_t>(k)].position.y; };
  const int k0 = q[0], k1 = q[1], k2 = q[2];
  float x0 = x(k0), x1 = x(k1), x2 = x(k2), y0 = y(k0), y1 = y(k1), y2 = y(k2);
  int a, b, c, c2;
  if (x0 <= x1 && y0 <= y1) a = (x0 <= x2 && y0 <= y2) ? k0 : k2;
  else a = (x1 <= x2 && y1 <= y2) ? k1 : k2;
  if (x0 >= x1 && y0 >= y1) b = (x0 >= x2 && y0 >= y2) ? k0 : k2;
  else b = (x1 >= x2 && y1 >= y2) ? k1 : k2;
  c = (k0 != a && k0 != b) ? k0 : (k1 != a && k1 != b) ? k1 : k2;
  c2 = (p[0] != a && p[0] != b) ? p[0] : (p[1] != a && p[1] != b) ? p[1] : p[2];
  x0 = x(a), y0 = y(a), x1 = x(b), y1 = y(b);
  x2 = x(c), y2 = y(c);
  if (!((x0 == x2 && y1 == y2) || (y0 == y2 && x1 == x2))) return false;
  x2 = x(c2), y2 = y(c2);
  if (!((x0 == x2 && y1 == y2) || (y0 == y2 && x1 == x2))) return false;
  auto colour = [&](int k) {
    const SDL_Color& col = v[static_cast<std::size_t>(k)].color;
    return static_cast<std::uint32_t>(col.r) | static_cast<std::uint32_t>(col.g) << 8 |
           static_cast<std::uint32_t>(col.b) << 16 | static_cast<std::uint32_t>(col.a) << 24;
  };
  return colour(a) == colour(b) && colour(a) == colour(c) && colour(a) == colour(c2);
}

// The triangles of `idx` that reach into `r` (with two pixels to spare for SDL's rounding), into `out`,
// such that SDL pairs them into the rectangles it would have drawn: it reads the triangles in turn and
// draws each one it holds with the next as a rectangle when they make one, so a triangle is left out
// only with the whole rectangle it belongs to, and kept when leaving it out would pair its neighbours.
void Cull(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx, const SDL_Rect& r, std::vector<int>& out) {
  out.clear();
  const float x0 = static_cast<float>(r.x) - 2.0f, y0 = static_cast<float>(r.y) - 2.0f;
  const float x1 = static_cast<float>(r.x + r.w) + 2.0f, y1 = static_cast<float>(r.y + r.h) + 2.0f;
  auto reaches = [&](std::size_t t, std::size_t n) {
    float minX = v[static_cast<std::size_t>(idx[t])].position.x, maxX = minX;
    float minY = v[static_cast<std::size_t>(idx[t])].position.y, maxY = minY;
    for (std::size_t k = t; k < t + n; ++k) {
      const SDL_FPoint& p = v[static_cast<std::size_t>(idx[k])].position;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return minX < x1 && maxX > x0 && minY < y1 && maxY > y0;
  };
  // Units as SDL reads them: a rectangle (two triangles) or a triangle alone.
  bool lastAlone = false;   // the last triangle kept was drawn alone
  std::size_t skipped = 0;  // where the units left out since then start
  bool skipping = false;
  for (std::size_t t = 0; t + 2 < idx.size();) {
    const bool rect = t + 5 < idx.size() && SdlPairsAsRect(v, &idx[t], &idx[t + 3]);
    const std::size_t n = rect ? 6 : 3;
    if (!reaches(t, n)) {
      if (!skipping) skipped = t;
      skipping = true;
      t += n;
      continue;
    }
    // A triangle kept alone must not pair with the next one kept, when others stood between them: those
    // are kept then.
    if (skipping && lastAlone && SdlPairsAsRect(v, &out[out.size() - 3], &idx[t]))
      out.insert(out.end(), idx.begin() + static_cast<std::ptrdiff_t>(skipped), idx.begin() + static_cast<std::ptrdiff_t>(t));
    skipping = false;
    out.insert(out.end(), idx.begin() + static_cast<std::ptrdiff_t>(t), idx.begin() + static_cast<std::ptrdiff_t>(t + n));
    lastAlone = !rect;
    t += n;
  }
}

}  // namespace

bool Batch::Draw(SDL_Renderer* renderer, SDL_Texture* as, Scratch& scratch, const SDL_Rect* within, int* drawn) const {
  if (indices_.empty()) return true;
  // A lane without a copy of the texture draws none of it (rather than untextured triangles).
  if (texture && !as) return false;
  if (as) SDL_SetTextureBlendMode(as, blend);
  else SDL_SetRenderDrawBlendMode(renderer, blend);
  SDL_Rect view{0, 0, 0, 0};
  SDL_RenderGetViewport(renderer, &view);
  int tw = 0, th = 0;
  if (as) SDL_QueryTexture(as, nullptr, nullptr, &tw, &th);
  const bool safe = MakeSafe(view.w, view.h, std::max(tw, th), scratch);
  const std::vector<SDL_Vertex>& vs = safe ? scratch.vertices : vertices_;
  const std::vector<int>* ix = safe ? &scratch.indices : &indices_;
  if (within) {
    Cull(vs, *ix, *within, scratch.kept);
    ix = &scratch.kept;
    if (ix->empty()) return true;
  }
  if (drawn) *drawn += static_cast<int>(ix->size() / 3);
  return SDL_RenderGeometry(renderer, as, vs.data(), static_cast<int>(vs.size()), ix->data(), static_cast<int>(ix->size())) == 0;
}

// Triangles that SDL's filler cannot take as they are: cut to the target (so no coordinate is far
// outside it) and split until small enough for the filler's integer arithmetic. Blitted rectangles go
// through as they are. Returns false (and builds nothing) when every triangle is fine already.
bool Batch::MakeSafe(int targetW, int targetH, int textureSide, Scratch& out) const {
  // The cut lies a pixel outside the target, so no pixel centre inside it changes coverage.
  const float x0 = -1.0f, y0 = -1.0f, x1 = static_cast<float>(targetW) + 1.0f, y1 = static_cast<float>(targetH) + 1.0f;
  auto inside = [&](const SDL_Vertex& p) {
    return p.position.x >= x0 && p.position.x <= x1 && p.position.y >= y0 && p.position.y <= y1;
  };
  auto tooLarge = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    bool shaded = !SameColour(a.color, b.color) || !SameColour(a.color, c.color);
    double factor = std::max(textureSide, shaded ? 256 : 0);
    return factor > 0.0 && TwiceArea(a, b, c) * 0.5 * factor >= kMaxAreaTimesFactor;
  };
  bool needed = false;
  for (std::size_t t = 0; t + 2 < indices_.size() && !needed; t += 3) {
    if (IsBlittedQuad(vertices_, indices_, t)) {
      t += 3;
      continue;
    }
    const SDL_Vertex& a = vertices_[static_cast<std::size_t>(indices_[t])];
    const SDL_Vertex& b = vertices_[static_cast<std::size_t>(indices_[t + 1])];
    const SDL_Vertex& c = vertices_[static_cast<std::size_t>(indices_[t + 2])];
    needed = !inside(a) || !inside(b) || !inside(c) || tooLarge(a, b, c);
  }
  if (!needed) return false;

  std::vector<SDL_Vertex>& safeVertices = out.vertices;
  std::vector<int>& safeIndices = out.indices;
  safeVertices.clear();
  safeIndices.clear();
  auto emit = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    int base = static_cast<int>(safeVertices.size());
    safeVertices.push_back(a);
    safeVertices.push_back(b);
    safeVertices.push_back(c);
    safeIndices.insert(safeIndices.end(), {base, base + 1, base + 2});
  };
  // Halves the longest edge until the piece is small enough.
  auto split = [&](auto&& self, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) -> void {
    if (depth >= kMaxSplitDepth || !tooLarge(a, b, c)) {
      emit(a, b, c);
      return;
    }
    auto len = [](const SDL_Vertex& p, const SDL_Vertex& q) {
      float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
      return dx * dx + dy * dy;
    };
    float ab = len(a, b), bc = len(b, c), ca = len(c, a);
    if (ab >= bc && ab >= ca) {
      SDL_Vertex m = Mid(a, b);
      self(self, a, m, c, depth + 1);
      self(self, m, b, c, depth + 1);
    } else if (bc >= ca) {
      SDL_Vertex m = Mid(b, c);
      self(self, a, b, m, depth + 1);
      self(self, a, m, c, depth + 1);
    } else {
      SDL_Vertex m = Mid(c, a);
      self(self, a, b, m, depth + 1);
      self(self, m, b, c, depth + 1);
    }
  };
  auto toVtx = [](const SDL_Vertex& s) {
    Vtx v;
    v.x = s.position.x;
    v.y = s.position.y;
    v.c = FromSdlColor(s.color);
    v.u = s.tex_coord.x;
    v.v = s.tex_coord.y;
    return v;
  };
  auto toSdl = [](const Vtx& v) {
    SDL_Vertex s;
    s.position = {v.x, v.y};
    s.color = ToSdlColor(v.c);
    s.tex_coord = {v.u, v.v};
    return s;
  };
  for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
    if (IsBlittedQuad(vertices_, indices_, t)) {
      for (int k = 0; k < 6; ++k) {
        safeIndices.push_back(static_cast<int>(safeVertices.size()));
        safeVertices.push_back(vertices_[static_cast<std::size_t>(indices_[t + static_cast<std::size_t>(k)])]);
      }
      t += 3;
      continue;
    }
    const SDL_Vertex& a = vertices_[static_cast<std::size_t>(indices_[t])];
    const SDL_Vertex& b = vertices_[static_cast<std::size_t>(indices_[t + 1])];
    const SDL_Vertex& c = vertices_[static_cast<std::size_t>(indices_[t + 2])];
    Vec4 tb = TriangleBounds(a, b, c);
    if (!(tb.z >= x0 && tb.x <= x1 && tb.w >= y0 && tb.y <= y1)) continue;  // off the target (or NaN)
    if (inside(a) && inside(b) && inside(c)) {
      split(split, a, b, c, 0);
      continue;
    }
    // Cut to the target; the pieces' colours and coordinates are interpolated exactly.
    Vtx p[8] = {toVtx(a), toVtx(b), toVtx(c)}, q[8];
    int n = 3;
    n = ClipPolygon(p, n, q, [&](const Vtx& v) { return v.x - x0; });
    n = ClipPolygon(q, n, p, [&](const Vtx& v) { return x1 - v.x; });
    n = ClipPolygon(p, n, q, [&](const Vtx& v) { return v.y - y0; });
    n = ClipPolygon(q, n, p, [&](const Vtx& v) { return y1 - v.y; });
    for (int i = 1; i + 1 < n; ++i) split(split, toSdl(p[0]), toSdl(p[i]), toSdl(p[i + 1]), 0);
  }
  return true;
}

bool Batch::AllBlitted() const {
  for (std::size_t t = 0; t + 2 < indices_.size(); t += 6)
    if (!IsBlittedQuad(vertices_, indices_, t)) return false;
  return true;
}

bool Batch::Bounds(Vec4& out) const {
  if (vertices_.empty()) return false;
  Vec4 b = EmptyBounds();
  for (const SDL_Vertex& v : vertices_) GrowBounds(b, {v.position.x, v.position.y});
  out = b;
  return true;
}

std::uint64_t Batch::Hash() const {
  std::uint64_t h = kHashSeed;
  std::uint64_t serial = TextureSerial(texture);
  h = MixWords(h, &serial, sizeof serial);
  int mode = static_cast<int>(blend);
  h = MixWords(h, &mode, sizeof mode);
  h = MixWords(h, vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
  return MixWords(h, indices_.data(), indices_.size() * sizeof(int));
}

void Batch::SetAlpha(Uint8 a) {
  for (SDL_Vertex& v : vertices_) v.color.a = a;
}

void Batch::Translate(float dx, float dy) {
  for (SDL_Vertex& v : vertices_) {
    v.position.x += dx;
    v.position.y += dy;
  }
}

Vec2 TexelDensity(const Mesh& mesh, const Matrix2D& toPixels, Vec4 st) {
  const auto& vs = mesh.vertices();
  const auto& uv = mesh.uv();
  if (vs.empty() || uv.size() != vs.size()) return {0.0f, 0.0f};
  Vec4 pb = EmptyBounds(), ub = EmptyBounds();
  for (std::size_t i = 0; i < vs.size(); ++i) {
    GrowBounds(pb, toPixels.Apply(vs[i].xy()));
    GrowBounds(ub, {uv[i].x * st.x + st.z, uv[i].y * st.y + st.w});
  }
  float uw = std::max(ub.z - ub.x, 1e-4f), vh = std::max(ub.w - ub.y, 1e-4f);
  return {(pb.z - pb.x) / uw, (pb.w - pb.y) / vh};
}

}  // namespace db::sdl
