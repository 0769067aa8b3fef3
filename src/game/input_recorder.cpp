#include "game/input_recorder.h"

#include "platform/core/log.h"
#include "profile/album.h"

namespace db {

void InputRecorder::Begin(InputRecording header) {
  Stop();
  current_ = std::move(header);
  current_.frames.clear();
  current_.events.clear();
  startFrame_ = scene().time().frameCount;
  counted_ = 0;
  fingersDown_ = 0;
  finishing_ = false;
  active_ = true;
  // A finger already down as the play begins (held through the loading screen) lands in frame 1.
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch t = Input::GetTouch(i);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    if (t.fingerId < 0 || t.fingerId > InputRecording::kMaxFingerId) continue;
    current_.events.push_back({1, PointerEvent::Type::Down, static_cast<std::uint8_t>(t.fingerId), t.position});
    fingersDown_ |= 1u << t.fingerId;
  }
  Ref<InputRecorder> self = this;
  Input::SetObserver([self](const PointerEvent& e) {
    if (self) self->OnEvent(e);
  });
}

void InputRecorder::Finish(std::int64_t albumEntry) {
  if (!active_) return;
  finishing_ = true;
  albumEntry_ = albumEntry;
}

void InputRecorder::Abandon() { Stop(); }

void InputRecorder::Stop() {
  if (active_) Input::SetObserver(nullptr);
  active_ = false;
  finishing_ = false;
  tooLong_.clear();
  current_ = InputRecording{};
}

bool InputRecorder::CountFrames() {
  const std::int64_t now = scene().time().frameCount - startFrame_;
  if (now <= static_cast<std::int64_t>(counted_)) return true;
  if (now > static_cast<std::int64_t>(InputRecording::kMaxFrames)) {
    tooLong_ = "the level took longer than a recording holds";
    return false;
  }
  // Frames the recorder did not see (none in a running scene) take the current length.
  const float seconds = scene().time().unscaledDeltaTime;
  const auto frames = static_cast<std::uint32_t>(now) - counted_;
  if (!current_.frames.empty() && current_.frames.back().seconds == seconds) {
    current_.frames.back().count += frames;
  } else {
    current_.frames.push_back({frames, seconds});
  }
  counted_ = static_cast<std::uint32_t>(now);
  return true;
}

bool InputRecorder::GiveUpIfTooLong() {
  if (tooLong_.empty()) return false;
  Log::Info("Time-lapse: " + tooLong_ + "; the level is not recorded");
  Stop();
  return true;
}

void InputRecorder::OnEvent(const PointerEvent& e) {
  // Called from the input step: a recording given up on is stopped at the next update, not from here.
  if (!active_ || !tooLong_.empty() || !CountFrames()) return;
  if (counted_ == 0) return;  // the input of the frame the play began in came before it
  if (e.fingerId < 0 || e.fingerId > InputRecording::kMaxFingerId) return;
  const std::uint32_t bit = 1u << e.fingerId;
  RecordedEvent r{counted_, e.type, static_cast<std::uint8_t>(e.fingerId), e.position};
  if (overlayShown && overlayShown()) {
    // The finger that opened it, or was down as it came up, is lifted without a click.
    if ((fingersDown_ & bit) == 0 || e.type == PointerEvent::Type::Move || e.type == PointerEvent::Type::Down) return;
    r.type = PointerEvent::Type::Cancel;
  }
  switch (r.type) {
    case PointerEvent::Type::Down: fingersDown_ |= bit; break;
    case PointerEvent::Type::Move:
      if ((fingersDown_ & bit) == 0) return;
      break;
    case PointerEvent::Type::Up:
    case PointerEvent::Type::Cancel:
      if ((fingersDown_ & bit) == 0) return;
      fingersDown_ &= ~bit;
      break;
  }
  if (current_.events.size() >= InputRecording::kMaxEvents) {
    tooLong_ = "more touches than a recording holds";
    return;
  }
  current_.events.push_back(r);
}

void InputRecorder::Update() {
  if (active_ && !GiveUpIfTooLong()) CountFrames();
}

void InputRecorder::LateUpdate() {
  if (!active_ || GiveUpIfTooLong() || !finishing_) return;
  if (!CountFrames()) {
    GiveUpIfTooLong();
    return;
  }
  last_ = std::move(current_);
  Log::Info("Time-lapse: level " + std::to_string(last_->level) + " recorded, " +
            std::to_string(last_->FrameCount()) + " frames, " + std::to_string(last_->events.size()) +
            " touch events");
  // Kept with the album's entry of the win; written with the store's next save.
  if (albumEntry_ != 0 && !Album::Shared().AttachRecording(albumEntry_, last_->Encode()))
    Log::Warning("Time-lapse: album entry " + std::to_string(albumEntry_) + " is gone; the recording is not kept");
  Stop();
}

void InputRecorder::OnDestroy() { Stop(); }

}  // namespace db
