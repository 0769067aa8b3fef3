/*
 * Builds one stroke from its points, then reveals its ink by the distance drawn. Initialize has to
 * run first: it measures the polyline, takes the line renderer's material and hands the points to
 * the path walker. Draw feeds the same distance to two trackers: drawLength sets the inked
 * fraction in the shader, while moveAlongPath places the end dot and decides completion.
 * ResetState takes both back to the start, so the stroke can be drawn again.
 */
#include "outline/sub_outline.h"

#include <charconv>
#include <string>

#include "outline/dot_line_generator.h"
#include "outline/ink_ribbon.h"
#include "platform/core/log.h"

namespace db {

int SubOutline::shaderId_DrawUVDistance() {
  static const int id = Shader::PropertyToID("_DrawUVDistance");
  return id;
}

int SubOutline::shaderId_Color() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

// The fraction is not clamped: 25 drawn of 100 gives 0.25, and 100.01, as after ForceCompleted,
// gives 1.0001.
void SubOutline::WriteProgress() {
  // A stroke of no length has nothing to reveal; 0/0 would hand the shader a NaN.
  float progress = totalLength > 0.0f ? drawLength / totalLength : 0.0f;
  if (material) material->SetFloat(shaderId_DrawUVDistance(), progress);
}

void SubOutline::Initialize() {
  const std::size_t n = points.size();
  std::vector<Vec3> positions(n);
  totalLength = 0.0f;
  Vec4 box = EmptyBounds();
  for (std::size_t i = 0; i < n; ++i) {
    positions[i] = Vec3(points[i], 0.0f);
    if (i >= 1) totalLength += Vec2::Distance(points[i], points[i - 1]);
    GrowBounds(box, points[i]);
  }
  // The box holds its low corner in x, y and its high corner in z, w: from (10, 20) to (50, 40)
  // the centre is (30, 30) and the size (40, 20).
  center = {(box.x + box.z) * 0.5f, (box.y + box.w) * 0.5f};
  size = {box.z - box.x, box.w - box.y};

  lineRenderer = GetComponent<LineRenderer>();
  if (lineRenderer) {
    // The ink is drawn open even for a closed curve: the polyline already ends on its first point.
    lineRenderer->loop = false;
    lineRenderer->startWidth = radius;
    lineRenderer->endWidth = radius;
    lineRenderer->SetPositions(positions);
    material = lineRenderer->material();
    material->SetFloat(shaderId_DrawUVDistance(), 0.0f);
    if (inkRibbon) {
      if (MeshFilter* slot = inkRibbon->meshFilter()) {
        auto mesh = std::make_shared<Mesh>("InkRibbon");
        InkRibbon::Build(*mesh, points, radius, inkFeather);
        slot->mesh = mesh;
        // Sharing this material lets the progress and colour written to it reach the ribbon; the
        // line renderer is then switched off so the ink is not drawn twice.
        inkRibbon->SetSharedMaterial(material);
        inkRibbon->sortingOrder = lineRenderer->sortingOrder;
        lineRenderer->SetEnabled(false);
      }
    }
  }

  if (transform().childCount() > 0) {
    if (auto* dots = transform().GetChild(0)->GetComponent<DotLineGenerator>()) {
      // Padding is an upper limit on the step: length 100 with padding 8 gives a count of 13 and a
      // step of about 7.69. The + 1 also keeps the count from being 0 in the division below.
      int count = static_cast<int>(totalLength / dots->padding) + 1;
      dots->Generate(points, count, totalLength / static_cast<float>(count));
    }
  }

  if (n > 0) {
    if (startDot) startDot->transform().SetPosition(Vec3(points[0], 0.0f));
    if (endDot) endDot->transform().SetPosition(Vec3(points[n - 1], 0.0f));
  }

  // The walker gets a pointer, not a copy, so `points` must stay in place for as long as the
  // walker is used.
  moveAlongPath.points = &points;
  moveAlongPath.SetAsStartPoint();
}

void SubOutline::Draw(float distance) {
  drawLength += distance;
  WriteProgress();
  moveAlongPath.Step(distance);
  if (moveAlongPath.isCompleted && isStartDotVisible) {
    // On a closed stroke the start dot would sit under the end dot.
    if (loop && startDot) startDot->gameObject()->SetActive(false);
    isStartDotVisible = false;
  }
  // A single step that completes a freshly reset stroke skips this block, which is why
  // ForceCompleted shows the dots itself.
  if (!moveAlongPath.isCompleted && !isStartDotVisible) {
    if (startDot) startDot->gameObject()->SetActive(true);
    if (endDot) endDot->gameObject()->SetActive(true);
    isStartDotVisible = true;
  }
  if (endDot) endDot->transform().SetPosition(Vec3(moveAlongPath.currentPosition, 0.0f));
}

void SubOutline::ForceCompleted() {
  Draw(totalLength - drawLength + 0.01f);
  if (startDot) startDot->gameObject()->SetActive(true);
  if (endDot) endDot->gameObject()->SetActive(true);
}

void SubOutline::ResetState() {
  drawLength = 0.0f;
  WriteProgress();
  if (startDot) startDot->gameObject()->SetActive(false);
  if (endDot) endDot->gameObject()->SetActive(false);
  isStartDotVisible = false;
  moveAlongPath.SetAsStartPoint();
}

// Switches the guide child only; startDot and endDot are not touched.
void SubOutline::SetDotsVisible(bool flag) {
  if (transform().childCount() > 0) transform().GetChild(0)->SetActive(flag);
}

void SubOutline::SetColor(Rgba color) {
  if (material) material->SetColor(shaderId_Color(), color);
  if (startDot) startDot->color = color;
  if (endDot) endDot->color = color;
}

void SubOutline::SetLineMaterial(MaterialPtr m) {
  if (lineRenderer) lineRenderer->SetSharedMaterial(m);
  if (inkRibbon) inkRibbon->SetSharedMaterial(m);
  if (startDot) startDot->SetSharedMaterial(m);
  if (endDot) endDot->SetSharedMaterial(std::move(m));
}

namespace {
std::string ShortFloat(float v) {
  char buf[32];
  // Writes the shortest text that reads back as the same float, such as 0.1, with no closing zero
  // byte, so the string is built from the end pointer.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
}  // namespace

void SubOutline::BakeMeshLineRenderer() const {
  if (!lineRenderer) return;
  Mesh mesh("BakedLine");
  lineRenderer->BakeMesh(mesh);
  for (const Vec2& uv : mesh.uv()) Log::Warning(ShortFloat(uv.x) + "|" + ShortFloat(uv.y));
}

}  // namespace db
