#include "screens/toast.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "screens/ui_factory.h"

namespace db {

namespace {
constexpr float kTopGap = 270.0f;     // from the top edge to the strip: clear of the top bar on every shape
constexpr float kWidth = 920.0f;      // at most; narrower where the canvas is
constexpr float kSideMargin = 32.0f;  // kept free on either side of a narrow canvas, and of the text
constexpr float kHeight = 140.0f;     // room for two lines
constexpr float kFontSize = 38.0f;
}  // namespace

void Toast::Awake() {
  SingletonComponent::Awake();
  if (!IsRegisteredInstance()) return;
  BuildUi();
}

void Toast::BuildUi() {
  Scene& s = scene();
  GameObject* root = CreateUIObject(s, "ToastCanvas", gameObject());
  root->GetComponent<RectTransform>()->StretchToParent();
  root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
  // Nothing here is hit by a finger: the game beneath keeps every tap.
  auto* group = root->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  group->interactable = false;
  group_ = group;

  GameObject* strip = Element(s, "Strip", root, {0.5f, 1.0f}, {0.0f, -kTopGap}, {kWidth, kHeight});
  strip->GetComponent<RectTransform>()->pivot = {0.5f, 1.0f};
  AddImage(strip, nullptr, Hex(0x26262E, 0.9f))->preserveAspect = false;
  strip_ = strip->GetComponent<RectTransform>();
  GameObject* line = Filler(s, "Text", strip);
  line->GetComponent<RectTransform>()->sizeDelta = {-2.0f * kSideMargin, -20.0f};
  text_ = AddText(line, "", kFontSize, true, Hex(0xFFFFFF));
  root_ = root;
  root->SetActive(false);
}

void Toast::Show(const std::string& text) {
  if (text.empty()) return;
  const std::string& last = waiting_.empty() ? shown_ : waiting_.back();
  if (text == last) return;
  waiting_.push_back(text);
  if (waiting_.size() > kMaxWaiting) waiting_.pop_front();
  if (shown_.empty()) Next();
}

void Toast::Next() {
  if (waiting_.empty()) {
    shown_.clear();
    if (root_) root_->SetActive(false);
    return;
  }
  shown_ = std::move(waiting_.front());
  waiting_.pop_front();
  clock_ = 0.0f;
  if (text_) text_->text = shown_;
  if (group_) group_->alpha = 0.0f;
  if (root_) root_->SetActive(true);
  Place();
}

void Toast::Place() {
  if (!strip_ || !root_) return;
  const Canvas* canvas = root_->GetComponent<Canvas>();
  const float canvasWidth = canvas ? canvas->size().x : kWidth;
  strip_->sizeDelta = {std::min(kWidth, canvasWidth - 2.0f * kSideMargin), kHeight};
}

void Toast::Update() {
  if (shown_.empty()) return;
  clock_ += time().unscaledDeltaTime;
  const float total = kShowSeconds + 2.0f * kFadeSeconds;
  if (clock_ >= total) {
    Next();
    return;
  }
  Place();
  const float in = clock_ / kFadeSeconds;
  const float out = (total - clock_) / kFadeSeconds;
  if (group_) group_->alpha = std::clamp(std::min(in, out), 0.0f, 1.0f);
}

}  // namespace db
