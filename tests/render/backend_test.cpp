// The backend as a whole: the window target on a virtual display, headless audio through the dummy
// driver, start-up asset checks through the real decoders, screenshots, input from SDL events.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <cstdlib>
#include <functional>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/media/assets.h"
#include "platform/media/audio.h"
#include "platform/core/device.h"
#include "platform/media/ui.h"
#include "platform/sdl/sdl_renderer.h"
#include "play_scene.h"
#include "render_fixture.h"
#include "virtual_display.h"

namespace db::test {
namespace {

namespace fs = std::filesystem;

// A test of the window target: a virtual display of its own as DISPLAY for the test's length (skipped
// where none can be started), and the window backend opened on it.
class WindowTarget : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp, and the test body does not run, but TearDown still does, so
  // TearDown has to cope with a display that never started.
  void SetUp() override {
    if (VirtualDisplay::Executable().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it)";
    if (!xvfb_.Start()) GTEST_SKIP() << "Xvfb is installed but no virtual display could be started";
    // The value is copied into a string of its own, because the pointer from getenv may stop being
    // valid once setenv changes the variable.
    const char* old = std::getenv("DISPLAY");
    oldDisplay_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("DISPLAY", xvfb_.display().c_str(), 1);
  }
  void TearDown() override {
    // An empty display name means SetUp skipped before it touched DISPLAY, so there is nothing to
    // put back.
    if (xvfb_.display().empty()) return;
    // A variable that was not set before is removed rather than set to an empty string, which
    // other code could tell apart from an unset one.
    if (oldDisplay_) ::setenv("DISPLAY", oldDisplay_->c_str(), 1);
    else ::unsetenv("DISPLAY");
  }
  // Returns null and fills `error` on failure, so callers assert on the pointer before using it.
  // Audio stays off: these tests look at pixels and input only. KeepGlDriverLoaded has to come
  // before Create to be in effect while the window is opened.
  static std::unique_ptr<sdl::SdlBackend> OpenWindow(std::string& error) {
    VirtualDisplay::KeepGlDriverLoaded();
    sdl::BackendOptions o;
    o.headless = false;
    o.audio = false;
    return sdl::SdlBackend::Create(o, error);
  }

