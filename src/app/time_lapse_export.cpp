#include "app/time_lapse_export.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/animated_gif.h"
#include "app/backend.h"
#include "app/picture_export.h"
#include "game/input_recorder.h"
#include "game/level_replay.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "profile/album.h"
#include "services/ads_utility.h"

namespace db {

namespace fs = std::filesystem;

namespace {

// Longest the replay's loading screen may take before its play begins, in frames.
constexpr int kMaxLoadingFrames = 60 * 60;

// The recording of the level won in this run, else of the newest album entry that has one.
std::optional<InputRecording> FindRecording(Scene& scene, std::string& error) {
  if (auto* recorder = scene.FindFirst<InputRecorder>(true); recorder && recorder->last()) return recorder->last();
  Album& album = Album::Shared();
  for (const AlbumEntry& e : album.Entries()) {
    if (!e.hasRecording) continue;
    std::optional<std::vector<std::uint8_t>> bytes = album.Recording(e.id);
    if (!bytes) continue;
    InputRecording::Fault fault;
    std::string why;
    auto r = InputRecording::Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), fault, why);
    if (!r) {
      error = "the time-lapse of album entry " + std::to_string(e.id) + " is " +
              std::string(InputRecording::FaultName(fault)) + ": " + why;
      return std::nullopt;
    }
    return r;
  }
  error = "no level was won in this run and the album keeps no time-lapse";
  return std::nullopt;
}

// `rgba` (w × h) shrunk by a whole `factor`, each pixel the mean of its block.
std::vector<std::uint8_t> Shrink(const std::vector<std::uint8_t>& rgba, int w, int h, int factor, int& ow, int& oh) {
  ow = w / factor;
  oh = h / factor;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(ow) * oh * 4);
  const int area = factor * factor;
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < factor; ++dy) {
        const std::uint8_t* row = &rgba[(static_cast<std::size_t>(y * factor + dy) * w + x * factor) * 4];
        for (int dx = 0; dx < factor * 4; ++dx) sum[dx % 4] += row[dx];
      }
      for (int c = 0; c < 4; ++c) out[(static_cast<std::size_t>(y) * ow + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / area);
    }
  return out;
}

}  // namespace

bool TimeLapseExport::Save(Scene& scene, Backend& backend, const std::function<void()>& step, const std::string& file,
                           fs::path& saved, Summary& summary, std::string& error) {
  saved = PictureExport::Resolve(file);
  auto fail = [&](const std::string& why) {
    error = "cannot write " + saved.string() + ": " + why;
    return false;
  };
  auto* replay = scene.FindFirst<LevelReplay>(true);
  if (!replay) return fail("the game has no replay");
  std::string why;
  std::optional<InputRecording> recording = FindRecording(scene, why);
  if (!recording) return fail(why);
  summary.level = recording->level;
  summary.gallery = recording->gallery;
  if (!replay->Watch(std::move(*recording), LevelReplay::kSpeeds[0], LevelReplay::Origin::Export, why)) return fail(why);
  for (int i = 0; i < kMaxLoadingFrames && replay->state() == LevelReplay::State::Loading; ++i) step();
  if (replay->state() != LevelReplay::State::Playing)
    return fail(replay->message().empty() ? std::string("its replay did not begin") : replay->message());

  std::optional<AnimatedGif> gif;
  auto capture = [&](int centiseconds) {
    backend.Render(scene);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!backend.ReadFrame(w, h, rgba)) return;
    const int factor = std::max(1, (std::max(w, h) + kLongSide - 1) / kLongSide);
    int ow = 0, oh = 0;
    std::vector<std::uint8_t> small = Shrink(rgba, w, h, factor, ow, oh);
    if (!gif) {
      gif.emplace(ow, oh);
      summary.width = ow;
      summary.height = oh;
    }
    gif->AddFrame(small, centiseconds);
  };
  // One frame for every kSampleSeconds of play, from its start to a while after the win.
  auto playFor = [&](const std::function<bool()>& going) {
    const double start = scene.time().unscaledTime;
    double next = kSampleSeconds;
    while (going()) {
      step();
      if (scene.time().unscaledTime - start >= next - 1e-9) {
        next += kSampleSeconds;
        capture(kFrameCentiseconds);
      }
    }
  };
  capture(kFrameCentiseconds);
  playFor([&] { return replay->state() == LevelReplay::State::Playing; });
  // The card comes up; its confetti would cost more than the whole drawing, so only its last frame is kept,
  // without the banner the game puts back once a replay is over.
  const double won = scene.time().unscaledTime;
  while (scene.time().unscaledTime - won < kAfterWinSeconds) step();
  AdsUtility::SetBannerVisible(false);
  step();
  capture(kHoldCentiseconds);

  std::vector<std::uint8_t> bytes;
  if (!gif || !gif->Finish(bytes)) return fail(gif ? gif->error() : std::string("no frame was drawn"));
  summary.frames = gif->frameCount();
  summary.centiseconds = gif->duration();
  summary.bytes = bytes.size();
  if (!PictureExport::MakeFolderFor(saved, error)) return false;
  return AtomicFile::Write(saved, bytes, error);
}

}  // namespace db
