// Where gallery play is: the index of the gallery area most recently set up. Kept for the process only;
// the gallery panel and the colour-done step copy it into the profile's resume points.
#pragma once

#include <cstdint>

namespace db {

class StatExtension {
 public:
  static inline std::int32_t stepGallery = 0;
};

}  // namespace db
