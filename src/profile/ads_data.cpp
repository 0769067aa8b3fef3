/*
 * Keeps the rewarded counters in an unsorted list searched from the front. Reading, adding and
 * removing all act on the first match, so if a loaded list holds an id twice, the second entry
 * counts only once the first is removed.
 */
#include "profile/ads_data.h"

#include "platform/core/saturating.h"

#include <algorithm>
#include <limits>
#include <string>

namespace db {

namespace {

std::vector<RewardedAdCounter>::iterator FindCounter(std::vector<RewardedAdCounter>& counters,
                                                     std::string_view id) {
  return std::find_if(counters.begin(), counters.end(), [&](const RewardedAdCounter& c) { return c.id == id; });
}

}  // namespace

std::int32_t AdsData::GetRewardedAdsCount(std::string_view id) const {
  for (const RewardedAdCounter& c : rewardedAdCounters)
    if (c.id == id) return c.count;
  return 0;
}

void AdsData::AddRewardedAdsCount(std::string_view id, std::int32_t count) {
  auto it = FindCounter(rewardedAdCounters, id);
  if (it == rewardedAdCounters.end()) {
    // The id is copied into a string of its own, because the caller's view may not outlive the
    // call.
    rewardedAdCounters.push_back(RewardedAdCounter{std::string(id), count});
    return;
  }
  // A counter read from a tampered store cannot overflow; it stops at the int32 range.
  it->count = SaturatingAdd(it->count, count);
}

void AdsData::RemoveRewardedAdsCount(std::string_view id) {
  auto it = FindCounter(rewardedAdCounters, id);
  if (it != rewardedAdCounters.end()) rewardedAdCounters.erase(it);
}

}  // namespace db
