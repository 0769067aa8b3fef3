/*
 * Serves ads from the game's own `promotions` list, drawn with scene widgets, and reports to a
 * listener as an ad SDK would. LoadAd fills a format's slot after a delay, ShowAd spends that slot
 * and presents the card, Update runs the card's clock and grants the reward, and Close ends the
 * show. showing_ ties these together: while it is not None no other card is ready or can be shown.
 * The banner is separate, with its own unit id and no slot. Widgets are built once, on the first
 * card or banner.
 */
#include "screens/house_ad_network.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/routines.h"
#include "profile/button_click_sound_effect.h"
#include "profile/one_shot_ui_audio_handler.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kInk{0.25f, 0.22f, 0.30f, 1.0f};
constexpr Rgba kPaper{0.98f, 0.96f, 0.92f, 1.0f};
constexpr Rgba kShade{0.10f, 0.08f, 0.16f, 0.72f};
constexpr Rgba kAccent{0.98f, 0.55f, 0.36f, 1.0f};
constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kStrip{0.31f, 0.27f, 0.40f, 0.97f};
const Vec2 kCentre{0.5f, 0.5f};
const Vec2 kCardSize{880.0f, 1180.0f};
// Also sets how far the plain bands in BuildUi stay away from the card's corners.
constexpr float kCorner = 90.0f;  // the card's corner radius, canvas units

// An image stretched over its element (the screens' AddImage keeps the sprite's aspect).
Image* Picture(GameObject* obj, const SpritePtr& sprite, Rgba colour, bool hit) {
  Image* img = AddImage(obj, sprite, colour, hit);
  img->preserveAspect = false;
  return img;
}

}  // namespace

// Runs in real time, so loading and callbacks go on while game time is stopped. Callers pass zero
// seconds to report through the scene's routines instead of from inside their own call.
void HouseAdNetwork::Later(float seconds, std::function<void()> fn) {
  scene().routines().Invoke(this, std::move(fn), seconds, /*realtime=*/true);
}

AdInfo HouseAdNetwork::InfoOf(AdFormat format) const {
  // The banner has no slot, so its unit id is kept in a field of its own.
  const std::string& unit = format == AdFormat::Banner ? bannerUnit_ : SlotOf(format).unit;
  return {unit, "House", "", 0.0};
}

void HouseAdNetwork::InitializeSdk() {
  Later(0.0f, [this] {
    if (listener_) listener_->OnSdkInitialized();
  });
}

void HouseAdNetwork::LoadAd(AdFormat format, std::string_view adUnitId) {
  Slot& slot = SlotOf(format);
  slot.unit = std::string(adUnitId);
  // The new unit id has already been taken over, but a slot that is loading or ready starts no
  // second timer and sends no further callback.
  if (slot.loading || slot.ready) return;
  slot.loading = true;
  Later(kLoadSeconds, [this, format] {
    // The slot is looked up again by format, so the callback sees its state, unit id included, as
    // it is when the delay ends.
    Slot& s = SlotOf(format);
    // Cleared before the listener is told, so that it can call LoadAd again from within a failure
    // callback.
    s.loading = false;
    if (promotions.empty()) {
      if (listener_) listener_->OnAdLoadFailed(format, s.unit, {204, "nothing to promote"});
      return;
    }
    // Takes the promotions in turn from one counter shared by the formats: with three of them the
    // picks are 0, 1, 2, 0. A failed load does not advance it.
    s.promotion = promotions[nextPromotion_++ % promotions.size()];
    s.ready = true;
    if (listener_) listener_->OnAdLoaded(format, InfoOf(format));
  });
}

// False for every format while a card is up, even if its slot is filled.
bool HouseAdNetwork::IsAdReady(AdFormat format, std::string_view adUnitId) const {
  const Slot& slot = SlotOf(format);
  return slot.ready && slot.unit == adUnitId && showing_ == Showing::None;
}

