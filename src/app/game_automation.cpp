/*
 * Lets an automation script drive and inspect the running play scene. Register stores the scene
 * and fills the registry with named conditions, verbs, operations and widgets, and the state dump
 * with sections that describe the scene as JSON. Conditions and HUD widgets look their objects up
 * again at each call through the stored scene, so Register has to run before they can answer.
 * Verbs build tasks that the runner ticks until they report done or failed. The compound ones, for
 * a level or a gallery picture, chain tracing, tapping and scribbling, and close a house ad card
 * that gets in the way.
 */
#include "app/game_automation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/album_automation.h"
#include "app/automation.h"
#include "app/screens_automation.h"
#include "app/timelapse_automation.h"
#include "app/state_dump.h"
#include "colour/color_area.h"
#include "game/level_controller.h"
#include "game/level_resume.h"
#include "platform/core/prefs.h"
#include "game/script.h"
#include "outline/master_outline.h"
#include "outline/colour_symbol.h"
#include "outline/pencil_controller.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/media/ui.h"
#include "presentation/capture_image_ui_controller.h"
#include "profile/user_data.h"
#include "game/gallery_thumbnails.h"
#include "profile/stat_extension.h"
#include "screens/gallery_popup.h"
#include "screens/gallery_ui_builder.h"
#include "screens/play_ui_controller.h"
#include "screens/rate_popup.h"
#include "platform/services/scripted_ad_network.h"
#include "services/ad_manager.h"
#include "services/ads_utility.h"
#include "screens/house_ad_network.h"
#include "screens/toast.h"
#include "services/analytics_service.h"
#include "presentation/loading_controller.h"
#include "services/vibration_service.h"

namespace db::game_automation {

using automation::Registry;
using automation::Runner;
using automation::StepResult;
using automation::Task;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Each wait counts this from its own first tick, so a long verb can run far beyond 30 seconds in
// total. Tracing restarts the count for each outline, and scribbling an area gets twice the value.
constexpr double kPhaseTimeout = 30.0;  // game seconds any one wait of a compound verb may take

// Set by Register and not owned: the scene has to outlive the registered callbacks that go through
// this pointer. While it is null the lookups below find nothing and the conditions report false.
Scene* g_scene = nullptr;

// Searches the scene at each call and keeps no pointer between frames, so a controller that was
// replaced is picked up. Callers have to handle null.
Script* CurrentScript() { return g_scene ? FindScript(*g_scene) : nullptr; }

PlayUIController* Hud() {
  Script* s = CurrentScript();
  return s ? s->playUIController.get() : nullptr;
}

// Shown and taking pointers: active, not faded out, and no canvas group above it ignoring input.
bool AcceptsInput(const GameObject* obj) {
  return obj && obj->activeInHierarchy() && UiBlocksRaycasts(*obj) && UiInteractable(*obj);
}

// The group's own two flags must hold as well as the state of its object. A missing group counts
// as not taking input.
bool GroupAcceptsInput(const CanvasGroup* group) {
  return group && AcceptsInput(group->gameObject()) && group->blocksRaycasts && group->interactable;
}

// ---- conditions ----

bool LoadingDone() {
  // Reports false until the controller has started, so a script cannot run ahead of the first
  // frame. After that, a missing loading controller counts as finished, as does one whose object
  // is inactive.
  Script* s = CurrentScript();
  if (!s || !s->HasStarted()) return false;
  return !s->loadingController || !s->loadingController->gameObject()->activeInHierarchy();
}

// Inked to the end is not yet accepted: TraceTask lifts the finger when this turns true, and then
// waits separately for the acceptance.
bool OutlineInked() {
  Script* s = CurrentScript();
  return s && s->drawMode == DrawMode::Line && s->currentMasterOutline && s->currentMasterOutline->IsCompleted();
}

// The sequence moves to the next outline in the very frame the finish test accepts one, so
// `outlineCompleted` alone is rarely seen: an accepted outline also shows as the next outline waiting
// untouched, or as the end of the line stage.
bool OutlineDone() {
  Script* s = CurrentScript();
  // This test comes before the draw mode, so a scene without outlines reports false even when it
  // is already colouring.
  if (!s || !s->HasStarted() || s->masterOutlineInstances.empty()) return false;
  if (s->drawMode != DrawMode::Line) return true;
  if (s->outlineCompleted) return true;
  // When outline 0 is accepted, the index becomes 1 with a drawn length of 0, and this holds. As
  // soon as ink goes onto outline 1 the length rises above 0 and the condition is false again
  // until that one is accepted.
  return s->currentMasterOutlineIndex() > 0 && s->currentMasterOutline &&
         s->currentMasterOutline->GetDrawLength() <= 0.0f;
}

// Gallery mode counts too, which is what lets the same scribble task serve both levels and gallery
// pictures.
bool ColourStage() {
  Script* s = CurrentScript();
  return s && (s->drawMode == DrawMode::Color || s->drawMode == DrawMode::Gallery);
}

bool ColourButtonsShown() {
  PlayUIController* hud = Hud();
  return hud && GroupAcceptsInput(hud->colorButtonsCanvasGroup.get());
}

bool AreaCovered() {
  Script* s = CurrentScript();
  // ColourStage is true only with a controller present, so testing it first also guards the use of
  // s after it.
  return ColourStage() && s->currentColorArea && s->currentColorArea->isCompleted;
}

// Two objects are tested: buttonDone, which gets the tap, must take input, and drawColorDoneButton
// must be active as well.
bool DoneButtonShown() {
  PlayUIController* hud = Hud();
  return hud && hud->buttonDone && AcceptsInput(hud->buttonDone->gameObject()) &&
         hud->drawColorDoneButton && hud->drawColorDoneButton->gameObject()->activeInHierarchy();
}

// The rate prompt while it is up, appearing or leaving.
RatePopup* RatePrompt() {
  Script* s = CurrentScript();
  RatePopup* rate = s ? s->ratePopup.get() : nullptr;
  return rate && rate->gameObject()->activeInHierarchy() ? rate : nullptr;
}

HouseAdNetwork* HouseAds() { return g_scene ? g_scene->FindFirst<HouseAdNetwork>(true) : nullptr; }

bool AdShown() {
  HouseAdNetwork* house = HouseAds();
  return house && house->cardShown();
}

bool AdClosable() {
  HouseAdNetwork* house = HouseAds();
  return house && house->closeTakesTaps();
}

// The reward counts only while the card is still up, so a script has to check this before it
// closes the card.
bool AdRewarded() {
  HouseAdNetwork* house = HouseAds();
  return house && house->cardShown() && house->rewardEarned();
}

// The panel being active is not enough. Its bottom group must also take input, so once this holds
// a script can tap the buttons there without another wait.
bool WinShown() {
  PlayUIController* hud = Hud();
  return hud && hud->levelCompletedObject && hud->levelCompletedObject->activeInHierarchy() &&
         GroupAcceptsInput(hud->levelCompletedBottomCanvasGroup.get());
}

GalleryPopup* Popup() { return g_scene ? g_scene->FindFirst<GalleryPopup>(true) : nullptr; }

// The list is up and done sliding in: its entries take taps.
bool GalleryShown() {
  GalleryPopup* p = Popup();
  return p && p->isShown() && p->canClose && !p->isAlreadyDoneShown();
}

bool GalleryAlreadyDoneShown() {
  GalleryPopup* p = Popup();
  return p && p->isAlreadyDoneShown() && p->canCloseDone;
}

bool GalleryPlayShown() {
  GalleryPopup* p = Popup();
  return p && p->canvasGameplayGallery && p->canvasGameplayGallery->gameObject()->activeInHierarchy();
}

// An index past the end gives null, so the per-item conditions report false for an entry that the
// popup does not have.
GalleryItem* GalleryEntry(std::size_t index) {
  GalleryPopup* p = Popup();
  return p && index < p->galleryItems.size() ? p->galleryItems[index].get() : nullptr;
}

// scroll_to: WIDGET — turns the wheel over the widget's list until the widget is in view.
class ScrollToTask : public Task {
 public:
  explicit ScrollToTask(std::string widget) : widget_(std::move(widget)) {}
  StepResult Tick(Runner& r) override {
    // The clock starts at the first tick and not at construction, because a task may be built well
    // before its turn comes.
    if (!start_) start_ = r.now();
    // The widget is looked up at each tick, so an entry that disappears or is hidden during
    // scrolling ends the task with a failure.
    RectTransform* rt = Registry::FindWidget(widget_);
    if (!rt) return StepResult::Fail("no widget named \"" + widget_ + "\"");
    if (!rt->gameObject()->activeInHierarchy()) return StepResult::Fail("widget \"" + widget_ + "\" is not shown");
    ScrollRect* list = rt->gameObject()->GetComponentInParent<ScrollRect>();
    if (!list) return StepResult::Fail("widget \"" + widget_ + "\" is not in a list");
    const Vec2 centre = rt->ScreenCenter();
    // Only the centre has to lie inside the clipping area. The widget may still be partly cut off
    // when the task ends.
    if (UiClipContains(*rt->gameObject(), centre)) return StepResult::Done();
    if (r.now() - *start_ > kPhaseTimeout) return StepResult::Fail("could not scroll " + widget_ + " into view");
    // Screen centres are measured from the bottom and the wheel position from the top, so y is
    // turned over below: on a screen 1920 high, a list centred at 500 gets the wheel at 1420.
    const Vec2 view = list->GetComponent<RectTransform>()->ScreenCenter();
    // Below the view: turn towards the end (negative notches); above: towards the top.
    r.Wheel({view.x, static_cast<float>(Screen::height()) - view.y}, centre.y < view.y ? -1.0f : 1.0f);
    // One notch is sent per tick and the position is checked again at the next, so scrolling stops
    // at the first notch that brings the centre into view.
    return StepResult::Running();
  }

