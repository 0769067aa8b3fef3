/*
 * Drives the gallery panel by switching canvas objects on and off and handing fades and slides to
 * PopupTweens, whose end callbacks open the two gates canClose and canCloseDone. Entries report
 * taps through callbacks set once in Start; a chosen picture goes through ChooseGallery to
 * OnPlayGallery with its stored step, and BackToMain writes StatExtension::stepGallery back under
 * the remembered galleryLevel. isDrawGallery outlives BackToMain, so the next Close reloads the
 * regular levels instead of fading out. A warm-up may run before the first Show, and Show ends it
 * before touching the panel.
 */
#include "screens/gallery_popup.h"

#include <algorithm>

#include "platform/core/tween.h"
#include "profile/stat_extension.h"
#include "profile/user_data.h"
#include "screens/popup_tweens.h"

namespace db {

namespace {

bool Contains(const std::vector<std::int32_t>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void SetActive(const Ref<CanvasGroup>& group, bool active) {
  if (group) group->gameObject()->SetActive(active);
}

// Loads a profile when none is current and relies on Load leaving one, since the result is
// dereferenced at once.
UserData& Profile() {
  if (!UserData::current) UserData::Load(false);
  return *UserData::current;
}

}  // namespace

// Takes the panel's present place as the resting one. GalleryLayout::Apply rewrites both positions
// whenever it lays out the panel.
void GalleryPopup::Awake() {
  if (rectTransform) startAnchoredPosition = rectTransform->anchoredPosition();
  hiddenAnchoredPosition = startAnchoredPosition + kHiddenOffset;
}

void GalleryPopup::Start() {
  galleryLevel = -1;
  WireItems();
}

// The warm-up's alpha: above zero, so the panel is drawn (and its images made), and far below what shows.
constexpr float kWarmAlpha = 1.0f / 1024.0f;

// Does nothing for zero frames or without a group. Otherwise the objects are really active, which
// is why isShown and isAlreadyDoneShown also test warmFrames_.
void GalleryPopup::WarmUp(int frames) {
  if (frames <= 0 || !canvasGroup) return;
  warmFrames_ = frames;
  canvasGroup->alpha = kWarmAlpha;
  canvasGroup->blocksRaycasts = false;
  gameObject()->SetActive(true);
  if (panelAlreadyDone) panelAlreadyDone->gameObject()->SetActive(true);
}

void GalleryPopup::EndWarmUp() {
  warmFrames_ = 0;
  if (canvasGroup) {
    // Show fades from zero but leaves blocksRaycasts alone, so touch blocking has to be restored
    // here or the opened panel would let taps through.
    canvasGroup->alpha = 0.0f;
    canvasGroup->blocksRaycasts = true;
  }
  if (panelAlreadyDone) panelAlreadyDone->gameObject()->SetActive(false);
  gameObject()->SetActive(false);
}

void GalleryPopup::Update() {
  // The order of the tests matters: a frame that does not count never reaches the decrement.
  // WarmUp(2) goes 2, 1, 0 over two counted frames and ends on the second.
  if (warmFrames_ > 0 && (!warmUpCounts || warmUpCounts()) && --warmFrames_ == 0) EndWarmUp();
}

void GalleryPopup::WireItems() {
  for (const Ref<GalleryItem>& ref : galleryItems) {
    GalleryItem* item = ref.get();
    if (!item) continue;
    item->OnChoosenGallery = [this](int index) { ChooseGallery(index); };
    item->OnReloadGallery = [this] { InitGalleryPopup(); };
    item->OnAlreadyDone = [this](int index) { ShowAlreadyDone(index); };
  }
}

int GalleryPopup::StartStepOf(const std::vector<std::int32_t>& steps, int indexGallery) {
  if (indexGallery < 0 || indexGallery >= static_cast<int>(steps.size())) return 0;
  return steps[static_cast<std::size_t>(indexGallery)];
}

void GalleryPopup::InitGalleryPopup() {
  const UserData& profile = Profile();
  for (std::size_t i = 0; i < galleryItems.size(); ++i) {
    GalleryItem* item = galleryItems[i].get();
    if (!item) continue;
    const int index = static_cast<int>(i);
    // Picture 0 is open even when the profile's unlock list is empty.
    const bool locked = index != 0 && !Contains(profile.unlockGalleryList, index);
    const bool completed = Contains(profile.completedGalleryList, index);
    item->InitGalleryItem(locked, completed, index);
  }
}

void GalleryPopup::Show() {
  // EndWarmUp deactivates this object, so it must run before the activation below.
  if (warmFrames_ > 0) EndWarmUp();
  // After a picture is won the list comes back over the in-play UI: its canvas was put away when the
  // picture was chosen, so the panel's own canvas returns with it.
  SetActive(canvasGameplayGallery, false);
  SetActive(canvasUIGallery, true);
  gameObject()->SetActive(true);
  InitGalleryPopup();
  canClose = false;

  if (CanvasGroup* group = canvasGroup.get()) PopupTweens::Fade(*group, 0.0f, 1.0f, 0.25f);
  if (RectTransform* rect = rectTransform.get()) {
    PopupTweens::Slide(*rect, hiddenAnchoredPosition, startAnchoredPosition, 0.45f, 0.25f, [this] { canClose = true; })
        .SetEase(Ease::OutQuad);
  } else {
    canClose = true;
  }
  if (CanvasGroup* list = penSetCanvasGroup.get()) PopupTweens::Fade(*list, 0.0f, 1.0f, 0.45f, 0.25f);
}

// Ignored until the slide-in has ended. After a picture was chosen it hands over to
// OnReloadNomalLevel without a fade; otherwise it fades out and brings back the main UI.
void GalleryPopup::Close() {
  if (!canClose) return;
  if (isDrawGallery) {
    isDrawGallery = false;
    if (OnReloadNomalLevel) OnReloadNomalLevel();
    return;
  }
  // Cleared before the fade starts, so a second tap during it is dropped by the check at the top.
  canClose = false;
  Ref<CanvasGroup> main = canvasUIMain;
  GameObject* self = gameObject();
  auto finish = [self, main] {
    self->SetActive(false);
    SetActive(main, true);
  };
  if (CanvasGroup* group = canvasGroup.get()) {
    PopupTweens::Fade(*group, 1.0f, 0.0f, 0.25f, 0.0f, finish);
  } else {
    finish();
  }
}

// The picture starts at once, while the canvases change places only when the fade ends. Without a
// gallery canvas there is no fade to wait for, and the in-play canvas is switched on directly.
void GalleryPopup::ChooseGallery(int indexGallery) {
  isDrawGallery = true;
  UserData::Load(false);
  SetActive(canvasUIMain, false);
  if (CanvasGroup* gallery = canvasUIGallery.get()) {
    Ref<CanvasGroup> galleryRef = canvasUIGallery;
    Ref<CanvasGroup> inPlay = canvasGameplayGallery;
    PopupTweens::Fade(*gallery, gallery->alpha, 1.0f, 0.25f, 0.0f, [galleryRef, inPlay] {
      SetActive(galleryRef, false);
      SetActive(inPlay, true);
    });
  } else {
    SetActive(canvasGameplayGallery, true);
  }
  if (galleryPlate) galleryPlate->SetActive(true);
  const int step = StartStepOf(Profile().stepBeginGallery, indexGallery);
  if (OnPlayGallery) OnPlayGallery(indexGallery, step);
  galleryLevel = indexGallery;
}

// Switches without a fade and leaves isDrawGallery and galleryLevel as they were, unlike
// ChooseGallery.
void GalleryPopup::ShowPlaying() {
  SetActive(canvasUIMain, false);
  SetActive(canvasUIGallery, false);
  SetActive(canvasGameplayGallery, true);
  if (galleryPlate) galleryPlate->SetActive(true);
}

void GalleryPopup::ShowWon() {
  if (galleryPlate) galleryPlate->SetActive(false);
}

// Only the canvas switch depends on canClose; the step is stored and the profile saved either way.
void GalleryPopup::BackToMain() {
  if (canClose) {
    SetActive(canvasGameplayGallery, false);
    SetActive(canvasUIGallery, true);
    SetActive(canvasUIMain, false);
    gameObject()->SetActive(true);
  }
  auto& steps = Profile().stepBeginGallery;
  while (static_cast<int>(steps.size()) <= galleryLevel) steps.push_back(0);
  // The list was padded with zeros up to this index: level 3 with one stored step gets three
  // zeros, making four entries. With galleryLevel at -1 neither the padding nor this write
  // happens.
  if (galleryLevel >= 0) steps[static_cast<std::size_t>(galleryLevel)] = StatExtension::stepGallery;
  UserData::Save();
}

void GalleryPopup::ShowAlreadyDone(int levelGallery) {
  CanvasGroup* panel = panelAlreadyDone.get();
  if (panel) {
    panel->gameObject()->SetActive(true);
    PopupTweens::Fade(*panel, 0.0f, 1.0f, 0.5f);
  }
  canCloseDone = false;

  if (levelGallery >= 0 && levelGallery < static_cast<int>(galleryItems.size())) {
    if (GalleryItem* item = galleryItems[static_cast<std::size_t>(levelGallery)].get()) {
      GameObject* child = item->transform().Find(GalleryItem::kCompleteImageName);
      Image* picture = child ? child->GetComponent<Image>() : nullptr;
      // Borrows the finished picture from the entry itself. If the child, its image or its sprite
      // is absent, the card keeps the sprite it had.
      if (picture && picture->sprite && imageAlreadyDone) imageAlreadyDone->sprite = picture->sprite;
    }
  }

  if (GameObject* card = alreadyDoneObj.get()) {
    PopupTweens::Zoom(*card, 1.0f, 1.3f, 0.3f, 0.2f, [this] { canCloseDone = true; }).SetEase(Ease::OutQuad);
  } else {
    canCloseDone = true;
  }
  if (Button* b = buttonDone.get()) {
    // A shake still running from an earlier show would leave the button off its size.
    scene().tweens().KillAll(&b->transform());
    b->transform().localScale.x = b->transform().localScale.y = 1.0f;
    PopupTweens::ShakeScale(*b, 1.3f, 0.3f, 10, 90.0f);
  }
}

void GalleryPopup::CloseDone() {
  if (!canCloseDone) return;
  canCloseDone = false;
  CanvasGroup* panel = panelAlreadyDone.get();
  Ref<CanvasGroup> inPlay = canvasGameplayGallery;
  // Holds refs rather than the raw pointer above, so SetActive can test them when the fade ends.
  // The in-play canvas is put away together with the panel.
  auto finish = [inPlay, panel = panelAlreadyDone] {
    SetActive(inPlay, false);
    SetActive(panel, false);
  };
  if (panel) {
    PopupTweens::Fade(*panel, 1.0f, 0.0f, 0.25f, 0.0f, finish);
  } else {
    finish();
  }
}

}  // namespace db
