// The game's one small notice: a line or two of text on a dark strip near the top of the screen, shown a
// few seconds over everything else and then faded away. It takes no touches (taps go through to what lies
// beneath), and a notice that comes while another is shown waits its turn. Anyone may post one:
//
//   Toast::Instance().Show("Saved to ~/Pictures/Doodlebloom/level-7.png");
//
// The notice lives on its own canvas, kept across scene reloads, and places itself again when the screen
// changes size.
#pragma once

#include <deque>
#include <string>

#include "platform/core/scene.h"
#include "platform/media/ui.h"
#include "profile/singleton_component.h"

namespace db {

class Toast : public SingletonComponent<Toast> {
 public:
  static constexpr int kSortingOrder = 200;      // over the HUD, the panels, the ads and the loading screen
  static constexpr float kFadeSeconds = 0.25f;   // in, and again out
  static constexpr float kShowSeconds = 3.5f;    // fully shown, between the fades
  static constexpr std::size_t kMaxWaiting = 4;  // past this the oldest waiting notice is dropped

  // Queues `text`; it is shown at once when nothing else is. The same text as the notice shown or the
  // last one waiting is not queued twice (a save that keeps failing says so once at a time).
  void Show(const std::string& text);

  // The text on screen now (empty when nothing is shown), and how many wait after it.
  const std::string& shownText() const { return shown_; }
  std::size_t waitingCount() const { return waiting_.size(); }
  // The strip as drawn (null before Awake): tests and the automation look at where it is.
  RectTransform* strip() const { return strip_.get(); }
  // The notice's own canvas (null before Awake): a picture cut from the screen leaves it out.
  GameObject* canvasObject() const { return root_.get(); }

  void Awake() override;
  void Update() override;

 private:
  void BuildUi();
  void Next();
  void Place();

  Ref<GameObject> root_;
  Ref<CanvasGroup> group_;
  Ref<RectTransform> strip_;
  Ref<Text> text_;
  std::string shown_;
  std::deque<std::string> waiting_;
  float clock_ = 0.0f;  // unscaled seconds since the shown notice appeared
};

}  // namespace db