 private:
  std::string widget_;
  std::optional<double> start_;
};

// ---- tasks ----

// Waits for `cond`, failing with `what` after the phase timeout.
class WaitFor {
 public:
  // Takes a plain function pointer, so a condition cannot carry state of its own and has to read
  // it from the scene.
  WaitFor(bool (*cond)(), std::string what) : cond_(cond), what_(std::move(what)) {}
  // Running while waiting; Done once it holds; Failed on time-out.
  StepResult Tick(Runner& r) {
    if (!start_) start_ = r.now();
    // The condition is tested before the clock, so one that comes true in the very tick in which
    // the limit passes still succeeds.
    if (cond_()) return StepResult::Done();
    if (r.now() - *start_ > kPhaseTimeout) return StepResult::Fail("timed out waiting for " + what_);
    return StepResult::Running();
  }
  // Needed wherever one wait serves several areas in turn. Without it the start time of the first
  // wait would stay, and a later area would time out although its own wait had just begun.
  void Reset() { start_.reset(); }

 private:
  bool (*cond_)();
  std::string what_;
  std::optional<double> start_;
};

// A house ad card in the way of a compound verb: a rewarded card is watched to the end, an interstitial
// until it may be closed; then its close button is tapped.
class DismissAdTask : public Task {
 public:
  StepResult Tick(Runner& r) override {
    if (tapped_) return StepResult::Done();
    // Once the tap has begun it is ticked to its end without looking at the card again, since the
    // card may close before the tap reports that it is done.
    if (tap_) {
      StepResult res = tap_->Tick(r);
      if (res.status == StepResult::Status::Done) tapped_ = true;
      return res;
    }
    // Covers both a card that was never up and one that went away by itself before the tap was
    // made.
    if (!AdShown()) return StepResult::Done();
    if (!start_) start_ = r.now();
    HouseAdNetwork* house = HouseAds();
    // A rewarded card is not closed as soon as its button takes taps: the wait goes on until the
    // reward is earned.
    const bool ready = house->cardIsRewarded() ? house->rewardEarned() : house->closeTakesTaps();
    if (!ready) {
      if (r.now() - *start_ > kPhaseTimeout) return StepResult::Fail("timed out waiting to close the ad card");
      return StepResult::Running();
    }
    std::string err;
    // The tap is built from the same JSON that a script step would hold, and finds the button
    // under the name that Register gives it. A null task means the step could not be built, with
    // the reason in err.
    tap_ = r.MakeTask(json{{"tap", "buttonAdClose"}}, err);
    if (!tap_) return StepResult::Fail(err);
    return StepResult::Running();
  }

 private:
  std::unique_ptr<Task> tap_;
  bool tapped_ = false;
  std::optional<double> start_;
};

// {"trace": "outline"}: a finger held until the outline is inked to its end, released, and the outline
// accepted. With `all`, the same for every outline left, until the colour stage.
class TraceTask : public Task {
 public:
  explicit TraceTask(bool all) : all_(all) {}
  // Stays true after the release while acceptance is pending, because it covers phases 1 and 2.
  // PhasedTask reads it to leave a trace undisturbed from the press until the outline is accepted.
  bool fingerDown() const { return phase_ != 0; }

