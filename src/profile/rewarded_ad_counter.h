// How often the player has been rewarded for one kind of rewarded advertisement, kept in the profile.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/json.h"

namespace db {

struct RewardedAdCounter {
  std::string id;
  std::int32_t count = 0;
};
DB_RECORD(RewardedAdCounter, id, count)

}  // namespace db
