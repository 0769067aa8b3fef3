// An animated GIF written frame by frame, for the time-lapse: every frame after the first holds only the
// rectangle that changed since the one before, its unchanged pixels transparent, with a palette of its own
// made for the pixels it holds (so the colours of a picture that fills in over time stay true). Nothing
// but the last frame is kept in memory, so a long level costs no more memory than a short one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace db {

class AnimatedGif {
 public:
  static constexpr int kMaxSide = 4096;

  // An animation of `width` × `height` pixels that loops for ever. False from ok() when the size is not
  // one a GIF can hold.
  AnimatedGif(int width, int height);
  ~AnimatedGif();
  AnimatedGif(const AnimatedGif&) = delete;
  AnimatedGif& operator=(const AnimatedGif&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Adds a frame of width × height RGBA pixels (alpha ignored), shown for `centiseconds`. A frame equal
  // to the one before only makes that one last longer.
  void AddFrame(const std::vector<std::uint8_t>& rgba, int centiseconds);
  // The file's bytes; false with error() when the encoder failed.
  bool Finish(std::vector<std::uint8_t>& out);

  int frameCount() const { return frames_; }
  // Centiseconds the animation lasts.
  int duration() const { return duration_; }

 private:
  struct Pending {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> palette;  // 256 × RGB
    int centiseconds = 0;
  };
  void Flush();

  int width_, height_;
  void* gif_ = nullptr;  // GifFileType, kept out of the header
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> previous_;  // the last frame's RGB
  Pending pending_;
  bool hasPending_ = false;
  int frames_ = 0;
  int duration_ = 0;
  std::string error_;
};

}  // namespace db