  StepResult Tick(Runner& r) override {
    Script* s = CurrentScript();
    if (!start_) start_ = r.now();
    if (r.now() - *start_ > kPhaseTimeout) return StepResult::Fail("timed out tracing (" + Phase() + ")");
    switch (phase_) {
      case 0: {  // the outline is set up and waits for the finger
        if (s && s->HasStarted() && s->drawMode != DrawMode::Line && traced_ > 0) return StepResult::Done();
        // Past the line stage, tracing all outlines has nothing left to do and succeeds, while a
        // request for a single outline fails because there is none to trace.
        if (s && s->HasStarted() && s->drawMode != DrawMode::Line) {
          if (all_) return StepResult::Done();
          return StepResult::Fail("not in the line stage");
        }
        // None of these is an error. The task keeps waiting for the loading screen to go, for
        // drawing to be allowed and for an outline to exist, with the timeout above as the limit.
        if (!s || !LoadingDone() || !s->canDraw || !s->currentMasterOutline) return StepResult::Running();
        auto p = r.FreePoint();
        if (!p) return StepResult::Fail("no point on the screen is free of UI to hold a finger on");
        at_ = *p;
        // Kept for the release phase: the game may already be on the next outline by then, and a
        // changed index is how that is noticed.
        index_ = s->currentMasterOutlineIndex();
        r.FingerDown(at_);
        phase_ = 1;
        return StepResult::Running();
      }
      case 1:  // held until inked to the end
        if (!s) return StepResult::Fail("the level went away while tracing");
        // The finger is not moved during the hold. The outline grows while it rests on one spot,
        // so a free point anywhere on the screen will do.
        if (!OutlineInked()) return StepResult::Running();
        r.FingerUp(at_);
        phase_ = 2;
        return StepResult::Running();
      default: {  // released: the finish test accepts it on the release frame
        if (!s) return StepResult::Fail("the level went away while tracing");
        // Any of three signs will do, as which one shows depends on the outline. After the first
        // of three the index goes from 0 to 1. After the last one the mode leaves Line.
        const bool accepted =
            s->drawMode != DrawMode::Line || s->outlineCompleted || s->currentMasterOutlineIndex() != index_;
        if (!accepted) return StepResult::Running();
        ++traced_;
        if (!all_ || s->drawMode != DrawMode::Line) return StepResult::Done();
        phase_ = 0;
        // Gives the next outline its own 30 seconds. Without this, a level with many outlines
        // would run out of time on the sum of them.
        start_ = r.now();
        return StepResult::Running();
      }
    }
  }

 private:
  std::string Phase() const {
    return phase_ == 0 ? "waiting for an outline" : phase_ == 1 ? "holding until inked" : "waiting for acceptance";
  }
  bool all_;
  int phase_ = 0;
  int traced_ = 0;
  int index_ = -1;
  Vec2 at_;
  std::optional<double> start_;
};

// {"scribble": "area"}: drags one finger so that the pencil passes through every coverage point of the
// current area still pending. The pencil follows the finger's motion relatively and amplified, so each
// frame the finger moves by what brings the pencil's target onto the nearest pending point.
// {"scribble": N}: the same until N more coverage points are reached (or the area is covered), then lifts.
class ScribbleTask : public Task {
 public:
  // A negative count means the whole area. The scribble verb accepts numbers from 1 up, so a
  // script cannot pass the negative value itself.
  explicit ScribbleTask(int points = -1) : points_(points) {}

  StepResult Tick(Runner& r) override {
    Script* s = CurrentScript();
    if (!start_) start_ = r.now();
    // Covering an area takes many small moves, so the limit is doubled to 60 game seconds.
    if (r.now() - *start_ > kPhaseTimeout * 2) {
      // The finger is lifted before the failure is reported, so that no press stays behind when
      // the task is dropped.
      if (down_) r.FingerUp(last_);
      return StepResult::Fail("timed out scribbling the area");
    }
    if (!s || !ColourStage()) {
      if (down_) r.FingerUp(last_);
      return StepResult::Fail("not in the colour stage");
    }
    ColorArea* area = s->currentColorArea.get();
    if (!area) return StepResult::Fail("no area to scribble");
    // Tested before canDraw below, so a covered area ends the task even when drawing is switched
    // off. If the area was covered before a finger went down, there is nothing to lift.
    if (area->isCompleted) {
      if (!down_) return StepResult::Done();
      r.FingerUp(last_);
      return StepResult::Done();
    }
    if (!s->canDraw || !s->pencilInstance) return StepResult::Running();  // the colour is still being picked
    if (!down_) {
      Vec2 at;
      // The finger goes down at the pencil if it can. Where UI lies over that spot any free point
      // works as well, because only the movement from there steers the pencil.
      if (!r.WorldToScript(s->pencilInstance->GetPosition(), at)) return StepResult::Fail("no camera");
      EventSystem* es = EventSystem::current();
      // Script points have y counted from the top, and the UI test wants it from the bottom. With
      // a screen height of 1920, y 300 becomes 1620.
      Vec2 screen{at.x, r.ScreenSize().y - at.y};
      if (es && es->IsScreenPointOverUI(screen)) {
        auto free = r.FreePoint();
        if (!free) return StepResult::Fail("no point on the screen is free of UI to scribble from");
        at = *free;
      }
      r.FingerDown(at);
      last_ = at;
      down_ = true;
      return StepResult::Running();
    }
    if (s->touchFrameIndex == 0) return StepResult::Running();  // the game has not seen the finger yet
    const auto& pending = area->runtimeAreaPoints;
    // Taken once, after the game has seen the finger, so the count covers what this press reaches.
    // Points covered before it do not count.
    if (!pendingAtStart_) pendingAtStart_ = pending.size();
    // With 40 points pending at the start and a count of 5, the finger lifts as soon as 35 or
    // fewer are left. The subtraction is unsigned and relies on the list only shrinking while the
    // task works on it.
    if (points_ >= 0 && *pendingAtStart_ - pending.size() >= static_cast<std::size_t>(points_)) {
      r.FingerUp(last_);
      return StepResult::Done();
    }
    if (pending.empty()) return StepResult::Running();  // covered this frame; isCompleted follows
    // Distances are measured from where the pencil is heading and not from where it is now, as
    // that target is what the finger moves directly.
    Vec2 target = s->pencilTargetPosition;
    std::size_t best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < pending.size(); ++i) {
      float d = (pending[i] - target).SqrLength();
      // Squared lengths are enough to find the nearest point. The strict comparison keeps the
      // earlier one on a tie, so the same state gives the same path.
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    Vec2 want = pending[best];
    // The pencil travels the gain times the finger's motion, so the finger's step is divided by
    // it. If the gain were 2 and the point lay 4 units from the target, the finger would move 2
    // units from its previous touch.
    Vec2 fingerWorld = s->previousTouchPosition + (want - target) * (1.0f / Script::kColorDragGain);
    Vec2 at;
    if (!r.WorldToScript(fingerWorld, at)) return StepResult::Fail("no camera");
    // No move is sent when the point is unchanged. The position is stored either way, as the
    // finger is later lifted from there.
    if (at.x != last_.x || at.y != last_.y) r.FingerMove(at);
    last_ = at;
    return StepResult::Running();
  }

