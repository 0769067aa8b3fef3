/*
 * Runs a recorded level through the live scene as a small state machine: Watch goes from Idle to
 * Loading and asks for a reload, BeginPlay starts Playing, and LateUpdate feeds in the recorded
 * touches until Finish returns to Idle. Progress is counted in scene frames from anchor_, so the
 * speed changes only how many frames run per drawn one. Watch saves the volume and banner and
 * diverts live input; Stop, Refuse, Finish and OnDestroy undo that through Restore, which an album
 * replay puts off until Update has counted returnIn_ down.
 */
#include "game/level_replay.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/media/audio.h"
#include "platform/media/ui.h"
#include "services/ads_utility.h"

namespace db {

namespace {

constexpr const char* kMasterVolume = "MasterVolume";

}  // namespace

bool LevelReplay::Watch(InputRecording recording, int speed, Origin origin, std::string& why) {
  // While an album replay waits for its reload, state_ is already Idle but the sound is still
  // muted; starting another then would save the silent level as the player's own volume.
  if (state_ != State::Idle || returning()) {
    why = "a time-lapse is already playing";
    return false;
  }
  if (std::find(kSpeeds.begin(), kSpeeds.end(), speed) == kSpeeds.end()) {
    why = "the speed is 1, 4 or 16, not " + std::to_string(speed);
    return false;
  }
  recording_ = std::move(recording);
  speed_ = speed;
  origin_ = origin;
  hurry_ = false;
  cursor_ = 0;
  returnIn_ = -1.0f;
  // Set before the reload is requested, because pending() hands out the recording only outside
  // Idle.
  state_ = State::Loading;
  // Silent and without ads while it plays; the player's touches work the strip only.
  muted_ = AudioMixer::Main().GetFloat(kMasterVolume, savedMasterDb_);
  // If the volume could not be read, muted_ is false and Restore leaves the mixer alone.
  if (muted_) AudioMixer::Main().SetFloat(kMasterVolume, AudioMixer::kSilentDb);
  savedBanner_ = AdsUtility::IsBannerVisible();
  AdsUtility::SetBannerVisible(false);
  Ref<LevelReplay> self = this;
  Input::QueueCancelAll();
  Input::Divert([self](const PointerEvent& e) {
    if (self) self->OnLiveEvent(e);
  });
  Log::Info("Time-lapse: watching level " + std::to_string(recording_.level) + " at " + std::to_string(speed) + "x");
  scene().RequestReload();
  return true;
}

bool LevelReplay::SetSpeed(int speed) {
  if (std::find(kSpeeds.begin(), kSpeeds.end(), speed) == kSpeeds.end()) return false;
  speed_ = speed;
  return true;
}

void LevelReplay::Stop() {
  if (state_ == State::Idle) return;
  // An album replay, or one still loading, is dropped and the game reloaded; a playing one from
  // elsewhere has to run through its remaining frames to arrive at its end.
  if (origin_ != Origin::Album && state_ == State::Playing) {
    // The win card is where the player was: the rest is played at once, unseen.
    hurry_ = true;
    return;
  }
  Restore();
  state_ = State::Idle;
  Log::Info("Time-lapse: stopped");
  scene().RequestReload();
}

void LevelReplay::Say(const std::string& text) {
  message_ = text;
  messageLeft_ = kMessageSeconds;
}

void LevelReplay::Refuse(const std::string& text) {
  Log::Warning("Time-lapse: level " + std::to_string(recording_.level) + " cannot be replayed: " + text);
  Say(text);
  Restore();
  // Idle before the reload, so pending() gives null and the ordinary game loads; the message
  // stays, as Restore does not touch it.
  state_ = State::Idle;
  scene().RequestReload();
}

void LevelReplay::BeginPlay() {
  // Outside Loading this does nothing, so a second call cannot move the anchor of a running
  // replay.
  if (state_ != State::Loading) return;
  anchor_ = scene().time().frameCount;
  cursor_ = 0;
  state_ = State::Playing;
}

std::uint32_t LevelReplay::framesPlayed() const {
  if (state_ != State::Playing) return 0;
  const std::int64_t n = scene().time().frameCount - anchor_;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, recording_.FrameCount()));
}

float LevelReplay::NextFrameSeconds(float otherwise) const {
  if (state_ != State::Playing) return otherwise;
  // Recorded frames count from 1: with anchor_ 500, scene frame 500 asks for the length of
  // recorded frame 1, and 501 for that of frame 2.
  const std::int64_t next = scene().time().frameCount + 1 - anchor_;
  if (next < 1 || next > static_cast<std::int64_t>(recording_.FrameCount())) return otherwise;
  return recording_.FrameSeconds(static_cast<std::uint32_t>(next));
}

