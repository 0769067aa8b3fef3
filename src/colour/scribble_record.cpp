#include "colour/scribble_record.h"

#include <algorithm>

#include "colour/segment.h"

namespace db {

namespace {

constexpr int kMaxThinning = 8;  // the step grows to at most 256 times its start

// Keeps a polyline's first and last point and, between them, each point at least `step` from the one
// kept before it.
void ThinPolyline(std::vector<Vec2>& line, float step) {
  if (line.size() <= 2) return;
  std::size_t kept = 1;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (Vec2::Distance(line[kept - 1], line[i]) >= step) line[kept++] = line[i];
  }
  line[kept++] = line.back();
  line.resize(kept);
}

}  // namespace

void ScribbleRecord::Clear() {
  strokes_.clear();
  points_ = 0;
  step_ = kStep;
}

void ScribbleRecord::Add(Vec2 from, Vec2 to) {
  if (!strokes_.empty() && Vec2::Distance(from, lastEnd_) < kJoinDistance) {
    std::vector<Vec2>& line = strokes_.back();
    // The last point stands in for the pencil until it is a step away from the one kept before it, or
    // until the pencil turns off the straight line through the two.
    if (line.size() >= 2 && Vec2::Distance(line[line.size() - 2], line.back()) < step_ &&
        Segment::Between(line[line.size() - 2], to).GetDistance(line.back()) < kTurnTolerance) {
      line.back() = to;
    } else {
      line.push_back(to);
      ++points_;
    }
  } else {
    strokes_.push_back({from, to});
    points_ += 2;
  }
  lastEnd_ = to;
  if (points_ > kMaxPoints) Thin();
}

void ScribbleRecord::Assign(std::vector<std::vector<Vec2>> strokes) {
  strokes_ = std::move(strokes);
  points_ = 0;
  for (const auto& line : strokes_) points_ += line.size();
  step_ = kStep;
  if (!strokes_.empty() && !strokes_.back().empty()) lastEnd_ = strokes_.back().back();
  if (points_ > kMaxPoints) Thin();
}

void ScribbleRecord::Thin() {
  const std::size_t target = kMaxPoints / 4 * 3;
  for (int pass = 0; pass < kMaxThinning && points_ > target; ++pass) {
    step_ *= 2.0f;
    points_ = 0;
    for (auto& line : strokes_) {
      ThinPolyline(line, step_);
      points_ += line.size();
    }
  }
  // Only many short separate strokes are left: the oldest give way.
  std::size_t drop = 0;
  while (points_ > target && drop + 1 < strokes_.size()) points_ -= strokes_[drop++].size();
  strokes_.erase(strokes_.begin(), strokes_.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace db
