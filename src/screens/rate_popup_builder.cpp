/*
 * Assembles the rating prompt on top of PopupShell and connects its buttons to a RatePopup
 * component. The component sits on the shell's root, while the group and the panel rectangle it
 * animates come from the shell. Star buttons pass it a score, and the submit and close buttons
 * call it directly.
 */
#include "screens/rate_popup_builder.h"

#include <string>
#include <utility>

#include "platform/media/assets.h"
#include "screens/house_ad_network.h"
#include "screens/popup_shell.h"
#include "screens/ui_factory.h"

namespace db {

namespace {
constexpr Rgba kSoftInk = Hex(0x8A7BA8);
const Vec2 kCentre{0.5f, 0.5f};
// Distance between star centres; with slots 136 wide it leaves gaps of 14.
constexpr float kStarPitch = 150.0f;
}  // namespace

RatePopupAssets RatePopupAssets::FromLoaded() {
  RatePopupAssets a;
  a.panel = Assets::GetSprite("panel_popup");
  a.close = Assets::GetSprite("button_close");
  a.starGray = Assets::GetSprite("star_gray");
  a.starGold = Assets::GetSprite("star_gold");
  a.button = Assets::GetSprite("button_next");
  return a;
}

RatePopup* BuildRatePopup(Scene& scene, GameObject* canvasRoot, const RatePopupAssets& a, std::string storeUrl) {
  // Stays open until the return, so it spans the fields set after AddComponent, including the
  // rectangle that RatePopup reads in Awake.
  Scene::BuildScope scope(scene);
  PopupShell shell = PopupShell::Build(scene, canvasRoot, "RatePopup", {880.0f, 720.0f}, "RATE US", a.panel, a.close);
  shell.KeepInView(HouseAdNetwork::kBannerHeight);
  auto* rate = shell.root->AddComponent<RatePopup>();
  rate->canvasGroup = shell.group;
  rate->rectTransform = shell.panelRect;
  rate->storeUrl = std::move(storeUrl);
  GameObject* panel = shell.panel;

  AddText(Element(scene, "Question", panel, kCentre, {0.0f, 130.0f}, {760.0f, 110.0f}),
          "Do you enjoy Doodlebloom? Tap a star to tell us!", 42.0f, false, kSoftInk);
  GameObject* stars = Element(scene, "Stars", panel, kCentre, {0.0f, -20.0f}, {kStarPitch * 5.0f, 150.0f});
  for (int k = 0; k < RatePopup::kStars; ++k) {
    const std::string name = "Star" + std::to_string(k + 1);
    // Subtracting 2 centres the row: k from 0 to 4 gives x = -300, -150, 0, 150 and 300.
    GameObject* slot = Element(scene, name.c_str(), stars, kCentre,
                               {(static_cast<float>(k) - 2.0f) * kStarPitch, 0.0f}, {136.0f, 136.0f});
    AddImage(slot, nullptr, {1, 1, 1, 0}, true);  // the star's touch area
    rate->imagesStarGray[static_cast<std::size_t>(k)] = AddImage(Filler(scene, "Gray", slot), a.starGray);
    Image* gold = AddImage(Filler(scene, "Gold", slot), a.starGold);
    // Matches the empty rating of a new prompt; UpdateStars later swaps gray and gold per index.
    gold->gameObject()->SetActive(false);
    rate->imagesStarGold[static_cast<std::size_t>(k)] = gold;
    // Scores count from 1 while the image arrays count from 0.
    const int count = k + 1;
    AddButton(slot, [rate, count] { rate->SelectStar(count); });
  }

  GameObject* submit = Element(scene, "Submit", panel, kCentre, {0.0f, -210.0f}, {440.0f, 150.0f});
  AddImage(submit, a.button, {1, 1, 1, 1}, true)->preserveAspect = false;
  AddText(Element(scene, "Label", submit, kCentre, {-30.0f, 8.0f}, {320.0f, 90.0f}), "SUBMIT", 56.0f, true,
          Hex(0xFFFFFF));
  AddButton(submit, [rate] { rate->Submit(); });
  shell.close->onClick.AddListener([rate] { rate->Close(); });

  shell.root->SetActive(false);
  return rate;
}

}  // namespace db
