/*
 * Numbers and remembers ad requests, passes them to AdManager and fills in the outcome as
 * callbacks arrive. Each request takes its number from Add, and the callbacks that record an
 * outcome carry that number, so a late one finds its own entry. Interstitials answered as removed
 * or gated send no analytics event, because only the close action runs then.
 */
#include "services/ads_utility.h"

#include <cstdint>
#include <memory>

#include "services/ad_manager.h"
#include "services/app_event_tracker.h"

namespace db {

namespace {

struct Record {
  std::deque<AdRequest> requests;
  std::uint64_t first = 0;  // the number of requests[0]; requests are numbered from 0 in a run
};

Record& record() {
  static Record r;
  return r;
}

std::uint64_t Add(const char* format, std::string_view placement) {
  Record& r = record();
  r.requests.push_back({format, std::string(placement), ""});
  // Dropping old entries raises first, so numbers stay valid: after 203 requests the deque holds 3
  // to 202, and an outcome for number 2 is ignored.
  while (r.requests.size() > AdsUtility::kMaxRequests) {
    r.requests.pop_front();
    ++r.first;
  }
  return r.first + r.requests.size() - 1;
}

// Sets the outcome of request `n`, when it is still kept.
void SetOutcome(std::uint64_t n, const char* outcome) {
  Record& r = record();
  if (n >= r.first && n - r.first < r.requests.size()) r.requests[n - r.first].outcome = outcome;
}

const char* AnswerName(AdManager::Answer a) {
  switch (a) {
    case AdManager::Answer::Removed: return "removed";
    case AdManager::Answer::Gated: return "gated";
    case AdManager::Answer::NotReady: return "not_ready";
    default: return "showing";
  }
}

}  // namespace

void AdsUtility::SetBannerVisible(bool flag) { AdManager::Instance().SetBannerVisibility(flag); }
// The wish last set, which stays true even if removed ads keep the banner from showing.
bool AdsUtility::IsBannerVisible() { return AdManager::Instance().bannerVisible; }

void AdsUtility::ShowInterstitial(std::string_view position, Action closeAction) {
  const std::uint64_t n = Add("interstitial", position);
  // A copy, as the callbacks may run after the text behind the view is gone.
  std::string where(position);
  // A failure reported during the request is "not_ready", a later one a display failure.
  auto answered = std::make_shared<bool>(false);
  AdManager::Answer a = AdManager::Instance().ShowInterstitialAd(
      std::move(closeAction),
      [n, where] {
        SetOutcome(n, "shown");
        AppEventTracker::PushEvent_Force_Ads(where, true);
      },
      [n, where, answered] {
        if (*answered) SetOutcome(n, "display_failed");
        AppEventTracker::PushEvent_Force_Ads(where, false);
      });
  *answered = true;
  SetOutcome(n, AnswerName(a));
}

void AdsUtility::ShowRewarded(std::string_view position, Action succeedAction, Action failAction) {
  const std::uint64_t n = Add("rewarded", position);
  std::string where(position);
  AdManager::Answer a = AdManager::Instance().ShowRewardedAd(
      [n, where, succeedAction = std::move(succeedAction)] {
        SetOutcome(n, "rewarded");
        if (succeedAction) succeedAction();
        AppEventTracker::PushEvent_Rewarded_Ads(where, true);
      },
      [where, failAction = std::move(failAction)] {
        if (failAction) failAction();
        AppEventTracker::PushEvent_Rewarded_Ads(where, false);
      });
  // The failure action needs no number: it runs only inside the call above, and this line then
  // records not_ready.
  SetOutcome(n, AnswerName(a));
}

const std::deque<AdRequest>& AdsUtility::Requests() { return record().requests; }

void AdsUtility::ResetForTests() { record() = Record{}; }

}  // namespace db
