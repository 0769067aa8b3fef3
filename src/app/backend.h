// The app's view of the SDL backend: a window or an offscreen surface, its event pump and its drawing.
// Kept behind this small interface so the loops in GameApp read the same for both targets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/key_commands.h"

namespace db {

class Scene;

enum class WindowEvent { Pause, Resume, Quit };

class Backend {
 public:
  virtual ~Backend() = default;

  // An offscreen surface drawn by the software renderer (headless runs). Null with `error` on failure.
  static std::unique_ptr<Backend> CreateOffscreen(int width, int height, std::string& error);
  // A resizable, high-DPI aware window. Null with `error` on failure; `noDisplay` tells that there is
  // no display to open it on (the caller suggests --headless).
  static std::unique_ptr<Backend> CreateWindowed(int width, int height, std::string& error, bool& noDisplay);
  // Tells a player who started the game from the desktop, where nobody reads stderr, why it cannot
  // start: a small dialog over the desktop until it is closed. Nothing when no dialog can be shown.
  static void ShowStartError(const std::string& message);

  // Moves platform events into the input queue; window events go to `onWindowEvent`, the game's keys
  // (app/key_commands.h) to `onKey`.
  virtual void PumpEvents(const std::function<void(WindowEvent)>& onWindowEvent,
                          const std::function<void(KeyCommand)>& onKey) = 0;
  // Draws the scene (world, then UI) and presents it.
  virtual void Render(Scene& scene) = 0;
  // Draws the whole frame again without presenting it, for SaveScreenPart between frames: a window's
  // frame is gone from its buffer once presented, and a frame that changed nothing draws nothing.
  virtual void RedrawForCapture(Scene& scene) = 0;
  // Saves what the last Render drew.
  virtual bool SaveScreenshot(const std::string& pngPath, std::string& error) = 0;
  // What the last Render drew, as RGBA rows from the top; false when nothing was drawn yet.
  virtual bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
  // Saves a part of what the last Render drew: `x`, `y` from the top-left, in pixels.
  virtual bool SaveScreenPart(int x, int y, int width, int height, const std::string& pngPath,
                              std::string& error) = 0;
  // Draws the world alone (no UI) through the main camera at `width` × `height` pixels and saves it.
  virtual bool SaveWorld(Scene& scene, int width, int height, const std::string& pngPath, std::string& error) = 0;
  // The same drawing as SaveWorld, as the bytes of a PNG file.
  virtual bool RenderWorldPng(Scene& scene, int width, int height, std::vector<std::uint8_t>& png,
                              std::string& error) = 0;
  // Display refresh rate in Hz (60 when unknown).
  virtual int RefreshRate() const { return 60; }
  // Milliseconds since the backend started (the window loop's clock).
  virtual double NowSeconds() const = 0;
  virtual void Sleep(double seconds) = 0;
  // Sleeps until an input or window event arrives, at most `seconds` (the event stays queued).
  virtual void WaitForEvent(double seconds) { Sleep(seconds); }
  // Whether the last Render changed anything on screen (false: nothing moved, nothing was presented).
  virtual bool LastFrameDrew() const { return true; }
};

}  // namespace db
