// --export-timelapse: the level won last in the run (else the newest album entry that has a time-lapse)
// replayed in the real scene after the run, its frames drawn offscreen and written as an animated GIF.
//
// Why a GIF: every browser, chat and file viewer plays it as it is, and a picture of flat colours that
// changes a little from frame to frame is what it keeps small (each frame holds only the rectangle that
// changed). The size and rate keep it small too: at most kLongSide pixels on the long side, one frame for
// every kSampleSeconds of play shown for kFrameCentiseconds (four times as fast as it was played), and the
// finished card held for kHoldCentiseconds at the end. Drawn without the replay's strip and the banner.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace db {

class Backend;
class Scene;

class TimeLapseExport {
 public:
  static constexpr int kLongSide = 480;
  static constexpr double kSampleSeconds = 0.4;
  static constexpr int kFrameCentiseconds = 10;
  static constexpr int kHoldCentiseconds = 200;
  // After the win, the card as it stands once it has come up ends the animation.
  static constexpr double kAfterWinSeconds = 2.0;

  struct Summary {
    int frames = 0;
    int centiseconds = 0;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    int level = 0;
    bool gallery = false;  // `level` is a gallery picture's index from 0
  };

  // Replays and writes the time-lapse to `file` (a bare name goes to the pictures folder), running frames
  // with `step`. False with `error` (one line) when there is none to replay, it cannot be replayed or the
  // file cannot be written; `saved` is the file written.
  static bool Save(Scene& scene, Backend& backend, const std::function<void()>& step, const std::string& file,
                   std::filesystem::path& saved, Summary& summary, std::string& error);
};

}  // namespace db
