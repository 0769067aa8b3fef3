/*
 * Creates one child stroke per curve and treats the row of strokes as a single line. The current
 * index says which stroke receives the next distance: those before it count as finished, and it
 * moves on when its stroke reports completion. Initialize must come first, since it fills the
 * stroke list and the start and end values that the other methods and getters use.
 */
#include "outline/master_outline.h"

#include <algorithm>

namespace db {

void MasterOutline::Initialize(std::span<const SplineCurve> curves) {
  for (SubOutline* s : subOutlines)
    if (s && s->gameObject()) scene().Destroy(s->gameObject());
  subOutlines.clear();

  totalLength = 0.0f;
  Vec4 box = EmptyBounds();
  for (const SplineCurve& curve : curves) {
    GameObject* obj = scene().Instantiate(subOutlineTemplate, gameObject());
    SubOutline* stroke = obj ? obj->GetComponent<SubOutline>() : nullptr;
    // A curve whose stroke can't be made is skipped, so stroke indices need not match curve
    // indices.
    if (!stroke) continue;
    stroke->points = curve.points;
    stroke->loop = curve.closed;
    // The points and loop flag must be set before this call, and the length and box are read after
    // it.
    stroke->Initialize();
    subOutlines.push_back(stroke);
    totalLength += stroke->totalLength;
    GrowBounds(box, stroke->center - stroke->size / 2.0f);
    GrowBounds(box, stroke->center + stroke->size / 2.0f);
  }
  center = {(box.x + box.z) / 2.0f, (box.y + box.w) / 2.0f};
  size = {box.z - box.x, box.w - box.y};
  currentSubOutlineIndex = 0;

  if (subOutlines.empty()) return;
  const std::vector<Vec2>& first = subOutlines.front()->points;
  const std::vector<Vec2>& last = subOutlines.back()->points;
  if (!first.empty()) startPosition = first.front();
  if (!last.empty()) endPosition = last.back();
  // A direction needs two points, taken from the first segment here and from the last segment for
  // the end.
  if (first.size() >= 2) startDirection = UnitDirection(first[0], first[1]);
  if (last.size() >= 2) endDirection = UnitDirection(last[last.size() - 2], last[last.size() - 1]);
}

void MasterOutline::Draw(float distance) {
  if (IsCompleted()) return;
  SubOutline* stroke = subOutlines[static_cast<std::size_t>(currentSubOutlineIndex)];
  stroke->Draw(distance);
  // The index stops at the last stroke, so it remains valid for lookups once the outline is
  // finished.
  if (stroke->IsCompleted())
    currentSubOutlineIndex = std::min(currentSubOutlineIndex + 1, static_cast<int>(subOutlines.size()) - 1);
}

bool MasterOutline::IsCompleted() const { return subOutlines.empty() || subOutlines.back()->IsCompleted(); }

// With strokes of 10 and 20 and the second inked for 5, the result is 10 + 5 = 15.
float MasterOutline::GetDrawLength() const {
  if (subOutlines.empty()) return 0.0f;
  float length = 0.0f;
  for (int i = 0; i < currentSubOutlineIndex; ++i) length += subOutlines[static_cast<std::size_t>(i)]->totalLength;
  return length + subOutlines[static_cast<std::size_t>(currentSubOutlineIndex)]->drawLength;
}

Vec2 MasterOutline::GetCurrentPosition() const {
  if (IsCompleted()) return endPosition;
  return subOutlines[static_cast<std::size_t>(currentSubOutlineIndex)]->GetCurrentDrawPosition();
}

void MasterOutline::ResetState() {
  currentSubOutlineIndex = 0;
  for (SubOutline* s : subOutlines) s->ResetState();
}

void MasterOutline::ForceCompleted() {
  for (SubOutline* s : subOutlines) s->ForceCompleted();
}

void MasterOutline::InkTo(float length) {
  const int count = static_cast<int>(subOutlines.size());
  float left = length;
  for (int i = 0; i < count; ++i) {
    SubOutline* stroke = subOutlines[static_cast<std::size_t>(i)];
    currentSubOutlineIndex = i;
    // For strokes of 10 and 20, a length of 15 completes the first and leaves 5 for the second.
    // The last stroke takes whatever is left, even more than its own length.
    if (left > stroke->totalLength && i + 1 < count) {
      stroke->ForceCompleted();
      left -= stroke->totalLength;
      continue;
    }
    if (left > 0.0f) stroke->Draw(left);
    // Moves on as Draw does, so tracing can continue from the next stroke.
    if (stroke->IsCompleted()) currentSubOutlineIndex = std::min(i + 1, count - 1);
    return;
  }
}

void MasterOutline::SetDotsVisible(bool flag) {
  for (SubOutline* s : subOutlines) s->SetDotsVisible(flag);
}

void MasterOutline::SetLineMaterial(const MaterialPtr& m) {
  for (SubOutline* s : subOutlines) s->SetLineMaterial(m);
}

}  // namespace db