 private:
  VirtualDisplay xvfb_;
  std::optional<std::string> oldDisplay_;
};

TEST_F(WindowTarget, OpensOnAVirtualDisplayAndPresentsAFrame) {
  // Declared outside the block so that the pixels outlive the window backend. The block's end
  // destroys that backend, which has to happen before the Stage below makes its own: only one
  // backend may exist at a time.
  sdl::Capture windowFrame;
  {
    std::string error;
    auto backend = OpenWindow(error);
    ASSERT_TRUE(backend) << error;
    ASSERT_NE(backend->window(), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(backend->window(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(SDL_GetWindowFlags(backend->window()) & SDL_WINDOW_RESIZABLE);
    // Screen sizes count pixels, not window units; the two differ on a high-DPI display.
    EXPECT_EQ(Screen::width(), backend->pixelWidth());

    Scene scene;
    auto* cam = scene.CreateObject("cam")->AddComponent<Camera>();
    cam->orthographicSize = 100;
    cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    GameObject* c = scene.CreateObject("Canvas");
    c->AddComponent<Canvas>();
    GameObject* box = CreateUIObject(scene, "box", c);
    // At 540 × 960 the 1080 × 1920 reference canvas is scaled by 0.5, so this box covers the
    // middle 100 × 100 pixels and leaves the pixel at (10, 10) to the background: 0.2, 0.4 and 0.8
    // of 255 are 51, 102 and 204.
    box->GetComponent<RectTransform>()->sizeDelta = {200, 200};
    box->AddComponent<Image>()->color = {1, 1, 0, 1};

    FrameLoop loop;
    backend->Install(loop);
    backend->PumpEvents();
    backend->Render(scene);
    // Read before Present, since the contents of a back buffer cannot be relied on after it.
    sdl::Capture img = backend->ReadPixels();
    backend->Present();
    ASSERT_EQ(img.width, backend->pixelWidth());
    EXPECT_TRUE(Near(img.AtScreen(10, 10), {51, 102, 204}, 2));
    EXPECT_TRUE(Near(img.AtScreen(img.width / 2, img.height / 2), {255, 255, 0}, 2));
    // Frames keep coming after a present.
    for (int i = 0; i < 3; ++i) {
      backend->Render(scene);
      backend->Present();
    }
    // This read follows a Present, so only the size is checked, not the colours.
    img = backend->ReadPixels();
    EXPECT_EQ(img.width, backend->pixelWidth());

    // A click of the left mouse button arrives as finger 0 in screen pixels, y up.
    SDL_Event down{};
    // SDL gives mouse positions in window units with y down, and the window ID ties the event to
    // this window.
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.which = 0;
    down.button.x = 100;
    down.button.y = 900;
    down.button.windowID = SDL_GetWindowID(backend->window());
    SDL_PushEvent(&down);
    // Two stages: PumpEvents takes the event out of SDL's queue, then ProcessFrame makes it the
    // current frame's touch.
    backend->PumpEvents();
    Input::ProcessFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    // Pixels per window unit. Where both sizes are 540 × 960 it is 1, and the click at y = 900
    // from the top becomes 960 - 900 = 60 from the bottom.
    float sx = static_cast<float>(backend->pixelWidth()) / 540.0f;
    EXPECT_NEAR(t.position.x, 100 * sx, 1.0f);
    EXPECT_NEAR(t.position.y, backend->pixelHeight() - 900 * sx, 1.0f);
    // No button-up was sent, so without this the finger would stay down for whatever reads Input
    // next.
    Input::Reset();

    // The play scene comes out the same as on the offscreen target, up to filtering at edges.
    std::string loadError;
    // The assets stay loaded past the end of this block, for the second build of the play scene
    // offscreen.
    ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), loadError)) << loadError;
    Scene playScene;
    PlayScene play;
    play.Build(playScene);
    backend->Render(playScene);
    windowFrame = backend->ReadPixels();
    backend->Present();
    std::printf("window renderer: %s\n", Device::GraphicsDeviceName().c_str());
  }
  if (windowFrame.width != 540 || windowFrame.height != 960) return;  // a high-DPI display: not comparable
  Stage offscreen(540, 960);
  // The Stage brings a camera of its own. It goes before the play scene is built, so that the
  // scene is drawn with the same objects as on the window, where it was built into an empty Scene.
  offscreen.scene.DestroyImmediate(offscreen.camera->gameObject());
  PlayScene play;
  play.Build(offscreen.scene);
  sdl::Capture ref = offscreen.Render();
  double total = 0;
  int far = 0;
  // Each pixel counts by its largest difference in red, green or blue; alpha is left out. For
  // example (10, 20, 30) against (12, 70, 30) gives 50, which adds 50 to the total and, being
  // above 48, one to `far`. Indexing both buffers with `i` relies on the size check above.
  for (std::size_t i = 0; i < ref.rgba.size(); i += 4) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(ref.rgba[i + k] - windowFrame.rgba[i + k]));
    total += d;
    if (d > 48) ++far;
  }
  double pixels = static_cast<double>(ref.rgba.size() / 4);
  std::printf("window vs offscreen: mean %.2f, far %.4f\n", total / pixels, far / pixels);
  EXPECT_LT(total / pixels, 4.0) << "mean difference per pixel";
  // Of the 540 × 960 = 518400 pixels, fewer than 10368 may be far off. The mean catches a slight
  // shift over the whole picture, this share catches a small part that is plainly wrong.
  EXPECT_LT(far / pixels, 0.02) << "share of pixels that differ a lot";
  Assets::Clear();
}