void HouseAdNetwork::ShowAd(AdFormat format, std::string_view adUnitId) {
  Slot& slot = SlotOf(format);
  if (!slot.ready || slot.unit != adUnitId || showing_ != Showing::None) {
    Later(0.0f, [this, format] {
      if (listener_) listener_->OnAdDisplayFailed(format, InfoOf(format), {-1, "no card ready"});
    });
    return;
  }
  // A loaded card is good for one show; the next needs another LoadAd.
  slot.ready = false;
  // Kept apart from the slot, so a load that finishes during the show can fill the slot without
  // changing the card on screen.
  current_ = slot.promotion;
  Present(format);
  Later(0.0f, [this, format] {
    if (listener_) listener_->OnAdDisplayed(format, InfoOf(format));
  });
}

// Sets up the shared card for one format. The widgets must exist first, and the clock and reward
// flag are reset before RefreshCard reads them.
void HouseAdNetwork::Present(AdFormat format) {
  BuildUi();
  showing_ = format == AdFormat::Rewarded ? Showing::Rewarded : Showing::Interstitial;
  shownSeconds_ = 0.0f;
  rewardEarned_ = false;
  if (title_) title_->text = format == AdFormat::Rewarded ? "WATCH & WIN" : "DOODLEBLOOM";
  if (picture_) {
    picture_->sprite = current_.picture;
    picture_->preserveAspect = true;
  }
  if (line_) line_->text = current_.line;
  if (progress_) progress_->SetActive(format == AdFormat::Rewarded);
  if (star_) star_->gameObject()->SetActive(format == AdFormat::Rewarded);
  if (card_) card_->SetActive(true);
  // The card keeps its shape and fits the screen, in portrait and in landscape.
  if (panel_) {
    Vec2 room = root_->GetComponent<RectTransform>()->size();
    // Only ever shrinks the card. A 1080 by 1920 root leaves the scale at 1; at 1920 by 1080 the
    // height decides, 1000 / 1180 or about 0.85, for a card about 746 by 1000.
    const float k = std::min({1.0f, (room.x - 60.0f) / kCardSize.x, (room.y - 80.0f) / kCardSize.y});
    panel_->transform().localScale = {k, k, 1.0f};
  }
  RefreshCard();
}

// A rewarded card can be closed at any time, before the reward too; an interstitial only after its
// delay. The close button's look and Close both follow this one answer.
bool HouseAdNetwork::closeTakesTaps() const {
  if (showing_ == Showing::None) return false;
  if (showing_ == Showing::Rewarded) return true;
  return shownSeconds_ >= kInterstitialCloseDelay;
}

void HouseAdNetwork::RefreshCard() {
  if (showing_ == Showing::None) return;
  const bool closable = closeTakesTaps();
  if (close_) close_->interactable = closable;
  if (closeImage_) closeImage_->color = closable ? kAccent : Rgba{0.75f, 0.72f, 0.78f, 1.0f};
  if (showing_ == Showing::Interstitial) {
    // Rounded up, so 2.3 seconds left reads 3 and the last second reads 1 until the cross replaces
    // it.
    const int left = static_cast<int>(std::ceil(kInterstitialCloseDelay - shownSeconds_));
    if (closeLabel_) closeLabel_->text = closable ? "\u00D7" : std::to_string(std::max(1, left));
    // What follows is for rewarded cards: the bar, the countdown and the animation.
    return;
  }
  const float remaining = std::max(0.0f, kRewardSeconds - shownSeconds_);
  // Capped at a full bar, because the clock keeps running after the reward is earned.
  if (progressFill_) progressFill_->fillAmount = std::min(1.0f, shownSeconds_ / kRewardSeconds);
  if (countdown_) {
    countdown_->text = rewardEarned_ ? "Reward earned!"
                                     : "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))) + " s";
  }
  if (closeLabel_) closeLabel_->text = rewardEarned_ ? "\u2713" : "\u00D7";
  // The animation: the picture bobs, the star circles it.
  if (picture_) {
    auto* rt = picture_->GetComponent<RectTransform>();
    // The scale swings between 0.94 and 1.06, about once every 1.26 seconds.
    const float s = 1.0f + 0.06f * std::sin(shownSeconds_ * 5.0f);
    rt->transform().localScale = {s, s, 1.0f};
  }
  if (star_) {
    const float a = shownSeconds_ * 2.4f;
    // A circle of radius 330 around a point 40 units above the panel's centre, one lap in about
    // 2.6 seconds. The factor below turns radians into degrees, and the minus sign spins the star
    // against its orbit.
    star_->SetAnchoredPosition({std::cos(a) * 330.0f, 40.0f + std::sin(a) * 330.0f});
    star_->transform().localEulerAngles = {0.0f, 0.0f, -a * 57.29578f};
  }
}

