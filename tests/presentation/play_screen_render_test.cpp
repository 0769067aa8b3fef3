// Renders the play screen headless — colouring with three colours offered, and the win card after a
// level — on a phone and a tablet screen, checks that the picture lands where the layout wants it and
// keeps the frames as PNG files (in the build tree, and in $DB_SCREENSHOT_DIR when that is set).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/assets.h"
#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/sdl/sdl_backend.h"
#include "screens/play_ui_builder.h"

namespace db {
namespace {

constexpr Rgba kSun{1.0f, 0.82f, 0.25f, 1.0f};

// A stand-in for a finished picture about 150 units across: a sun with rays and an inked outline.
void BuildPicture(Scene& scene) {
  GameObject* level = scene.CreateObject("Picture");
  auto disc = [&](Vec2 c, float r, Rgba colour, int order) {
    auto mesh = std::make_shared<Mesh>("disc");
    std::vector<Vec3> v{{c.x, c.y, 0.0f}};
    std::vector<std::uint32_t> idx;
    const int n = 64;
    for (int i = 0; i < n; ++i) {
      float a = -6.2831853f * static_cast<float>(i) / n;
      v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r, 0.0f});
      idx.insert(idx.end(), {0u, 1u + static_cast<std::uint32_t>(i), 1u + static_cast<std::uint32_t>((i + 1) % n)});
    }
    std::vector<Vec2> uv(v.size(), Vec2{0.5f, 0.5f});
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetTriangles(idx);
    GameObject* o = scene.CreateObject("Disc", level);
    o->AddComponent<MeshFilter>()->mesh = mesh;
    auto* mr = o->AddComponent<MeshRenderer>();
    auto m = std::make_shared<Material>(ShaderKind::UnlitTexture, "fill");
    m->SetMainColor(colour);
    mr->SetSharedMaterial(m);
    mr->sortingOrder = order;
  };
  auto ring = [&](Vec2 c, float r, int order) {
    GameObject* o = scene.CreateObject("Ink", level);
    auto* line = o->AddComponent<LineRenderer>();
    std::vector<Vec3> pts;
    for (int i = 0; i < 64; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / 64;
      pts.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r, 0.0f});
    }
    line->SetPositions(pts);
    line->loop = true;
    line->startWidth = line->endWidth = 3.0f;
    auto m = std::make_shared<Material>(ShaderKind::InkLine, "ink");
    m->SetMainColor({0.1f, 0.08f, 0.15f, 1.0f});
    m->SetFloat(Shader::PropertyToID("_DrawUVDistance"), 1.0f);
    line->SetSharedMaterial(m);
    line->sortingOrder = order;
  };
  for (int i = 0; i < 8; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / 8;
    Vec2 c{std::cos(a) * 58.0f, std::sin(a) * 58.0f};
    disc(c, 14.0f, {1.0f, 0.55f, 0.2f, 1.0f}, -60);
    ring(c, 14.0f, -50);
  }
  disc({0.0f, 0.0f}, 40.0f, kSun, -40);
  ring({0.0f, 0.0f}, 40.0f, -30);
  disc({-14.0f, 8.0f}, 5.0f, {0.16f, 0.12f, 0.2f, 1.0f}, -20);
  disc({14.0f, 8.0f}, 5.0f, {0.16f, 0.12f, 0.2f, 1.0f}, -20);
}

class PlayScreenRender : public ::testing::Test {
 protected:
  void Build(int width, int height) {
    Screen::SetResolution(width, height);
    sdl::BackendOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.audio = false;
    std::string error;
    backend = sdl::SdlBackend::Create(o, error);
    ASSERT_TRUE(backend) << error;
    Input::Reset();
    ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), Assets::RequiredSprites(), {}, error)) << error;
    avatar = Assets::LoadSpriteFile(std::string(DB_SOURCE_DIR) + "/content/avatars/Mia.svg", 100.0f, {0.5f, 0.5f}, error);
    ASSERT_TRUE(avatar) << error;
    icon = Assets::HasSprite("icon_sun") ? Assets::GetSprite("icon_sun") : Assets::GetSprite("star_gold");

    loop = std::make_unique<FrameLoop>();
    Scene& s = loop->scene();
    Scene::BuildScope scope(s);
    GameObject* camObj = s.CreateObject("Main Camera");
    camObj->transform().localPosition = {0.0f, 0.0f, -10.0f};
    camera = camObj->AddComponent<Camera>();
    camera->orthographicSize = 120.0f;
    camera->backgroundColor = {0.98f, 0.96f, 0.92f, 1.0f};
    motion = camObj->AddComponent<CameraMotion>();
    GameObject* canvas = CreateUIObject(s, "Canvas");
    canvas->AddComponent<Canvas>();
    s.CreateObject("EventSystem")->AddComponent<EventSystem>();
    BuildPicture(s);
    const UiAssets assets = UiAssets::FromLoaded();
    ui = BuildPlayUI(s, canvas, assets, camera);
    ConfigureCameraMotion(*motion, *camera, ui);
    BuildPhotoBackdrop(s, *camera, *motion, assets);
    cool = BuildCoolEffect(s, assets);
  }

  void TearDown() override {
    loop.reset();
    backend.reset();
    Assets::Clear();
    Screen::SetResolution(1080, 1920);
  }

  void Seconds(float s) { loop->RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

  sdl::Capture Shoot(const std::string& name) {
    backend->Render(loop->scene());
    std::string error;
    EXPECT_TRUE(backend->SaveScreenshot(std::string(DB_BINARY_DIR) + "/" + name, error)) << error;
    if (const char* dir = std::getenv("DB_SCREENSHOT_DIR")) {
      EXPECT_TRUE(backend->SaveScreenshot(std::string(dir) + "/" + name, error)) << error;
    }
    return backend->ReadPixels();
  }

  void StartColouring() {
    motion->Initialize();
    ui.hud->SetLevelStart(icon, avatar);
    ui.hud->SetLevel(3);
    motion->Fit({0.0f, 0.0f}, {144.0f, 144.0f}, true, 0.0f, false);
    ui.hud->ShowColorButtons();
    ui.hud->SetColors({1.0f, 0.36f, 0.54f, 1.0f}, {1.0f, 0.79f, 0.24f, 1.0f}, {0.3f, 0.55f, 1.0f, 1.0f});
    cool->Play({30.0f, -20.0f, 0.0f}, true);
    Seconds(0.4f);
  }

  void Win() {
    ui.hud->HideColorButtons();
    ui.hud->HidePlay();
    ui.hud->ShowWin(false);
    ui.card->SetData(avatar, "Mia", "OUTSTANDING PERFORMANCE!", "67 % ", icon, 0.67f);
    ui.card->Play();
    motion->Fit({0.0f, 0.0f}, {144.0f, 144.0f}, false, 0.5f, false);
    Seconds(2.2f);
  }

  // Where a world point shows on the screen, y up.
  Vec2 OnScreen(Vec2 world) const {
    Vec3 p = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
    return {p.x, p.y};
  }

  std::unique_ptr<sdl::SdlBackend> backend;
  std::unique_ptr<FrameLoop> loop;
  Camera* camera = nullptr;
  CameraMotion* motion = nullptr;
  CoolEffect* cool = nullptr;
  PlayUI ui;
  SpritePtr avatar, icon;
};

