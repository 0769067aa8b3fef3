#include "screens/play_layout.h"

#include <algorithm>

#include "platform/core/tween.h"
#include "platform/render/render.h"

namespace db {

namespace {

const Vec2 kTop{0.5f, 1.0f}, kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f}, kBottom{0.5f, 0.0f}, kCentre{0.5f, 0.5f},
    kRight{1.0f, 0.5f};

void Place(const Ref<RectTransform>& rt, Vec2 anchor, Vec2 position, float scale = 1.0f) {
  if (!rt) return;
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(position);
  rt->transform().localScale = {scale, scale, 1.0f};
}

// The play area's corners: p1 from the lower-left corner, p2 from the upper-right one.
void PlayArea(const Ref<RectTransform>& p1, const Ref<RectTransform>& p2, Vec2 lowerLeft, Vec2 upperRight) {
  if (p1) p1->SetAnchoredPosition(lowerLeft);
  if (p2) p2->SetAnchoredPosition(upperRight);
}

}  // namespace

ScreenShape PlayLayout::ShapeOf(Vec2 canvasSize) {
  if (canvasSize.x > canvasSize.y * kLandscapeAspect) return ScreenShape::Landscape;
  return PlayUIController::IsTabletScreen(static_cast<int>(canvasSize.x), static_cast<int>(canvasSize.y))
             ? ScreenShape::Tablet
             : ScreenShape::Phone;
}

void PlayLayout::PlaceCardBody(Vec2 avatarAt, Vec2 nameAt, Vec2 iconAt, Vec2 scoreAt, float k) {
  const float body = CaptureImageUIController::TargetScale(Screen::width(), Screen::height());
  const float inv = 1.0f / body;
  Place(cardAvatar, kCentre, avatarAt * inv, k);
  Place(cardName, kCentre, nameAt * inv, k);
  Place(cardIcon, kCentre, iconAt * inv, k);
  Place(scorePanel, kCentre, scoreAt * inv, k);
  // A card already up takes the body scale of the new screen.
  if (card && card->gameObject()->activeSelf() && card->mainObject) {
    Transform& t = card->mainObject->transform();
    scene().tweens().KillAll(&t);
    t.localScale = {body, body, 1.0f};
  }
}

void PlayLayout::ApplyPhone(Vec2 c) {
  // Narrower than the reference (9:21 and taller): everything across the screen shrinks with the width.
  const float k = std::min(1.0f, c.x / 1080.0f);
  Place(avatar, kTopLeft, Vec2{118.0f, -128.0f} * k, k);
  Place(levelIcon, kTopRight, Vec2{-118.0f, -128.0f} * k, k);
  Place(levelPlate, kTop, Vec2{0.0f, -133.0f} * k, k);
  Place(galleryButton, kTopLeft, Vec2{96.0f, -318.0f} * k, k);
  Place(skinButton, kTopRight, Vec2{-96.0f, -318.0f} * k, k);
  // Beside the skin button, on the strip, so the column under the top bar stays free for the picture.
  Place(settingsButton, kTopRight, Vec2{-236.0f, -318.0f} * k, k);
  Place(albumButton, kTopLeft, Vec2{236.0f, -318.0f} * k, k);
  if (topStrip) topStrip->sizeDelta = {240.0f, 540.0f * k};

  Place(colourGroup, kBottom, {0.0f, 210.0f}, k);
  for (int i = 0; i < 3; ++i) Place(colourButtons[i], kCentre, {static_cast<float>(i - 1) * 300.0f, 0.0f});
  Place(doneButton, kBottom, {0.0f, 210.0f}, k);
  PlayArea(p1, p2, {70.0f, 210.0f + 130.0f * k + 50.0f}, {-70.0f, -(380.0f * k + 50.0f)});

  Place(photoFrame, kCentre, {-193.0f * k, 196.0f}, k);
  PlaceCardBody({301.0f * k, 297.0f}, {301.0f * k, 153.0f}, {301.0f * k, 36.0f}, {0.0f, -329.0f}, k);
  Place(banner, kTop, Vec2{0.0f, -190.0f} * k, k);
  // One row: watch, replay, next, save (the gallery's done alone in the middle).
  Place(watchButton, kBottom, {-415.0f * k, 196.0f}, k);
  Place(replayButton, kBottom, {-238.0f * k, 196.0f}, k);
  Place(nextButton, kBottom, {85.0f * k, 196.0f}, k);
  Place(galleryDoneButton, kBottom, {0.0f, 196.0f}, k);
  Place(saveButton, kBottom, {408.0f * k, 196.0f}, k);
}

