// One colourable region of a picture. It owns the flat mesh of its shape, a paint texture that holds
// what the player has coloured so far, the live scribble mesh of marks still growing, the coverage points
// that decide when it counts as coloured, an optional collider that keeps the pencil inside, and the hint
// pattern that pulses while it waits.
//
// The level loader builds one from the area template per area spline:
//   area->Initialize(polygon, useBound);          // or the list form for an area of several parts
//   area->SetAreaPoints(coverage);
//   area->colorA = ...; area->rightColorIndex = ...; area->SetLayerOrder(order * 3 - 100);
// and while it is coloured the touch loop calls Draw(previousTip, tip) once per frame; the late per-frame
// work grows the marks and bakes finished ones into the paint texture. isCompleted tells the game when
// every coverage point has been reached; Fill() paints the area solid in the chosen colour.
//
// Every stroke is also noted in `scribbles` (see ScribbleRecord), so that an area left half coloured can
// be painted again as it was with RestoreScribbles() after a restart.
//
// All positions are picture coordinates: the area's object is expected at the origin, unrotated and
// unscaled, so mesh, collider and strokes line up.
#pragma once

#include <span>
#include <vector>

#include "colour/draw_segment.h"
#include "colour/scribble_record.h"
#include "colour/segment.h"
#include "platform/geometry/geometry2d.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class ColorArea : public Component {
 public:
  using DrawSegment = db::DrawSegment;
  using Segment = db::Segment;

  // Painting constants.
  static constexpr float kMaxSegmentLength = 2.0f;   // a stroke is cut into pieces of at most this
  static constexpr float kCoverageRadius = 7.0f;
  static constexpr float kGrowthPerSecond = 1.5f;    // of a segment's t
  static constexpr float kBoundTolerance = 1.0f;     // simplification of the collider paths
  static constexpr float kPatternRepeatsPerUnit = 0.2f;
  static constexpr float kPatternPulseSeconds = 1.0f;
  // Paint textures: screen height / this many texels per world unit, powers of two from 64 to 512.
  static constexpr float kScreenHeightPerTexel = 192.0f;
  static constexpr int kMinTextureSize = 64;
  static constexpr int kMaxTextureSize = 512;
  // Strokes are noted only this far around the area's box (past the widest mark, nothing of them shows).
  static constexpr float kScribbleMargin = 8.0f;

  ColorArea();

  // Set by the level loader and the game controller.
  Vec2 startPos;                       // where the pencil is placed once a colour is chosen
  Ref<MeshRenderer> meshRenderer;      // template: the area's own renderer, beside a mesh slot
  Ref<MeshRenderer> patternRenderer;   // template: child drawing the hint pattern with the same mesh
  Ref<MeshRenderer> tempDrawMeshRenderer;  // template: child drawing the live scribbles
  MaterialPtr colorMaterial;           // template: the area material normally
  MaterialPtr colorStencilMaskMaterial;  // template: while coloured, masks the live scribbles to the shape
  MaterialPtr drawMaterial;            // template: bakes scribbles into the paint texture; "_Color" = fill
  Vec2 galleryCamPosition;
  int targetOrthographicSize = 0;

  // Built by the area.
  MeshPtr mesh;
  RenderTexturePtr renderTexture;
  MeshPtr tempDrawMesh;
  MeshPtr snapDrawMesh;  // segments being baked; shown by no renderer
  std::vector<DrawSegment> tempDrawSegments;
  std::vector<DrawSegment> snapDrawSegments;
  Vec2 center;
  Vec2 size;
  float drawLength = 0.0f;
  bool isCompleted = false;
  int shaderId_CenterSize = 0;
  int shaderId_MainTex = 0;
  int shaderId_MainTex_ST = 0;
  int shaderId_Color = 0;
  int shaderId_Alpha = 0;
  std::vector<Vec2> cachedAreaPoints;   // the coverage points as supplied
  std::vector<Vec2> runtimeAreaPoints;  // those not yet reached
  Rgba colorA, colorB, colorC;
  bool chooseRightColor = false;
  int rightColorIndex = 0;
  bool isFilled = false;
  Ref<PolygonCollider2D> polygonCollider2D;  // present only when built with a bound
  ScribbleRecord scribbles;  // the strokes painted since the last reset, in picture coordinates

  // Set-up. One polygon, or several (separate or overlapping parts, each filled on its own; no holes).
  // Polygons are clockwise in y-up without a repeated closing point. Calling it again rebuilds the area.
  void Initialize(std::span<const Vec2> points, bool useBound);
  void Initialize(std::span<const std::vector<Vec2>> psList, bool useBound);
  // The collider with one simplified path per polygon (reused when the area already has one).
  void BuildBound(std::span<const std::vector<Vec2>> psList);
  // Replaces the coverage points with a copy of `points`, all pending again.
  void SetAreaPoints(std::span<const Vec2> points);
  void CreateRenderTexture(Vec2 boxSize);
  void ReleaseRenderTexture();
  // Clears all painting state and paints the texture white; reached coverage points stay reached.
  void ResetState();
  // Sorting orders: the area `order`, the pattern `order + 1`, the live scribbles `order + 2`.
  void SetLayerOrder(int order);
  void SetAsColorDrawMask(bool flag);
  void SetPatternEnabled(bool flag);
  // A cached coverage point other than the last, at random (the only one when there is one; the centre
  // of the area when there are none).
  Vec2 GetRandomAreaPoint() const;

  // Painting.
  void Draw(Vec2 p1, Vec2 p2);
  // Paints `strokes` (polylines of two points or more, as ScribbleRecord keeps them) at once, full grown,
  // and marks the coverage points of index `reached` (into cachedAreaPoints; the caller checks them)
  // as reached, the others as pending. The strokes themselves reach no coverage point.
  void RestoreScribbles(std::vector<std::vector<Vec2>> strokes, std::span<const int> reached);
  // The indices into cachedAreaPoints of the coverage points reached so far, ascending.
  std::vector<int> ReachedAreaPoints() const;
  // The box strokes are noted in (x, y min, z, w max): the area's box grown by kScribbleMargin.
  Vec4 ScribbleBounds() const;
  void CheckAreaPoints(Vec2 start, Vec2 end, float radius);
  void BuildTempDrawMesh();
  void BuildSnapDrawMesh();
  void Fill();
  void FillWithColor(Rgba color);
  float GetDrawLength() const { return drawLength; }

  // The paint texture's side for a box side of `extent` world units on a screen `screenHeight` pixels high.
  static int TextureSizeFor(float extent, int screenHeight);

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Build(std::span<const std::vector<Vec2>> polygons);
  void BuildSegmentMesh(const std::vector<DrawSegment>& segments, Mesh& target);
  // Cuts the move from p1 to p2 into marks of at most kMaxSegmentLength, grown to `t`; returns its length.
  float AddMarks(Vec2 p1, Vec2 p2, float t);
  // Clears the paint texture's colour with the previous render target restored afterwards.
  void ClearPaint(Rgba colour);
  void EndPainting();
  MeshFilter* SlotOf(const Ref<MeshRenderer>& renderer) const;

  // Reused between frames so painting allocates nothing once warm.
  std::vector<Vec3> scratchPositions_;
  std::vector<Vec2> scratchUvs_;
  std::vector<std::uint32_t> scratchIndices_;
};

}  // namespace db
