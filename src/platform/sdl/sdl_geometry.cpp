#include "platform/sdl/sdl_geometry.h"

#include <algorithm>
#include <cmath>

namespace db::sdl {

namespace {
constexpr int kMaxTilesPerPolygon = 4096;
constexpr int kMaxVerts = 24;
}  // namespace

SDL_Color ToSdlColor(Rgba c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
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

bool Batch::Draw(SDL_Renderer* renderer) const {
  if (indices_.empty()) return true;
  if (texture) SDL_SetTextureBlendMode(texture, blend);
  else SDL_SetRenderDrawBlendMode(renderer, blend);
  return SDL_RenderGeometry(renderer, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                            static_cast<int>(indices_.size())) == 0;
}

bool Batch::Bounds(Vec4& out) const {
  if (vertices_.empty()) return false;
  Vec4 b = EmptyBounds();
  for (const SDL_Vertex& v : vertices_) GrowBounds(b, {v.position.x, v.position.y});
  out = b;
  return true;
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
