// The hard limits on a picture. Content within them cannot make the game run out of memory or time:
// the loader refuses a file past the size, count and coordinate limits while reading it, and the check
// refuses splines that would sample into too many points before anything samples them. Each is reported
// as a fault that names the limit (docs/levels.md lists them).
#pragma once

#include <cstddef>

namespace db {

struct ContentLimits {
  static constexpr std::size_t kMaxFileBytes = 16u << 20;    // one picture file
  static constexpr double kMaxCoordinate = 10000.0;          // |x|, |y|, |z| of every vector in a picture
  static constexpr std::size_t kMaxControlPoints = 50000;    // per spline
  static constexpr std::size_t kMaxSplines = 256;            // per list of a picture (outlines, areas, decorations)
  static constexpr std::size_t kMaxChildren = 256;           // extra polygons of one area
  static constexpr std::size_t kMaxCoveragePoints = 4096;    // per area
  static constexpr std::size_t kMaxSprites = 1024;           // decoration sprites per picture
  static constexpr std::size_t kMaxSamplesPerSpline = 100000;
  static constexpr std::size_t kMaxSamplesPerPicture = 400000;
  static constexpr int kMaxOrder = 10000;                    // |ColorAreaPoints.order|
  static constexpr int kMaxSortingOrder = 30000;             // |sortingOrder| of a decoration sprite
  static constexpr int kMaxOrthographicSize = 10000;         // GalleryAreaExtension.targetOrthographicSize
  static constexpr std::size_t kMaxTableEntries = 10000;     // per list of the level table
};

}  // namespace db
