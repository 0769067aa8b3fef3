// Renders the play screen headless — colouring with three colours offered, and the win card after a
// level — on a phone and a tablet screen, checks that the picture lands where the layout wants it and
// keeps the frames as PNG files (in the build tree, and in $DB_SCREENSHOT_DIR when that is set).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/assets.h"
#include "platform/core/frame_loop.h"
#include "platform/media/input.h"
#include "platform/sdl/sdl_backend.h"
#include "profile/option_settings.h"
#include "screens/play_ui_builder.h"

namespace db {
namespace {

constexpr Rgba kSun{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Rgba kStripColour{0x9B / 255.0f, 0x8C / 255.0f, 0xFF / 255.0f, 1.0f};  // the top bar in play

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

  // The screen box of a widget, y up.
  static std::pair<Vec2, Vec2> ScreenBox(Component* widget) {
    const std::array<Vec2, 4> q = widget->GetComponent<RectTransform>()->ScreenCorners();
    Vec2 lo = q[0], hi = q[0];
    for (const Vec2& p : q) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi};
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

// Phones 9:16 and 9:21, tablets 3:4 and 4:5, landscape windows 16:9 and 16:10.
const ScreenCase kScreens[] = {{"phone", 1080, 1920},   {"phone_9x21", 1080, 2520},  {"tablet", 1536, 2048},
                               {"tablet_4x5", 1600, 2000}, {"landscape", 1920, 1080}, {"landscape_16x10", 1920, 1200}};

// Whether `p` lies inside the convex quad `q` (corners in order, either winding).
bool InsideQuad(Vec2 p, const std::array<Vec2, 4>& q) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = q[static_cast<std::size_t>(i)], b = q[static_cast<std::size_t>((i + 1) % 4)];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int s = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
    if (s != 0 && sign != 0 && s != sign) return false;
    if (s != 0) sign = s;
  }
  return true;
}

bool Overlap(const std::array<Vec2, 4>& a, Vec2 lo, Vec2 hi) {
  Vec2 amin = a[0], amax = a[0];
  for (Vec2 p : a) {
    amin = {std::min(amin.x, p.x), std::min(amin.y, p.y)};
    amax = {std::max(amax.x, p.x), std::max(amax.y, p.y)};
  }
  return amin.x < hi.x && amax.x > lo.x && amin.y < hi.y && amax.y > lo.y;
}

constexpr float kPictureHalf = 72.0f;  // the test picture's rays reach 72 units from its centre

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
    const Vec2 picLo = OnScreen({-kPictureHalf, -kPictureHalf}), picHi = OnScreen({kPictureHalf, kPictureHalf});
    for (Vec2 at : {picLo, picHi}) {
      EXPECT_GE(at.x, lo.x - 1.0f);
      EXPECT_LE(at.x, hi.x + 1.0f);
      EXPECT_GE(at.y, lo.y - 1.0f);
      EXPECT_LE(at.y, hi.y + 1.0f);
    }
    // No control of the HUD covers the picture, and the top bar's strip shows nowhere over it.
    for (const char* name : {"PlayTop/Avatar", "PlayTop/LevelIcon", "PlayTop/LevelPlate", "PlayTop/GalleryButton",
                             "PlayTop/SkinButton", "PlayTop/SettingsButton", "ColorButtons/ColorButtonA", "ColorButtons/ColorButtonB",
                             "ColorButtons/ColorButtonC", "DoneButton"}) {
      GameObject* obj = ui.root->transform().Find(name);
      ASSERT_NE(obj, nullptr) << name;
      EXPECT_FALSE(Overlap(obj->GetComponent<RectTransform>()->ScreenCorners(), picLo, picHi)) << name;
    }
    int stripPixels = 0;
    for (int y = static_cast<int>(picLo.y); y < static_cast<int>(picHi.y); y += 3)
      for (int x = static_cast<int>(picLo.x); x < static_cast<int>(picHi.x); x += 3)
        if (NearColour(img.AtScreen(x, y), kStripColour, 6)) ++stripPixels;
    EXPECT_EQ(stripPixels, 0);
    // The colour buttons stand clear of the strip too: none of it shows in the corners of their squares.
    for (Button* button : ui.colorButtons) {
      const auto [blo, bhi] = ScreenBox(button);
      int under = 0;
      for (int y = static_cast<int>(blo.y); y < static_cast<int>(bhi.y); y += 2)
        for (int x = static_cast<int>(blo.x); x < static_cast<int>(bhi.x); x += 2)
          if (NearColour(img.AtScreen(x, y), kStripColour, 6)) ++under;
      EXPECT_EQ(under, 0) << button->gameObject()->name();
    }
    Vec2 sun = OnScreen({0.0f, -20.0f});
    EXPECT_TRUE(NearColour(img.AtScreen(static_cast<int>(sun.x), static_cast<int>(sun.y)), kSun, 12));
    Vec2 b = ui.colorButtons[1]->GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_TRUE(NearColour(img.AtScreen(static_cast<int>(b.x), static_cast<int>(b.y)), {1.0f, 0.79f, 0.24f, 1.0f}, 14));
    TearDown();
  }
}

