// Winning a level and moving on: the score and the photo card, next, replay, skip, the developer jump
// and the scene reload.
#include <cmath>
#include <charconv>
#include <string>
#include <system_error>

#include "colour/color_area.h"
#include "game/current_profile.h"
#include "game/input_recorder.h"
#include "game/level_controller.h"
#include "game/level_replay.h"
#include "game/script.h"
#include "platform/core/saturating.h"
#include "outline/pencil_controller.h"
#include "platform/media/ui.h"
#include "presentation/capture_image_ui_controller.h"
#include "presentation/random_string_extentions.h"
#include "profile/album.h"
#include "screens/gallery_popup.h"
#include "screens/play_ui_controller.h"
#include "services/ads_utility.h"
#include "services/analytics_service.h"
#include "services/app_event_tracker.h"
#include "services/remote_config_control.h"

namespace db {

// Share of areas coloured right, as a fraction: 2 of 3 gives about 0.667. A level without areas
// gives 0 rather than dividing by zero.
float Script::Accuracy(int right, int total) {
  if (total <= 0) return 0.0f;
  float a = static_cast<float>(right) / static_cast<float>(total);
  return std::clamp(a, 0.0f, 1.0f);
}

// Turns the fraction from Accuracy into the card's text. The trailing space is part of the string.
std::string Script::AccuracyText(float accuracy) {
  // Single precision throughout, as the card has always shown it: 1 of 3 is 34, 7 of 10 is 70.
  const float percent = accuracy * 100.0f;
  // Rounding up means that a partly right level does not show less than its share: 2 of 3 is 66.67
  // and becomes "67 % ".
  return std::to_string(static_cast<int>(std::ceil(percent))) + " % ";
}

// Accepts one decimal integer with blanks around it, and writes `level` only on success, so a
// caller's value survives bad input.
bool Script::ParseLevelField(const std::string& text, int& level) {
  std::size_t b = text.find_first_not_of(" \t\r\n");
  std::size_t e = text.find_last_not_of(" \t\r\n");
  // Both searches fail together on an empty or blank text, so testing `b` covers `e` too.
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  // std::from_chars does not take a leading plus sign, so it is stepped over here. A lone "+" then
  // leaves an empty range, which fails below.
  if (*first == '+') ++first;
  int value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // An overflowing number sets `ec`, and trailing text such as "12a" leaves `ptr` short of `last`;
  // both are refused.
  if (ec != std::errc() || ptr != last) return false;
  // Zero and negative numbers are accepted but raised to the first level: "-3" gives 1.
  level = value < 1 ? 1 : value;
  return true;
}

// Reached from OnDrawColorDone when the last area is confirmed. A gallery picture takes the short
// branch and returns; a level is scored, stored, shown on the photo card and reported.
void Script::OnWin() {
  Vibrate();
  if (playUIController) playUIController->HidePlay();
  UserData& profile = CurrentProfile();
  if (drawMode == DrawMode::Gallery) {
    if (playUIController) playUIController->ShowWin(true);
    if (galleryPopup) galleryPopup->ShowWon();
    FitCamera(currentBound, false, true);
    // A replay keeps nothing: the win it ends on was recorded when it was played.
    if (replaying_) return;
    auto& done = profile.completedGalleryList;
    // A picture can be won again, so its index is added only once.
    if (std::find(done.begin(), done.end(), levelGallery) == done.end()) done.push_back(levelGallery);
    RecordWinInAlbum(1.0f);
    // Finish needs the id that RecordWinInAlbum has just put in albumEntryId, so the album entry
    // comes first, here and in the level branch.
    if (inputRecorder) inputRecorder->Finish(albumEntryId);
    return;
  }
  if (playUIController) playUIController->ShowWin(false);
  levelWon_ = true;
  int right = 0;
  // An area that is gone counts as wrong: it adds nothing to `right` but still belongs to the
  // total below. Unused areas are in neither.
  for (const auto& area : colorAreaInstances)
    if (area && area->chooseRightColor) ++right;
  const float accuracy = Accuracy(right, static_cast<int>(colorAreaInstances.size()));
  // A replay keeps nothing: the win it ends on was recorded when it was played.
  if (!replaying_) {
    // A won level has nothing left to resume.
    LevelResume::Clear();
    RecordWinInAlbum(accuracy);
    if (inputRecorder) inputRecorder->Finish(albumEntryId);
  }
  if (playUIController) playUIController->SetWatchAvailable(replaying_ || (inputRecorder && inputRecorder->recording()));
  const std::string text = AccuracyText(accuracy);
  // Comparing floats exactly works here because equal counts divide to exactly 1.
  const std::string comment = RandomStringExtentions::GetRandomPraiseWords(accuracy == 1.0f);
  if (captureImageUIController) {
    captureImageUIController->SetData(currentAvatar, currentPlayerName, comment, text,
                                      levelInstance ? levelInstance->icon : nullptr, accuracy);
    captureImageUIController->Play();
  }
  FitCamera(currentBound, false, false);
  if (replaying_) return;
  // profile.level still names the level just won, since NextLevel raises it later, so both events
  // below report the right one.
  const float seconds = static_cast<float>(scene().time().unscaledTime) - timeFromLevelStart;
  AppEventTracker::PushEvent_LevelStatus(profile.level, false, seconds);
  AnalyticsService::LogEvent("LevelStatus_End_" + std::to_string(profile.level));
}

// Takes the kind and index from drawMode, so it must run before the next level or picture is
// loaded.
void Script::RecordWinInAlbum(float accuracy) {
  AlbumEntry entry;
  entry.date = DateTime::UtcNow();
  entry.kind = drawMode == DrawMode::Gallery ? AlbumEntry::Kind::Gallery : AlbumEntry::Kind::Level;
  entry.index = drawMode == DrawMode::Gallery ? levelGallery : CurrentProfile().level;
  entry.accuracy = accuracy;
  // The store is saved once the thumbnail is drawn, or at the next pause or quit.
  albumEntryId = Album::Shared().Add(std::move(entry));
}

// The level rises inside `advance`, which runs at once at low levels and otherwise is handed to
// the interstitial.
void Script::NextLevel() {
  UserData& profile = CurrentProfile();
  // Worked out before `advance` can run and change profile.level; reading the level afterwards
  // could be one too high.
  const int next = SaturatingAdd(profile.level, 1);
  Ref<Script> self = this;
  auto advance = [self] {
    // The callback may come after this component has gone; the profile is then left as it was.
    if (!self) return;
    CurrentProfile().level = SaturatingAdd(CurrentProfile().level, 1);
    self->ClearLevel();
    self->LoadLevel();
  };
  if (profile.level < RemoteConfigControl::minLevelShowForceAds) {
    advance();
  } else {
    AdsUtility::ShowInterstitial("next_level", advance);
  }
  // Going from level 9 gives 10, which turns on the skin notice. This does not wait for the ad.
  if (next % 10 == 0) {
    CurrentProfile().isNotifySkin = true;
    if (playUIController) playUIController->SetNotificationSkinPen(true);
  }
}

// Loads the same level again: unlike NextLevel it leaves profile.level alone.
void Script::ReplayLevel() {
  Ref<Script> self = this;
  auto replay = [self] {
    if (!self) return;
    self->ClearLevel();
    self->LoadLevel();
  };
  if (CurrentProfile().level < RemoteConfigControl::minLevelShowForceAds) {
    replay();
  } else {
    AdsUtility::ShowInterstitial("replay_level", replay);
  }
}

void Script::SkipLevel() {
  Ref<Script> self = this;
  // The skip is earned in the reward callback. The profile is updated even if this component has
  // gone; only the badge and the reload need `self`.
  AdsUtility::ShowRewarded("rewarded_skip_level", [self] {
    LevelResume::Clear();
    UserData& profile = CurrentProfile();
    profile.level = SaturatingAdd(profile.level, 1);
    // The level has already been raised here, so it is tested directly: skipping 19 gives 20 and
    // sets the notice.
    if (profile.level % 10 == 0) {
      profile.isNotifySkin = true;
      if (self && self->playUIController) self->playUIController->SetNotificationSkinPen(true);
    }
    if (self) self->scene().RequestReload();
  });
}

void Script::ChooseLevel() {
  if (!chooseLevelInput) return;
  int level = 0;
  if (!ParseLevelField(chooseLevelInput->text, level)) return;
  UserData& profile = CurrentProfile();
  profile.level = level;
  profile.unlockSkinIndex = 0;
  // The stored point belongs to the level being left and must not be applied to the chosen one.
  LevelResume::Clear();
  chooseLevelInput->SetTextWithoutNotify("");
  scene().RequestReload();
}

void Script::ReloadLevel() { scene().RequestReload(); }

bool Script::replaying() const {
  // The flag alone is not enough: once the replay is idle, or missing, this is false.
  return replaying_ && levelReplay && levelReplay->state() != LevelReplay::State::Idle;
}

// The checks run from cheap to costly, and nothing is saved or started until the recording has
// been decoded.
bool Script::WatchAlbumEntry(std::int64_t id, int speed, std::string& why) {
  if (!levelReplay) {
    why = "no replay in this scene";
    return false;
  }
  std::optional<std::vector<std::uint8_t>> bytes = Album::Shared().Recording(id);
  if (!bytes) {
    why = "album entry " + std::to_string(id) + " has no time-lapse";
    return false;
  }
  InputRecording::Fault fault;
  std::string detail;
  // Decode reads through a view into `bytes`, which must stay alive during the call.
  std::optional<InputRecording> recording = InputRecording::Decode(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), fault, detail);
  if (!recording) {
    why = "the time-lapse of album entry " + std::to_string(id) + " is " + std::string(InputRecording::FaultName(fault)) +
          ": " + detail;
    levelReplay->Say(LevelReplay::kUnreadableText);
    Log::Warning("Time-lapse: " + why);
    return false;
  }
  // The game loads again once the replay is over: where the player is now is kept first.
  SaveResumePoint();
  return levelReplay->Watch(std::move(*recording), speed, LevelReplay::Origin::Album, why);
}

bool Script::WatchLevel(int speed, std::string& why) {
  // levelWon_ is set only by a regular win, and gallery mode is refused as well.
  if (!levelWon_ || drawMode == DrawMode::Gallery) {
    why = "no level has been won on this screen";
    return false;
  }
  if (!inputRecorder || !inputRecorder->last() || !levelReplay) {
    why = "this level has no time-lapse";
    return false;
  }
  return levelReplay->Watch(*inputRecorder->last(), speed, LevelReplay::Origin::WinCard, why);
}

}  // namespace db