int LevelReplay::FramesPerRender() const {
  if (state_ == State::Idle) return 1;
  // 1600 recorded frames take 100 drawn frames at 16x, and 3 when hurrying.
  return hurry_ ? kHurryFrames : speed_;
}

void LevelReplay::LateUpdate() {
  if (state_ != State::Playing) return;
  const std::int64_t played = scene().time().frameCount - anchor_;
  // With anchor_ 500 and 300 recorded frames, this first holds in scene frame 800.
  if (played >= static_cast<std::int64_t>(recording_.FrameCount())) {
    Finish();
    return;
  }
  // The next frame's input, queued for its input step as a finger's would be.
  const auto next = static_cast<std::uint32_t>(played + 1);
  const auto& events = recording_.events;
  // Relies on events being in ascending frame order, as the cursor only moves forward. The <= also
  // lets an event stamped 0 go out with frame 1.
  while (cursor_ < events.size() && events[cursor_].frame <= next) {
    const RecordedEvent& e = events[cursor_++];
    Input::QueueReplayed({e.type, e.fingerId, e.position});
  }
}

void LevelReplay::Finish() {
  ++finished_;
  state_ = State::Idle;
  Log::Info("Time-lapse: level " + std::to_string(recording_.level) + " replayed to its end");
  // From the album the replayed card is not the player's: it stays out of reach until the game loads
  // again as it was.
  if (origin_ == Origin::Album) {
    returnIn_ = kAlbumReturnSeconds;
  } else {
    Restore();
  }
}

void LevelReplay::Restore() {
  Input::Divert(nullptr);
  // A replayed finger still down is lifted without a click.
  Input::QueueCancelAll();
  if (muted_) AudioMixer::Main().SetFloat(kMasterVolume, savedMasterDb_);
  // Cleared so that another Restore without a new Watch cannot overwrite a volume changed since.
  muted_ = false;
  AdsUtility::SetBannerVisible(savedBanner_);
  hurry_ = false;
  pressed_ = false;
}

void LevelReplay::OnLiveEvent(const PointerEvent& e) {
  // A tap on the strip: pressed and released over the same button.
  auto hit = [](const Ref<RectTransform>& rt, Vec2 at) { return rt && rt->gameObject()->activeInHierarchy() && rt->ContainsScreenPoint(at); };
  if (e.type == PointerEvent::Type::Down) {
    pressed_ = true;
    pressAt_ = e.position;
    return;
  }
  if (e.type != PointerEvent::Type::Up || !pressed_) {
    if (e.type == PointerEvent::Type::Cancel) pressed_ = false;
    return;
  }
  pressed_ = false;
  for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
    // Both ends of the touch are tested, so pressing 4x and sliding to 16x chooses neither.
    if (hit(speedButtons[i], pressAt_) && hit(speedButtons[i], e.position)) {
      SetSpeed(kSpeeds[i]);
      return;
    }
  }
  if (hit(stopButton, pressAt_) && hit(stopButton, e.position)) Stop();
}

void LevelReplay::ShowUi() {
  const bool watching = state_ != State::Idle && !hurry_ && origin_ != Origin::Export;
  if (strip && strip->activeSelf() != watching) strip->SetActive(watching);
  for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
    const bool chosen = kSpeeds[i] == speed_;
    if (speedMarks[i] && speedMarks[i]->activeSelf() != chosen) speedMarks[i]->SetActive(chosen);
  }
  const bool showMessage = messageLeft_ > 0.0f;
  if (messageText && messageText->text != message_) messageText->text = message_;
  if (messagePanel && messagePanel->activeSelf() != showMessage) messagePanel->SetActive(showMessage);
}

void LevelReplay::Update() {
  const float dt = scene().time().unscaledDeltaTime;
  // The loading screen puts the banner back as it ends; a replay keeps it away.
  if (state_ != State::Idle && AdsUtility::IsBannerVisible()) AdsUtility::SetBannerVisible(false);
  if (messageLeft_ > 0.0f) messageLeft_ = std::max(0.0f, messageLeft_ - dt);
  if (returnIn_ >= 0.0f) {
    returnIn_ -= dt;
    // Below zero is also the resting value, so this happens once per album replay.
    if (returnIn_ < 0.0f) {
      Restore();
      scene().RequestReload();
    }
  }
  ShowUi();
}

void LevelReplay::OnDestroy() {
  // The diverted input, the muted mixer and the hidden banner live outside this component and
  // would outlast it.
  if (state_ != State::Idle || returnIn_ >= 0.0f) Restore();
  state_ = State::Idle;
}

}  // namespace db