void PlayLayout::ApplyTablet(Vec2 c) {
  (void)c;
  Place(avatar, kTopLeft, {118.0f, -128.0f});
  Place(levelIcon, kTopRight, {-118.0f, -128.0f});
  Place(levelPlate, kTop, {0.0f, -133.0f});
  Place(galleryButton, kTopLeft, {96.0f, -292.0f});
  Place(skinButton, kTopRight, {-96.0f, -292.0f});
  Place(settingsButton, kTopRight, {-236.0f, -292.0f});
  Place(albumButton, kTopLeft, {236.0f, -292.0f});
  if (topStrip) topStrip->sizeDelta = {240.0f, 540.0f};

  Place(colourGroup, kBottom, {0.0f, 175.0f});
  for (int i = 0; i < 3; ++i) Place(colourButtons[i], kCentre, {static_cast<float>(i - 1) * 300.0f, 0.0f});
  Place(doneButton, kBottom, {0.0f, 175.0f});
  PlayArea(p1, p2, {70.0f, 175.0f + 130.0f + 45.0f}, {-70.0f, -(354.0f + 45.0f)});

  // The card stacks, top to bottom: the photo (its window below the strip), the score panel, and the
  // buttons above the bottom reserve. The photo takes what height is left, up to 1.08 of its art.
  const float half = c.y * 0.5f;
  const float buttonsTop = -half + bottomReserve + 140.0f + 82.0f + 20.0f;
  const float windowTop = half - 360.0f;
  const float s = std::clamp((windowTop - buttonsTop - 340.0f) / 600.0f, 0.6f, 1.08f);
  const float frameY = (windowTop - 280.0f * s + buttonsTop + 340.0f + 320.0f * s) * 0.5f;
  const float scoreY = frameY - 320.0f * s - 10.0f - 165.0f;
  Place(photoFrame, kCentre, {-205.0f, frameY}, s);
  PlaceCardBody({350.0f, frameY + 110.0f}, {350.0f, frameY - 20.0f}, {350.0f, frameY - 125.0f}, {0.0f, scoreY}, 1.0f);
  Place(banner, kTop, {0.0f, -180.0f});
  Place(watchButton, kBottom, {-415.0f, 140.0f});
  Place(replayButton, kBottom, {-238.0f, 140.0f});
  Place(nextButton, kBottom, {85.0f, 140.0f});
  Place(galleryDoneButton, kBottom, {0.0f, 140.0f});
  Place(saveButton, kBottom, {408.0f, 140.0f});
}