struct ScreenCase {
  const char* name;
  int width, height;
};

const ScreenCase kScreens[] = {{"phone", 1080, 1920}, {"tablet", 1536, 2048}};

bool NearColour(const sdl::Capture::Pixel& p, Rgba c, int tol) {
  return std::abs(p.r - static_cast<int>(c.r * 255.0f)) <= tol && std::abs(p.g - static_cast<int>(c.g * 255.0f)) <= tol &&
         std::abs(p.b - static_cast<int>(c.b * 255.0f)) <= tol;
}

TEST_F(PlayScreenRender, ColouringFramesThePictureBetweenTheBarsAndTintsTheButtons) {
  for (const ScreenCase& sc : kScreens) {
    SCOPED_TRACE(sc.name);
    Build(sc.width, sc.height);
    StartColouring();
    sdl::Capture img = Shoot(std::string("play_colouring_") + sc.name + ".png");

    // The whole picture lies between the play-area markers.
    const Vec2 lo = ui.p1->ScreenCenter(), hi = ui.p2->ScreenCenter();
    for (Vec2 corner : {Vec2{-72, -72}, Vec2{72, 72}}) {
      Vec2 at = OnScreen(corner);
      EXPECT_GE(at.x, lo.x - 1.0f);
      EXPECT_LE(at.x, hi.x + 1.0f);
      EXPECT_GE(at.y, lo.y - 1.0f);
      EXPECT_LE(at.y, hi.y + 1.0f);
    }
    Vec2 sun = OnScreen({0.0f, -20.0f});
    EXPECT_TRUE(NearColour(img.AtScreen(static_cast<int>(sun.x), static_cast<int>(sun.y)), kSun, 12));
    Vec2 b = ui.colorButtons[1]->GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_TRUE(NearColour(img.AtScreen(static_cast<int>(b.x), static_cast<int>(b.y)), {1.0f, 0.79f, 0.24f, 1.0f}, 14));
    TearDown();
  }
}

TEST_F(PlayScreenRender, WonPictureSitsInsideTheCardWindow) {
  for (const ScreenCase& sc : kScreens) {
    SCOPED_TRACE(sc.name);
    Build(sc.width, sc.height);
    StartColouring();
    Win();
    sdl::Capture img = Shoot(std::string("play_win_") + sc.name + ".png");

    // The picture's centre shows inside the window, and well away from its edges.
    const Vec2 w3 = ui.p3->ScreenCenter(), w4 = ui.p4->ScreenCenter();
    const Vec2 centre = OnScreen({0.0f, 0.0f});
    // The layout puts the frame where a picture of this size ends up.
    const Vec2 frame = ui.captureImage->GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_NEAR(centre.x, frame.x, 0.03f * (w4.x - w3.x));
    EXPECT_NEAR(centre.y, frame.y, 0.03f * (w4.x - w3.x));
    const float margin = 0.15f * (w4.x - w3.x);
    EXPECT_GT(centre.x, w3.x + margin);
    EXPECT_LT(centre.x, w4.x - margin);
    EXPECT_GT(centre.y, w3.y + margin);
    EXPECT_LT(centre.y, w4.y - margin);
    Vec2 sun = OnScreen({0.0f, -20.0f});
    EXPECT_TRUE(NearColour(img.AtScreen(static_cast<int>(sun.x), static_cast<int>(sun.y)), kSun, 12));
    EXPECT_TRUE(ui.hud->levelCompletedBottomCanvasGroup->blocksRaycasts);
    TearDown();
  }
}

}  // namespace
}  // namespace db