 private:
  int points_;
  std::optional<std::size_t> pendingAtStart_;
  bool down_ = false;
  Vec2 last_;
  std::optional<double> start_;
};

// Right and Wrong depend on the area's right colour. First is button A whatever that colour is, so
// it may turn out to be either.
enum class Choice { Right, Wrong, First };

// Returns false for any other word and leaves out unchanged, so a caller must not read it then.
bool ParseChoice(const std::string& text, Choice& out) {
  if (text == "right") out = Choice::Right;
  else if (text == "wrong") out = Choice::Wrong;
  else if (text == "first") out = Choice::First;
  else return false;
  return true;
}

// A task that runs one sub-task at a time; each sub-task that ends moves it on to its next phase.
class PhasedTask : public Task {
 protected:
  // Ticks the running sub-task and returns what to report, or nothing when no sub-task runs (the phase's
  // own work is due).
  std::optional<StepResult> TickSub(Runner& r) {
    // A house ad card covers the screen: it is closed first, unless a finger is already down on the level.
    auto* trace = dynamic_cast<TraceTask*>(sub_.get());
    // A trace that has not pressed yet stays in sub_ and goes on once the card is closed. Other
    // sub-tasks, such as a tap or a scribble, are not interrupted: the card waits until they end.
    if (!adTask_ && AdShown() && (!sub_ || (trace && !trace->fingerDown()))) adTask_ = std::make_unique<DismissAdTask>();
    if (adTask_) {
      StepResult res = adTask_->Tick(r);
      if (res.status == StepResult::Status::Running) return res;
      // Cleared whatever the result, so that a later card gets a fresh task with its own clock.
      adTask_.reset();
      if (res.status == StepResult::Status::Failed) return res;
      return StepResult::Running();  // the release closes the card in this frame's input
    }
    if (!sub_) return std::nullopt;
    StepResult res = sub_->Tick(r);
    if (res.status == StepResult::Status::Running) return res;
    sub_.reset();
    if (res.status == StepResult::Status::Failed) return res;
    // The phase moves on only when the sub-task succeeds, and the new phase begins at the next
    // tick. A failure ends the whole verb and leaves the phase as it was.
    ++phase_;
    return StepResult::Running();
  }

  std::unique_ptr<Task> sub_;
  std::unique_ptr<Task> adTask_;
  int phase_ = 0;
};

// The end of one area, in a level and in the gallery: scribble it covered, wait for the done button, tap it.
std::unique_ptr<Task> ScribbleAndConfirm() {
  auto seq = std::make_unique<automation::SequenceTask>();
  seq->Add(std::make_unique<ScribbleTask>());
  // The wait is shared with the lambda below, which keeps it alive after this function returns and
  // lets its start time carry over from tick to tick.
  auto done = std::make_shared<WaitFor>(DoneButtonShown, "done_button_shown");
  seq->Add(std::make_unique<automation::FunctionTask>([done](Runner& r) { return done->Tick(r); }));
  // Given as a function because making a tap needs the runner, which is not at hand here.
  seq->AddLazy([](Runner& r, std::string& error) { return r.MakeTask(json{{"tap", "buttonDone"}}, error); });
  return seq;
}

// {"play_level": ...}: the whole current level up to the win panel.
class PlayLevelTask : public PhasedTask {
 public:
  // The list must not be empty, as the last entry is looked up by size minus one. The play_level
  // verb makes sure of that.
  explicit PlayLevelTask(std::vector<Choice> choices)
      : choices_(std::move(choices)), buttons_(ColourButtonsShown, "colour_buttons_shown or win_shown") {}

  StepResult Tick(Runner& r) override {
    // A phase that sets up a sub-task loops round, so the sub-task gets its first tick in the same
    // call and no frame is lost.
    for (;;) {
      if (auto res = TickSub(r)) return *res;
      switch (phase_) {
        // In a level that is already being coloured this trace is done at once, so the verb can
        // also take over a level part of the way through.
        case 0:
          sub_ = std::make_unique<TraceTask>(true);
          continue;
        case 1: {  // the next area's colour buttons, or the win panel after the last one
          // Tested before the wait for the buttons, since no more of them come after the last area
          // and that wait would time out.
          if (WinShown()) return StepResult::Done();
          // A rate prompt covers the screen (invisibly, while it waits to fade in): once it has
          // appeared it is closed, as a player not wanting to rate would, and play goes on after it.
          if (RatePopup* rate = RatePrompt()) {
            if (!rate->canClose) return StepResult::Running();
            std::string err;
            sub_ = r.MakeTask(json{{"tap", "rate_close"}}, err);
            if (!sub_) return StepResult::Fail(err);
            phase_ = 0;  // the tap's end moves the phase on, back to this one
            continue;
          }
          StepResult res = buttons_.Tick(r);
          if (res.status != StepResult::Status::Done) return res;
          buttons_.Reset();
          Script* s = CurrentScript();
          ColorArea* area = s ? s->currentColorArea.get() : nullptr;
          if (!area) return StepResult::Fail("colour buttons are shown without an area");
          // The last choice is repeated for the areas beyond the list: right, wrong over four
          // areas gives right, wrong, wrong, wrong. A single word thus applies to the whole level.
          Choice c = choices_[std::min(areas_, choices_.size() - 1)];
          // An index outside 0 to 2 has no button, so it is replaced by 0.
          int right = area->rightColorIndex >= 0 && area->rightColorIndex <= 2 ? area->rightColorIndex : 0;
          // Wrong takes the button after the right one and wraps round: with the right colour at
          // 2, (2 + 1) % 3 gives 0, which is button A.
          int index = c == Choice::First ? 0 : c == Choice::Right ? right : (right + 1) % 3;
          static const char* const kButtons[] = {"imageColorButtonA", "imageColorButtonB", "imageColorButtonC"};
          std::string err;
          sub_ = r.MakeTask(json{{"tap", kButtons[index]}}, err);
          if (!sub_) return StepResult::Fail(err);
          continue;
        }
        case 2:
          sub_ = ScribbleAndConfirm();
          continue;
        // Reached as phase 3 when the scribble and its confirmation have ended. The area is
        // counted here, which selects the next choice, and the task goes back to waiting for
        // buttons.
        default:
          ++areas_;
          phase_ = 1;
          return StepResult::Running();
      }
    }
  }

