// A whole level played the way --autoplay plays it (trace every outline, colour every area right,
// confirm), on the real play scene with the fixed 60 Hz step: game logic alone against the same run drawn
// into a 540 × 960 offscreen surface each frame, as `--render every` does. Counters give the simulated
// frames per second of real time and the 99th-percentile frame time, and for a drawn level the SVG
// rasters made, how many of them were rasterised (not taken back from the texture cache's pool) and
// the time making them took. The same level drawn at 1080 × 1920
// gives the 99th-percentile frame time of each stage (tracing, colouring) as a multiple of a memcpy of one
// frame measured in the same run; a frame of the play screen where nothing moves is compared with the
// same frame with drawing off. Also the cost of building the largest picture of the table into a
// playable level against instantiating its template alone. And the gallery: rendering every gallery
// picture's two thumbnails, and one picture's (what one frame pays while they are baked at start-up),
// against one fully redrawn play frame at 1080 × 1920; and the longest frame while the gallery list
// first opens against a typical play frame. And what a win's album entry costs (see album_add and
// album_thumbnail below). With DB_FRAME_RECORD set to a file name, the 1080 × 1920 level also writes one
// line per frame there (stage, time, what the renderer drew), to tell which frames are the heavy ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/options.h"
#include "app/picture_export.h"
#include "app/play_scene.h"
#include "play_session.h"
#include "game/level_collection.h"
#include "game/gallery_thumbnails.h"
#include "game/level_controller.h"
#include "game/script.h"
#include "presentation/loading_controller.h"
#include "platform/media/assets.h"
#include "platform/core/device.h"
#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/core/prefs.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "profile/album.h"
#include "profile/singleton_component.h"
#include "profile/user_data.h"

