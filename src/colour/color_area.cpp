/*
 * Turns outlines into a paintable area: a triangulated mesh, a paint texture sized to its bounding
 * box, and optionally a collider. Draw cuts a stroke into short segments that LateUpdate grows in
 * a live mesh and, once full grown, bakes into the paint texture, so the live mesh holds only
 * recent strokes. Strokes also remove nearby coverage points from a pending list, and the area is
 * completed when that list runs empty. Filling replaces the paint with one flat colour and stops
 * further painting until ResetState. Initialize must come before SetAreaPoints, because building
 * clears the coverage points.
 */
#include "colour/color_area.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "colour/triangulator.h"
#include "platform/core/device.h"
#include "platform/core/tween.h"

namespace db {

namespace {

constexpr Rgba kPaperWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

ColorArea::ColorArea()
    : shaderId_CenterSize(Shader::PropertyToID("_CenterSize")),
      shaderId_MainTex(Shader::PropertyToID("_MainTex")),
      shaderId_MainTex_ST(Shader::PropertyToID("_MainTex_ST")),
      shaderId_Color(Shader::PropertyToID("_Color")),
      shaderId_Alpha(Shader::PropertyToID("_Alpha")) {}

MeshFilter* ColorArea::SlotOf(const Ref<MeshRenderer>& renderer) const {
  if (renderer) return renderer->meshFilter();
  return nullptr;
}

// ---- set-up ----

void ColorArea::Initialize(std::span<const Vec2> points, bool useBound) {
  // Wraps the single outline in a list of one, so both overloads share the same build path. The
  // spans point at this local copy, which lives until both calls are done.
  const std::vector<Vec2> one(points.begin(), points.end());
  Build(std::span<const std::vector<Vec2>>(&one, 1));
  if (useBound) BuildBound(std::span<const std::vector<Vec2>>(&one, 1));
}

void ColorArea::Initialize(std::span<const std::vector<Vec2>> psList, bool useBound) {
  Build(psList);
  if (useBound) BuildBound(psList);
}

void ColorArea::Build(std::span<const std::vector<Vec2>> polygons) {
  tempDrawSegments.clear();
  snapDrawSegments.clear();

  mesh = std::make_shared<Mesh>("ColorArea");
  mesh->MarkDynamic();
  // The renderer's own mesh filter comes first; the component's filter is used only when there is
  // no such slot.
  if (MeshFilter* slot = SlotOf(meshRenderer)) {
    slot->mesh = mesh;
  } else if (auto* own = GetComponent<MeshFilter>()) {
    own->mesh = mesh;
  }

  // Each polygon is cut on its own; later polygons' indices are offset past the earlier vertices.
  std::vector<int> combined;
  std::vector<int> part;
  int offset = 0;
  Vec4 box = EmptyBounds();
  for (const auto& polygon : polygons) {
    part.clear();
    Triangulate::Execute(polygon, part);
    // With a square followed by a triangle, the offset is 4 for the second outline, so its index 2
    // becomes 6. The offset grows by the point count and not by the indices produced, which keeps
    // it in step with the vertex list below.
    for (int index : part) combined.push_back(index + offset);
    offset += static_cast<int>(polygon.size());
    for (Vec2 p : polygon) GrowBounds(box, p);
  }
  // The box holds the minimum in x, y and the maximum in z, w: (1, 2, 5, 4) gives centre (3, 3)
  // and size (4, 2).
  center = {(box.x + box.z) * 0.5f, (box.y + box.w) * 0.5f};
  size = {box.z - box.x, box.w - box.y};

  // The bounding box maps onto the unit square of texture coordinates. A box without width or height
  // (a degenerate outline) maps that axis to 0 rather than divide by zero.
  std::vector<Vec3> vertices;
  std::vector<Vec2> uvs;
  vertices.reserve(static_cast<std::size_t>(offset));
  uvs.reserve(static_cast<std::size_t>(offset));
  for (const auto& polygon : polygons) {
    for (Vec2 p : polygon) {
      vertices.emplace_back(p.x, p.y, 0.0f);
      uvs.push_back({size.x > 0.0f ? (p.x - box.x) / size.x : 0.0f, size.y > 0.0f ? (p.y - box.y) / size.y : 0.0f});
    }
  }
  std::vector<std::uint32_t> triangles(combined.begin(), combined.end());
  mesh->SetVertices(vertices);
  mesh->SetUVs(uvs);
  mesh->SetTriangles(triangles);
  // The pattern shares the area's mesh, so it covers the same shape with the same texture
  // coordinates.
  if (MeshFilter* slot = SlotOf(patternRenderer)) slot->mesh = mesh;

  // Two meshes for strokes: this one is shown by its renderer while strokes grow; the bake mesh
  // gets no renderer and is only drawn into the paint texture.
  tempDrawMesh = std::make_shared<Mesh>("ColorArea live scribbles");
  tempDrawMesh->MarkDynamic();
  if (MeshFilter* slot = SlotOf(tempDrawMeshRenderer)) slot->mesh = tempDrawMesh;
  snapDrawMesh = std::make_shared<Mesh>("ColorArea bake");
  snapDrawMesh->MarkDynamic();

  cachedAreaPoints.clear();
  runtimeAreaPoints.clear();

  // A rebuilt area hands its old paint texture back before taking one for the new size.
  ReleaseRenderTexture();
  // Needs `size`, so it has to follow the bounds computed above.
  CreateRenderTexture(size);
  if (meshRenderer && meshRenderer->sharedMaterial())
    meshRenderer->sharedMaterial()->SetTexture(shaderId_MainTex, renderTexture);
  // Comes last, so that the clear to paper white inside it reaches the texture just taken.
  ResetState();
}

// Reuses the collider of an earlier build and adds one only when there is none. The paths are
// simplified outlines, so the collider can differ slightly from the drawn edge.
void ColorArea::BuildBound(std::span<const std::vector<Vec2>> psList) {
  PolygonCollider2D* collider = polygonCollider2D.get();
  if (!collider) {
    collider = gameObject()->AddComponent<PolygonCollider2D>();
    polygonCollider2D = collider;
  }
  collider->SetPathCount(static_cast<int>(psList.size()));
  std::vector<Vec2> simplified;
  for (std::size_t i = 0; i < psList.size(); ++i) {
    LineUtility::Simplify(psList[i], kBoundTolerance, simplified);
    collider->SetPath(static_cast<int>(i), simplified);
  }
}

// Keeps two copies: the cached list stays whole, for random picks and for indices in saved
// progress, while the runtime list shrinks as strokes reach its points.
void ColorArea::SetAreaPoints(std::span<const Vec2> points) {
  cachedAreaPoints.assign(points.begin(), points.end());
  runtimeAreaPoints.assign(cachedAreaPoints.begin(), cachedAreaPoints.end());
}

// Rounds up to a power of two within the limits. For 100 wanted texels the side doubles from 1 to
// 128; exactly 128 stays 128, because the loop stops once the side is no longer smaller.
int ColorArea::TextureSizeFor(float extent, int screenHeight) {
  const float scale = static_cast<float>(screenHeight) / kScreenHeightPerTexel;
  // The comparison below is negated so that NaN, for which every comparison is false, also takes
  // the cap. It comes before the cast because converting a float too large for an int is
  // undefined.
  const float texels = extent * scale;
  // Anything past the cap (or not a number) ends at the cap; nothing at all rises to the floor.
  if (!(texels < static_cast<float>(kMaxTextureSize) + 1.0f)) return kMaxTextureSize;
  const int wanted = static_cast<int>(texels);  // truncated
  int side = 0;
  if (wanted > 0) {
    side = 1;
    while (side < wanted) side <<= 1;
  }
  return std::max(std::min(side, kMaxTextureSize), kMinTextureSize);
}

// Both axes scale with the screen height, so they start from the same texel density. Each is then
// rounded on its own, so the texture need not be square.
void ColorArea::CreateRenderTexture(Vec2 boxSize) {
  const int width = TextureSizeFor(boxSize.x, Screen::height());
  const int height = TextureSizeFor(boxSize.y, Screen::height());
  renderTexture = RenderTexture::GetTemporary(width, height);
  renderTexture->Create();
}

void ColorArea::ReleaseRenderTexture() {
  // Handed back whether or not the device still holds it, so a lost texture cannot keep its pool slot.
  if (!renderTexture) return;
  RenderTexture::ReleaseTemporary(renderTexture);
  renderTexture.reset();
}

// Drops strokes and paint but leaves the coverage points as they are; SetAreaPoints is what
// refills the pending list.
void ColorArea::ResetState() {
  isCompleted = false;
  isFilled = false;
  drawLength = 0.0f;
  tempDrawSegments.clear();
  snapDrawSegments.clear();
  if (tempDrawMesh) tempDrawMesh->Clear();
  if (snapDrawMesh) snapDrawMesh->Clear();
  scribbles.Clear();
  ClearPaint(kPaperWhite);
}

// The clear is queued, on the same command queue that LateUpdate uses for bakes, and not done at
// once.
void ColorArea::ClearPaint(Rgba colour) {
  if (!renderTexture) return;
  RenderCommandQueue::Main().Clear(renderTexture, colour);
}

// An area takes three consecutive orders: 10 puts the paint at 10, the pattern at 11 and the live
// strokes at 12. Areas that overlap need orders at least three apart to stay separate.
void ColorArea::SetLayerOrder(int order) {
  if (meshRenderer) meshRenderer->sortingOrder = order;
  if (patternRenderer) patternRenderer->sortingOrder = order + 1;
  if (tempDrawMeshRenderer) tempDrawMeshRenderer->sortingOrder = order + 2;
}

void ColorArea::SetAsColorDrawMask(bool flag) {
  if (meshRenderer) meshRenderer->SetSharedMaterial(flag ? colorStencilMaskMaterial : colorMaterial);
}

void ColorArea::SetPatternEnabled(bool flag) {
  if (!patternRenderer) return;
  const MaterialPtr material = patternRenderer->sharedMaterial();
  if (!material) return;
  patternRenderer->gameObject()->SetActive(flag);
  TweenManager& tweens = scene().tweens();
  // The pulse loops for ever, so the old one is stopped first; otherwise enabling twice would
  // leave two tweens writing the same alpha.
  tweens.KillAll(material.get());
  if (flag) {
    material->SetFloat(shaderId_Alpha, 0.0f);
    // Tiling follows the area's size, so the pattern's motif keeps the same scale on small and
    // large areas.
    material->SetVector(shaderId_MainTex_ST,
                        {size.x * kPatternRepeatsPerUnit, size.y * kPatternRepeatsPerUnit, 0.0f, 0.0f});
    // The tween holds only a weak reference, so an endless loop does not keep the material alive.
    // The property id is copied to a local so that the lambdas do not capture `this`, which may be
    // destroyed earlier.
    const std::weak_ptr<Material> weak = material;
    const int alpha = shaderId_Alpha;
    tweens
        .To([weak, alpha] { return weak.expired() ? 0.0f : weak.lock()->GetFloat(alpha); },
            [weak, alpha](float v) {
              if (auto m = weak.lock()) m->SetFloat(alpha, v);
            },
            1.0f, kPatternPulseSeconds)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(material.get())
        .SetGuard(std::weak_ptr<const void>(material));
  } else if (meshRenderer) {
    // The current block is read first and written back with the one texture changed, so other
    // per-renderer properties survive.
    MaterialPropertyBlock block;
    meshRenderer->GetPropertyBlock(block);
    block.SetTexture(shaderId_MainTex, renderTexture);
    meshRenderer->SetPropertyBlock(block);
  }
}

Vec2 ColorArea::GetRandomAreaPoint() const {
  // Without coverage points there is nothing to pick; the middle of the area stands in.
  if (cachedAreaPoints.empty()) return center;
  const int count = static_cast<int>(cachedAreaPoints.size());
  return cachedAreaPoints[static_cast<std::size_t>(Random::Range(0, count - 1))];
}

// ---- painting ----

void ColorArea::Draw(Vec2 p1, Vec2 p2) {
  if (isFilled) return;
  // A stroke from or to a non-finite point would cut into an unbounded number of pieces; it is dropped.
  if (!std::isfinite((p2 - p1).Length())) return;
  // New marks start at growth 0 and are extended by LateUpdate over the next frames.
  const float length = AddMarks(p1, p2, 0.0f);
  // The test uses the stroke's real end points. Once the area is completed no points are pending,
  // so it is skipped.
  if (!isCompleted) CheckAreaPoints(p1, p2, kCoverageRadius);
  drawLength += length;
  // The recorded stroke is clamped to the area's box plus a margin, which bounds the stored
  // coordinates; the marks and the length above keep the unclamped points.
  const Vec4 box = ScribbleBounds();
  auto inside = [&box](Vec2 p) { return Vec2{std::clamp(p.x, box.x, box.z), std::clamp(p.y, box.y, box.w)}; };
  scribbles.Add(inside(p1), inside(p2));
}

// Splits a stroke into equal pieces, each no longer than about kMaxSegmentLength, and returns its
// full length. If that limit were 0.5, a length of 1.2 would give int(2.4) + 1 = 3 pieces of 0.4.
// The added 1 also gives a zero-length tap one piece and avoids a division by zero.
float ColorArea::AddMarks(Vec2 p1, Vec2 p2, float t) {
  const float length = (p2 - p1).Length();
  const Vec2 direction = UnitDirection(p1, p2);
  const Vec2 normal{-direction.y, direction.x};
  const int pieces = static_cast<int>(length * (1.0f / kMaxSegmentLength)) + 1;
  const float piece = length / static_cast<float>(pieces);
  for (int i = 0; i < pieces; ++i) {
    tempDrawSegments.push_back({p1 + direction * (piece * static_cast<float>(i)),
                                p1 + direction * (piece * static_cast<float>(i + 1)), direction, normal, t});
  }
  return length;
}

// Rebuilds progress from recorded strokes and the indices given by ReachedAreaPoints. Those
// indices refer to the cached list, so SetAreaPoints must already have supplied the same points in
// the same order.
void ColorArea::RestoreScribbles(std::vector<std::vector<Vec2>> strokes, std::span<const int> reached) {
  if (isFilled) return;
  for (const auto& line : strokes) {
    // Growth 1 marks the pieces as full grown, so the next LateUpdate bakes them without replaying
    // the animation.
    for (std::size_t i = 1; i < line.size(); ++i) drawLength += AddMarks(line[i - 1], line[i], 1.0f);
  }
  std::vector<bool> done(cachedAreaPoints.size(), false);
  // Indices out of range are ignored, and repeated ones have no further effect.
  for (int i : reached) {
    if (i >= 0 && static_cast<std::size_t>(i) < done.size()) done[static_cast<std::size_t>(i)] = true;
  }
  runtimeAreaPoints.clear();
  for (std::size_t i = 0; i < cachedAreaPoints.size(); ++i) {
    if (!done[i]) runtimeAreaPoints.push_back(cachedAreaPoints[i]);
  }
  // An area without strokes is not completed even when it has no coverage points. This reads
  // `strokes`, so it must stay ahead of the move below.
  isCompleted = !strokes.empty() && runtimeAreaPoints.empty();
  scribbles.Assign(std::move(strokes));
}

// CheckAreaPoints reorders the pending list, so positions cannot be compared. With cached points
// A, B, C and pending C, A, the marks fall on 0 and 2 and the result is {1}. Exact equality works
// because pending points are unchanged copies.
std::vector<int> ColorArea::ReachedAreaPoints() const {
  // Pending points are matched to cached ones by value, each cached point used once (two coverage
  // points may share a place); the cached points left over are the reached ones.
  std::vector<bool> pending(cachedAreaPoints.size(), false);
  for (Vec2 p : runtimeAreaPoints) {
    for (std::size_t i = 0; i < cachedAreaPoints.size(); ++i) {
      if (!pending[i] && cachedAreaPoints[i] == p) {
        pending[i] = true;
        break;
      }
    }
  }
  std::vector<int> reached;
  for (std::size_t i = 0; i < pending.size(); ++i)
    if (!pending[i]) reached.push_back(static_cast<int>(i));
  return reached;
}

Vec4 ColorArea::ScribbleBounds() const {
  const Vec2 half = size * 0.5f + Vec2{kScribbleMargin, kScribbleMargin};
  return {center.x - half.x, center.y - half.y, center.x + half.x, center.y + half.y};
}

// Removes the pending points closer to the stroke than `radius`. The last point takes the removed
// one's place, and `i` stays put so that the moved point is tested too; this is cheap but does not
// keep the order.
void ColorArea::CheckAreaPoints(Vec2 start, Vec2 end, float radius) {
  const Segment stroke = Segment::Between(start, end);
  std::size_t i = 0;
  while (i < runtimeAreaPoints.size()) {
    if (stroke.GetDistance(runtimeAreaPoints[i]) < radius) {
      runtimeAreaPoints[i] = runtimeAreaPoints.back();
      runtimeAreaPoints.pop_back();
    } else {
      ++i;
    }
  }
  if (runtimeAreaPoints.empty()) isCompleted = true;
}

void ColorArea::LateUpdate() {
  if (isFilled) return;
  // Scaled by the frame's time, so strokes grow at the same speed at any frame rate.
  const float growth = kGrowthPerSecond * time().deltaTime;
  std::size_t i = 0;
  while (i < tempDrawSegments.size()) {
    DrawSegment& s = tempDrawSegments[i];
    if (s.t < 1.0f) {
      // A segment that reaches 1 here stays in the live mesh for this frame and moves to the bake
      // in the next.
      s.t = std::min(s.t + growth, 1.0f);
      ++i;
    } else {
      // Full grown since an earlier frame: it leaves the live mesh and is baked this frame.
      snapDrawSegments.push_back(s);
      tempDrawSegments[i] = tempDrawSegments.back();
      tempDrawSegments.pop_back();
    }
  }
  // Rebuilt even when no segment is left, because that is what removes the strokes just moved to
  // the bake from the screen.
  BuildTempDrawMesh();
  if (snapDrawSegments.empty()) return;
  BuildSnapDrawMesh();
  if (drawMaterial && renderTexture && snapDrawMesh) {
    drawMaterial->SetVector(shaderId_CenterSize, {center.x, center.y, size.x, size.y});
    // Baked by the renderer at the start of its frame, from a copy of the strokes as they are now.
    RenderCommandQueue::Main().DrawMesh(renderTexture, *snapDrawMesh, *drawMaterial);
  }
  // Emptied after each bake so that no segment is painted into the texture twice.
  snapDrawSegments.clear();
}

void ColorArea::BuildTempDrawMesh() {
  if (tempDrawMesh) BuildSegmentMesh(tempDrawSegments, *tempDrawMesh);
}

void ColorArea::BuildSnapDrawMesh() {
  if (snapDrawMesh) BuildSegmentMesh(snapDrawSegments, *snapDrawMesh);
}

void ColorArea::BuildSegmentMesh(const std::vector<DrawSegment>& segments, Mesh& target) {
  const std::size_t n = segments.size();
  const std::size_t vertices = n * DrawSegment::kVertexCount, indices = n * DrawSegment::kIndexCount;
  target.Clear();
  // The scratch arrays only ever grow, so a frame with more segments than any before is the only one
  // that allocates.
  if (scratchPositions_.size() < vertices) {
    scratchPositions_.resize(vertices);
    scratchUvs_.resize(vertices);
  }
  if (scratchIndices_.size() < indices) scratchIndices_.resize(indices);
  // Segment k owns a fixed block of vertices starting at `v`. The same number goes to WriteMesh as
  // the base for its indices, so they point into the shared arrays.
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t v = k * DrawSegment::kVertexCount;
    segments[k].WriteMesh(scratchPositions_.data() + v, scratchUvs_.data() + v,
                          scratchIndices_.data() + k * DrawSegment::kIndexCount, static_cast<std::uint32_t>(v));
  }
  // The spans cover only this frame's part; the scratch arrays may be longer and still hold
  // segments of a busier frame.
  target.SetVertices(std::span<const Vec3>(scratchPositions_.data(), vertices));
  target.SetUVs(std::span<const Vec2>(scratchUvs_.data(), vertices));
  target.SetTriangles(std::span<const std::uint32_t>(scratchIndices_.data(), indices));
}

// Uses the draw material's current colour, or paper white when there is no draw material.
void ColorArea::Fill() {
  FillWithColor(drawMaterial ? drawMaterial->GetColor(shaderId_Color) : kPaperWhite);
}

// From here on Draw, RestoreScribbles and LateUpdate return at once. isCompleted and drawLength
// keep their values.
void ColorArea::FillWithColor(Rgba color) {
  ClearPaint(color);
  isFilled = true;
  EndPainting();
}

// LateUpdate no longer rebuilds the meshes of a filled area, so the live mesh must be cleared here
// or its last strokes would stay visible over the fill. Segments waiting for a bake are dropped,
// as the flat colour replaces them.
void ColorArea::EndPainting() {
  scribbles.Clear();
  tempDrawSegments.clear();
  if (tempDrawMesh) tempDrawMesh->Clear();
  if (snapDrawMesh) snapDrawMesh->Clear();
  snapDrawSegments.clear();
}

void ColorArea::OnDestroy() {
  // Swapping with an empty vector gives up the storage as well, whereas clear() would keep the
  // capacity.
  std::vector<DrawSegment>().swap(tempDrawSegments);
  std::vector<DrawSegment>().swap(snapDrawSegments);
  std::vector<Vec2>().swap(cachedAreaPoints);
  std::vector<Vec2>().swap(runtimeAreaPoints);
  if (mesh) mesh->Clear();
  if (tempDrawMesh) tempDrawMesh->Clear();
  if (snapDrawMesh) snapDrawMesh->Clear();
  // The paint texture is borrowed from a pool, so it has to be handed back explicitly.
  ReleaseRenderTexture();
}

}  // namespace db
