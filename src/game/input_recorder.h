// Records the level being played, for its time-lapse: from the frame its play begins to the frame it is
// won, the length of every frame and every pointer event the input step applies. Per frame it appends at
// most a few bytes to a buffer; the record is put together only when the level is won.
//
// Events that reach a panel, a prompt or an ad card over the level are left out (a replay shows neither),
// and a finger lifted while one is up is recorded as cancelled, so a replayed tap never opens it. Kept
// across scene loads, so the last recording outlives the reload a replay starts with.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/input_recording.h"
#include "platform/core/scene.h"

namespace db {

class InputRecorder : public Component {
 public:
  // ---- set in the scene ----
  // Whether something over the level takes the touches now (a panel, a prompt, an ad card).
  std::function<bool()> overlayShown;

  // Starts recording a level whose play begins in this frame; the header's frames and events are
  // ignored. Drops a recording in progress.
  void Begin(InputRecording header);
  // The level was won in this frame: the recording is complete once this frame's input is in (at
  // LateUpdate), becomes last() and is attached to album entry `albumEntry` (0: none).
  void Finish(std::int64_t albumEntry = 0);
  // The level was left without a win: what was recorded is dropped.
  void Abandon();

  bool recording() const { return active_; }
  // The recording of the level won last, if any.
  const std::optional<InputRecording>& last() const { return last_; }
  void SetLast(std::optional<InputRecording> r) { last_ = std::move(r); }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnEvent(const PointerEvent& e);
  // Adds the length of every frame since the last one counted, up to the current frame; false when that
  // passes what a recording holds.
  bool CountFrames();
  // Stops a recording that outgrew its bounds (outside the input step); true when it did.
  bool GiveUpIfTooLong();
  void Stop();

  bool active_ = false;
  bool finishing_ = false;
  std::int64_t albumEntry_ = 0;
  std::string tooLong_;  // why the recording is given up, until the next update stops it
  std::int64_t startFrame_ = 0;
  std::uint32_t counted_ = 0;
  std::uint32_t fingersDown_ = 0;  // bit i: finger i went down in the recording and has not come up
  InputRecording current_;
  std::optional<InputRecording> last_;
};

}  // namespace db
