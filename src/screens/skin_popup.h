// The pencil skin panel. Skin i becomes available once the player's level reaches 10 · i and is then
// unlocked by one rewarded advertisement, only the next skin in order at a time; an unlocked skin is
// chosen with a tap and becomes the pencil that traces and colours. The panel also works out whether
// some skin waits to be unlocked, which drives the HUD's new-skin badge.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/types.h"
#include "platform/media/ui.h"
#include "screens/pencil_skin.h"

namespace db {

class SkinPopup : public Component {
 public:
  static constexpr int kLevelsPerSkin = 10;
  static constexpr Vec2 kHiddenOffset{0.0f, -220.0f};
  static constexpr float kFadeSeconds = 0.25f;
  static constexpr float kSlideDelay = 0.25f;
  static constexpr float kSlideSeconds = 0.45f;
  static constexpr float kListFadeSeconds = 0.45f;

  // Set in the scene.
  Ref<CanvasGroup> canvasGroup;
  Ref<CanvasGroup> penSetCanvasGroup;
  Ref<RectTransform> rectTransform;
  std::vector<Ref<PencilSkin>> pencils;  // the position is the skin index
  // Maintained by code.
  bool canClose = false;
  Vec2 startAnchoredPosition;
  Vec2 hiddenAnchoredPosition;
  // Set in the scene: the game's pencil reload, run after an entry changed the chosen or unlocked skin
  // (a reward may arrive frames after the tap, so the entry's refresh is the one moment that knows).
  std::function<void()> OnSkinChanged;

  void Awake() override;
  void Start() override;

  void Show();
  // Ignored until the slide-in has ended.
  void Close();
  // Refreshes every entry from the profile and recomputes the profile's isNotifySkin.
  void InitSkinPopup();
  bool isShown() const { return gameObject()->activeSelf(); }
};

}  // namespace db