namespace db {
namespace {

using Clock = std::chrono::steady_clock;

// The window size the game opens with by default.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// A phone-sized frame, for the per-stage figures.
constexpr int kPhoneWidth = 1080;
constexpr int kPhoneHeight = 1920;

// The process state the binary prepares once: an offscreen backend (it also decodes the sprites), the
// assets, an in-memory store, the avatar folder. Each benchmark sets the surface size it draws at.
sdl::SdlBackend* Prepare(int width = kWidth, int height = kHeight) {
  static std::unique_ptr<sdl::SdlBackend> backend = [] {
    std::string error;
    sdl::BackendOptions o;
    o.headless = true;
    o.width = kWidth;
    o.height = kHeight;
    auto b = sdl::SdlBackend::Create(o, error);
    if (!b) std::fprintf(stderr, "%s\n", error.c_str());
    if (!Assets::LoadAll(AssetPaths::Defaults(), error)) std::fprintf(stderr, "%s\n", error.c_str());
    ResourceFolders::SetFolder("Avatar", std::filesystem::path(DefaultContentDir()) / "avatars");
    return b;
  }();
  if (backend && (backend->pixelWidth() != width || backend->pixelHeight() != height)) {
    std::string error;
    if (!backend->SetOffscreenSize(width, height, error)) std::fprintf(stderr, "%s\n", error.c_str());
  }
  return backend.get();
}

// Median time of copying one 32-bit frame of `width` × `height` pixels, in milliseconds: the floor any
// drawn frame is compared with.
double FrameMemcpyMs(int width, int height) {
  std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
  std::vector<double> ms;
  for (int i = 0; i < 41; ++i) {
    Clock::time_point t0 = Clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    a.swap(b);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The loading screen still covers the scene's start.
bool LoadingUp(Scene& scene) {
  Script* s = game_automation::FindScript(scene);
  return !s || !s->HasStarted() || (s->loadingController && s->loadingController->gameObject()->activeInHierarchy());
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// One line per frame of what the renderer did, as comma-separated values under a header.
class FrameRecord {
 public:
  explicit FrameRecord(const char* path) {
    if (!path || !*path) return;
    out_.open(path);
    if (!out_) {
      std::fprintf(stderr, "cannot write %s\n", path);
      return;
    }
    out_ << "frame,stage,ms,damage_rects,damaged_pixels,camera_moved,triangles,renderers,masked,"
            "masked_pixels,composite_pixels,composites_drawn,ui_items,rasters_made,rasterised,raster_ms\n";
  }
  void Add(const char* stage, double ms, const sdl::SdlRenderer::Stats& s) {
    if (!out_) return;
    out_ << frame_++ << ',' << stage << ',' << ms << ',' << s.damageRects << ',' << s.damagedPixels << ','
         << (s.cameraMoved ? 1 : 0) << ',' << s.triangles << ',' << s.renderers << ',' << s.masked << ','
         << s.maskedPixels << ',' << s.compositePixels << ',' << s.compositesDrawn << ',' << s.uiItems << ','
         << s.rastersMade << ',' << s.rasterised << ',' << s.rasterMs << '\n';
  }

 private:
  std::ofstream out_;
  int frame_ = 0;
};

// One level from a fresh scene to the win panel, frame by frame as the headless loop runs it.
void PlayOneLevel(benchmark::State& state, bool render, int width = kWidth, int height = kHeight) {
  sdl::SdlBackend* backend = Prepare(width, height);
  if (!backend) {
    state.SkipWithError("no offscreen backend");
    return;
  }
  std::vector<double> frameMs, traceMs, colourMs;
  double frames = 0.0, seconds = 0.0;
  double rastersMade = 0.0, rasterised = 0.0, rasterMs = 0.0;
  FrameRecord record(render && width == kPhoneWidth ? std::getenv("DB_FRAME_RECORD") : nullptr);
  for (auto _ : state) {
    Session session;
    Scene& scene = session.loop->scene();
    automation::Runner runner(*session.loop, nlohmann::json::array({{{"play_level", "right"}}}));
    session.loop->onInput = [&runner] {
      runner.BeforeFrame();
      Input::ProcessFrame();
    };
    if (render) session.loop->onRender = [backend, &scene] { backend->Render(scene); };
    Script* script = nullptr;
    Clock::time_point levelStart = Clock::now();
    while (!runner.finished() && scene.time().unscaledTime < 120.0) {
      if (!script) script = game_automation::FindScript(scene);
      // The stage of a frame where the player may draw: tracing the outlines or colouring the areas.
      bool tracing = script && script->canDraw && script->drawMode == DrawMode::Line;
      bool colouring = script && script->canDraw && script->drawMode == DrawMode::Color;
      Clock::time_point t0 = Clock::now();
      session.loop->Step();
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      frameMs.push_back(ms);
      if (tracing) traceMs.push_back(ms);
      if (colouring) colourMs.push_back(ms);
      const sdl::SdlRenderer::Stats& stats = backend->renderer().lastStats();
      record.Add(tracing ? "tracing" : colouring ? "colouring" : "other", ms, stats);
      if (render) {
        rastersMade += stats.rastersMade;
        rasterised += stats.rasterised;
        rasterMs += stats.rasterMs;
      }
      frames += 1.0;
    }
    seconds += std::chrono::duration<double>(Clock::now() - levelStart).count();
    if (runner.failed()) {
      state.SkipWithError(runner.error().c_str());
      return;
    }
  }
  state.counters["frames_per_level"] = frames / static_cast<double>(state.iterations());
  state.counters["sim_fps"] = seconds > 0.0 ? frames / seconds : 0.0;
  state.counters["p99_frame_ms"] = Percentile(frameMs, 0.99);
  state.counters["max_frame_ms"] = frameMs.empty() ? 0.0 : *std::max_element(frameMs.begin(), frameMs.end());
  if (render) {
    // SVG rasters made at new sizes, how many of them were rasterised (the rest came back from the
    // texture cache's pool), and the time making them took, per level.
    const double levels = static_cast<double>(state.iterations());
    state.counters["rasters_made"] = rastersMade / levels;
    state.counters["rasterised"] = rasterised / levels;
    state.counters["raster_ms"] = rasterMs / levels;
  }
  if (width == kPhoneWidth) {
    double memcpyMs = FrameMemcpyMs(width, height);
    double trace = Percentile(traceMs, 0.99), colour = Percentile(colourMs, 0.99);
    state.counters["memcpy_ms"] = memcpyMs;
    state.counters["p99_trace_ms"] = trace;
    state.counters["p99_colour_ms"] = colour;
    state.counters["p99_trace_x_memcpy"] = memcpyMs > 0.0 ? trace / memcpyMs : 0.0;
    state.counters["p99_colour_x_memcpy"] = memcpyMs > 0.0 ? colour / memcpyMs : 0.0;
  }
}

void BM_LevelLogicOnly(benchmark::State& state) { PlayOneLevel(state, false); }
BENCHMARK(BM_LevelLogicOnly)->Name("autoplay_level/baseline")->Unit(benchmark::kMillisecond);

void BM_LevelRendered(benchmark::State& state) { PlayOneLevel(state, true); }
BENCHMARK(BM_LevelRendered)->Name("autoplay_level/rendered_540x960")->Unit(benchmark::kMillisecond);

void BM_LevelRenderedPhone(benchmark::State& state) { PlayOneLevel(state, true, kPhoneWidth, kPhoneHeight); }
BENCHMARK(BM_LevelRenderedPhone)->Name("autoplay_level/rendered_1080x1920")->Unit(benchmark::kMillisecond)->Iterations(1);

// The play screen at 1080 × 1920 a few seconds after the loading screen handed over, with nobody
// touching it: the frame loop alone against the same frames drawn.
void IdlePlayScreen(benchmark::State& state, bool render) {
  sdl::SdlBackend* backend = Prepare(kPhoneWidth, kPhoneHeight);
  if (!backend) {
    state.SkipWithError("no offscreen backend");
    return;
  }
  Session session;
  Scene& scene = session.loop->scene();
  session.loop->onInput = [] { Input::ProcessFrame(); };
  session.loop->onRender = [backend, &scene] { backend->Render(scene); };
  // Past the loading screen, then a few seconds of the level.
  while (LoadingUp(scene) && scene.time().unscaledTime < 30.0) session.loop->Step();
  const double shownAt = scene.time().unscaledTime;
  while (scene.time().unscaledTime < shownAt + 3.0) session.loop->Step();
  if (!render) session.loop->onRender = nullptr;
  for (auto _ : state) session.loop->Step();
}

// Frames of the loading screen at 1080 × 1920 while its pen draws, drawn; a new scene whenever the
// screen has handed over.
void LoadingScreenFrames(benchmark::State& state) {
  sdl::SdlBackend* backend = Prepare(kPhoneWidth, kPhoneHeight);
  if (!backend) {
    state.SkipWithError("no offscreen backend");
    return;
  }
  std::unique_ptr<Session> session;
  auto fresh = [&] {
    session = std::make_unique<Session>();
    Scene& scene = session->loop->scene();
    session->loop->onInput = [] { Input::ProcessFrame(); };
    session->loop->onRender = [backend, &scene] { backend->Render(scene); };
    // Past the pause before the pen starts.
    while (scene.time().unscaledTime < 0.6) session->loop->Step();
  };
  fresh();
  for (auto _ : state) {
    if (!LoadingUp(session->loop->scene())) {
      state.PauseTiming();
      fresh();
      state.ResumeTiming();
    }
    session->loop->Step();
  }
}

void BM_IdleFrameLogicOnly(benchmark::State& state) { IdlePlayScreen(state, false); }
BENCHMARK(BM_IdleFrameLogicOnly)->Name("idle_play_frame_1080x1920/baseline")->Unit(benchmark::kMicrosecond);

void BM_IdleFrameRendered(benchmark::State& state) { IdlePlayScreen(state, true); }
BENCHMARK(BM_IdleFrameRendered)->Name("idle_play_frame_1080x1920/rendered")->Unit(benchmark::kMicrosecond);

// A drawn frame of the loading screen against a drawn frame of the play screen it hands over to.
BENCHMARK(BM_IdleFrameRendered)->Name("loading_frame_1080x1920/baseline")->Unit(benchmark::kMicrosecond);
void BM_LoadingFrame(benchmark::State& state) { LoadingScreenFrames(state); }
BENCHMARK(BM_LoadingFrame)->Name("loading_frame_1080x1920/loading_screen")->Unit(benchmark::kMicrosecond);

// The regular level with the most outline and colour splines.
int LargestLevel(Scene& scene, const LevelCollection& table) {
  int best = 1;
  std::size_t bestCount = 0;
  for (std::size_t i = 0; i < table.levelTemplates.size(); ++i) {
    GameObject* obj = scene.Instantiate(table.levelTemplates[i]);
    auto* level = obj->GetComponent<LevelController>();
    std::size_t count = level->outlineSplines.size() + level->colorSplines.size() + level->decorOutlineSplines.size();
    if (count > bestCount) {
      bestCount = count;
      best = static_cast<int>(i) + 1;
    }
    scene.DestroyImmediate(obj);
  }
  return best;
}

void LoadLargest(benchmark::State& state, bool full) {
  if (!Prepare()) {
    state.SkipWithError("no offscreen backend");
    return;
  }
  Session session;
  Script* script = game_automation::FindScript(session.loop->scene());
  session.loop->Step();
  const int level = LargestLevel(session.loop->scene(), *script->levelCollection);
  UserData::current->level = level;
  const Prefab* prefab = script->levelCollection->GetLevelTemplate(level, false);
  for (auto _ : state) {
    if (full) {
      script->StopAllRoutines();
      script->ClearLevel();
      script->LoadLevel();
    } else {
      GameObject* obj = session.loop->scene().Instantiate(*prefab);
      session.loop->scene().DestroyImmediate(obj);
    }
    session.loop->scene().EndFrame();  // the cleared objects go at the end of a frame
  }
  state.counters["level"] = level;
  if (full) {
    state.counters["outlines"] = static_cast<double>(script->masterOutlineInstances.size());
    state.counters["areas"] = static_cast<double>(script->colorAreaInstances.size());
  }
}

void BM_InstantiateLargestPicture(benchmark::State& state) { LoadLargest(state, false); }
BENCHMARK(BM_InstantiateLargestPicture)->Name("load_largest_picture/baseline")->Unit(benchmark::kMicrosecond);

void BM_LoadLargestPicture(benchmark::State& state) { LoadLargest(state, true); }
BENCHMARK(BM_LoadLargestPicture)->Name("load_largest_picture/load_level")->Unit(benchmark::kMicrosecond);

// ---- the gallery ----

// A play screen at 1080 × 1920 a moment after the loading screen, its thumbnails long baked.
struct GallerySession : Session {
  sdl::SdlBackend* backend = Prepare(kPhoneWidth, kPhoneHeight);
  GalleryThumbnails* thumbnails = nullptr;

  GallerySession() {
    Scene& scene = loop->scene();
    loop->onInput = [] { Input::ProcessFrame(); };
    loop->onRender = [this, &scene] {
      backend->Render(scene);
      SDL_RenderFlush(backend->sdlRenderer());
    };
    // Past the loading screen, and a moment more.
    const automation::Condition* loaded = automation::Registry::FindCondition("loading_done");
    while (scene.time().unscaledTime < 30.0 && !(loaded && (*loaded)())) loop->Step();
    const double settled = scene.time().unscaledTime + 1.0;
    while (scene.time().unscaledTime < settled) loop->Step();
    thumbnails = scene.FindFirst<GalleryThumbnails>(true);
  }
};

void BM_PlayFrameRedrawn(benchmark::State& state) {
  GallerySession g;
  for (auto _ : state) {
    g.backend->renderer().InvalidateAll();
    g.loop->Step();
  }
}
BENCHMARK(BM_PlayFrameRedrawn)->Name("gallery_thumbnails/baseline")->Unit(benchmark::kMillisecond);

// Renders `pictures` pictures' thumbnails (all when 0) from scratch, as for a table never seen before.
void BakeThumbnails(benchmark::State& state, int pictures) {
  GallerySession g;
  if (!g.thumbnails || !g.backend) {
    state.SkipWithError("no thumbnails or backend");
    return;
  }
  const std::shared_ptr<const LevelCollection> table = g.thumbnails->levelCollection;
  for (auto _ : state) {
    g.thumbnails->levelCollection = std::make_shared<LevelCollection>(*table);
    if (pictures == 0) {
      g.thumbnails->BakeAll();
    } else {
      for (int i = 0; i < pictures; ++i) g.thumbnails->BakeNext();
    }
    SDL_RenderFlush(g.backend->sdlRenderer());
  }
  state.counters["pictures"] = pictures == 0 ? g.thumbnails->pictureCount() : pictures;
  g.thumbnails->levelCollection = table;
  g.thumbnails->BakeAll();
}

void BM_BakeAllThumbnails(benchmark::State& state) { BakeThumbnails(state, 0); }
BENCHMARK(BM_BakeAllThumbnails)->Name("gallery_thumbnails/all_pictures")->Unit(benchmark::kMillisecond);
void BM_BakeOnePicture(benchmark::State& state) { BakeThumbnails(state, 1); }
BENCHMARK(BM_BakeOnePicture)->Name("gallery_thumbnails/one_picture")->Unit(benchmark::kMillisecond);

// The time is one frame: a typical (fully redrawn) frame of the play screen, the baseline, or the longest
// of the frames from the tap on the gallery button until the list has finished sliding in. One session,
// as in the game, where the list opens in the scene that baked the thumbnails.
void GalleryOpening(benchmark::State& state, bool open) {
  for (auto _ : state) {
    GallerySession g;
    Scene& scene = g.loop->scene();
    double longest = 0.0;
    if (open) {
      automation::Runner runner(*g.loop, nlohmann::json::array({{{"tap", "rectTransformGallery"}},
                                                                {{"until", "gallery_shown"}}}));
      g.loop->onInput = [&runner] {
        runner.BeforeFrame();
        Input::ProcessFrame();
      };
      while (!runner.finished() && scene.time().unscaledTime < 10.0) {
        Clock::time_point t0 = Clock::now();
        g.loop->Step();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
      }
      if (runner.failed()) {
        state.SkipWithError(runner.error().c_str());
        return;
      }
    } else {
      std::vector<double> frames;
      for (int i = 0; i < 45; ++i) {
        g.backend->renderer().InvalidateAll();
        Clock::time_point t0 = Clock::now();
        g.loop->Step();
        frames.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
      }
      longest = Percentile(frames, 0.5);
    }
    state.SetIterationTime(longest);
  }
}

void BM_TypicalFrame(benchmark::State& state) { GalleryOpening(state, false); }
BENCHMARK(BM_TypicalFrame)->Name("gallery_open/baseline")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
void BM_LongestOpeningFrame(benchmark::State& state) { GalleryOpening(state, true); }
BENCHMARK(BM_LongestOpeningFrame)->Name("gallery_open/longest_frame")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The album at a win. What a win already writes, the profile in one durable transaction on a store on
// disk, against the album's new row (a real thumbnail, level 1's) written the same way; the counters give
// the thumbnail's bytes and the store file's growth per entry. And the thumbnail itself: drawing the won
// level's world at 256 px and encoding it as PNG, against one whole frame of the win at 540 x 960.
struct AlbumDisk {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("doodlebloom-album-bench-" + std::to_string(::getpid()));
  std::shared_ptr<Prefs> store;
  AlbumDisk() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    store = Prefs::Open(dir / "prefs.sqlite3");
    store->SetString("user_data", R"({"level":12,"currentPencil":1,"stepBeginGallery":[0,3,0,0,2],"rated":false})");
    store->Save();
  }
  ~AlbumDisk() {
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

// Level 1 won in a fresh session, drawn once; the session stays for the frames that follow.
struct WonLevel {
  sdl::SdlBackend* backend = Prepare(kWidth, kHeight);
  Session session;
  bool won = false;
  WonLevel() {
    if (!backend) return;
    Scene& scene = session.loop->scene();
    automation::Runner runner(*session.loop, nlohmann::json::array({{{"play_level", "right"}}, {{"wait", 1.0}}}));
    session.loop->onInput = [&runner] {
      runner.BeforeFrame();
      Input::ProcessFrame();
    };
    while (!runner.finished() && scene.time().unscaledTime < 120.0) session.loop->Step();
    session.loop->onInput = [] { Input::ProcessFrame(); };
    won = !runner.failed() && Album::Shared().Count() > 0;
    if (won) backend->Render(scene);
  }
  std::vector<std::uint8_t> Thumbnail() {
    // As the game draws it after the win's frame: framed alone on white.
    std::vector<std::uint8_t> png;
    std::string error;
    Scene& scene = session.loop->scene();
    PictureExport::DrawFramed(
        scene, PictureExport::kThumbnailSide,
        [&](int w, int h) {
          sdl::Capture c = backend->RenderWorld(scene, w, h);
          return c.width > 0 && sdl::SdlBackend::EncodePng(c, png, error);
        },
        error);
    return png;
  }
};

void BM_AlbumProfileSave(benchmark::State& state) {
  AlbumDisk disk;
  int n = 0;
  for (auto _ : state) {
    disk.store->SetString("user_data", R"({"level":)" + std::to_string(12 + (++n % 2)) + "}");
    disk.store->Save();
  }
}
BENCHMARK(BM_AlbumProfileSave)->Name("album_add/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlbumRowSave(benchmark::State& state) {
  std::vector<std::uint8_t> png;
  {
    WonLevel level;
    if (!level.won) {
      state.SkipWithError("level 1 was not won");
      return;
    }
    png = level.Thumbnail();
  }
  AlbumDisk disk;
  Album& album = Album::Of(*disk.store);
  const auto before = std::filesystem::file_size(disk.dir / "prefs.sqlite3");
  for (auto _ : state) {
    AlbumEntry entry;
    entry.index = 1;
    entry.accuracy = 1.0f;
    entry.date = DateTime::UtcNow();
    entry.thumbnail = png;
    album.Add(std::move(entry));
    disk.store->Save();
  }
  const auto after = std::filesystem::file_size(disk.dir / "prefs.sqlite3");
  state.counters["thumbnail_bytes"] = static_cast<double>(png.size());
  state.counters["file_bytes_per_entry"] =
      static_cast<double>(after - before) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_AlbumRowSave)->Name("album_add/entry_row")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlbumWinFrame(benchmark::State& state) {
  WonLevel level;
  if (!level.won) {
    state.SkipWithError("level 1 was not won");
    return;
  }
  Scene& scene = level.session.loop->scene();
  for (auto _ : state) {
    level.backend->renderer().InvalidateAll();
    level.backend->Render(scene);
  }
}
BENCHMARK(BM_AlbumWinFrame)->Name("album_thumbnail/baseline")->Unit(benchmark::kMillisecond);

void BM_AlbumThumbnail(benchmark::State& state) {
  WonLevel level;
  if (!level.won) {
    state.SkipWithError("level 1 was not won");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) bytes = level.Thumbnail().size();
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AlbumThumbnail)->Name("album_thumbnail/draw_and_encode")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace db
