// The SDL2 backend the app runs on: a resizable, high-DPI aware window, or an offscreen surface drawn by
// SDL's software renderer for headless runs and tests; the renderer, texts, audio (SDL2_mixer, the dummy
// driver when headless), SVG decoding and input. Creating it installs it as the game's RenderDevice,
// AudioBackend and image decoder; destroying it takes them back.
//
// Typical use:
//   auto backend = SdlBackend::Create(options, error);   // error is one printable line
//   backend->Install(frameLoop);                          // input before Update, render + present last
//   Assets::LoadAll(AssetPaths::Defaults(), error);       // after Create, so sounds decode through SDL
//   while (!backend->quitRequested()) frameLoop.Frame(dt);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/frame_loop.h"
#include "platform/core/scene.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace db::sdl {

class SdlRenderer;
class DrawLanes;

struct BackendOptions {
  bool headless = false;  // offscreen surface and the dummy audio driver
  int width = 540;        // window size in screen points, or the offscreen surface in pixels
  int height = 960;
  std::string title = "Doodlebloom";
  bool audio = true;      // false: no audio device; sounds go to the silent recorder
  bool vsync = false;
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string iconSvg;    // the window's icon; empty = none; one that cannot be read is logged and skipped
  // The offscreen surface is drawn in bands on this many lanes at once (see DrawLanes); 0 = the default
  // (DOODLEBLOOM_DRAW_LANES, or the hardware threads up to 4). A window draws on one.
  int drawLanes = 0;
  int laneRows = 0;  // rows of each lane's band; 0 = bands of equal height
};

enum class AppEvent { Pause, Resume, Quit };
// The game's keys (what each does is the app's): Esc = Back, Ctrl+Q = Quit, M = ToggleMusic.
enum class KeyCommand { Back, Quit, ToggleMusic };

// Pixels read back from the target: rows top to bottom, 4 bytes per pixel in R, G, B, A order.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
  };
  // (x, y) with y from the top, as in an image; out of range reads as all zero.
  Pixel At(int x, int y) const;
  // The same with y from the bottom, as screen positions in the game.
  Pixel AtScreen(int x, int yUp) const { return At(x, height - 1 - yUp); }
};

class SdlBackend {
 public:
  // Only one backend exists at a time. nullptr with `error` set (one line) when SDL, the window, the
  // renderer or the fonts cannot be set up; audio that cannot open is logged and replaced by silence.
  static std::unique_ptr<SdlBackend> Create(const BackendOptions& options, std::string& error);
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Plugs into the frame loop: onInput pumps SDL events and applies the input queue; onRender draws
  // the loop's scene and presents it (unless rendering is switched off).
  void Install(FrameLoop& loop);

  // Reads SDL events: fingers and the left mouse button (finger 0) go to the input queue, typing to the
  // focused text field (with its editing keys: Backspace, Enter, Esc), window events to onAppEvent, the
  // game's keys to onKeyCommand (M only while no field is being typed in; held keys do not repeat).
  // Returns false once quitting was asked for.
  bool PumpEvents();
  // Draws `scene` into the target and, for a window, keeps the frame for Present.
  void Render(const Scene& scene);
  void Present();

  // Pixels of the last rendered frame. For a window, valid between Render and Present.
  Capture ReadPixels();
  bool SaveScreenshot(const std::string& pngPath, std::string& error);
  // The world alone through the main camera at `width` × `height` pixels (see SdlRenderer::RenderWorld);
  // empty when it cannot be drawn.
  Capture RenderWorld(const Scene& scene, int width, int height);
  // Writes `c` as a PNG file atomically: into a temporary file beside `pngPath`, then renamed over it, so
  // a full disk or a failed write leaves no half file and an existing one untouched. The folder must exist.
  static bool WritePng(const Capture& c, const std::string& pngPath, std::string& error);
  // `c` as the bytes of a PNG file; false with `error` when it cannot be encoded.
  static bool EncodePng(const Capture& c, std::vector<std::uint8_t>& png, std::string& error);
  // Asks the installed render hook to save the next frame before it is presented.
  void RequestScreenshot(std::string pngPath) { pendingScreenshot_ = std::move(pngPath); }
  const std::string& lastScreenshotError() const { return screenshotError_; }

  // The target's size in pixels (the window's drawable size on high-DPI screens).
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // Resizes the offscreen surface (a window is resized by the user).
  bool SetOffscreenSize(int width, int height, std::string& error);
  // A window between windowed and fullscreen-desktop (F11, Alt+Enter); nothing for the offscreen target.
  void ToggleFullscreen();

  bool headless() const { return options_.headless; }
  bool audioOpen() const;
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  // Whether onRender draws (false for --render none); input still runs.
  bool renderEnabled = true;

  std::function<void(AppEvent)> onAppEvent;
  std::function<void(KeyCommand)> onKeyCommand;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  SdlRenderer& renderer();
  DrawLanes& drawLanes();

 private:
  SdlBackend() = default;
  bool Init(const BackendOptions& options, std::string& error);
  void SetWindowIcon(const std::string& svgPath);
  void UpdateSize();
  void SetPaused(bool paused);
  // The drawing lanes, the texture and text caches and the renderer, for renderer_.
  void MakeDrawing();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  BackendOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  bool quitRequested_ = false;
  bool paused_ = false;
  bool mouseDown_ = false;
  bool textInputOn_ = false;
  bool softwareWindow_ = false;  // a window drawn by SDL's software renderer, straight into its pixels
  bool presentWhole_ = true;     // the next Present hands the whole window over (first, resized, exposed)
  int windowedWidth_ = 0, windowedHeight_ = 0;  // the window's size before fullscreen
  std::string pendingScreenshot_;
  std::string screenshotError_;
};

}  // namespace db::sdl