 private:
  std::vector<Choice> choices_;
  WaitFor buttons_;
  std::size_t areas_ = 0;
};

// A gallery area set up and waiting for the scribbles (colour A is already chosen), or the win.
bool GalleryAreaReadyOrWin() {
  Script* s = CurrentScript();
  // The win comes first, so it ends the wait whatever the mode and the area are at that moment.
  if (WinShown()) return true;
  return s && s->drawMode == DrawMode::Gallery && s->canDraw && s->currentColorArea &&
         !s->currentColorArea->isCompleted;
}

// {"play_gallery": "picture"}: colours every area left of the gallery picture being played, up to its
// win panel; {"play_gallery": N}: colours N areas (fewer when the picture is won first).
class PlayGalleryTask : public PhasedTask {
 public:
  explicit PlayGalleryTask(int areas) : areas_(areas), ready_(GalleryAreaReadyOrWin, "a gallery area or win_shown") {}

  StepResult Tick(Runner& r) override {
    for (;;) {
      if (auto res = TickSub(r)) return *res;
      switch (phase_) {
        case 0: {
          // Tested before the wait, so a request for two areas ends right after the second
          // confirmation and does not need a third area to become ready.
          if (areas_ >= 0 && coloured_ >= areas_) return StepResult::Done();
          StepResult res = ready_.Tick(r);
          if (res.status != StepResult::Status::Done) return res;
          ready_.Reset();
          // The wait above also ends on the win, so which of the two happened has to be told apart
          // here. With a count given, this is the case of a picture with fewer areas left than
          // asked for.
          if (WinShown()) return StepResult::Done();
          sub_ = ScribbleAndConfirm();
          continue;
        }
        default:
          ++coloured_;
          phase_ = 0;
          // The last area's confirmation wins the picture; the win panel takes a moment to accept taps.
          if (areas_ < 0) continue;
          return StepResult::Running();
      }
    }
  }

 private:
  int areas_;  // -1: up to the win
  int coloured_ = 0;
  WaitFor ready_;
};

// ---- dump helpers ----

ojson ColourJson(Rgba c) { return ojson::array({c.r, c.g, c.b, c.a}); }

const char* ModeName(DrawMode m) {
  switch (m) {
    case DrawMode::Color: return "Color";
    case DrawMode::Gallery: return "Gallery";
    default: return "Line";
  }
}

bool Shown(const GameObject* obj) { return obj && obj->activeInHierarchy(); }

// A missing label reads as empty text, so the dump keeps the key.
std::string TextOf(const Ref<Text>& t) { return t ? t->text : std::string(); }

RectTransform* RectOf(Component* c) { return c ? c->GetComponent<RectTransform>() : nullptr; }

// Stores which field to read and not the widget itself, so the lookup follows a HUD that was
// replaced. Without a HUD or with an empty field it gives null.
template <class T>
void HudWidget(const char* name, Ref<T> PlayUIController::*field) {
  Registry::RegisterWidget(name, [field]() -> RectTransform* {
    PlayUIController* hud = Hud();
    return hud ? RectOf((hud->*field).get()) : nullptr;
  });
}

// On false, error is set and out is null, so an operation can return at once.
bool WithScript(std::string& error, Script*& out) {
  out = CurrentScript();
  if (!out) error = "there is no game controller in the scene";
  return out != nullptr;
}

}  // namespace

Script* FindScript(Scene& scene) { return scene.FindFirst<Script>(); }

// Without a controller the section is an empty object. The keys outline and area are present only
// while there is a current one, so a reader has to allow for their absence.
ojson GameSection(Scene& scene) {
  ojson g = ojson::object();
  Script* s = FindScript(scene);
  if (!s) return g;
  g["drawMode"] = ModeName(s->drawMode);
  g["level"] = UserData::current ? UserData::current->level : 0;
  g["levelName"] = s->levelInstance ? s->levelInstance->gameObject()->name() : std::string();
  g["currentMasterOutlineIndex"] = s->currentMasterOutlineIndex();
  g["currentColorAreaIndex"] = s->currentColorAreaIndex();
  g["outlineCount"] = s->masterOutlineInstances.size();
  g["colorAreaCount"] = s->colorAreaInstances.size();
  g["unusedColorAreaCount"] = s->unusedColorAreaInstances.size();
  g["canDraw"] = s->canDraw;
  g["outlineCompleted"] = s->outlineCompleted;
  g["colorAreaCompleted"] = s->colorAreaCompleted;
  g["drawSpeed"] = s->drawSpeed;
  g["currentLineDrawDistance"] = s->currentLineDrawDistance;
  g["endMarkShown"] = s->endMarkShown;
  g["showRate"] = s->showRate;
  g["currentPlayerName"] = s->currentPlayerName;
  g["vibrations"] = VibrationService::PopCount();
  if (MasterOutline* o = s->currentMasterOutline.get()) {
    g["outline"] = {{"totalLength", o->totalLength}, {"drawLength", o->GetDrawLength()}, {"isCompleted", o->IsCompleted()}};
  }
  if (ColorArea* a = s->currentColorArea.get()) {
    ojson area = ojson::object();
    area["rightColorIndex"] = a->rightColorIndex;
    area["drawLength"] = a->drawLength;
    area["isCompleted"] = a->isCompleted;
    area["isFilled"] = a->isFilled;
    area["chooseRightColor"] = a->chooseRightColor;
    // The same list that the scribble task works through, so the difference between two dumps
    // shows how many points were reached in between.
    area["pendingPoints"] = a->runtimeAreaPoints.size();
    area["strokes"] = a->scribbles.strokes().size();
    area["strokePoints"] = a->scribbles.pointCount();
    g["area"] = area;
  }
  ojson areas = ojson::array();
  for (const auto& ref : s->colorAreaInstances) {
    // Empty references are left out, so a position in this list equals the area's index only as
    // long as none before it is empty.
    if (!ref) continue;
    areas.push_back({{"isFilled", ref->isFilled}, {"chooseRightColor", ref->chooseRightColor},
                     {"drawLength", ref->drawLength}});
  }
  g["areas"] = areas;
  return g;
}

