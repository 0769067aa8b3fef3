// Watching a level again: a recorded level (game/input_recording.h) is played in the real scene, from a
// fresh load, with its recorded touches, frame lengths and seed, at 1×, 4× or 16×, without sound or ads,
// and nothing it does is kept (no resume point, no progress, no analytics). The player's own touches go to
// the replay's strip meanwhile (speed, stop), never to the level.
//
// Watched from the win card, the replay ends on the same win card, so the player is back where they
// were; stopped early it runs to its end at once. Watched from the album, the game loads again as it
// was left when the replay ends or is stopped. A recording of another version of the picture is refused
// with a line on the screen instead of being shown wrong.
//
// Kept across scene loads: a replay starts with one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/input_recording.h"
#include "platform/core/scene.h"

namespace db {

class RectTransform;
class Text;

class LevelReplay : public Component {
 public:
  // Export: as from the win card, drawn for a file: no strip.
  enum class Origin { WinCard, Album, Export };
  enum class State { Idle, Loading, Playing };
  static constexpr std::array<int, 3> kSpeeds{1, 4, 16};
  static constexpr int kDefaultSpeed = 4;
  // Frames run per drawn frame while a stopped replay hurries to its end.
  static constexpr int kHurryFrames = 600;
  static constexpr float kMessageSeconds = 4.0f;
  static constexpr float kAlbumReturnSeconds = 2.5f;
  static constexpr const char* kOtherVersionText =
      "This time-lapse was made with another version of the picture and cannot be replayed.";
  static constexpr const char* kUnreadableText = "This time-lapse is damaged and cannot be replayed.";

  // ---- set in the scene, again at every load ----
  Ref<GameObject> strip;  // shown while a replay runs
  std::array<Ref<RectTransform>, 3> speedButtons;  // in kSpeeds order
  std::array<Ref<GameObject>, 3> speedMarks;       // the mark of the speed chosen
  Ref<RectTransform> stopButton;
  Ref<GameObject> messagePanel;
  Ref<Text> messageText;

  // Starts watching `recording`: the scene loads again and plays it at `speed` (one of kSpeeds). False
  // with `why` when a replay already runs or the speed is not one of them.
  bool Watch(InputRecording recording, int speed, Origin origin, std::string& why);
  bool SetSpeed(int speed);
  // Ends watching early (see the header note).
  void Stop();
  // A replay from the album has ended and the game is about to load again as it was.
  bool returning() const { return returnIn_ >= 0.0f; }

  // ---- for the game controller ----
  // The recording the level being loaded is to play, or null.
  const InputRecording* pending() const { return state_ == State::Idle ? nullptr : &recording_; }
  // The level loaded for the recording is not the one recorded: says so and loads the game again.
  void Refuse(const std::string& text);
  // Shows `text` over the screen for a few seconds.
  void Say(const std::string& text);
  // The level's play begins in this frame; the recorded frames count from here.
  void BeginPlay();

  // ---- for the app's frame loop ----
  // How long the next frame is: the recorded length while a replay plays, else `otherwise`.
  float NextFrameSeconds(float otherwise) const;
  // Frames to run for every frame drawn: the speed while a replay runs, else 1.
  int FramesPerRender() const;

  State state() const { return state_; }
  Origin origin() const { return origin_; }
  int speed() const { return speed_; }
  bool hurrying() const { return hurry_; }
  // Frames of the recording played so far.
  std::uint32_t framesPlayed() const;
  const std::string& message() const { return message_; }
  // Replays that ran to their end since the game started.
  int finishedCount() const { return finished_; }

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnLiveEvent(const PointerEvent& e);
  void Finish();
  // Live input back, sound back, the banner as it was.
  void Restore();
  void ShowUi();

  State state_ = State::Idle;
  Origin origin_ = Origin::WinCard;
  InputRecording recording_;
  int speed_ = kDefaultSpeed;
  bool hurry_ = false;
  std::int64_t anchor_ = 0;
  std::size_t cursor_ = 0;
  float savedMasterDb_ = 0.0f;
  bool savedBanner_ = false;
  bool muted_ = false;
  std::string message_;
  float messageLeft_ = 0.0f;
  float returnIn_ = -1.0f;  // album replays: seconds until the game loads again
  int finished_ = 0;
  Vec2 pressAt_;
  bool pressed_ = false;
};

}  // namespace db