void HouseAdNetwork::Update() {
  if (showing_ == Showing::None) return;
  // Unscaled time keeps the countdown moving when the game's time scale is zero.
  shownSeconds_ += time().unscaledDeltaTime;
  if (showing_ == Showing::Rewarded && !rewardEarned_ && shownSeconds_ >= kRewardSeconds) {
    // Set before the listener is called, so one show grants at most one reward.
    rewardEarned_ = true;
    if (listener_) listener_->OnAdReceivedReward(AdFormat::Rewarded, InfoOf(AdFormat::Rewarded));
  }
  // Returns at once if the listener closed the card during the reward callback.
  RefreshCard();
}

// Closing a rewarded card early sends OnAdHidden with no OnAdReceivedReward before it.
void HouseAdNetwork::Close() {
  if (!closeTakesTaps()) return;
  const AdFormat format = showing_ == Showing::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
  // The format is read before this line erases it, and the state is cleared before OnAdHidden, so
  // the listener can already show another card from that callback.
  showing_ = Showing::None;
  if (card_) card_->SetActive(false);
  if (listener_) listener_->OnAdHidden(format, InfoOf(format));
}

// Prepares the strip but leaves it hidden until ShowBanner. Its picture is the first promotion at
// this moment; with an empty list it gets none.
void HouseAdNetwork::CreateBanner(std::string_view adUnitId, BannerPosition) {
  bannerUnit_ = std::string(adUnitId);
  bannerCreated_ = true;
  BuildUi();
  if (bannerPicture_ && !promotions.empty()) bannerPicture_->sprite = promotions.front().picture;
}

void HouseAdNetwork::UpdateBannerPosition(std::string_view, BannerPosition) {
  // There is one position, the bottom centre, where BuildUi puts the strip.
}

void HouseAdNetwork::ShowBanner(std::string_view) {
  // The strip may already exist because a card was shown, so the flag, not the widget, tells
  // whether a banner was asked for.
  if (!bannerCreated_) return;
  if (banner_) banner_->SetActive(true);
}

void HouseAdNetwork::HideBanner(std::string_view) {
  if (banner_) banner_->SetActive(false);
}

bool HouseAdNetwork::bannerShown() const { return banner_ && banner_->activeInHierarchy(); }

// Null unless the button is on screen. A rectangle does not mean that it takes taps yet;
// closeTakesTaps tells that.
RectTransform* HouseAdNetwork::closeButtonRect() const {
  return close_ && close_->gameObject()->activeInHierarchy() ? close_->GetComponent<RectTransform>() : nullptr;
}

