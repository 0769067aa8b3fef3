// How a tween's progress follows its time: the standard ease shapes and the authored curve that
// content uses where a designer drew the motion by hand.
#pragma once

#include <vector>

namespace db {

// Standard ease shapes. OutQuad is the default of every tween.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Progress for normalised time t. t is clamped to 0..1, and every shape gives exactly 0 at t = 0 and
// exactly 1 at t = 1, so a tween lands on its end value. Back and elastic shapes leave 0..1 in between.
float EaseValue(Ease ease, float t);

// One key of an authored curve: the value at a time, with the slopes on its two sides.
struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
};

// A function of time authored as keys joined by cubic Hermite pieces. Outside its first and last key it
// holds the end values. A tween eased by it takes its progress from the curve at normalised time 0..1.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat at both ends (zero tangents): starts and stops gently.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Inserts a key in time order; a key at the time of an existing one is placed after it.
  void AddKey(CurveKey key);
  const std::vector<CurveKey>& Keys() const { return keys_; }
  bool Empty() const { return keys_.empty(); }

  // 0 for a curve without keys; the value of the only key for a one-key curve. An infinite tangent on
  // either side of a piece makes the piece a step that holds the earlier key's value.
  float Evaluate(float time) const;

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace db
