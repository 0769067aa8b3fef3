// The ear clipper written the plain way: every candidate ear walks all vertices. The fast triangulator
// must produce exactly what this produces, index for index; tests and the benchmark compare the two.
#pragma once

#include <span>
#include <vector>

#include "colour/triangulator.h"

namespace db::reference {

// Returns the number of candidate ears examined.
inline int PlainTriangulate(std::span<const Vec2> v, std::vector<int>& triangles) {
  const int n = static_cast<int>(v.size());
  if (n == 3) {
    triangles.insert(triangles.end(), {0, 1, 2});
    return 0;
  }
  if (n < 3) return 0;
  std::vector<unsigned char> removed(static_cast<std::size_t>(n), 0);
  int remaining = n;
  int budget = 7 * n;
  int a = 0, b = 1, c = 2;
  int tests = 0;
  for (;;) {
    ++tests;
    const Vec2 A = v[a], B = v[b], C = v[c];
    bool ear = true;
    if (!Triangulate::TriangleIsClockwise(A, B, C)) {
      ear = false;
    } else {
      for (int k = 0; k < n; ++k) {
        if (k == a || k == b || k == c || removed[k]) continue;
        if (Triangulate::TriangleContainsPoint(A, B, C, v[k])) {
          ear = false;
          break;
        }
      }
    }
    if (ear) {
      triangles.insert(triangles.end(), {a, b, c});
      if (remaining == 3) return tests;
      removed[b] = 1;
      --remaining;
    } else {
      a = b;
    }
    b = c;
    for (int step = 0; step < n; ++step) {
      c = c + 1 == n ? 0 : c + 1;
      if (!removed[c]) break;
    }
    if (budget == 0) return tests;
    --budget;
  }
}

}  // namespace db::reference
