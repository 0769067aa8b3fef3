// The stored profile text as the profile load reads it: every field read by type, unreadable text and
// fields of the wrong type kept aside, values clamped, the day and session counted; then saved back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/saturating.h"
#include "profile/user_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  db::Prefs::SetShared(nullptr);  // a fresh in-memory store
  db::Prefs::Shared().SetString(db::UserData::kStoreKey, std::string(reinterpret_cast<const char*>(data), size));
  db::UserData::ResetForTests();
  db::UserData::Load(false);
  db::UserData::current->level = db::SaturatingAdd(db::UserData::current->level, 1);
  db::UserData::Save();
  db::UserData::ResetForTests();
  db::UserData::Load(false);  // what was saved must read back
  db::Log::Clear();
  return 0;
}