ojson HudSection(Scene& scene) {
  ojson h = ojson::object();
  Script* s = FindScript(scene);
  PlayUIController* hud = s ? s->playUIController.get() : nullptr;
  if (!hud) return h;
  h["textLevel"] = TextOf(hud->textLevel);
  h["textEncourage"] = TextOf(hud->textEncourage);
  h["playTopShown"] = hud->playTopCanvasGroup && Shown(hud->playTopCanvasGroup->gameObject());
  h["colorButtonsShown"] = hud->colorButtonsCanvasGroup && Shown(hud->colorButtonsCanvasGroup->gameObject());
  h["colors"] = ojson::array({ColourJson(hud->colorA), ColourJson(hud->colorB), ColourJson(hud->colorC)});
  // The colour-blind aid's marks as the buttons show them: shape and name, or null while hidden.
  ojson marks = ojson::array();
  for (std::size_t i = 0; i < hud->colourMarks.size(); ++i) {
    const PlayUIController::ColourMarks& m = hud->colourMarks[i];
    // A hidden mark adds a null and is not skipped, which keeps each position tied to its button:
    // with only the first one hidden the list is null, B, C.
    if (!m.root || !m.root->activeSelf()) {
      marks.push_back(nullptr);
      continue;
    }
    marks.push_back({{"symbol", ColourSymbol::Shape(static_cast<int>(i))}, {"name", TextOf(m.name)}});
  }
  h["colourAid"] = marks;
  PencilController* pencil = s->pencilInstance.get();
  // A negative symbol means that the pencil carries none, and is written as null like a missing
  // pencil.
  h["pencilSymbol"] = pencil && pencil->symbol() >= 0 ? ojson(ColourSymbol::Shape(pencil->symbol())) : ojson(nullptr);
  h["doneButtonShown"] = hud->drawColorDoneButton && Shown(hud->drawColorDoneButton->gameObject());
  h["winShown"] = Shown(hud->levelCompletedObject.get());
  h["skinNotification"] = hud->newPenskinNotification && Shown(hud->newPenskinNotification->gameObject());
  return h;
}

ojson WinCardSection(Scene& scene) {
  ojson w = ojson::object();
  Script* s = FindScript(scene);
  CaptureImageUIController* card = s ? s->captureImageUIController.get() : nullptr;
  if (!card) return w;
  w["shown"] = Shown(card->gameObject());
  w["textName"] = TextOf(card->textName);
  w["textComment"] = TextOf(card->textComment);
  w["textAccuracy"] = TextOf(card->textAccuracy);
  w["fillAmount"] = card->accuracyImage ? card->accuracyImage->fillAmount : 0.0f;
  return w;
}

// Parameters are written as pairs of name and value in an array. This keeps their order and any
// repeated name, which an object keyed by name would lose.
ojson AnalyticsSection() {
  ojson out = ojson::array();
  for (const AnalyticsEvent& e : AnalyticsService::Events()) {
    ojson params = ojson::array();
    for (const AnalyticsParameter& p : e.parameters) {
      if (auto* text = std::get_if<std::string>(&p.value)) {
        params.push_back(ojson::array({p.name, *text}));
      } else {
        // Whatever is not text is read as a double. A further type in the variant would make
        // std::get throw here, so it would need its own branch.
        params.push_back(ojson::array({p.name, std::get<double>(p.value)}));
      }
    }
    out.push_back({{"name", e.name}, {"params", params}});
  }
  return out;
}

ojson UserPropertiesSection() {
  ojson out = ojson::object();
  for (const auto& [name, value] : AnalyticsService::UserProperties()) out[name] = value;
  return out;
}

ojson AdsSection(Scene& scene) {
  ojson out = ojson::object();
  AdManager* manager = scene.FindFirst<AdManager>(true);
  // This is the manager's own view. The bannerShown key further down comes from the network, so
  // the two can be compared.
  out["bannerVisible"] = manager && manager->bannerVisible;
  ojson requests = ojson::array();
  for (const AdRequest& r : AdsUtility::Requests())
    requests.push_back({{"format", r.format}, {"placement", r.placement}, {"outcome", r.outcome}});
  out["requests"] = requests;
  if (manager) {
    out["manager"] = {{"sdkInitialized", manager->sdkInitialized()},
                      {"doneAdsInterval", manager->doneAdsInterval},
                      {"interstitialRetryAttempt", manager->interstitialRetryAttempt},
                      {"rewardedRetryAttempt", manager->rewardedRetryAttempt}};
  }
  // The house network wins if both kinds are in the scene. With neither, the keys network and
  // bannerShown are missing.
  if (HouseAdNetwork* house = scene.FindFirst<HouseAdNetwork>(true)) {
    out["network"] = "house";
    out["card"] = {{"shown", house->cardShown()},
                   {"rewarded", house->cardIsRewarded()},
                   {"closable", house->closeTakesTaps()},
                   {"rewardEarned", house->rewardEarned()},
                   {"line", house->promotedLine()}};
    out["bannerShown"] = house->bannerShown();
  } else if (ScriptedAdNetwork* scripted = scene.FindFirst<ScriptedAdNetwork>(true)) {
    out["network"] = "scripted";
    out["bannerShown"] = scripted->bannerShown();
    ojson calls = ojson::array();
    for (const AdNetworkCall& c : scripted->calls()) {
      // Times are rounded to the millisecond to keep the dump readable: 1.23456 is written as
      // 1.235.
      calls.push_back({{"t", std::round(c.time * 1000.0) / 1000.0},
                       {"call", c.what},
                       {"format", std::string(AdFormatName(c.format))}});
    }
    out["calls"] = calls;
  }
  return out;
}