// With the colour-blind aid on, each button shows its shape and its colour's name in ink inside the
// coloured disc, on every screen shape, for the longest names the catalogue offers; with it off, none.
TEST_F(PlayScreenRender, TheColourAidsMarksStayInsideTheirDiscs) {
  for (const ScreenCase& sc : kScreens) {
    SCOPED_TRACE(sc.name);
    Build(sc.width, sc.height);
    StartColouring();
    // "Periwinkle", "Pale Yellow", "Light Blue": the longest word, two lines, and a light colour.
    const Rgba colours[3] = {{0.565f, 0.565f, 1.0f, 1.0f}, {1.0f, 0.94f, 0.5f, 1.0f}, {0.71f, 0.84f, 0.96f, 1.0f}};
    for (bool on : {true, false}) {
      OptionSettings::colourAidEnabled = on;
      ui.hud->SetColors(colours[0], colours[1], colours[2]);
      Seconds(0.1f);
      sdl::Capture img = Shoot(std::string("play_colour_aid_") + (on ? "on_" : "off_") + sc.name + ".png");
      for (int i = 0; i < 3; ++i) {
        const auto [lo, hi] = ScreenBox(ui.colorButtons[static_cast<std::size_t>(i)]);
        // The disc's coloured face: a circle of 0.425 of the button's width, its centre 0.0375 of the
        // width above the button's; its rim and ring lie beyond.
        const float w = hi.x - lo.x;
        const Vec2 centre = (lo + hi) * 0.5f + Vec2{0.0f, 0.0375f * w};
        const float face = w * 0.425f;
        int inside = 0, outside = 0;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
          for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
            if (!NearColour(img.AtScreen(x, y), PlayUIController::kDarkInk, 30)) continue;
            const float r = std::hypot(static_cast<float>(x) - centre.x, static_cast<float>(y) - centre.y);
            (r < face ? inside : outside) += 1;
          }
        EXPECT_EQ(outside, 0) << "button " << i << (on ? " with" : " without") << " the aid";
        if (on) {
          EXPECT_GT(inside, 400) << "button " << i;
        } else {
          EXPECT_EQ(inside, 0) << "button " << i;
        }
      }
    }
    OptionSettings::colourAidEnabled = false;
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

    // The picture sits on the frame's centre, and all of it lies inside the frame's window (the photo
    // frame's art leaves 40 of its 640 units of border on every side).
    RectTransform* frame = ui.captureImage->GetComponent<RectTransform>();
    const Vec2 centre = OnScreen({0.0f, 0.0f});
    const Vec2 frameCentre = frame->ScreenCenter();
    const float windowSide = Vec2::Distance(ui.p3->ScreenCenter(), ui.p4->ScreenCenter()) / 1.41421356f;
    EXPECT_NEAR(centre.x, frameCentre.x, 0.03f * windowSide);
    EXPECT_NEAR(centre.y, frameCentre.y, 0.03f * windowSide);
    const Matrix2D toScreen = frame->LocalToScreen();
    const std::array<Vec2, 4> window = {toScreen.Apply(Vec2{-280.0f, -280.0f}), toScreen.Apply(Vec2{-280.0f, 280.0f}),
                                        toScreen.Apply(Vec2{280.0f, 280.0f}), toScreen.Apply(Vec2{280.0f, -280.0f})};
    for (Vec2 corner : {Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}})
      EXPECT_TRUE(InsideQuad(OnScreen(corner * kPictureHalf), window)) << corner.x << ", " << corner.y;
    // The whole frame is on the screen.
    for (Vec2 c : frame->ScreenCorners()) {
      EXPECT_GE(c.x, 0.0f);
      EXPECT_LE(c.x, static_cast<float>(sc.width));
      EXPECT_GE(c.y, 0.0f);
      EXPECT_LE(c.y, static_cast<float>(sc.height));
    }
    // The sun shows (confetti may cover a point or two of it).
    int sunny = 0;
    for (Vec2 at : {Vec2{0.0f, -20.0f}, Vec2{-20.0f, -10.0f}, Vec2{20.0f, -10.0f}, Vec2{0.0f, 25.0f}, Vec2{-25.0f, 15.0f}}) {
      Vec2 p = OnScreen(at);
      if (NearColour(img.AtScreen(static_cast<int>(p.x), static_cast<int>(p.y)), kSun, 12)) ++sunny;
    }
    EXPECT_GE(sunny, 3);
    EXPECT_TRUE(ui.hud->levelCompletedBottomCanvasGroup->blocksRaycasts);
    TearDown();
  }
}

