#include "outline/spline_point_shift.h"

#include <vector>

#include "platform/spline/spline.h"

namespace db {

void SplinePointShift::Shift(int delta) {
  Spline* spline = GetComponent<Spline>();
  if (!spline) return;
  std::vector<SplinePoint> old = spline->GetControlPoints();
  if (delta == 0 || !spline->closed()) return;
  const int n = static_cast<int>(old.size());
  const int m = n - 1;  // distinct points; the last record is the copy of the first
  if (m < 1) return;
  // % truncates towards zero, so the second step brings negative deltas into 0 .. m-1.
  const int s = ((delta % m) + m) % m;
  std::vector<SplinePoint> shifted(static_cast<std::size_t>(n));
  for (int i = 0; i < m; ++i) shifted[static_cast<std::size_t>(i)] = old[static_cast<std::size_t>((s + i) % m)];
  shifted[static_cast<std::size_t>(m)] = shifted[0];
  spline->SetControlPoints(shifted);
}

}  // namespace db