ojson GallerySection(Scene& scene) {
  ojson g = ojson::object();
  GalleryPopup* popup = scene.FindFirst<GalleryPopup>(true);
  if (!popup) return g;
  g["shown"] = popup->isShown();
  g["canClose"] = popup->canClose;
  g["alreadyDoneShown"] = popup->isAlreadyDoneShown();
  g["inPlayShown"] = popup->canvasGameplayGallery && Shown(popup->canvasGameplayGallery->gameObject());
  g["plateShown"] = popup->galleryPlate && Shown(popup->galleryPlate.get());
  g["isDrawGallery"] = popup->isDrawGallery;
  g["galleryLevel"] = popup->galleryLevel;
  const ScrollRect* list = scene.FindFirst<ScrollRect>(true);
  g["listOffset"] = list ? list->offset() : 0.0f;
  g["listMaxOffset"] = list ? list->maxOffset() : 0.0f;
  const GalleryThumbnails* thumbnails = scene.FindFirst<GalleryThumbnails>(true);
  ojson entries = ojson::array();
  // The thumbnail is looked up by the entry's place in the popup, which can differ from its place
  // in the dump if an empty item was skipped before it.
  for (std::size_t i = 0; i < popup->galleryItems.size(); ++i) {
    const GalleryItem* item = popup->galleryItems[i].get();
    if (!item) continue;
    entries.push_back({{"locked", item->isLocked()},
                       {"completed", item->isCompleted()},
                       {"thumbnail", thumbnails && thumbnails->Find(static_cast<int>(i)) != nullptr}});
  }
  g["entries"] = entries;
  g["stepBeginGallery"] = UserData::current ? UserData::current->stepBeginGallery : std::vector<std::int32_t>{};
  g["stepGallery"] = StatExtension::stepGallery;
  return g;
}

// Binds the list's widgets to the objects passed in, unlike the HUD widgets, which are looked up
// by field. After the gallery UI is built anew it has to be called again with the new objects.
void RegisterGallery(const GalleryUI& ui) {
  auto widget = [](const char* name, Component* c) {
    // A part that is missing or has no rectangle is left unregistered, so a script that names it
    // fails with an unknown widget.
    if (RectTransform* rt = RectOf(c)) Registry::RegisterWidget(name, Ref<RectTransform>(rt));
  };
  widget("gallery_popup", ui.popup ? ui.popup->rectTransform.get() : nullptr);
  widget("gallery_list", ui.list);
  widget("buttonCloseGallery", ui.closeButton);
  widget("buttonBackGallery", ui.backButton);
  widget("buttonDoneGallery", ui.alreadyDoneButton);
  for (std::size_t i = 0; i < ui.items.size(); ++i) {
    const std::string n = std::to_string(i);
    if (RectTransform* rt = RectOf(ui.items[i])) Registry::RegisterWidget("gallery_item:" + n, Ref<RectTransform>(rt));
    // The index is captured and not the item, so the condition asks the popup that is in the scene
    // when it is evaluated.
    Registry::RegisterCondition("gallery_item_locked:" + n, [i] {
      GalleryItem* item = GalleryEntry(i);
      return item && item->isLocked();
    });
    Registry::RegisterCondition("gallery_item_completed:" + n, [i] {
      GalleryItem* item = GalleryEntry(i);
      return item && item->isCompleted();
    });
  }
}

// The stored resume point of a regular level, the one applied at this level's start and why a stored
// one was dropped instead.
ojson ResumeSection(Scene& scene) {
  ojson r = ojson::object();
  auto asJson = [](const std::optional<LevelResume>& p) {
    // The point is turned into text and parsed back, which gives the same form as the stored one.
    // The last argument makes a parse error yield a discarded value and not an exception.
    return p ? ojson::parse(ToJson(*p), nullptr, false) : ojson(nullptr);
  };
  // Read from the store at the time of the dump, so it shows what the next start would find, while
  // resumedFrom tells what this level began with.
  r["stored"] = asJson(Prefs::Shared().HasKey(LevelResume::kStoreKey)
                           ? FromJson<LevelResume>(Prefs::Shared().GetString(LevelResume::kStoreKey))
                           : std::nullopt);
  Script* s = FindScript(scene);
  r["resumedFrom"] = s ? asJson(s->resumedFrom) : ojson(nullptr);
  r["dropped"] = s ? s->resumeDropped : std::string();
  r["partsDropped"] = s ? ojson(s->resumePartsDropped) : ojson::array();
  return r;
}

// Goes through the profile's own JSON form, so a field added there shows up here without a change
// to this function.
ojson ProfileSection() {
  if (!UserData::current) return ojson::object();
  return ojson::parse(ToJson(*UserData::current), nullptr, false);
}

