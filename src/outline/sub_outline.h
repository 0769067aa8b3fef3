// One stroke of an outline: its dotted guide (child 0), the ink drawn by a line renderer whose own
// material reveals the inked fraction of the length, and a start and an end dot.
#pragma once

#include <vector>

#include "outline/move_along_path.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/core/types.h"

namespace db {

class SubOutline : public Component {
 public:
  float radius = 2.0f;  // width of the ink line
  Ref<SpriteRenderer> startDot;
  Ref<SpriteRenderer> endDot;
  // When set, the ink is drawn by this soft-edged ribbon (built from `points`) with the line renderer's
  // own material, and the line renderer only holds the polyline.
  Ref<MeshRenderer> inkRibbon;
  float inkFeather = 0.3f;  // width of each soft edge of the ribbon, in world units
  std::vector<Vec2> points;  // world coordinates; the stroke object sits at the origin
  bool loop = false;

  float totalLength = 0.0f;
  float drawLength = 0.0f;  // may run past totalLength
  LineRenderer* lineRenderer = nullptr;
  MaterialPtr material;  // the line renderer's own copy: progress and colour are written here
  MoveAlongPath moveAlongPath;
  bool isStartDotVisible = false;
  Vec2 center;
  Vec2 size;

  static int shaderId_DrawUVDistance();
  static int shaderId_Color();

  // Builds the ink line, the guide and the dots from `points` and `loop`. Called once.
  void Initialize();
  void Draw(float distance);
  // Inks the whole stroke (0.01 past its end, so the walker passes the last point) and shows both dots.
  void ForceCompleted();
  void ResetState();
  void SetDotsVisible(bool flag);
  void SetColor(Rgba color);
  // Draws the line and both dots with `m`; `material` keeps pointing at the stroke's own copy, so
  // progress and colour written afterwards no longer show.
  void SetLineMaterial(MaterialPtr m);
  bool IsCompleted() const { return moveAlongPath.isCompleted; }
  Vec2 GetCurrentDrawPosition() const { return moveAlongPath.currentPosition; }
  // Diagnostic: bakes the line renderer into a mesh and logs one warning per vertex UV as "u|v".
  void BakeMeshLineRenderer() const;

 private:
  void WriteProgress();
};

}  // namespace db
