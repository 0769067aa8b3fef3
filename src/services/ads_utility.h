// The one entry point through which the game asks for advertisements: interstitials at natural breaks and
// rewarded videos the player chooses, each named by a placement text, with the follow-up work passed as
// optional actions. It hands every request to the ad manager and reports each outcome to analytics as
// an "ad_status" event. The latest requests are kept, with what became of them, for the state dump.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace db {

struct AdRequest {
  std::string format;     // "interstitial" or "rewarded"
  std::string placement;
  // What became of it. Interstitials: "removed" (ads removed: only the close action ran), "gated" (the
  // pacing gate was closed: only the close action ran), "not_ready", "showing", then "shown" when it
  // displayed or "display_failed". Rewarded: "not_ready", "showing", then "rewarded" when the reward was
  // delivered (a rewarded ad closed early or that failed to display stays "showing").
  std::string outcome;
};

class AdsUtility {
 public:
  using Action = std::function<void()>;
  static constexpr std::size_t kMaxRequests = 200;

  static void SetBannerVisible(bool flag);
  static bool IsBannerVisible();
  static void ShowInterstitial(std::string_view position, Action closeAction = {});
  static void ShowRewarded(std::string_view position, Action succeedAction = {}, Action failAction = {});

  static const std::deque<AdRequest>& Requests();
  static void ResetForTests();
};

}  // namespace db