// The scene is kept as a raw pointer by the conditions and by the dump sections, so it must live
// as long as they can be called. The dev flag adds just the level field's widget.
void Register(Scene& scene, bool dev) {
  g_scene = &scene;

  Registry::RegisterCondition("loading_done", LoadingDone);
  Registry::RegisterCondition("outline_inked", OutlineInked);
  Registry::RegisterCondition("outline_done", OutlineDone);
  Registry::RegisterCondition("colour_stage", ColourStage);
  Registry::RegisterCondition("colour_buttons_shown", ColourButtonsShown);
  Registry::RegisterCondition("area_covered", AreaCovered);
  Registry::RegisterCondition("done_button_shown", DoneButtonShown);
  Registry::RegisterCondition("win_shown", WinShown);
  Registry::RegisterCondition("gallery_shown", GalleryShown);
  Registry::RegisterCondition("gallery_already_done_shown", GalleryAlreadyDoneShown);
  Registry::RegisterCondition("gallery_play_shown", GalleryPlayShown);
  Registry::RegisterVerb("play_gallery", [](const json& v, const json&, std::string& error) -> std::unique_ptr<Task> {
    if (v == "picture") return std::make_unique<PlayGalleryTask>(-1);
    // Zero and negative numbers are refused here, since the task takes -1 to mean playing up to
    // the win.
    if (v.is_number_integer() && v.get<int>() >= 1) return std::make_unique<PlayGalleryTask>(v.get<int>());
    error = "play_gallery takes \"picture\" or a number of areas (1 or more)";
    return nullptr;
  });
  // Only the type is checked when the step is built. Whether the widget exists is decided when the
  // task runs, so a script may name one that is registered later.
  Registry::RegisterVerb("scroll_to", [](const json& v, const json&, std::string& error) -> std::unique_ptr<Task> {
    if (v.is_string()) return std::make_unique<ScrollToTask>(v.get<std::string>());
    error = "scroll_to takes a widget name";
    return nullptr;
  });
  Registry::RegisterCondition("ad_shown", AdShown);
  Registry::RegisterCondition("ad_closable", AdClosable);
  Registry::RegisterCondition("ad_rewarded", AdRewarded);
  // Looked up at each use, as the card's button belongs to whichever house network is in the
  // scene. DismissAdTask taps it under this name.
  Registry::RegisterWidget("buttonAdClose", []() -> RectTransform* {
    HouseAdNetwork* house = HouseAds();
    return house ? house->closeButtonRect() : nullptr;
  });

  Registry::RegisterVerb("trace", [](const json& v, const json&, std::string& error) -> std::unique_ptr<Task> {
    if (v == "outline") return std::make_unique<TraceTask>(false);
    if (v == "all") return std::make_unique<TraceTask>(true);
    error = "trace takes \"outline\" or \"all\"";
    return nullptr;
  });
  Registry::RegisterVerb("scribble", [](const json& v, const json&, std::string& error) -> std::unique_ptr<Task> {
    if (v == "area") return std::make_unique<ScribbleTask>();
    if (v.is_number_integer() && v.get<int>() >= 1) return std::make_unique<ScribbleTask>(v.get<int>());
    error = "scribble takes \"area\" or a number of coverage points (1 or more)";
    return nullptr;
  });
  Registry::RegisterVerb("play_level", [](const json& v, const json&, std::string& error) -> std::unique_ptr<Task> {
    std::vector<Choice> choices;
    const char* usage = "play_level takes \"right\", \"wrong\" or \"first\", or a list of them (one per area)";
    auto add = [&](const json& item) {
      Choice c;
      if (!item.is_string() || !ParseChoice(item.get<std::string>(), c)) return false;
      choices.push_back(c);
      return true;
    };
    // An empty list falls through to the other branch, where it is refused for not being text.
    // PlayLevelTask thus gets at least one choice, and a single word becomes a list of one.
    if (v.is_array() && !v.empty()) {
      for (const json& item : v)
        if (!add(item)) {
          error = usage;
          return nullptr;
        }
    } else if (!add(v)) {
      error = usage;
      return nullptr;
    }
    return std::make_unique<PlayLevelTask>(std::move(choices));
  });

  Registry::RegisterOperation("BackToPreviewStage", [](std::string_view, std::string& error) {
    Script* s;
    if (!WithScript(error, s)) return false;
    s->BackToPreviewStage();
    return true;
  });
  // Ad requests at a placement of the caller's choosing, as the game's own call sites make them: the
  // ad manager's rules can be driven by a script (the close and success actions only log).
  Registry::RegisterOperation("AdInterstitial", [](std::string_view arg, std::string&) {
    // Copied into a string because the callbacks may run after this call has returned, when the
    // text behind the view may be gone. Each lambda holds its own copy.
    std::string where(arg);
    AdsUtility::ShowInterstitial(where, [where] { Log::Info("Ads: interstitial \"" + where + "\" closed"); });
    return true;
  });
  Registry::RegisterOperation("AdRewarded", [](std::string_view arg, std::string&) {
    std::string where(arg);
    AdsUtility::ShowRewarded(where, [where] { Log::Info("Ads: rewarded \"" + where + "\" rewarded"); },
                             [where] { Log::Info("Ads: rewarded \"" + where + "\" not available"); });
    return true;
  });
  Registry::RegisterOperation("SkipLevel", [](std::string_view, std::string& error) {
    Script* s;
    if (!WithScript(error, s)) return false;
    s->SkipLevel();
    return true;
  });
  Registry::RegisterOperation("ReloadLevel", [](std::string_view, std::string& error) {
    Script* s;
    if (!WithScript(error, s)) return false;
    s->ReloadLevel();
    return true;
  });
  Registry::RegisterOperation("ChooseLevel", [](std::string_view arg, std::string& error) {
    Script* s;
    if (!WithScript(error, s)) return false;
    if (!s->chooseLevelInput) {
      error = "the developer level field exists only with --dev";
      return false;
    }
    // The operation types into the field, then presses the control next to it.
    s->chooseLevelInput->SetTextWithoutNotify(std::string(arg));
    s->ChooseLevel();
    return true;
  });

  // PlayLevelTask and ScribbleAndConfirm tap the three colour buttons and buttonDone by these
  // names, so renaming one here means changing it there too.
  HudWidget("imageColorButtonA", &PlayUIController::imageColorButtonA);
  HudWidget("imageColorButtonB", &PlayUIController::imageColorButtonB);
  HudWidget("imageColorButtonC", &PlayUIController::imageColorButtonC);
  HudWidget("drawColorDoneButton", &PlayUIController::drawColorDoneButton);
  HudWidget("buttonDone", &PlayUIController::buttonDone);
  HudWidget("buttonNext", &PlayUIController::buttonNext);
  HudWidget("buttonReplay", &PlayUIController::buttonReplay);
  HudWidget("buttonSave", &PlayUIController::buttonSave);
  HudWidget("iconImage", &PlayUIController::iconImage);
  HudWidget("avatarImage", &PlayUIController::avatarImage);
  HudWidget("textLevel", &PlayUIController::textLevel);
  HudWidget("textEncourage", &PlayUIController::textEncourage);
  HudWidget("newPenskinNotification", &PlayUIController::newPenskinNotification);
  HudWidget("rectTransformGallery", &PlayUIController::rectTransformGallery);
  if (dev) {
    Registry::RegisterWidget("chooseLevelInput", []() -> RectTransform* {
      Script* s = CurrentScript();
      return s ? RectOf(s->chooseLevelInput.get()) : nullptr;
    });
  }

  // The sections capture this pointer by value. Capturing the reference parameter would tie them
  // to a name that ends with this function.
  Scene* sp = &scene;
  StateDump::Register("game", [sp] { return GameSection(*sp); });
  StateDump::Register("hud", [sp] { return HudSection(*sp); });
  StateDump::Register("winCard", [sp] { return WinCardSection(*sp); });
  StateDump::Register("analytics", [] { return AnalyticsSection(); });
  StateDump::Register("userProperties", [] { return UserPropertiesSection(); });
  StateDump::Register("ads", [sp] { return AdsSection(*sp); });
  StateDump::Register("profile", [] { return ProfileSection(); });
  screens_automation::Register(scene);
  album_automation::Register(scene);
  StateDump::Register("gallery", [sp] { return GallerySection(*sp); });
  StateDump::Register("resume", [sp] { return ResumeSection(*sp); });
  StateDump::Register("toast", [] {
    ojson out = ojson::object();
    // Tested first so that a dump asks for the instance only when there is one. Otherwise the
    // section shows empty text and a count of 0.
    const bool exists = Toast::IsInstanceExisting();
    out["shown"] = exists ? Toast::Instance().shownText() : std::string();
    out["waiting"] = exists ? Toast::Instance().waitingCount() : 0;
    return out;
  });
  timelapse_automation::Register(scene);
}

}  // namespace db::game_automation
