#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/atomic_file.h"
#include "platform/media/assets.h"
#include "platform/media/audio.h"
#include "platform/core/device.h"
#include "platform/media/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_draw_lanes.h"
#include "platform/sdl/sdl_haptics.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_text_cache.h"
#include "platform/sdl/sdl_texture_cache.h"
#include "platform/media/ui.h"

namespace db::sdl {

namespace {

// The name of the GL driver behind the current context when it rasterises on the CPU (llvmpipe,
// softpipe, the old swrast), else empty.
std::string SoftwareGlDriver() {
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return {};
  const unsigned char* raw = getString(0x1F01);  // GL_RENDERER
  if (!raw) return {};
  std::string name(reinterpret_cast<const char*>(raw));
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
    if (lower.find(soft) != std::string::npos) return name;
  return {};
}

bool g_backendAlive = false;

// Checks at start-up that an image really decodes, so a broken file stops the game there.
class SdlImageDecoder final : public ImageDecoder {
 public:
  bool Probe(const std::filesystem::path& path, std::string& error) override {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    SDL_Surface* s = nullptr;
    if (ext == ".svg") {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream ss;
      if (in) ss << in.rdbuf();
      std::string bytes = ss.str();
      if (bytes.empty()) {
        error = "empty or unreadable file";
        return false;
      }
      s = TextureCache::RasteriseSvg(bytes, 32, 32, error);
    } else {
      s = IMG_Load(path.string().c_str());
      if (!s) error = IMG_GetError();
    }
    if (!s) return false;
    bool ok = s->w > 0 && s->h > 0;
    SDL_FreeSurface(s);
    if (!ok) error = "the image has no pixels";
    return ok;
  }
};

}  // namespace

Capture::Pixel Capture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

struct SdlBackend::Impl {
  std::unique_ptr<DrawLanes> lanes;  // outlives the caches and the renderer, whose textures it copies
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<TextCache> texts;
  std::unique_ptr<SdlRenderer> renderer;
  SdlAudio audio;
  bool audioOpen = false;
  bool audioSubsystem = false;
  SdlImageDecoder decoder;
  std::map<SDL_FingerID, int> fingers;
  std::unique_ptr<SdlHaptics> haptics;
  std::vector<SDL_Rect> presentRects;  // scratch of Present
};

namespace {

// A URL the desktop's opener may be handed: a scheme of letters, digits, "+", "-" or "." after a
// letter, then ":", and no blanks or control characters anywhere. Anything else is refused, so a
// setting can never smuggle an option or a second argument to the opener.
bool OpenableURL(const std::string& url) {
  std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return colon + 1 < url.size();
}

// Hands the URL to the desktop's opener. SDL starts it directly with the URL as its one argument
// (no shell is involved).
void OpenWithDesktop(const std::string& url) {
  if (!OpenableURL(url)) {
    Log::Warning("Open URL: refused \"" + url + "\" (not a plain URL)");
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) Log::Warning(std::string("Open URL: the desktop could not open it: ") + SDL_GetError());
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(const BackendOptions& options, std::string& error) {
  if (g_backendAlive) {
    error = "an SDL backend is already running";
    return nullptr;
  }
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  if (!b->Init(options, error)) return nullptr;
  return b;
}

void SdlBackend::SetWindowIcon(const std::string& svgPath) {
  if (svgPath.empty() || !window_) return;
  constexpr int kIconSize = 128;
  SDL_RWops* rw = SDL_RWFromFile(svgPath.c_str(), "rb");
  SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, kIconSize, kIconSize) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!icon) {
    Log::Warning("no window icon: cannot read " + svgPath);
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

bool SdlBackend::Init(const BackendOptions& options, std::string& error) {
  options_ = options;
  if (options.width <= 0 || options.height <= 0) {
    error = "the target size must be positive, not " + std::to_string(options.width) + "x" + std::to_string(options.height);
    return false;
  }
  impl_ = std::make_unique<Impl>();
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Desktop shells match the window to its desktop entry (com.doodlebloom.game.desktop) by its class
  // (X11) or app id (Wayland). SDL reads both from the environment only; a value already set wins.
  std::string windowClass(Device::AppIdentifier());
  ::setenv("SDL_VIDEO_X11_WMCLASS", windowClass.c_str(), 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass.c_str(), 0);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  if (options.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (!options.headless) flags |= SDL_INIT_VIDEO;
  if (SDL_Init(flags) != 0) {
    error = std::string(options.headless ? "cannot start SDL: " : "cannot open a display: ") + SDL_GetError();
    return false;
  }
  g_backendAlive = true;
  if (TTF_Init() != 0) {
    error = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    return false;
  }

  if (options.headless) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      error = std::string("cannot create the offscreen renderer: ") + SDL_GetError();
      return false;
    }
    Screen::SetRefreshRate(60);
  } else {
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    SetWindowIcon(options.iconSvg);
    Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    SDL_RendererInfo gpu;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &gpu) == 0 && gpu.name && std::string(gpu.name).rfind("opengl", 0) == 0) {
      // A GL driver that rasterises on the CPU redraws the whole window every frame that changes; SDL's
      // own software renderer keeps the window's pixels and redraws only the rectangles that changed.
      std::string driver = SoftwareGlDriver();
      if (!driver.empty()) {
        SDL_DestroyRenderer(renderer_);
        // SDL would otherwise hand the window's pixels to the window system through that same GL driver
        // (the whole window, every present); its own framebuffer sends only the rectangles asked for.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        Log::Info("the GL driver (" + driver + ") draws on the CPU: the window uses the software renderer");
      }
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) {
      error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
      return false;
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
      Screen::SetRefreshRate(mode.refresh_rate);
    SDL_StopTextInput();
  }
  SDL_RendererInfo info;
  bool software = true;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) {
    Device::SetGraphicsDeviceName(info.name);
    software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  softwareWindow_ = window_ && software;

  MakeDrawing();
  if (!impl_->texts->Open(error)) return false;
  // A GPU window's back buffer is undefined after presenting, so any change redraws it whole there.
  impl_->renderer->SetPartialRedraw(software);

  if (options.audio) {
    std::string why;
    impl_->audioOpen = impl_->audio.StartQuietly(impl_->audioSubsystem, why);
    if (!impl_->audioOpen) Log::Warning("audio unavailable, playing silently: " + why);
  }

  if (!options.headless) {
    // A real device only for a player: automation runs never rumble and never open pages.
    std::string why;
    impl_->haptics = SdlHaptics::Open(why);
    if (impl_->haptics) {
      VibrationDevice::SetCurrent(impl_->haptics.get());
    } else {
      Log::Info("Vibration: " + why);
    }
    Device::SetOpenURLHook(OpenWithDesktop);
  }

  UpdateSize();
  RenderDevice::SetCurrent(impl_->renderer.get());
  // Logic's paint waits for the renderer's next frame from now on.
  RenderCommandQueue::Main().SetDeferred(true);
  if (impl_->audioOpen) AudioBackend::SetCurrent(&impl_->audio);
  Assets::SetImageDecoder(&impl_->decoder);
  return true;
}

SdlBackend::~SdlBackend() {
  if (impl_) {
    // Queued paint runs now, on this renderer, before its textures go.
    if (impl_->renderer && &RenderDevice::Current() == impl_->renderer.get()) RenderCommandQueue::Main().SetDeferred(false);
    if (&RenderDevice::Current() == impl_->renderer.get()) RenderDevice::SetCurrent(nullptr);
    if (&AudioBackend::Current() == &impl_->audio) AudioBackend::SetCurrent(nullptr);
    if (impl_->haptics && VibrationDevice::Current() == impl_->haptics.get()) VibrationDevice::SetCurrent(nullptr);
    impl_->haptics.reset();
    if (!options_.headless) Device::SetOpenURLHook(nullptr);
    Assets::SetImageDecoder(nullptr);
    impl_->renderer.reset();
    impl_->texts.reset();
    impl_->textures.reset();
    impl_->lanes.reset();
    impl_->audio.Close();
    if (impl_->audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (textInputOn_) SDL_StopTextInput();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (g_backendAlive) {
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
    g_backendAlive = false;
  }
}

SdlRenderer& SdlBackend::renderer() { return *impl_->renderer; }

DrawLanes& SdlBackend::drawLanes() { return *impl_->lanes; }

void SdlBackend::MakeDrawing() {
  // The offscreen surface is drawn on several lanes at once; a window's renderer draws alone.
  if (surface_) {
    const int count = options_.drawLanes > 0 ? options_.drawLanes : DrawLanes::DefaultCount();
    impl_->lanes = std::make_unique<DrawLanes>(renderer_, surface_, count);
    impl_->lanes->SetBandHeight(options_.laneRows);
  } else {
    impl_->lanes = std::make_unique<DrawLanes>(renderer_);
  }
  impl_->textures = std::make_unique<TextureCache>(*impl_->lanes);
  impl_->texts = std::make_unique<TextCache>(*impl_->lanes, options_.regularFont, options_.boldFont);
  impl_->renderer = std::make_unique<SdlRenderer>(*impl_->lanes, *impl_->textures, *impl_->texts);
}

bool SdlBackend::audioOpen() const { return impl_ && impl_->audioOpen; }

void SdlBackend::UpdateSize() {
  int w = 0, h = 0;
  if (surface_) {
    w = surface_->w;
    h = surface_->h;
  } else if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  if (w > 0 && h > 0) {
    pixelWidth_ = w;
    pixelHeight_ = h;
    Screen::SetResolution(w, h);
  }
}

bool SdlBackend::SetOffscreenSize(int width, int height, std::string& error) {
  if (!surface_) {
    error = "only the offscreen target can be resized by the game";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "the target size must be positive";
    return false;
  }
  // A software renderer draws into one surface for life: make both anew, keeping the caches.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  // The renderer's textures belong to it, so they go with it (after the paint queued for them).
  RenderCommandQueue::Main().Run(*impl_->renderer);
  if (&RenderDevice::Current() == impl_->renderer.get()) RenderDevice::SetCurrent(nullptr);
  impl_->renderer.reset();
  impl_->texts.reset();
  impl_->textures.reset();
  impl_->lanes.reset();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
  surface_ = s;
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    error = SDL_GetError();
    return false;
  }
  MakeDrawing();
  if (!impl_->texts->Open(error)) return false;
  RenderDevice::SetCurrent(impl_->renderer.get());
  UpdateSize();
  return true;
}

void SdlBackend::Install(FrameLoop& loop) {
  loop.onInput = [this]() {
    PumpEvents();
    Input::ProcessFrame();
  };
  loop.onRender = [this, &loop]() {
    if (!renderEnabled) {
      RenderCommandQueue::Main().Run(*impl_->renderer);  // paint still lands, frame by frame
      return;
    }
    Render(loop.scene());
    if (!pendingScreenshot_.empty() && !impl_->renderer->lastFrameDrew() && !impl_->renderer->partialRedraw()) {
      // Nothing changed, but a GPU back buffer no longer holds the last frame: draw it again to save it.
      impl_->renderer->InvalidateAll();
      Render(loop.scene());
    }
    if (!pendingScreenshot_.empty()) {
      std::string path;
      path.swap(pendingScreenshot_);
      screenshotError_.clear();
      SaveScreenshot(path, screenshotError_);
    }
    Present();
  };
}

void SdlBackend::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    Input::QueueCancelAll();
    mouseDown_ = false;
    impl_->fingers.clear();
  }
  if (onAppEvent) onAppEvent(paused ? AppEvent::Pause : AppEvent::Resume);
}

