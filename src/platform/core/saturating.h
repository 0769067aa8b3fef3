// Counter and level arithmetic that stops at the ends of the int32 range instead of overflowing: stored
// and typed values can be anything, and a wrapped level or counter is worse than one that stops.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace db {

constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace db
