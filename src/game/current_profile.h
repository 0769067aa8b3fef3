// The shared player profile as the game controller reads it: loaded on first use, so the controller
// never meets an empty record even when it runs before the profile's own start-up.
#pragma once

#include "profile/user_data.h"

namespace db {

inline UserData& CurrentProfile() {
  if (!UserData::current) UserData::Load(false);
  return *UserData::current;
}

}  // namespace db
