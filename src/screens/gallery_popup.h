// The gallery panel: the list of gallery pictures as GalleryItem entries, opened from the play HUD. It
// switches between three canvases — the main UI of the regular levels, the gallery UI (this panel) and
// the gallery's in-play UI with its back button — starts a chosen picture through the game controller at
// the area where the player left it, stores that area when the player goes back to the list, and shows
// an already-done panel with the finished picture for a completed entry. Closing it after a picture was
// played reloads the scene, which brings back the regular levels.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "screens/gallery_item.h"

namespace db {

class GalleryPopup : public Component {
 public:
  // How far below its place the panel starts its slide-in, in canvas units.
  static constexpr Vec2 kHiddenOffset{0.0f, -220.0f};

  // ---- set in the scene ----
  Ref<CanvasGroup> canvasGroup;        // the popup's own group, faded in and out
  Ref<CanvasGroup> penSetCanvasGroup;  // the list of entries, faded in after a delay
  Ref<RectTransform> rectTransform;    // the panel, slid in
  std::vector<Ref<GalleryItem>> galleryItems;  // position = gallery picture index
  Ref<CanvasGroup> canvasUIMain;
  Ref<CanvasGroup> canvasUIGallery;
  Ref<CanvasGroup> canvasGameplayGallery;
  Ref<GameObject> galleryPlate;  // the "GALLERY" title of the in-play UI
  Ref<Button> buttonDone;            // the already-done panel's button; shaken
  Ref<CanvasGroup> panelAlreadyDone;
  Ref<GameObject> alreadyDoneObj;    // the card inside that panel; scaled in
  Ref<Image> imageAlreadyDone;

  // ---- set by the game controller ----
  // Start a gallery picture at (picture index, area index).
  std::function<void(int, int)> OnPlayGallery;
  // Leave the gallery for the regular levels.
  std::function<void()> OnReloadNomalLevel;

  // ---- maintained by code ----
  bool canClose = false;      // the slide-in has finished
  bool canCloseDone = false;  // the already-done card has finished zooming
  Vec2 startAnchoredPosition;
  Vec2 hiddenAnchoredPosition;
  bool isDrawGallery = false;  // a gallery picture was chosen since the panel was last left
  int galleryLevel = -1;       // the picture chosen last

  void Awake() override;
  void Start() override;
  void Update() override;

  // Puts the panel (and its already-done card) on the screen for `frames` frames, invisible and letting
  // every touch through, so that the renderer prepares its images before the player first opens it:
  // rasterising the large panel on that first frame would stall it. Show() ends it early.
  void WarmUp(int frames);
  // While set and false, the warm-up's frames do not count (the list is not drawn under the loading
  // screen); set by the scene.
  std::function<bool()> warmUpCounts;
  bool isWarmingUp() const { return warmFrames_ > 0; }

  void Show();
  void Close();
  void InitGalleryPopup();
  void ChooseGallery(int indexGallery);
  // Shows the screen as while a picture is played (a replayed one: nothing of the player's is touched).
  void ShowPlaying();
  // The picture is won: its win card's ribbon takes the place of the title.
  void ShowWon();
  void BackToMain();
  void ShowAlreadyDone(int levelGallery);
  void CloseDone();

  bool isShown() const { return gameObject()->activeInHierarchy() && warmFrames_ == 0; }
  bool isAlreadyDoneShown() const {
    return warmFrames_ == 0 && panelAlreadyDone && panelAlreadyDone->gameObject()->activeInHierarchy();
  }

  // The resume step stored for a picture: its entry of `steps`, 0 when the list has none.
  static int StartStepOf(const std::vector<std::int32_t>& steps, int indexGallery);

 private:
  void WireItems();
  void EndWarmUp();

  int warmFrames_ = 0;
};

}  // namespace db