TEST_F(PlayScreenRender, AResizeReLaysTheScreenAndRefitsThePictureInTheSameFrame) {
  Build(1080, 1920);
  StartColouring();
  // Mid-colouring the window turns landscape; the next frame already shows the new layout.
  std::string error;
  ASSERT_TRUE(backend->SetOffscreenSize(1920, 1080, error)) << error;
  loop->RunFrames(1);
  sdl::Capture img = Shoot("play_resized_landscape.png");
  EXPECT_EQ(ui.layout->shape(), ScreenShape::Landscape);
  const Vec2 lo = ui.p1->ScreenCenter(), hi = ui.p2->ScreenCenter();
  const Vec2 picLo = OnScreen({-kPictureHalf, -kPictureHalf}), picHi = OnScreen({kPictureHalf, kPictureHalf});
  EXPECT_GE(picLo.x, lo.x - 1.0f);
  EXPECT_GE(picLo.y, lo.y - 1.0f);
  EXPECT_LE(picHi.x, hi.x + 1.0f);
  EXPECT_LE(picHi.y, hi.y + 1.0f);
  // It fills the play area's height: the tighter axis of a wide screen.
  EXPECT_NEAR(picHi.y - picLo.y, (hi.y - lo.y) * 144.0f / (144.0f + 2.0f * motion->framePadding), 2.0f);
  // The colour buttons stand in a column at the right, beside the picture.
  const Vec2 b0 = ui.colorButtons[0]->GetComponent<RectTransform>()->ScreenCenter();
  const Vec2 b2 = ui.colorButtons[2]->GetComponent<RectTransform>()->ScreenCenter();
  EXPECT_NEAR(b0.x, b2.x, 1.0f);
  EXPECT_GT(b0.y, b2.y);
  EXPECT_GT(b0.x, picHi.x);
  Vec2 sun = OnScreen({0.0f, -20.0f});
  EXPECT_TRUE(NearColour(img.AtScreen(static_cast<int>(sun.x), static_cast<int>(sun.y)), kSun, 12));

  // And back to a phone, on the win card.
  Win();
  ASSERT_TRUE(backend->SetOffscreenSize(1080, 1920, error)) << error;
  loop->RunFrames(1);
  EXPECT_EQ(ui.layout->shape(), ScreenShape::Phone);
  const Vec2 frameCentre = ui.captureImage->GetComponent<RectTransform>()->ScreenCenter();
  const Vec2 centre = OnScreen({0.0f, 0.0f});
  EXPECT_NEAR(centre.x, frameCentre.x, 4.0f);
  EXPECT_NEAR(centre.y, frameCentre.y, 4.0f);
}

}  // namespace
}  // namespace db
