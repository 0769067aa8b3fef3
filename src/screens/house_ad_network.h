// The house ad network, the game's default: its "ads" are the game's own cards, drawn in its style on a
// canvas above everything else and kept across scene reloads.
//   - Interstitial: a card that promotes a gallery picture or a pencil skin; its close button counts
//     down and takes taps after kInterstitialCloseDelay seconds.
//   - Rewarded: a card with a short animation and a visible countdown of kRewardSeconds; the reward is
//     granted only when the countdown runs out (the button then reads "Continue"); closing earlier
//     grants nothing.
//   - Banner: a strip of kBannerHeight canvas units along the bottom of the screen; the play HUD leaves
//     that room free while banners may show.
// A load fails when there is nothing to promote (the manager's retries then apply); it pays no revenue.
// Cards count real (unscaled) time, so they also run while the game's time scale is changed.
#pragma once

#include <string>
#include <vector>

#include "platform/media/ui.h"
#include "platform/services/ad_network.h"

namespace db {

// One thing a house ad can promote.
struct HousePromotion {
  SpritePtr picture;
  std::string line;  // e.g. "Colour the fish in the gallery"
};

struct HouseAdAssets {
  SpritePtr panel;   // the card (rounded panel)
  SpritePtr ribbon;  // the title ribbon
  SpritePtr badge;   // the round plate behind the picture
  SpritePtr barBack, barFill;
  SpritePtr star;
  SpritePtr whiteSquare;
};

class HouseAdNetwork : public Component, public AdNetwork {
 public:
  static constexpr float kLoadSeconds = 0.3f;
  static constexpr float kInterstitialCloseDelay = 2.0f;
  static constexpr float kRewardSeconds = 5.0f;
  static constexpr float kBannerHeight = 150.0f;
  static constexpr int kSortingOrder = 150;  // over the HUD and the panels, under nothing

  // Set in the scene.
  std::vector<HousePromotion> promotions;
  HouseAdAssets assets;

  void SetListener(AdNetworkListener* listener) override { listener_ = listener; }
  void SetSdkKey(std::string_view) override {}
  void InitializeSdk() override;
  void LoadAd(AdFormat format, std::string_view adUnitId) override;
  bool IsAdReady(AdFormat format, std::string_view adUnitId) const override;
  void ShowAd(AdFormat format, std::string_view adUnitId) override;
  void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
  void UpdateBannerPosition(std::string_view adUnitId, BannerPosition position) override;
  void ShowBanner(std::string_view adUnitId) override;
  void HideBanner(std::string_view adUnitId) override;
  std::string_view Name() const override { return "house"; }

  void Update() override;

  // What a player (or a script) sees.
  bool cardShown() const { return showing_ != Showing::None; }
  bool cardIsRewarded() const { return showing_ == Showing::Rewarded; }
  bool closeTakesTaps() const;
  bool rewardEarned() const { return rewardEarned_; }
  float secondsShown() const { return shownSeconds_; }
  bool bannerShown() const;
  RectTransform* closeButtonRect() const;
  const std::string& promotedLine() const { return current_.line; }
  // Presses the close button (what a tap on it does).
  void Close();

 private:
  enum class Showing { None, Interstitial, Rewarded };
  struct Slot {
    bool loading = false;
    bool ready = false;
    std::string unit;
    HousePromotion promotion;
  };
  Slot& SlotOf(AdFormat f) { return f == AdFormat::Rewarded ? rewarded_ : interstitial_; }
  const Slot& SlotOf(AdFormat f) const { return f == AdFormat::Rewarded ? rewarded_ : interstitial_; }
  void Later(float seconds, std::function<void()> fn);
  void BuildUi();
  void Present(AdFormat format);
  void RefreshCard();
  AdInfo InfoOf(AdFormat format) const;

  AdNetworkListener* listener_ = nullptr;
  Slot interstitial_;
  Slot rewarded_;
  std::size_t nextPromotion_ = 0;
  Showing showing_ = Showing::None;
  float shownSeconds_ = 0.0f;
  bool rewardEarned_ = false;
  HousePromotion current_;
  bool bannerCreated_ = false;
  std::string bannerUnit_;

  GameObject* root_ = nullptr;
  Ref<GameObject> card_;
  Ref<RectTransform> panel_;
  Ref<GameObject> banner_;
  Ref<Text> title_;
  Ref<Image> picture_;
  Ref<Text> line_;
  Ref<Button> close_;
  Ref<Text> closeLabel_;
  Ref<Image> closeImage_;
  Ref<GameObject> progress_;
  Ref<Image> progressFill_;
  Ref<Text> countdown_;
  Ref<RectTransform> star_;
  Ref<Image> bannerPicture_;
  Ref<Text> bannerLine_;
};

}  // namespace db