bool SdlBackend::PumpEvents() {
  int winW = 0, winH = 0;
  if (window_) SDL_GetWindowSize(window_, &winW, &winH);
  auto mouseToScreen = [&](int x, int y) -> Vec2 {
    float sx = winW > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(winW) : 1.0f;
    float sy = winH > 0 ? static_cast<float>(pixelHeight_) / static_cast<float>(winH) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(pixelHeight_) - static_cast<float>(y) * sy};
  };
  auto fingerToScreen = [&](float x, float y) -> Vec2 {
    return {x * static_cast<float>(pixelWidth_), (1.0f - y) * static_cast<float>(pixelHeight_)};
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        if (!quitRequested_) {
          quitRequested_ = true;
          if (onAppEvent) onAppEvent(AppEvent::Quit);
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateSize();
            presentWhole_ = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // The window system lost what the window showed (uncovered, mapped again): all of it is
            // handed over again, from the kept pixels.
            presentWhole_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            SetPaused(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false);
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
          mouseDown_ = true;
          Input::QueueFingerDown(Input::kMouseFingerId, mouseToScreen(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
          Input::QueueFingerMove(Input::kMouseFingerId, mouseToScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          Input::QueueFingerUp(Input::kMouseFingerId, mouseToScreen(e.button.x, e.button.y));
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) {
          int mx = 0, my = 0;
          SDL_GetMouseState(&mx, &my);
          float notches = static_cast<float>(e.wheel.y);
          if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
          Input::QueueWheel(mouseToScreen(mx, my), notches);
        }
        break;
      case SDL_FINGERDOWN: {
        int id = Input::LowestFreeFingerId();
        impl_->fingers[e.tfinger.fingerId] = id;
        Input::QueueFingerDown(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERMOTION: {
        auto it = impl_->fingers.find(e.tfinger.fingerId);
        if (it != impl_->fingers.end()) Input::QueueFingerMove(it->second, fingerToScreen(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        auto it = impl_->fingers.find(e.tfinger.fingerId);
        if (it != impl_->fingers.end()) {
          Input::QueueFingerUp(it->second, fingerToScreen(e.tfinger.x, e.tfinger.y));
          impl_->fingers.erase(it);
        }
        break;
      }
      case SDL_TEXTINPUT:
        EventSystem::DispatchText(e.text.text);
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode key = e.key.keysym.sym;
        Uint16 mod = e.key.keysym.mod;
        auto command = [this](KeyCommand k) {
          if (onKeyCommand) onKeyCommand(k);
        };
        if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT))) {
          if (!e.key.repeat) ToggleFullscreen();
        } else if (key == SDLK_q && (mod & KMOD_CTRL) && !e.key.repeat) {
          command(KeyCommand::Quit);
        } else if (InputField::focused()) {  // a field being typed in takes its editing keys
          if (key == SDLK_BACKSPACE) EventSystem::DispatchKey(EventSystem::Key::Backspace);
          else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) EventSystem::DispatchKey(EventSystem::Key::Enter);
          else if (key == SDLK_ESCAPE) EventSystem::DispatchKey(EventSystem::Key::Escape);
        } else if (e.key.repeat) {
        } else if (key == SDLK_ESCAPE) {
          command(KeyCommand::Back);
        } else if (key == SDLK_m && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
          command(KeyCommand::ToggleMusic);
        }
        break;
      }
      default:
        break;
    }
  }
  if (window_) {
    bool want = InputField::focused() != nullptr;
    if (want != textInputOn_) {
      if (want) SDL_StartTextInput();
      else SDL_StopTextInput();
      textInputOn_ = want;
    }
  }
  return !quitRequested_;
}