// The save button's path on a window: the screen's frame has been presented (a window's back buffer is
// gone then), the picture is drawn at another size, and the frame drawn again for the card still holds
// what a camera that keeps the previous frame drew over.
TEST_F(WindowTarget, AFrameDrawnAgainAfterThePictureKeepsWhatADepthOnlyCameraDrawsOver) {
  {
    std::string error;
    auto backend = OpenWindow(error);
    ASSERT_TRUE(backend) << error;
    const int w = backend->pixelWidth(), h = backend->pixelHeight();

    Scene scene;
    auto* cam = scene.CreateObject("cam")->AddComponent<Camera>();
    cam->orthographicSize = static_cast<float>(h) * 0.5f;  // one unit, one pixel
    cam->backgroundColor = {0, 0, 1, 1};
    GameObject* box = scene.CreateObject("box");
    // The box is 20 pixels wide and is drawn at -50 and later at 50, so the two places do not
    // overlap and the centre stays background in between.
    box->AddComponent<MeshFilter>()->mesh = Quad(-10, -10, 10, 10);
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(Solid(ShaderKind::UnlitTexture, {1, 0, 0, 1}));
    box->transform().localPosition = {-50, 0, 0};
    // Frames as the game loop draws them: each one presented.
    backend->Render(scene);
    backend->Present();
    // From here the camera no longer clears colour, so the second frame has to show the box at its
    // old place, kept from the first, as well as at its new one.
    cam->clearFlags = CameraClearFlags::DepthOnly;
    box->transform().localPosition = {50, 0, 0};
    backend->Render(scene);
    const sdl::Capture before = backend->ReadPixels();
    backend->Present();
    auto at = [&](const sdl::Capture& img, int x) { return img.AtScreen(w / 2 + x, h / 2); };
    ASSERT_TRUE(Near(at(before, -50), {255, 0, 0}, 0)) << "the kept frame shows the box where it was";

    // The picture is drawn with a full clear, as it has no previous frame to keep. The flag goes
    // back to DepthOnly before the screen is drawn again, or that frame would wipe the old box and
    // the test would prove nothing.
    cam->clearFlags = CameraClearFlags::SolidColor;
    const sdl::Capture picture = backend->RenderWorld(scene, 2048, 1024);
    cam->clearFlags = CameraClearFlags::DepthOnly;
    ASSERT_EQ(picture.width, 2048) << SDL_GetError();
    EXPECT_EQ(Screen::width(), w) << "the screen's size is back";

    // The scene has not changed since `before`, so a renderer that redraws only changes could skip
    // the work. This forces the whole frame to be drawn again.
    backend->renderer().InvalidateAll();
    backend->Render(scene);
    const sdl::Capture again = backend->ReadPixels();
    backend->Present();
    EXPECT_TRUE(Near(at(again, -50), {255, 0, 0}, 0)) << "the kept frame survives the picture";
    EXPECT_TRUE(Near(at(again, 50), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(at(again, 0), {0, 0, 255}, 0));
    // Byte for byte over the whole frame, alpha included; the three samples above only make a
    // failure easier to read.
    EXPECT_EQ(again.rgba, before.rgba);
  }
}

// What the window system shows of the window, read back from the X server by ImageMagick's import.
std::optional<sdl::Capture> ShownOnDisplay(SDL_Window* window, const std::string& display) {
  // SDL reads the version in this struct to learn which layout the caller was built with, so it
  // must be filled in before the call.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // The command below needs an X11 window number, so under another window system there is no
  // result. Callers treat nullopt as "cannot be read back" and skip instead of failing.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  // The process ID keeps test processes running at the same time from writing to the same file.
  const fs::path png = fs::temp_directory_path() / ("db-window-" + std::to_string(::getpid()) + ".png");
  const std::string cmd = "import -display " + display + " -window " + std::to_string(info.info.x11.window) + " " +
                          png.string() + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  // IMG_Load has read the whole file by now, so it can go at once, whether or not it decoded.
  fs::remove(png);
  if (!raw) return std::nullopt;
  // RGBA32 means the bytes lie in memory as red, green, blue, alpha on every machine, the order
  // that Capture's `rgba` is compared in.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  sdl::Capture c;
  c.width = s->w;
  c.height = s->h;
  for (int y = 0; y < s->h; ++y) {
    // Rows are found by pitch, which may be larger than width × 4; copying row by row leaves such
    // padding out of the capture.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    c.rgba.insert(c.rgba.end(), row, row + s->w * 4);
  }
  SDL_FreeSurface(s);
  return c;
}

// A software window hands over only the rectangles each frame drew: what the window system shows is
// still the whole frame, after frames that changed a small part, one that changed nothing and an
// exposure.
TEST_F(WindowTarget, ShowsEveryFrameWhenOnlyTheDrawnRectanglesAreHandedOver) {
  if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's import is missing";
  std::string error;
  auto backend = OpenWindow(error);
  ASSERT_TRUE(backend) << error;
  if (!backend->renderer().partialRedraw()) GTEST_SKIP() << "the window is drawn by a GPU, whole each frame";
  Scene scene;
  auto* cam = scene.CreateObject("cam")->AddComponent<Camera>();
  cam->orthographicSize = static_cast<float>(backend->pixelHeight()) * 0.5f;
  cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
  GameObject* box = scene.CreateObject("box");
  box->AddComponent<MeshFilter>()->mesh = Quad(-20, -20, 20, 20);
  auto colour = Solid(ShaderKind::UnlitTexture, {1, 1, 0, 1});
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(colour);
  // The order matters: events first, so that a pushed exposure reaches the backend before the
  // frame is drawn, and the read before Present.
  auto frame = [&] {
    backend->PumpEvents();
    backend->Render(scene);
    sdl::Capture drawn = backend->ReadPixels();
    backend->Present();
    return drawn;
  };
  // The first frame has nothing to build on and is drawn whole, so it stays outside the damage
  // check below.
  frame();
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on each other: the box turns red at the place the first step moved it to.
  const Step steps[] = {
      {"the box moves", [&] { box->transform().localPosition = {60, 30, 0}; }},
      {"the box turns red", [&] { colour->SetMainColor({1, 0, 0, 1}); }},
      {"nothing changes", [] {}},
      {"the window is exposed",
       [&] {
         // A made-up exposure: the X server did not really lose the contents, but the backend gets
         // the same event as if it had. The next call to `frame` pumps it.
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_EXPOSED;
         e.window.windowID = SDL_GetWindowID(backend->window());
         SDL_PushEvent(&e);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    sdl::Capture drawn = frame();
    // With one unit per pixel the box is 40 × 40. Moving it by (60, 30) touches two such squares,
    // and even a rectangle around both is only 100 × 70 = 7000 pixels, well under 40000; a whole
    // 540 × 960 window would be far over.
    EXPECT_LT(backend->renderer().lastStats().damagedPixels, 200 * 200) << "a small part is drawn, or none";
    std::optional<sdl::Capture> shown = ShownOnDisplay(backend->window(), std::getenv("DISPLAY"));
    if (!shown) GTEST_SKIP() << "the window cannot be read back from the display";
    ASSERT_EQ(shown->width, drawn.width);
    ASSERT_EQ(shown->height, drawn.height);
    // No tolerance: a rectangle that was drawn but not handed over would leave old pixels on the
    // display.
    EXPECT_EQ(PixelsApart(*shown, drawn, 0), 0);
  }
}

TEST(HeadlessAudio, SoundsDecodeAndPlayThroughTheDummyDriver) {
  Stage stage(64, 64, /*audio=*/true);
  ASSERT_TRUE(stage.backend->audioOpen());
  std::string error;
  // Loading comes after the Stage is made, because the Stage installs the decoders that the files
  // need.
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  AudioClipPtr pop = Assets::GetSound("pop");
  ASSERT_TRUE(pop);
  EXPECT_NEAR(pop->length, 0.2f, 0.01f);
  EXPECT_NEAR(Assets::GetSound("music_loop")->length, 20.0f, 0.05f);

  auto* src = stage.scene.CreateObject("music")->AddComponent<AudioSource>();
  src->clip = Assets::GetSound("music_loop");
  src->loop = true;
  src->outputAudioMixerGroup = AudioMixer::Main().FindGroup("Master/Music");
  // The calls below check the state the source reports, without waiting for sound: paused counts
  // as not playing, and UnPause resumes without another Play.
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  Assets::Clear();
}

TEST(StartUpAssets, AMissingOrBrokenFileStopsLoadingWithOneLineNamingIt) {
  fs::path dir = fs::temp_directory_path() / ("db_assets_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  fs::create_directories(dir / "sounds");
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(dir / "sprites" / "good.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>";
  }
  Stage stage(32, 32);  // installs the SDL decoders
  AssetPaths paths{dir / "sprites", dir / "sounds"};
  std::string error;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::vector<std::string> sprites;
    // Empty when loading must succeed; otherwise text that the error has to contain.
    std::string wantInError;
  };
  // The cases share one directory and run in order, each changing the files the last one left. The
  // broken SVG is not in its case's list of required names, yet it fails the load: the list adds a
  // check for missing files, while files found in the directories are decoded anyway.
  const Case cases[] = {
      {"all present", [] {}, {"good"}, ""},
      {"a required sprite is missing", [] {}, {"good", "lock"}, (dir / "sprites" / "lock.svg").string()},
      {"an SVG that does not decode",
       [&] { std::ofstream(dir / "sprites" / "broken.svg") << "<svg width=\"8\" height=\"8\"><path d=\"M 0 0 L"; },
       {"good"}, "broken.svg"},
      {"a sound that is not a WAV", [&] {
         // The last case's broken SVG has to go first, or the load would stop at it and name the
         // wrong file.
         fs::remove(dir / "sprites" / "broken.svg");
         std::ofstream(dir / "sounds" / "pop.wav") << "not a wave";
       },
       {"good"}, "pop.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    error.clear();
    bool ok = Assets::LoadAll(paths, c.sprites, {}, error);
    if (c.wantInError.empty()) {
      EXPECT_TRUE(ok) << error;
      EXPECT_TRUE(Assets::HasSprite("good"));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.wantInError), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
      // The first case did load "good", so this also shows that a failed load drops what an
      // earlier one had loaded.
      EXPECT_FALSE(Assets::HasSprite("good")) << "nothing is kept after a failure";
    }
  }
  Assets::Clear();
  fs::remove_all(dir);
}

// Start-up decodes the sprites on several threads at once; the file it names is still the first bad one in
// file order, and every good one loads.
TEST(StartUpAssets, ManyFilesDecodedAtOnceNameTheFirstBrokenOneInOrder) {
  fs::path dir = fs::temp_directory_path() / ("db_assets_many_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  fs::create_directories(dir / "sounds");
  std::vector<std::string> names;
  for (int i = 0; i < 64; ++i) {
    // Counting from 100 gives every name three digits, s100 to s163, so alphabetical order is also
    // numeric order.
    std::string name = "s" + std::to_string(100 + i);
    names.push_back(name);
    std::ofstream(dir / "sprites" / (name + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><circle cx=\"4\" cy=\"4\" r=\""
        << 1 + i % 3 << "\"/></svg>";
  }
  Stage stage(32, 32);  // installs the SDL decoders
  AssetPaths paths{dir / "sprites", dir / "sounds"};
  std::string error;
  ASSERT_TRUE(Assets::LoadAll(paths, names, {}, error)) << error;
  for (const std::string& name : names) EXPECT_TRUE(Assets::HasSprite(name)) << name;

  const char* broken = "<svg width=\"8\" height=\"8\"><path d=\"M 0 0 L";
  // In file order s140_broken comes after s140 and before s141, well ahead of s160_broken, so it
  // is the one to be named. Neither is in `names`.
  std::ofstream(dir / "sprites" / "s140_broken.svg") << broken;
  std::ofstream(dir / "sprites" / "s160_broken.svg") << broken;
  // Thread timing differs from run to run, so a mistake in the order might show only sometimes;
  // several rounds make it likelier to be caught.
  for (int round = 0; round < 5; ++round) {
    error.clear();
    EXPECT_FALSE(Assets::LoadAll(paths, names, {}, error));
    EXPECT_NE(error.find("s140_broken.svg"), std::string::npos) << error;
    EXPECT_FALSE(Assets::HasSprite("s100")) << "nothing is kept after a failure";
  }
  Assets::Clear();
  fs::remove_all(dir);
}

TEST(Screenshot, SavesTheOffscreenFrameAsPng) {
  Stage stage(40, 30);
  stage.camera->backgroundColor = {1, 0, 0, 1};
  stage.Render();
  fs::path png = fs::temp_directory_path() / ("db_shot_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(stage.backend->SaveScreenshot(png.string(), error)) << error;
  std::ifstream in(png, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG file starts with one non-text byte and then the letters "PNG", hence the offset of 1.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  // Saving into a directory that does not exist must return false and name the path, not fail
  // silently.
  EXPECT_FALSE(stage.backend->SaveScreenshot("/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  fs::remove(png);
}

TEST(BackendLifetime, OneAtATimeAndTexturesOutliveIt) {
  // Taken before any backend exists and held through both, so the same texture object meets two
  // renderers.
  auto rt = RenderTexture::GetTemporary(64, 64);
  {
    Stage stage(32, 32);
    std::string error;
    sdl::BackendOptions o;
    o.headless = true;
    // The Stage above owns the live backend, so a second one is refused with an error instead of
    // replacing it.
    EXPECT_FALSE(sdl::SdlBackend::Create(o, error));
    EXPECT_NE(error.find("already"), std::string::npos);
    // Drawing into the texture here makes the first renderer create its own storage for it.
    // Without this step there would be no old handle for the second one to trip over.
    RenderDevice::Current().SetRenderTarget(rt.get());
    RenderDevice::Current().ClearRenderTarget(false, true, {0, 1, 0, 1});
    RenderDevice::Current().SetRenderTarget(nullptr);
  }
  // The pooled texture still holds a handle of the dead renderer; a new backend must not use it.
  Stage stage;
  RenderDevice::Current().SetRenderTarget(rt.get());
  // Blue, where the first renderer left green, so the colour read at the end tells which clear is
  // shown.
  RenderDevice::Current().ClearRenderTarget(false, true, {0, 0, 1, 1});
  RenderDevice::Current().SetRenderTarget(nullptr);
  auto show = std::make_shared<Material>(ShaderKind::UnlitTexture, "show");
  show->SetMainTexture(rt);
  stage.AddMesh("q", Quad(-50, -50, 50, 50), show);
  sdl::Capture img = stage.Render();
  // The quad spans -50 to 50 around the centre of the picture, which is where this pixel lies.
  EXPECT_TRUE(Near(img.AtScreen(100, 100), {0, 0, 255}, 2));
  RenderTexture::ReleaseTemporary(rt);
}

}  // namespace
}  // namespace db::test
