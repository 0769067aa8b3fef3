// Triangle batches for SDL_RenderGeometry, with the polygon clipping that the materials need: cutting a
// ribbon exactly at a texture coordinate (the ink), splitting triangles at whole texture repeats (tiled
// patterns, since SDL samples only inside a texture) and clipping to rectangles.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/render/render.h"
#include "platform/core/types.h"

namespace db::sdl {

// A vertex in target pixels (y down, as SDL), colour, texture coordinates with v up (the game's
// convention; flipped when added to a batch) and a free coordinate that clipping can use.
struct Vtx {
  float x = 0.0f, y = 0.0f;
  Rgba c;
  float u = 0.0f, v = 0.0f;
  float k = 0.0f;
};

inline Vtx LerpVtx(const Vtx& p, const Vtx& q, float t) {
  Vtx o;
  o.x = p.x + (q.x - p.x) * t;
  o.y = p.y + (q.y - p.y) * t;
  o.c = Rgba::Lerp(p.c, q.c, t);
  o.u = p.u + (q.u - p.u) * t;
  o.v = p.v + (q.v - p.v) * t;
  o.k = p.k + (q.k - p.k) * t;
  return o;
}

// Keeps the part of the convex polygon `in` (n vertices) where f(vertex) >= 0; f must be linear in the
// vertex's attributes so the cut is exact. `out` needs room for n + 1 vertices. Returns the new count.
template <class F>
int ClipPolygon(const Vtx* in, int n, Vtx* out, F&& f) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Vtx& a = in[i];
    const Vtx& b = in[(i + 1) % n];
    float fa = f(a), fb = f(b);
    if (fa >= 0.0f) out[m++] = a;
    if ((fa >= 0.0f) != (fb >= 0.0f)) out[m++] = LerpVtx(a, b, fa / (fa - fb));
  }
  return m;
}

SDL_Color ToSdlColor(Rgba c);
// FNV-style mixing a 32-bit word at a time (sizes here are whole words): cheap, and every bit of a
// float or colour takes part.
constexpr std::uint64_t kHashSeed = 1469598103934665603ull;
std::uint64_t MixWords(std::uint64_t h, const void* data, std::size_t n);
// Appends the bytes of `value` (a whole number of 32-bit words, no padding) to `out`.
template <class T>
void PutWords(std::vector<std::uint32_t>& out, const T& value) {
  static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
  std::size_t n = out.size();
  out.resize(n + sizeof(T) / 4);
  std::memcpy(out.data() + n, &value, sizeof(T));
}
// Whether a colour's alpha rounds to 0 in 8 bits: blending it in leaves every pixel as it was.
inline bool Invisible(Rgba c) { return !(c.a * 255.0f >= 0.5f); }
inline Rgba FromSdlColor(SDL_Color c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
// A number for `texture` that no other texture of the process gets, even one made later at the same
// address (kept in the texture's user data); 0 for none.
std::uint64_t TextureSerial(SDL_Texture* texture);
// Whether triangles t and t + 1 of the index list (i, j, k), (k, j, l) are an axis-aligned rectangle with
// texture coordinates along the same axes and one colour, which SDL blits instead of filling as triangles.
bool IsBlittedQuad(const std::vector<SDL_Vertex>& v, const std::vector<int>& idx, std::size_t t);
// A triangle's bounds in pixels (min x, min y, max x, max y).
Vec4 TriangleBounds(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
inline Rgba MulColor(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

class Batch {
 public:
  SDL_Texture* texture = nullptr;
  // NONE when everything drawn is known to be opaque: SDL's software renderer copies far faster then.
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;

  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  bool empty() const { return indices_.empty(); }
  int triangleCount() const { return static_cast<int>(indices_.size() / 3); }
  const std::vector<SDL_Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }

  // A convex polygon as a fan (a quad as the index pattern SDL recognises as a rectangle, so axis-aligned
  // quads are blitted). Texture coordinates are flipped to SDL's top-down convention here.
  void AddPolygon(const Vtx* v, int n);
  // Splits each triangle at whole repeats of (u, v) and adds the pieces with coordinates brought into
  // 0..1, so a tiled texture draws right on renderers that only sample inside the texture.
  void AddTiledPolygon(const Vtx* v, int n);

  // Draws the batch into the renderer's current target. Triangles SDL's software filler cannot take as
  // they are (far outside the target, or too large for its integer arithmetic with this texture) are
  // cut and split first.
  bool Draw(SDL_Renderer* renderer) const { return Draw(renderer, texture, scratch_); }
  // Where the cut and split triangles are built; one per thread that draws batches.
  struct Scratch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<int> kept;  // the triangles left after Cull
  };
  // The same with `as` in place of the batch's texture (a drawing lane's copy of it, of the same size),
  // building cut triangles in `scratch`: batches are drawn by several lanes at once. With `within`, only
  // the triangles that reach into that rectangle go to SDL (the rest would draw nothing there, but SDL
  // would still set each up), the pixels inside it the same; `drawn`, when given, counts them.
  bool Draw(SDL_Renderer* renderer, SDL_Texture* as, Scratch& scratch, const SDL_Rect* within = nullptr,
            int* drawn = nullptr) const;
  // Whether every triangle belongs to a rectangle SDL blits (see IsBlittedQuad).
  bool AllBlitted() const;
  // The batch's vertices bounds in pixels (min x, min y, max x, max y); false when empty.
  bool Bounds(Vec4& out) const;
  // A hash of everything the batch draws: texture, blending, vertices and triangles.
  std::uint64_t Hash() const;
  // Gives every vertex the alpha `a`.
  void SetAlpha(Uint8 a);
  // Moves every vertex by (dx, dy) pixels.
  void Translate(float dx, float dy);

 private:
  bool MakeSafe(int targetW, int targetH, int textureSide, Scratch& out) const;

  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  // The drawable form when some triangles had to be cut or split (kept to save allocations).
  mutable Scratch scratch_;
};

// Pixels per texture unit of a mesh drawn through `toPixels`, from its bounding boxes (for choosing the
// size an image is rasterised at).
Vec2 TexelDensity(const Mesh& mesh, const Matrix2D& toPixels, Vec4 st);

}  // namespace db::sdl
