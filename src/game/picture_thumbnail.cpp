/*
 * Turns a level object's splines and decoration sprites into small meshes in target pixels, then
 * paints those meshes into a texture. Draw gathers area polygons and line points in picture units
 * while growing one bounding box, and derives the picture-to-pixel matrix from that box before
 * building geometry. Fills and ink are each collected in a Builder of their own. Render needs only
 * the finished Drawing and a current render device.
 */
#include "game/picture_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "colour/triangulator.h"
#include "game/color_area_points.h"
#include "game/level_controller.h"
#include "outline/game_utility.h"
#include "platform/spline/spline.h"

namespace db {

namespace {

constexpr int kJoinSides = 8;

// Vertices and colours grow together in Add, so an index it returns is valid for both lists. Fill
// replaces whatever the mesh held.
struct Builder {
  std::vector<Vec3> vertices;
  std::vector<Rgba> colours;
  std::vector<std::uint32_t> triangles;

  std::uint32_t Add(Vec2 p, Rgba c) {
    vertices.emplace_back(p, 0.0f);
    colours.push_back(c);
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  void Fill(Mesh& mesh) {
    mesh.Clear();
    mesh.SetVertices(vertices);
    mesh.SetColors(colours);
    mesh.SetTriangles(triangles);
  }
};

std::vector<Vec2> Samples(const Spline& spline) {
  std::vector<Vec2> out;
  for (const SplineSample& s : spline.samples()) out.push_back(s.position.xy());
  return out;
}

// The triangulator numbers corners from 0 within this polygon, so base is read before the corners
// are added and shifts each index: with 10 vertices already in the builder, corner 2 becomes
// vertex 12. Fewer than three corners enclose nothing and add nothing.
void AddPolygon(Builder& b, const std::vector<Vec2>& polygon, const Matrix2D& toPixels, Rgba colour) {
  if (polygon.size() < 3) return;
  std::vector<int> tris;
  Triangulate::Execute(polygon, tris);
  const auto base = static_cast<std::uint32_t>(b.vertices.size());
  for (Vec2 p : polygon) b.Add(toPixels.Apply(p), colour);
  for (int i : tris) b.triangles.push_back(base + static_cast<std::uint32_t>(i));
}

// Points closer than this many pixels to the previous one are dropped: the samples are far denser
// than a thumbnail's pixels.
constexpr float kMinStep = 0.75f;
// A corner this sharp (cosine of the turn) gets a round join.
constexpr float kJoinCosine = 0.9f;

void AddDisc(Builder& b, Vec2 p, float h, Rgba colour) {
  std::uint32_t centre = b.Add(p, colour);
  std::uint32_t first = centre + 1;
  for (int k = 0; k < kJoinSides; ++k) {
    float angle = 6.2831853f * static_cast<float>(k) / kJoinSides;
    b.Add(p + Vec2{std::cos(angle) * h, std::sin(angle) * h}, colour);
  }
  for (int k = 0; k < kJoinSides; ++k) {
    std::uint32_t v = first + static_cast<std::uint32_t>(k);
    std::uint32_t w = first + static_cast<std::uint32_t>((k + 1) % kJoinSides);
    b.triangles.insert(b.triangles.end(), {centre, v, w});
  }
}

// A stroke of half-width `h` pixels: one quad per segment, and a disc at the ends and at sharp corners
// so that they come out round without mitres.
void AddStroke(Builder& b, const std::vector<Vec2>& input, float h, Rgba colour) {
  std::vector<Vec2> points;
  for (Vec2 p : input)
    if (points.empty() || Vec2::Distance(points.back(), p) >= kMinStep) points.push_back(p);
  // Thinning may have dropped the true end, so the last kept point is moved onto it; a closed
  // border thereby meets its start exactly. When one point alone survives, it stays put and the
  // stroke is just a disc.
  if (!input.empty() && points.size() > 1 && points.back() != input.back()) points.back() = input.back();
  Vec2 previousDir{0.0f, 0.0f};
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Vec2 p = points[i], q = points[i + 1];
    Vec2 d = q - p;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Moving the end can leave two equal points; skipping them avoids a division by zero and keeps
    // previousDir from the last real segment.
    if (len <= 1e-5f) continue;
    Vec2 dir{d.x / len, d.y / len};
    // The dot product of two unit directions is the cosine of the turn: a 20 degree bend gives
    // 0.94 and no disc, a 30 degree bend gives 0.87 and gets one.
    if (i == 0 || dir.x * previousDir.x + dir.y * previousDir.y < kJoinCosine) AddDisc(b, p, h, colour);
    previousDir = dir;
    Vec2 n{-dir.y * h, dir.x * h};
    std::uint32_t a = b.Add(p + n, colour), c = b.Add(p - n, colour), e = b.Add(q - n, colour), f = b.Add(q + n, colour);
    b.triangles.insert(b.triangles.end(), {a, c, e, a, e, f});
  }
  if (!points.empty()) AddDisc(b, points.back(), h, colour);
}

}  // namespace

PictureThumbnail::Drawing PictureThumbnail::Draw(const LevelController& level, bool finished, int size) {
  struct Area {
    int order = 0;
    Rgba colour;
    std::vector<std::vector<Vec2>> polygons;
  };
  std::vector<Area> areas;
  std::vector<std::vector<Vec2>> lines;
  Vec4 box = EmptyBounds();
  auto grow = [&box](const std::vector<Vec2>& pts) {
    for (Vec2 p : pts) GrowBounds(box, p);
  };

  for (const Ref<Spline>& ref : level.colorSplines) {
    const Spline* spline = ref.get();
    if (!spline) continue;
    Area area;
    const auto* points = spline->gameObject()->GetComponent<ColorAreaPoints>();
    // An area without ColorAreaPoints stays paper even when finished, and its order of -1000 puts
    // it beneath areas with higher orders.
    area.order = points ? points->order : -1000;
    area.colour = finished && points ? points->colorA : kPaper;
    area.colour.a = 1.0f;
    area.polygons.push_back(GameUtility::GetSampleVector2Positions(*spline, false));
    for (GameObject* child : spline->gameObject()->transform().children())
      if (const auto* childSpline = child->GetComponent<Spline>())
        area.polygons.push_back(GameUtility::GetSampleVector2Positions(*childSpline, false));
    for (const auto& polygon : area.polygons) {
      grow(polygon);
      std::vector<Vec2> border = polygon;
      if (!border.empty()) border.push_back(border.front());
      lines.push_back(std::move(border));
    }
    areas.push_back(std::move(area));
  }
  for (const auto* list : {&level.outlineSplines, &level.decorOutlineSplines})
    for (const Ref<Spline>& ref : *list)
      if (const Spline* spline = ref.get()) {
        lines.push_back(Samples(*spline));
        grow(lines.back());
      }

  Drawing out;
  if (box.x > box.z) return out;  // nothing to draw

  // Fit the picture's box into the square, centred, with a margin.
  const float side = static_cast<float>(size);
  // The longer side sets the scale, and the 1e-3 floor avoids dividing by zero when all points
  // coincide. For size 100 and a 50 by 20 picture the scale is 100 * 0.88 / 50 = 1.76, giving 88
  // by 35.2 pixels with 6 pixels free at left and right.
  const float extent = std::max({box.z - box.x, box.w - box.y, 1e-3f});
  const float scale = side * (1.0f - 2.0f * kMargin) / extent;
  const Vec2 centre{(box.x + box.z) * 0.5f, (box.y + box.w) * 0.5f};
  const Matrix2D toPixels = Matrix2D::TRS({side * 0.5f - centre.x * scale, side * 0.5f - centre.y * scale}, 0.0f,
                                          {scale, scale});

  // Fills go into one mesh in this order, lowest first; the stable sort keeps areas of equal order
  // as the level lists them.
  std::stable_sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.order < b.order; });
  Builder fills;
  for (const Area& area : areas)
    for (const auto& polygon : area.polygons) AddPolygon(fills, polygon, toPixels, area.colour);
  fills.Fill(out.fills);

  Builder ink;
  const float half = std::max(kInkWidth * scale * 0.5f, 0.75f);
  for (auto& line : lines) {
    // Lines become pixels before stroking because kMinStep and the half-width are measured in
    // pixels.
    for (Vec2& p : line) p = toPixels.Apply(p);
    AddStroke(ink, line, half, kInk);
  }
  ink.Fill(out.ink);

  // Sprites did not grow the box, so they land wherever the fit of the areas and lines puts them,
  // even past the square's edge.
  for (const Ref<SpriteRenderer>& ref : level.decorSpriteRenderers) {
    const SpriteRenderer* r = ref.get();
    if (!r || !r->sprite || !r->sprite->texture) continue;
    const Sprite& s = *r->sprite;
    const Vec4 local = s.localBounds();
    const float tw = static_cast<float>(std::max(1, s.texture->width()));
    const float th = static_cast<float>(std::max(1, s.texture->height()));
    const Matrix2D world = toPixels * Matrix2D::LocalToWorld(r->transform());
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
      v.emplace_back(world.Apply(Vec2{local.x + (local.z - local.x) * fx, local.y + (local.w - local.y) * fy}), 0.0f);
      // Flipping swaps the texture side and leaves the corner in place: for a rect at x 32, 64
      // wide, in a texture 128 wide, the left corner reads 0.25, or 0.75 when flipped.
      float u = r->flipX ? 1.0f - fx : fx, w = r->flipY ? 1.0f - fy : fy;
      uv.push_back({(s.rect.x + s.rect.z * u) / tw, (s.rect.y + s.rect.w * w) / th});
    }
    SpriteQuad quad;
    quad.mesh.SetVertices(v);
    quad.mesh.SetUVs(uv);
    const Rgba tint[4] = {r->color, r->color, r->color, r->color};
    quad.mesh.SetColors(tint);
    const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    quad.mesh.SetTriangles(idx);
    quad.texture = s.texture;
    out.sprites.push_back(std::move(quad));
  }
  return out;
}

void PictureThumbnail::Render(const Drawing& drawing, RenderTexture& target) {
  const Material shapes(ShaderKind::VertexColour, "Thumbnail");
  Material textured(ShaderKind::UnlitTexture, "ThumbnailSprite");
  RenderDevice& device = RenderDevice::Current();
  RenderTexture* previous = device.activeRenderTarget();
  target.Create();
  device.SetRenderTarget(&target);
  device.ClearRenderTarget(false, true, kClear);
  if (drawing.fills.vertexCount() > 0) device.DrawMeshNow(drawing.fills, shapes, 0);
  if (drawing.ink.vertexCount() > 0) device.DrawMeshNow(drawing.ink, shapes, 0);
  for (const SpriteQuad& quad : drawing.sprites) {
    textured.SetMainTexture(quad.texture);
    device.DrawMeshNow(quad.mesh, textured, 0);
  }
  device.SetRenderTarget(previous);
}

}  // namespace db
