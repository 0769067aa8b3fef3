// The path the pencil has scribbled into a colour area, kept small enough to be stored and painted again
// after a restart: polylines in picture coordinates. Consecutive pencil moves join one polyline, whose
// last point follows the pencil until it is the current step away from the point before it or the
// pencil turns off the line through the two; only then is a new point added. Every point left out lies
// within a step of a kept one, and a pencil resting on one spot adds nothing. The brush is about nine units wide, so paths
// drawn again through the kept points look as the original did.
//
// The record is bounded: past kMaxPoints the step doubles and every polyline is thinned again; the
// oldest polylines go only when thinning no longer helps.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/types.h"

namespace db {

class ScribbleRecord {
 public:
  static constexpr float kStep = 1.0f;          // the spacing of kept points to begin with
  static constexpr float kJoinDistance = 1.0f;  // a move starting this close to the last end continues it
  static constexpr float kTurnTolerance = 0.1f;  // a turn of the pencil further off the line than this is kept
  static constexpr std::size_t kMaxPoints = 8192;

  void Clear();
  // Notes one pencil move from `from` to `to`.
  void Add(Vec2 from, Vec2 to);
  // Takes `strokes` as the record (each with two points or more; the caller checks them).
  void Assign(std::vector<std::vector<Vec2>> strokes);

  const std::vector<std::vector<Vec2>>& strokes() const { return strokes_; }
  std::size_t pointCount() const { return points_; }
  bool empty() const { return strokes_.empty(); }

 private:
  // Doubles the step and thins every polyline until the record is back under three quarters of the cap.
  void Thin();

  std::vector<std::vector<Vec2>> strokes_;
  std::size_t points_ = 0;
  float step_ = kStep;
  Vec2 lastEnd_;
};

}  // namespace db
