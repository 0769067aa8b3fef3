// The advertisement side of the player profile: the remove-ads flag, lifetime impression counts and
// per-id rewarded counters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/json.h"
#include "profile/rewarded_ad_counter.h"

namespace db {

struct AdsData {
  bool removedAds = false;
  std::int32_t interstitialImpression = 0;
  std::int32_t rewardedImpression = 0;
  std::vector<RewardedAdCounter> rewardedAdCounters;

  // The count of the first counter with this id (exact comparison), 0 when there is none.
  std::int32_t GetRewardedAdsCount(std::string_view id) const;
  // Adds to the first counter with this id, or appends a new counter.
  void AddRewardedAdsCount(std::string_view id, std::int32_t count);
  // Removes the first counter with this id, if any.
  void RemoveRewardedAdsCount(std::string_view id);
};
DB_RECORD(AdsData, removedAds, interstitialImpression, rewardedImpression, rewardedAdCounters)

}  // namespace db
