/*
 * Puts SDL behind the app's Backend interface, for a window and an offscreen surface alike. The
 * factories build an SdlBackend and hand it to one adapter, which owns it, translates its events
 * and turns its captures into files or PNG bytes. Screen captures read back what was last drawn,
 * so a Render or RedrawForCapture has to come first; the world pictures draw their own image.
 */
#include "app/backend.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/core/game_files.h"
#include "platform/core/scene.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_renderer.h"

namespace db {

namespace {

class SdlAppBackend final : public Backend {
 public:
  explicit SdlAppBackend(std::unique_ptr<sdl::SdlBackend> b) : b_(std::move(b)) {}

  void PumpEvents(const std::function<void(WindowEvent)>& onWindowEvent,
                  const std::function<void(KeyCommand)>& onKey) override {
    // Both lambdas hold the caller's handlers by reference, so they are set for this pump alone
    // and cleared before returning; left in place, they could refer to handlers that are gone.
    b_->onAppEvent = [&onWindowEvent](sdl::AppEvent e) {
      onWindowEvent(e == sdl::AppEvent::Pause    ? WindowEvent::Pause
                    : e == sdl::AppEvent::Resume ? WindowEvent::Resume
                                                 : WindowEvent::Quit);
    };
    b_->onKeyCommand = [&onKey](sdl::KeyCommand k) {
      onKey(k == sdl::KeyCommand::Back   ? KeyCommand::Back
            : k == sdl::KeyCommand::Quit ? KeyCommand::Quit
                                         : KeyCommand::ToggleMusic);
    };
    if (!b_->PumpEvents()) onWindowEvent(WindowEvent::Quit);
    b_->onAppEvent = nullptr;
    b_->onKeyCommand = nullptr;
  }

  void Render(Scene& scene) override {
    b_->Render(scene);
    if (!b_->headless()) b_->Present();
  }

  void RedrawForCapture(Scene& scene) override {
    b_->renderer().InvalidateAll();
    b_->Render(scene);
  }

  bool SaveScreenshot(const std::string& pngPath, std::string& error) override {
    return b_->SaveScreenshot(pngPath, error);
  }

  bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) override {
    sdl::Capture c = b_->ReadPixels();
    width = c.width;
    height = c.height;
    rgba = std::move(c.rgba);
    return width > 0 && height > 0;
  }

  bool SaveScreenPart(int x, int y, int width, int height, const std::string& pngPath,
                      std::string& error) override {
    sdl::Capture all = b_->ReadPixels();
    x = std::max(0, x);
    y = std::max(0, y);
    // Cuts the part at the right and bottom edges: at x 700, a width of 200 on an 800-pixel
    // capture becomes 100. A start past the edge, or an empty capture, gives zero or less and is
    // refused below.
    width = std::min(width, all.width - x);
    height = std::min(height, all.height - y);
    if (width <= 0 || height <= 0) {
      error = "cannot write " + pngPath + ": the part is not on the screen";
      return false;
    }
    sdl::Capture part;
    part.width = width;
    part.height = height;
    part.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Copied row by row because the strides differ: `all.width` pixels in the source, `width` in
    // the part, four bytes each. With an 800-pixel capture, x 10 and y 2, the first row starts at
    // byte (2 * 800 + 10) * 4 = 6440.
    for (int row = 0; row < height; ++row)
      std::copy_n(all.rgba.begin() + (static_cast<std::ptrdiff_t>(y + row) * all.width + x) * 4, width * 4,
                  part.rgba.begin() + static_cast<std::ptrdiff_t>(row) * width * 4);
    return sdl::SdlBackend::WritePng(part, pngPath, error);
  }

  bool SaveWorld(Scene& scene, int width, int height, const std::string& pngPath, std::string& error) override {
    sdl::Capture c;
    return DrawWorld(scene, width, height, c, error) && sdl::SdlBackend::WritePng(c, pngPath, error);
  }

  bool RenderWorldPng(Scene& scene, int width, int height, std::vector<std::uint8_t>& png,
                      std::string& error) override {
    sdl::Capture c;
    return DrawWorld(scene, width, height, c, error) && sdl::SdlBackend::EncodePng(c, png, error);
  }

  int RefreshRate() const override {
    SDL_DisplayMode mode;
    // SDL gives a rate of 0 when it does not know it; that, a missing window and a failed query
    // all end in 60, so the window loop can divide by the result.
    if (b_->window() && SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(b_->window()), &mode) == 0 &&
        mode.refresh_rate > 0)
      return mode.refresh_rate;
    return 60;
  }

  double NowSeconds() const override {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  }

  void Sleep(double seconds) override {
    // Cut to whole milliseconds: 0.0165 s waits 16 ms. The test keeps a negative time from being
    // cast to an unsigned value.
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
  }

  void WaitForEvent(double seconds) override {
    // The window loop subtracts the time its frame took, so a slow frame can make this negative;
    // it then returns at once.
    if (seconds > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000.0));
  }

  bool LastFrameDrew() const override { return b_->renderer().lastFrameDrew(); }

 private:
  bool DrawWorld(Scene& scene, int width, int height, sdl::Capture& c, std::string& error) {
    c = b_->RenderWorld(scene, width, height);
    if (c.width > 0) return true;
    error = "cannot draw the picture at " + std::to_string(width) + "x" + std::to_string(height) + ": " +
            SDL_GetError();
    return false;
  }

  std::unique_ptr<sdl::SdlBackend> b_;
};

}  // namespace

std::unique_ptr<Backend> Backend::CreateOffscreen(int width, int height, std::string& error) {
  sdl::BackendOptions o;
  o.headless = true;
  o.width = width;
  o.height = height;
  auto b = sdl::SdlBackend::Create(o, error);
  if (!b) return nullptr;
  return std::make_unique<SdlAppBackend>(std::move(b));
}

void Backend::ShowStartError(const std::string& message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Doodlebloom", message.c_str(), nullptr);
}

std::unique_ptr<Backend> Backend::CreateWindowed(int width, int height, std::string& error, bool& noDisplay) {
  // Ask the video subsystem alone first: failing here means there is no display at all.
  noDisplay = false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    noDisplay = true;
    error = SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that draw nowhere; a window there would be invisible.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // Ends the probe on both paths below. The driver name was copied into a string first, as its
  // text belongs to SDL.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    noDisplay = true;
    error = "no display";
    return nullptr;
  }
  sdl::BackendOptions o;
  o.width = width;
  o.height = height;
  // The desktop icon, kept with the game files (packaging/CMakeLists.txt).
  o.iconSvg = (GameFiles::Root() / "com.doodlebloom.game.svg").string();
  // A failure here leaves `noDisplay` false, so GameApp shows this error in a dialog instead of
  // suggesting --headless.
  auto b = sdl::SdlBackend::Create(o, error);
  if (!b) return nullptr;
  return std::make_unique<SdlAppBackend>(std::move(b));
}

}  // namespace db