void SdlBackend::ToggleFullscreen() {
  if (!window_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::Warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  // Back in a window, at the size it had: without a window manager nothing else restores it.
  if (full && windowedWidth_ > 0 && windowedHeight_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  // The new size is the game's at once, so the layout and the camera follow in this very frame.
  UpdateSize();
  presentWhole_ = true;
}

void SdlBackend::Render(const Scene& scene) {
  UpdateSize();
  impl_->renderer->RenderFrame(scene, pixelWidth_, pixelHeight_);
}

void SdlBackend::Present() {
  if (!window_) return;
  const SdlRenderer& r = *impl_->renderer;
  if (!softwareWindow_) {
    // A frame that changed nothing is not presented: the window keeps showing the last one.
    if (r.lastFrameDrew()) SDL_RenderPresent(renderer_);
    return;
  }
  // The software renderer draws into the window's own pixels, which it keeps: only the rectangles the
  // frame drew go to the window system, and a frame that changed nothing sends nothing.
  if (!r.lastFrameDrew() && !presentWhole_) return;
  long long drawn = 0;
  impl_->presentRects.clear();
  for (const PixelBox& b : r.lastDrawn()) {
    drawn += b.Area();
    impl_->presentRects.push_back(b.ToSdl());
  }
  const bool part = !presentWhole_ && r.lastFrameDrew() && drawn < static_cast<long long>(pixelWidth_) * pixelHeight_;
  presentWhole_ = false;
  if (part) {
    SDL_RenderFlush(renderer_);
    if (SDL_UpdateWindowSurfaceRects(window_, impl_->presentRects.data(), static_cast<int>(impl_->presentRects.size())) == 0) return;
  }
  SDL_RenderPresent(renderer_);
}

Capture SdlBackend::ReadPixels() {
  Capture c;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  c.width = pixelWidth_;
  c.height = pixelHeight_;
  c.rgba.assign(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4, 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, c.rgba.data(), c.width * 4) != 0) {
    Log::Warning(std::string("cannot read pixels back: ") + SDL_GetError());
    c.rgba.assign(c.rgba.size(), 0);
  }
  SDL_SetRenderTarget(renderer_, previous);
  return c;
}

bool SdlBackend::SaveScreenshot(const std::string& pngPath, std::string& error) {
  Capture c = ReadPixels();
  if (c.width <= 0 || c.height <= 0) {
    error = "nothing has been drawn yet";
    return false;
  }
  return WritePng(c, pngPath, error);
}

Capture SdlBackend::RenderWorld(const Scene& scene, int width, int height) {
  Capture c;
  if (impl_->renderer->RenderWorld(scene, width, height, c.rgba)) {
    c.width = width;
    c.height = height;
  }
  return c;
}

bool SdlBackend::WritePng(const Capture& c, const std::string& pngPath, std::string& error) {
  std::vector<std::uint8_t> png;
  if (!EncodePng(c, png, error)) {
    error = "cannot write " + pngPath + ": " + error;
    return false;
  }
  return AtomicFile::Write(pngPath, png, error);
}

namespace {

// An SDL stream that appends what is written to a byte vector.
SDL_RWops* VectorWriter(std::vector<std::uint8_t>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* ops) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(ops->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* ops, Sint64, int whence) -> Sint64 {
    // libpng only writes forward; telling the position is all it asks.
    if (whence != RW_SEEK_CUR && whence != RW_SEEK_END) return SDL_SetError("cannot seek in a PNG being written");
    return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(ops->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(ops->hidden.unknown.data1);
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size * count);
    return count;
  };
  rw->close = [](SDL_RWops* ops) -> int {
    SDL_FreeRW(ops);
    return 0;
  };
  return rw;
}

}  // namespace

bool SdlBackend::EncodePng(const Capture& c, std::vector<std::uint8_t>& png, std::string& error) {
  png.clear();
  if (c.width <= 0 || c.height <= 0 || c.rgba.size() < static_cast<std::size_t>(c.width) * c.height * 4) {
    error = "no picture to encode";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(c.rgba.data()), c.width, c.height,
                                                      32, c.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_RWops* rw = s ? VectorWriter(png) : nullptr;
  if (!rw) {
    error = SDL_GetError();
    if (s) SDL_FreeSurface(s);
    return false;
  }
  const int rc = IMG_SavePNG_RW(s, rw, 1);
  SDL_FreeSurface(s);
  if (rc != 0) {
    error = IMG_GetError();
    png.clear();
    return false;
  }
  return true;
}

}  // namespace db::sdl