void HouseAdNetwork::BuildUi() {
  // Both CreateBanner and Present call this, and whichever comes first builds everything.
  if (root_) return;
  Scene& s = scene();
  root_ = CreateUIObject(s, "HouseAds", gameObject());
  root_->GetComponent<RectTransform>()->StretchToParent();
  root_->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
  GameObject* obj = nullptr;

  // ---- the banner strip along the bottom ----
  GameObject* banner = CreateUIObject(s, "Banner", root_);
  auto* brt = banner->GetComponent<RectTransform>();
  // Anchored along the whole bottom edge with the pivot on it, so a zero width in sizeDelta means
  // full width and the height grows upwards.
  brt->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  brt->pivot = {0.5f, 0.0f};
  brt->sizeDelta = {0.0f, kBannerHeight};
  brt->SetAnchoredPosition({0.0f, 0.0f});
  Picture(banner, assets.whiteSquare, kStrip, true);
  banner->AddComponent<Button>()->onClick.AddListener([this] {
    if (listener_) listener_->OnAdClicked(AdFormat::Banner, InfoOf(AdFormat::Banner));
  });
  obj = Element(s, "Picture", banner, {0.0f, 0.5f}, {100.0f, 0.0f}, {118.0f, 118.0f});
  bannerPicture_ = Picture(obj, nullptr, kWhite, false);
  bannerPicture_->preserveAspect = true;
  obj = Element(s, "Line", banner, kCentre, {40.0f, 0.0f}, {700.0f, 110.0f});
  bannerLine_ = AddText(obj, "New pictures to colour in the gallery", 44.0f, true, kWhite);
  obj = Element(s, "AdTag", banner, {1.0f, 0.5f}, {-70.0f, 0.0f}, {84.0f, 52.0f});
  Picture(obj, assets.whiteSquare, Rgba{1.0f, 1.0f, 1.0f, 0.22f}, false);
  AddText(obj, "Ad", 32.0f, true, kWhite);
  banner_ = banner;
  banner->SetActive(false);

  // ---- the full-screen card ----
  GameObject* card = CreateUIObject(s, "Card", root_);
  card->GetComponent<RectTransform>()->StretchToParent();
  Picture(card, assets.whiteSquare, kShade, true);  // the shade takes every tap meant for the game below
  GameObject* panel = nullptr;
  panel = Element(s, "Panel", card, kCentre, {0.0f, 0.0f}, kCardSize);
  panel_ = panel->GetComponent<RectTransform>();
  Image* panelImage = Picture(panel, assets.panel, kPaper, true);
  if (assets.panel && assets.panel->texture) {
    // The rounded panel's corners stay round: nine-sliced at its corner radius (a third of its side).
    const float border = std::floor(static_cast<float>(assets.panel->texture->width()) * 0.375f);
    // A 256-pixel texture gives a border of 96 and a slice scale of 90 / 96, about 0.94, which
    // brings the corners to kCorner units. The lower limit of 1 avoids dividing by zero on a tiny
    // texture.
    panelImage->type = Image::Type::Sliced;
    panelImage->sliceBorder = {border, border, border, border};
    panelImage->sliceScale = kCorner / std::max(1.0f, border);
    // The slices meet along hairlines at some scales: two plain bands over the inside hide them.
    for (Vec2 inset : {Vec2{0.0f, 2.0f * kCorner - 4.0f}, Vec2{2.0f * kCorner - 4.0f, 0.0f}}) {
      GameObject* band = Filler(s, "Fill", panel);
      // The insets are 2 * 90 - 4 = 176, so one band is 880 by 1004 and the other 704 by 1180.
      // Each overlaps the seams by 2 units, and together they form a cross that leaves the round
      // corners alone.
      band->GetComponent<RectTransform>()->sizeDelta = {-inset.x, -inset.y};
      Picture(band, assets.whiteSquare, kPaper, false);
    }
  }
  obj = Element(s, "Ribbon", panel, {0.5f, 1.0f}, {0.0f, -40.0f}, {820.0f, 220.0f});
  // Picture turns the aspect off, so art that must not be distorted turns it on again.
  Picture(obj, assets.ribbon, kWhite, false)->preserveAspect = true;
  GameObject* title = nullptr;
  title = Element(s, "Title", obj, kCentre, {0.0f, 14.0f}, {620.0f, 100.0f});
  title_ = AddText(title, "DOODLEBLOOM", 64.0f, true, kWhite);
  obj = Element(s, "AdTag", panel, {0.0f, 1.0f}, {96.0f, -190.0f}, {96.0f, 56.0f});
  Picture(obj, assets.whiteSquare, Rgba{0.25f, 0.22f, 0.30f, 0.16f}, false);
  AddText(obj, "Ad", 34.0f, true, kInk);

  obj = Element(s, "Plate", panel, kCentre, {0.0f, 80.0f}, {600.0f, 600.0f});
  Picture(obj, assets.badge, kWhite, false)->preserveAspect = true;
  obj = Element(s, "Picture", panel, kCentre, {0.0f, 90.0f}, {400.0f, 400.0f});
  picture_ = Picture(obj, nullptr, kWhite, true);
  obj->AddComponent<Button>()->onClick.AddListener([this] {
    // A tap with no card showing has no format to report, so it is dropped.
    if (showing_ == Showing::None) return;
    const AdFormat f = showing_ == Showing::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
    if (listener_) listener_->OnAdClicked(f, InfoOf(f));
  });
  obj = Element(s, "Star", panel, kCentre, {0.0f, 0.0f}, {110.0f, 110.0f});
  Picture(obj, assets.star, kWhite, false)->preserveAspect = true;
  // Built at the centre; RefreshCard moves it along its circle while a rewarded card is up.
  star_ = obj->GetComponent<RectTransform>();
  obj = Element(s, "Line", panel, kCentre, {0.0f, -300.0f}, {760.0f, 140.0f});
  line_ = AddText(obj, "", 52.0f, true, kInk);

  GameObject* progress = nullptr;
  // Groups the bar and the countdown so that Present can hide both at once for an interstitial.
  progress = Element(s, "Progress", panel, kCentre, {0.0f, -450.0f}, {700.0f, 130.0f});
  obj = Element(s, "Back", progress, kCentre, {0.0f, 30.0f}, {640.0f, 44.0f});
  Picture(obj, assets.barBack, kWhite, false);
  obj = Element(s, "Fill", progress, kCentre, {0.0f, 30.0f}, {640.0f, 44.0f});
  progressFill_ = Picture(obj, assets.barFill, kWhite, false);
  // A horizontal fill shows the part given by fillAmount, which RefreshCard raises from 0 to 1.
  progressFill_->type = Image::Type::Filled;
  progressFill_->fillMethod = Image::FillMethod::Horizontal;
  progressFill_->fillAmount = 0.0f;
  obj = Element(s, "Countdown", progress, kCentre, {0.0f, -34.0f}, {640.0f, 70.0f});
  countdown_ = AddText(obj, "", 44.0f, true, kInk);
  progress_ = progress;

  GameObject* close = nullptr;
  close = Element(s, "Close", panel, {1.0f, 1.0f}, {-20.0f, -20.0f}, {130.0f, 130.0f});
  closeImage_ = Picture(close, assets.badge, kAccent, true);
  close_ = close->AddComponent<Button>();
  // Close checks closeTakesTaps itself, so an early call is refused whatever state the button is
  // in.
  close_->onClick.AddListener([this] { Close(); });
  obj = Element(s, "Label", close, kCentre, {0.0f, 4.0f}, {120.0f, 120.0f});
  closeLabel_ = AddText(obj, "\u00D7", 72.0f, true, kWhite);
  card_ = card;
  // Hidden until Present, so building the widgets for a banner does not bring up the card.
  card->SetActive(false);
  // Built after the scene, so its buttons get their click sound here, like every other button.
  if (OneShotUIAudioHandler* clicks = OneShotUIAudioHandler::current.get())
    if (clicks->audioSource) ButtonClickSoundEffect::AddToEveryButton(s, clicks->audioSource->clip);
}

}  // namespace db