void PlayLayout::ApplyLandscape(Vec2 c) {
  // The picture gets the width: the top bar is one low row, the colour buttons a column on the right,
  // and on the win card the photo takes the left half and the score the right half.
  const float k = 0.8f;
  const float rowY = -104.0f;
  Place(avatar, kTopLeft, {100.0f, rowY}, k);
  Place(levelIcon, kTopRight, {-100.0f, rowY}, k);
  Place(levelPlate, kTop, {0.0f, rowY - 4.0f}, k);
  Place(galleryButton, kTopLeft, {250.0f, rowY}, k);
  Place(skinButton, kTopRight, {-250.0f, rowY}, k);
  Place(settingsButton, kTopRight, {-370.0f, rowY}, k);
  Place(albumButton, kTopLeft, {370.0f, rowY}, k);
  if (topStrip) topStrip->sizeDelta = {240.0f, 300.0f};

  // The colour column stands in the band between the top bar's strip (its wave ends about 250 units
  // below the top edge) and the bottom reserve, as large as fits up to 0.95: three buttons of 232 units
  // 250 apart, and a little air. Centred in that band once Apply lifts it by half the reserve.
  const float band = c.y - kLandscapeBarBottom - bottomReserve;
  const float column = std::clamp(band / (2.0f * 250.0f + 232.0f + 20.0f), 0.6f, 0.95f);
  const float columnY = -kLandscapeBarBottom * 0.5f;
  Place(colourGroup, kRight, {-190.0f, columnY}, column);
  for (int i = 0; i < 3; ++i) Place(colourButtons[i], kCentre, {0.0f, static_cast<float>(1 - i) * 250.0f});
  Place(doneButton, kRight, {-190.0f, columnY}, column);
  PlayArea(p1, p2, {90.0f, 80.0f}, {-420.0f, -265.0f});

  const float right = c.x * 0.25f;
  const float half = c.y * 0.5f;
  // Between the strip and the bottom reserve: the photo on the left, as large as fits; on the right the
  // score panel just above the buttons, the name and the badges above it.
  const float low = -half + bottomReserve + 20.0f, high = half - 250.0f;
  Place(photoFrame, kCentre, {-c.x * 0.22f, (low + high) * 0.5f}, std::min(1.1f, (high - low) / 660.0f));
  const float scoreY = -half + bottomReserve + 100.0f + 62.0f + 25.0f + 150.0f;
  const float nameY = scoreY + 150.0f + 40.0f;
  const float badgeY = nameY + 30.0f + 95.0f;
  PlaceCardBody({right - 60.0f, badgeY}, {right - 60.0f, nameY}, {right + 120.0f, badgeY}, {right, scoreY}, 0.8f);
  Place(banner, kTop, {right, -112.0f}, 0.7f);
  Place(nextButton, kBottom, {right, 100.0f}, 0.85f);
  Place(replayButton, kBottom, {right - 295.0f, 100.0f}, 0.85f);
  Place(watchButton, kBottom, {right - 460.0f, 100.0f}, 0.85f);
  Place(galleryDoneButton, kBottom, {right, 100.0f}, 0.85f);
  Place(saveButton, kBottom, {right + 295.0f, 100.0f}, 0.85f);
}

void PlayLayout::Apply() {
  width_ = Screen::width();
  height_ = Screen::height();
  const Vec2 c = canvas ? canvas->size() : Vec2{1080.0f, 1920.0f};
  shape_ = ShapeOf(c);
  switch (shape_) {
    case ScreenShape::Phone:
      ApplyPhone(c);
      break;
    case ScreenShape::Tablet:
      ApplyTablet(c);
      break;
    case ScreenShape::Landscape:
      ApplyLandscape(c);
      break;
  }
  if (bottomReserve > 0.0f) {
    for (const Ref<RectTransform>* rt : {&colourGroup, &doneButton, &p1, &nextButton, &replayButton, &watchButton, &galleryDoneButton,
                                               &saveButton}) {
      // Bottom-anchored widgets rise by the whole reserve, vertically centred ones by half of it.
      if (!*rt || (*rt)->anchorMin.y != (*rt)->anchorMax.y || (*rt)->anchorMin.y > 0.5f) continue;
      const float lift = (*rt)->anchorMin.y == 0.0f ? bottomReserve : bottomReserve * (1.0f - (*rt)->anchorMin.y);
      (*rt)->SetAnchoredPosition((*rt)->anchoredPosition() + Vec2{0.0f, lift});
    }
  }
  // The top strip rests where the HUD last sent it, at this screen's offset for that state.
  if (hud) {
    hud->isTablet = hud->IsTablet();
    if (hud->topBackgroundImage) {
      const bool win = hud->levelCompletedObject && hud->levelCompletedObject->activeSelf();
      Transform& t = hud->topBackgroundImage->transform();
      scene().tweens().KillAll(&t);
      t.localPosition.y = win ? (hud->isTablet ? PlayUIController::kWinTopYTablet : PlayUIController::kWinTopY)
                              : (hud->isTablet ? PlayUIController::kPlayTopYTablet : PlayUIController::kPlayTopY);
    }
  }
}

void PlayLayout::LateUpdate() {
  if (Screen::width() == width_ && Screen::height() == height_) return;
  Apply();
  if (cameraMotion) cameraMotion->Refit();
}

}  // namespace db
