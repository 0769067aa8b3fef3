/*
 * Builds a looping GIF in memory with giflib, storing for each new frame just the part that
 * differs from the last. AddFrame compares, crops and quantizes a frame, then holds it back as
 * pending_; Flush writes it once the next different frame or Finish settles how long it stays. An
 * error stays in error_ and turns later calls into no-ops or failures. Finish comes last, and no
 * frame may be added after it.
 */
#include "app/animated_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

constexpr int kTransparent = 255;  // the palette's last entry; the quantizer fills the others
constexpr int kColours = 255;

// giflib's write callback: UserData is the &bytes_ given to EGifOpen, and a return other than size
// counts as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

GifFileType* File(void* p) { return static_cast<GifFileType*>(p); }

}  // namespace

AnimatedGif::AnimatedGif(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    error_ = "a time-lapse of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
    return;
  }
  int err = 0;
  GifFileType* gif = EGifOpen(&bytes_, Append, &err);
  if (!gif) {
    error_ = GifErrorString(err);
    return;
  }
  // Stored before the header is written, so the destructor closes the encoder even if a later step
  // here fails.
  gif_ = gif;
  // GIF89a is needed for delays, transparency and looping; the version goes out with the screen
  // descriptor, so it is set first.
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) {
    error_ = GifErrorString(gif->Error);
    return;
  }
  // Loops for ever (the application extension every viewer reads).
  const GifByteType loop[3] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(gif, 3, loop) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif) == GIF_ERROR)
    error_ = GifErrorString(gif->Error);
}

AnimatedGif::~AnimatedGif() {
  if (gif_) {
    int err = 0;
    EGifCloseFile(File(gif_), &err);
  }
}

void AnimatedGif::AddFrame(const std::vector<std::uint8_t>& rgba, int centiseconds) {
  if (!ok() || rgba.size() < static_cast<std::size_t>(width_) * height_ * 4) return;
  const std::size_t n = static_cast<std::size_t>(width_) * height_;
  std::vector<std::uint8_t> rgb(n * 3);
  for (std::size_t i = 0; i < n; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);

  // The rectangle that changed (all of it for the first frame).
  int x0 = 0, y0 = 0, x1 = width_ - 1, y1 = height_ - 1;
  const bool first = previous_.empty();
  if (!first) {
    // Starts as an inside-out box that each changed pixel widens. Changes at (3, 5) and (7, 6)
    // give 3..7 by 5..6, a 5 × 2 frame; x1 still at -1 means no change.
    x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        if (std::memcmp(&rgb[i], &previous_[i], 3) == 0) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    if (x1 < 0) {  // nothing moved: the frame before is shown longer
      if (hasPending_) pending_.centiseconds += centiseconds;
      duration_ += centiseconds;
      return;
    }
  }
  Flush();

  Pending p;
  p.left = x0, p.top = y0, p.width = x1 - x0 + 1, p.height = y1 - y0 + 1;
  p.centiseconds = centiseconds;
  const std::size_t m = static_cast<std::size_t>(p.width) * p.height;
  std::vector<GifByteType> r(m), g(m), b(m);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::size_t s = (static_cast<std::size_t>(y0 + y) * width_ + x0 + x) * 3;
      const std::size_t d = static_cast<std::size_t>(y) * p.width + x;
      r[d] = rgb[s], g[d] = rgb[s + 1], b[d] = rgb[s + 2];
    }
  p.indices.resize(m);
  std::vector<GifColorType> colours(256);
  int size = kColours;
  // size goes in as 255 and comes back as the number of colours made, so index 255 stays free for
  // transparency.
  if (GifQuantizeBuffer(static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), &size, r.data(), g.data(),
                        b.data(), p.indices.data(), colours.data()) == GIF_ERROR) {
    error_ = "the frame's colours could not be reduced";
    return;
  }
  // giflib takes colour maps only in powers of two, hence 256 entries with the unused ones left
  // black.
  p.palette.assign(256 * 3, 0);
  for (int i = 0; i < std::min(size, kColours); ++i) {
    p.palette[i * 3] = colours[i].Red, p.palette[i * 3 + 1] = colours[i].Green, p.palette[i * 3 + 2] = colours[i].Blue;
  }
  // What did not change shows the frame beneath.
  if (!first)
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const std::size_t s = (static_cast<std::size_t>(y0 + y) * width_ + x0 + x) * 3;
        // Compares source colours, not quantized ones, so previous_ must still hold the last frame
        // here; it is replaced below.
        if (std::memcmp(&rgb[s], &previous_[s], 3) == 0) p.indices[static_cast<std::size_t>(y) * p.width + x] = kTransparent;
      }
  pending_ = std::move(p);
  hasPending_ = true;
  previous_ = std::move(rgb);
  duration_ += centiseconds;
}

void AnimatedGif::Flush() {
  if (!hasPending_ || !ok()) return;
  hasPending_ = false;
  GifFileType* gif = File(gif_);
  GraphicsControlBlock gcb;
  // Leaving each frame in place is what lets the next one's transparent pixels show it.
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  // The GIF delay field has 16 bits; a delay of 0 becomes 1.
  gcb.DelayTime = std::clamp(pending_.centiseconds, 1, 65535);
  // The first frame has nothing beneath it to show through.
  gcb.TransparentColor = frames_ == 0 ? NO_TRANSPARENT_COLOR : kTransparent;
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[i] = {pending_.palette[i * 3], pending_.palette[i * 3 + 1], pending_.palette[i * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  bool failed = !map || EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR ||
                EGifPutImageDesc(gif, pending_.left, pending_.top, pending_.width, pending_.height, false, map) == GIF_ERROR;
  for (int y = 0; y < pending_.height && !failed; ++y)
    failed = EGifPutLine(gif, &pending_.indices[static_cast<std::size_t>(y) * pending_.width], pending_.width) == GIF_ERROR;
  if (map) GifFreeMapObject(map);
  if (failed) {
    error_ = GifErrorString(gif->Error);
    return;
  }
  ++frames_;
}

bool AnimatedGif::Finish(std::vector<std::uint8_t>& out) {
  Flush();
  if (!ok()) return false;
  if (frames_ == 0) {
    error_ = "no frames";
    return false;
  }
  int err = 0;
  const int rc = EGifCloseFile(File(gif_), &err);
  // Dropped whatever the result, so the destructor does not close it a second time.
  gif_ = nullptr;
  if (rc == GIF_ERROR) {
    error_ = GifErrorString(err);
    return false;
  }
  // Closing wrote the trailer, so the bytes are complete only now; on failure out is left
  // untouched.
  out = std::move(bytes_);
  return true;
}

}  // namespace db
