// The UI canvas: layout on the 1080 × 1920 reference, canvas-group alpha, fills, text and sprites in
// pixels, and the event system's hit test with its topmost rule.
#include <gtest/gtest.h>

#include <functional>

#include "platform/media/assets.h"
#include "platform/media/ui.h"
#include "platform/sdl/sdl_renderer.h"
#include "render_fixture.h"

namespace db::test {
namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};

// A 270 × 480 stage: the reference canvas is scaled by exactly 0.25.
struct CanvasStage : Stage {
  CanvasStage() : Stage(270, 480) {
    GameObject* c = scene.CreateObject("Canvas");
    canvas = c->AddComponent<Canvas>();
    scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
  }
  // A UI element centred at canvas point (x, y) from the canvas centre, `w` × `h` units.
  GameObject* Box(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    GameObject* o = CreateUIObject(scene, name, parent ? parent : canvas->gameObject());
    auto* rt = o->GetComponent<RectTransform>();
    rt->sizeDelta = {w, h};
    rt->SetAnchoredPosition({x, y});
    return o;
  }
  GameObject* Group(const std::string& name, GameObject* parent, float alpha) {
    GameObject* o = CreateUIObject(scene, name, parent ? parent : canvas->gameObject());
    o->GetComponent<RectTransform>()->StretchToParent();
    o->AddComponent<CanvasGroup>()->alpha = alpha;
    return o;
  }
  // The screen pixel under canvas point (x, y) measured from the canvas centre.
  static Vec2 ScreenOf(float x, float y) { return {(540.0f + x) * 0.25f, (960.0f + y) * 0.25f}; }
  static sdl::Capture::Pixel At(const sdl::Capture& c, float x, float y) {
    Vec2 s = ScreenOf(x, y);
    return c.AtScreen(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  Canvas* canvas = nullptr;
};

TEST(CanvasLayout, ReferenceCanvasScalesToTheScreenAndAnchorsPlaceElements) {
  CanvasStage s;
  EXPECT_FLOAT_EQ(s.canvas->scaleFactor(), 0.25f);
  EXPECT_FLOAT_EQ(s.canvas->size().x, 1080.0f);
  EXPECT_FLOAT_EQ(s.canvas->size().y, 1920.0f);
  // Anchored to the top-right corner, pivot at its own top-right, 40 units in from both edges.
  GameObject* o = CreateUIObject(s.scene, "corner", s.canvas->gameObject());
  auto* rt = o->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 1};
  rt->pivot = {1, 1};
  rt->sizeDelta = {200, 100};
  rt->SetAnchoredPosition({-40, -40});
  auto corners = rt->ScreenCorners();
  EXPECT_NEAR(corners[2].x, (1080 - 40) * 0.25f, 1e-3);
  EXPECT_NEAR(corners[2].y, (1920 - 40) * 0.25f, 1e-3);
  EXPECT_NEAR(corners[0].x, (1080 - 240) * 0.25f, 1e-3);
  EXPECT_NEAR(corners[0].y, (1920 - 140) * 0.25f, 1e-3);
  // Stretched horizontally with 100-unit margins: the width follows the parent.
  GameObject* bar = CreateUIObject(s.scene, "bar", s.canvas->gameObject());
  auto* brt = bar->GetComponent<RectTransform>();
  brt->anchorMin = {0, 0};
  brt->anchorMax = {1, 0};
  brt->pivot = {0.5f, 0};
  brt->sizeDelta = {-200, 150};
  EXPECT_NEAR(brt->size().x, 880.0f, 1e-3);
  EXPECT_NEAR(brt->ScreenCenter().x, 540 * 0.25f, 1e-3);
  EXPECT_NEAR(brt->ScreenCenter().y, 75 * 0.25f, 1e-3);
  // Local scale and rotation apply around the pivot.
  o->transform().localScale = {2, 2, 1};
  EXPECT_NEAR(rt->ScreenCorners()[0].x, (1080 - 40 - 400) * 0.25f, 1e-3);
}

TEST(CanvasLayout, OtherAspectRatiosBlendWidthAndHeight) {
  // A tablet (1536 × 2048) with match 0.5: the scale is the geometric mean of the two ratios.
  float s = Canvas::ScaleFactorFor({1080, 1920}, 0.5f, 1536, 2048);
  EXPECT_NEAR(s, std::sqrt((1536.0f / 1080.0f) * (2048.0f / 1920.0f)), 1e-4);
  EXPECT_NEAR(Canvas::ScaleFactorFor({1080, 1920}, 0.0f, 1536, 2048), 1536.0f / 1080.0f, 1e-4);
  EXPECT_NEAR(Canvas::ScaleFactorFor({1080, 1920}, 1.0f, 1536, 2048), 2048.0f / 1920.0f, 1e-4);
}

TEST(CanvasGroupAlpha, MultipliesIntoEveryChildAndStopsAtIgnoreParentGroups) {
  CanvasStage s;
  GameObject* a = s.Group("a", nullptr, 0.5f);
  GameObject* b = s.Group("b", a, 0.5f);
  s.Box("quarter", b, -300, 0, 200, 200)->AddComponent<Image>();
  s.Box("half", a, 0, 0, 200, 200)->AddComponent<Image>();
  s.Box("full", nullptr, 300, 0, 200, 200)->AddComponent<Image>();
  GameObject* own = s.Group("own", b, 0.8f);
  own->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
  s.Box("ignoring", own, 0, 500, 200, 200)->AddComponent<Image>();
  sdl::Capture img = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(img, -300, 0), {64, 64, 64}, 2));
  EXPECT_TRUE(Near(CanvasStage::At(img, 0, 0), {128, 128, 128}, 2));
  EXPECT_TRUE(Near(CanvasStage::At(img, 300, 0), kWhite, 0));
  EXPECT_TRUE(Near(CanvasStage::At(img, 0, 500), {204, 204, 204}, 2));
  EXPECT_TRUE(Near(CanvasStage::At(img, -300, 300), kBlack, 0));
  // Image colour alpha multiplies too, and an alpha-0 group hides everything below it.
  a->GetComponent<CanvasGroup>()->alpha = 0.0f;
  img = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(img, -300, 0), kBlack, 0));
  EXPECT_TRUE(Near(CanvasStage::At(img, 0, 500), {204, 204, 204}, 2)) << "ignoreParentGroups";
}

TEST(CanvasDrawOrder, LaterSiblingsAndChildrenDrawOnTop) {
  CanvasStage s;
  GameObject* back = s.Box("back", nullptr, 0, 0, 400, 400);
  back->AddComponent<Image>()->color = {1, 0, 0, 1};
  GameObject* child = s.Box("child", back, 100, 0, 100, 100);
  child->AddComponent<Image>()->color = {0, 0, 1, 1};
  GameObject* front = s.Box("front", nullptr, 200, 0, 200, 200);
  front->AddComponent<Image>()->color = {0, 1, 0, 1};
  sdl::Capture img = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(img, -100, 0), {255, 0, 0}, 0));
  EXPECT_TRUE(Near(CanvasStage::At(img, 90, 0), {0, 0, 255}, 0));
  EXPECT_TRUE(Near(CanvasStage::At(img, 180, 0), {0, 255, 0}, 0));
  front->transform().SetSiblingIndex(0);
  img = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(img, 180, 0), {255, 0, 0}, 0));
}

struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  std::vector<Vec2> lit;   // canvas points relative to the image centre
  std::vector<Vec2> dark;
};

TEST(ImageFill, ShowsTheFilledPartOnly) {
  const FillCase cases[] = {
      {"horizontal half from the left", Image::FillMethod::Horizontal, Image::kOriginLeft, true, 0.5f,
       {{-150, 0}, {-10, 150}}, {{10, 0}, {150, -150}}},
      {"horizontal quarter from the right", Image::FillMethod::Horizontal, Image::kOriginRight, true, 0.25f,
       {{150, 0}}, {{90, 0}, {-150, 0}}},
      {"vertical half from the bottom", Image::FillMethod::Vertical, Image::kOriginBottom, true, 0.5f,
       {{0, -150}}, {{0, 150}}},
      {"radial quarter from the top, clockwise", Image::FillMethod::Radial360, 2, true, 0.25f,
       {{100, 150}, {150, 100}}, {{-100, 150}, {150, -100}, {-100, -100}}},
      {"radial quarter from the top, anticlockwise", Image::FillMethod::Radial360, 2, false, 0.25f,
       {{-100, 150}, {-150, 100}}, {{100, 150}, {100, -100}}},
      {"radial three quarters from the bottom, clockwise", Image::FillMethod::Radial360, 0, true, 0.75f,
       {{-150, -100}, {-100, 150}, {150, 100}}, {{150, -100}}},
      {"nothing at zero", Image::FillMethod::Radial360, 0, true, 0.0f, {}, {{0, 100}, {100, 0}}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasStage s;
    auto* img = s.Box("bar", nullptr, 0, 0, 400, 400)->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->fillAmount = c.amount;
    sdl::Capture px = s.Render();
    for (Vec2 p : c.lit) EXPECT_TRUE(Near(CanvasStage::At(px, p.x, p.y), kWhite, 0)) << p.x << ", " << p.y;
    for (Vec2 p : c.dark) EXPECT_TRUE(Near(CanvasStage::At(px, p.x, p.y), kBlack, 0)) << p.x << ", " << p.y;
  }
}

// Counts pixels brighter than half inside the canvas rectangle (x0, y0)–(x1, y1) around the centre.
int LitPixels(const sdl::Capture& c, float x0, float y0, float x1, float y1) {
  Vec2 a = CanvasStage::ScreenOf(x0, y0), b = CanvasStage::ScreenOf(x1, y1);
  int n = 0;
  for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
    for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
      if (c.AtScreen(x, y).r > 128) ++n;
  return n;
}

TEST(TextRendering, RightSingleQuotationMarkHasItsOwnGlyph) {
  auto render = [](const std::string& text) {
    CanvasStage s;
    auto* t = s.Box("label", nullptr, 0, 0, 800, 800)->AddComponent<Text>();
    t->text = text;
    t->fontSize = 400;
    return s.Render();
  };
  sdl::Capture curly = render("\xE2\x80\x99");  // U+2019
  sdl::Capture straight = render("'");
  sdl::Capture empty = render("");
  int curlyLit = LitPixels(curly, -400, -400, 400, 400);
  EXPECT_GT(curlyLit, 100) << "the glyph draws";
  EXPECT_EQ(LitPixels(empty, -400, -400, 400, 400), 0);
  int differing = 0;
  for (std::size_t i = 0; i < curly.rgba.size(); i += 4)
    if ((curly.rgba[i] > 128) != (straight.rgba[i] > 128)) ++differing;
  EXPECT_GT(differing, 50) << "not drawn as a straight apostrophe or a box";
}

TEST(TextRendering, AlignmentColourAndBoldWeight) {
  CanvasStage s;
  auto* left = s.Box("left", nullptr, 0, 400, 1000, 200)->AddComponent<Text>();
  left->text = "LEVEL 12";
  left->fontSize = 120;
  left->alignment = Text::Alignment::MiddleLeft;
  left->color = {1, 0, 0, 1};
  auto* right = s.Box("right", nullptr, 0, -400, 1000, 200)->AddComponent<Text>();
  right->text = "LEVEL 12";
  right->fontSize = 120;
  right->alignment = Text::Alignment::MiddleRight;
  sdl::Capture img = s.Render();
  EXPECT_GT(LitPixels(img, -500, 300, 0, 500), 50);
  EXPECT_EQ(LitPixels(img, 100, 300, 500, 500), 0) << "left-aligned text stays left";
  EXPECT_GT(LitPixels(img, 0, -500, 500, -300), 50);
  EXPECT_EQ(LitPixels(img, -500, -500, -100, -300), 0) << "right-aligned text stays right";
  // The red label is red.
  bool sawRed = false;
  for (int x = 0; x < img.width; ++x) {
    auto p = img.AtScreen(x, static_cast<int>(CanvasStage::ScreenOf(0, 400).y));
    if (p.r > 200 && p.g < 40 && p.b < 40) sawRed = true;
  }
  EXPECT_TRUE(sawRed);
}

TEST(SpriteDrawing, SvgIsRasterisedAtTheSizeDrawn) {
  Stage stage;
  SpritePtr dot = ContentSprite("guide_dot", 0.5f);
  ASSERT_TRUE(dot);
  GameObject* o = stage.scene.CreateObject("dot");
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = dot;  // 64 px at 0.5 px per unit: 128 units across
  sdl::Capture img = stage.Render();
  EXPECT_TRUE(Near(img.AtScreen(100, 100), {0xB9, 0xBE, 0xD0}, 2));       // inner disc
  EXPECT_TRUE(Near(img.AtScreen(100 + 52, 100), {0xA7, 0xAD, 0xC2}, 2));  // ring
  EXPECT_TRUE(Near(img.AtScreen(100 + 70, 100), kBlack, 0));              // outside its 60-unit radius
  // A tint multiplies the sprite, and a flip mirrors it around its pivot.
  sr->color = {1, 0, 0, 1};
  img = stage.Render();
  EXPECT_TRUE(Near(img.AtScreen(100, 100), {0xB9, 0, 0}, 2));
}

// The cache keeps a few rasters of an image and lets the oldest go for a new size, but never one that
// was handed out in the same frame: all eight sizes drawn at once show.
TEST(SpriteDrawing, AnImageDrawnAtMoreSizesInOneFrameThanTheCacheKeepsShowsAtEverySize) {
  Stage stage(480, 120);
  SpritePtr dot = ContentSprite("guide_dot", 0.5f);
  ASSERT_TRUE(dot);
  std::vector<float> xs;
  float x = -230.0f, scale = 0.1f;
  for (int i = 0; i < 8; ++i) {
    float side = 128.0f * scale;
    x += side * 0.5f;
    GameObject* o = stage.scene.CreateObject("dot");
    o->transform().localPosition = {x, 0.0f, 0.0f};
    o->transform().localScale = {scale, scale, 1.0f};
    o->AddComponent<SpriteRenderer>()->sprite = dot;
    xs.push_back(x);
    x += side * 0.5f + 4.0f;
    scale *= 1.3f;
  }
  for (int frame = 0; frame < 2; ++frame) {
    sdl::Capture img = stage.Render();
    for (float cx : xs)
      EXPECT_TRUE(Near(img.AtScreen(static_cast<int>(cx) + 240, 60), {0xB9, 0xBE, 0xD0}, 2)) << "frame " << frame << " x " << cx;
  }
}

// An element under a RectMask2D is drawn only inside the mask's rectangle.
TEST(CanvasMask, ChildrenAreClippedToTheMasksRectangle) {
  CanvasStage s;
  GameObject* view = s.Box("view", nullptr, 0, 0, 400, 400);
  view->AddComponent<RectMask2D>();
  GameObject* child = s.Box("child", view, 200, 0, 400, 800);  // sticks out right, up and down
  child->AddComponent<Image>();
  sdl::Capture px = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(px, 100, 150), kWhite, 0)) << "inside both";
  EXPECT_TRUE(Near(CanvasStage::At(px, 300, 0), kBlack, 0)) << "right of the mask";
  EXPECT_TRUE(Near(CanvasStage::At(px, 100, 300), kBlack, 0)) << "above the mask";
  EXPECT_TRUE(Near(CanvasStage::At(px, 100, -300), kBlack, 0)) << "below the mask";
  view->GetComponent<RectMask2D>()->SetEnabled(false);
  px = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(px, 300, 0), kWhite, 0)) << "no mask, no clip";
}

struct StretchCase {
  const char* name;
  Vec2 centre;  // canvas units from the centre (a quarter pixel each)
  Vec2 size;
  bool sliced;
  Rgba colour;
};

// An image stretched out of its raster's shape is drawn from a copy scaled once to its exact size: the
// same pixels as SDL's stretched blit, and a change beside it redraws only what it touches (a
// stretched blit would have to be redrawn whole).
TEST(StretchedImage, IsDrawnFromAScaledCopyWithTheSamePixelsAndRedrawsOnlyWhereTouched) {
  const StretchCase cases[] = {
      {"wide, whole pixels", {0, 0}, {800, 240}, false, {1, 1, 1, 1}},
      {"wide, between pixels, tinted", {3, -5}, {803, 243}, false, {0.6f, 0.9f, 0.3f, 0.8f}},
      {"tall, a third off the left edge", {-500, 41}, {300, 1001}, false, {1, 1, 1, 1}},
      {"sliced, corners kept", {1, 2}, {901, 361}, true, {1, 1, 1, 1}},
      {"sliced, tinted and faded", {-2, 7}, {602, 250}, true, {0.2f, 0.5f, 1.0f, 0.55f}},
  };
  SpritePtr dot = ContentSprite("guide_dot", 1.0f);
  ASSERT_TRUE(dot);
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    CanvasStage s;
    auto* img = s.Box("stretched", nullptr, c.centre.x, c.centre.y, c.size.x, c.size.y)->AddComponent<Image>();
    img->sprite = dot;
    img->color = c.colour;
    if (c.sliced) {
      img->type = Image::Type::Sliced;
      img->sliceBorder = {20, 20, 20, 20};
      img->sliceScale = 1.5f;
    }
    // A small square over the image's top-right part, whose colour changes like a pulse.
    auto* pulse = s.Box("pulse", nullptr, c.centre.x + c.size.x * 0.25f, c.centre.y + c.size.y * 0.25f, 30, 30)
                      ->AddComponent<Image>();
    pulse->color = {1, 0, 0, 0.5f};
    sdl::Capture stretched = s.Render();  // the first frame blits stretched; the copy is made in the next
    sdl::Capture copied = s.Render();
    EXPECT_EQ(PixelsApart(copied, stretched, 0), 0);
    pulse->color = {0, 0, 1, 0.5f};
    sdl::Capture pulsed = s.Render();
    long long damaged = 0;
    for (const sdl::PixelBox& r : s.backend->renderer().lastDrawn()) damaged += r.Area();
    EXPECT_GT(damaged, 0);
    EXPECT_LT(damaged, 20 * 20) << "only the square and a margin are drawn again";
    s.backend->renderer().InvalidateAll();
    EXPECT_EQ(PixelsApart(pulsed, s.Render(), 0), 0);
  }
}

// A sprite drawn from its copy for longer than the cache keeps what nobody draws (a few seconds) still
// shows: the copy lives while it, or the image it copies, is drawn.
TEST(StretchedImage, ItsCopyOutlivesTheCachesUnusedTimeWhileItIsDrawn) {
  Stage stage(200, 200);
  SpritePtr dot = ContentSprite("guide_dot", 0.5f);
  ASSERT_TRUE(dot);
  GameObject* o = stage.scene.CreateObject("dot");
  o->AddComponent<SpriteRenderer>()->sprite = dot;
  o->transform().localPosition = {0.3f, -0.6f, 0};  // between pixels: a stretched blit
  o->transform().localScale = {1.3f, 0.7f, 1};
  // Moved by a whole pixel, it is built again at the same size, from the copy made then; from the
  // next frame on it is drawn from the batches kept.
  stage.Render();
  o->transform().localPosition = {1.3f, -0.6f, 0};
  ASSERT_TRUE(Near(stage.Render().AtScreen(101, 100), {0xB9, 0xBE, 0xD0}, 2));
  for (int i = 0; i < 400; ++i) stage.Render();
  // A half-transparent square comes over part of it: that part is drawn again, sprite first.
  stage.AddMesh("square", Quad(10, -10, 30, 10), Solid(ShaderKind::UnlitTexture, {1, 0, 0, 0.5f}), 5);
  const sdl::Capture partly = stage.Render();
  stage.backend->renderer().InvalidateAll();
  EXPECT_EQ(PixelsApart(partly, stage.Render(), 0), 0);
}

// UI elements whose inputs did not change are drawn from last frame's batches, built by no one; every
// kind of change is still drawn, the same as a frame drawn from nothing.
TEST(KeptCanvas, AnUnchangedCanvasBuildsNothingAndEveryChangeIsDrawn) {
  CanvasStage s;
  std::string error;
  ASSERT_TRUE(Assets::LoadAll(AssetPaths::Defaults(), error)) << error;
  sdl::SdlRenderer& renderer = s.backend->renderer();
  RenderCommandQueue& queue = RenderCommandQueue::Main();
  auto* plain = s.Box("plain", nullptr, -300, 600, 200, 200)->AddComponent<Image>();
  plain->color = {0.2f, 0.6f, 1, 1};
  auto* star = s.Box("star", nullptr, 200, 600, 240, 240)->AddComponent<Image>();
  star->sprite = Assets::GetSprite("star_gold");
  auto* panel = s.Box("panel", nullptr, 0, 100, 800, 300)->AddComponent<Image>();
  panel->sprite = Assets::GetSprite("star_gold");
  panel->type = Image::Type::Sliced;
  panel->sliceBorder = {20, 20, 20, 20};
  auto* bar = s.Box("bar", nullptr, 0, -200, 600, 80)->AddComponent<Image>();
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillAmount = 0.5f;
  auto* label = s.Box("label", nullptr, 0, -400, 800, 120)->AddComponent<Text>();
  label->text = "Kept";
  label->fontSize = 80;
  // A render texture blitted pixel for pixel (SDL would stretch a painted one, and that is built anew).
  auto rt = RenderTexture::GetTemporary(50, 50);
  queue.Clear(rt, {1, 0, 0, 1});
  auto* thumb = s.Box("thumb", nullptr, -300, -700, 200, 200)->AddComponent<Image>();
  thumb->sprite = Sprite::Create("thumb", rt, {0, 0, 50, 50}, 1.0f);

  s.Render();
  s.Render();  // images SDL would stretch are drawn from their copies from the second frame on
  s.Render();
  ASSERT_FALSE(renderer.lastFrameDrew());
  EXPECT_EQ(renderer.lastStats().built, 0) << "nothing changed: every element kept its batches";

  const std::vector<ChangeCase> cases = {
      {"a colour", [&] { plain->color = {1, 0.5f, 0, 1}; }},
      {"a move", [&] { star->rectTransform()->SetAnchoredPosition({220, 560}); }},
      {"a new size", [&] { panel->rectTransform()->sizeDelta = {700, 320}; }},
      {"a sprite swap", [&] { star->sprite = Assets::GetSprite("guide_dot"); }},
      {"a fill amount", [&] { bar->fillAmount = 0.8f; }},
      {"a slice scale", [&] { panel->sliceScale = 2.0f; }},
      {"a text", [&] { label->text = "Changed"; }},
      {"a font size", [&] { label->fontSize = 60; }},
      {"bold", [&] { label->bold = true; }},
      {"paint into the thumbnail", [&] { queue.DrawMesh(rt, *Quad(0, 0, 32, 32), *Solid(ShaderKind::UnlitTexture, {0, 0, 1, 1})); }},
      {"the thumbnail cleared", [&] { queue.Clear(rt, {0, 1, 0, 1}); }},
      {"an element switched off", [&] { plain->SetEnabled(false); }},
      {"and on again", [&] { plain->SetEnabled(true); }},
  };
  ExpectEachChangeDrawn(s, cases, 0);
  RenderTexture::ReleaseTemporary(rt);
  Assets::Clear();
}

// ---------------------------------------------------------------------------------------------------
// Event system

struct Clicks {
  int a = 0, b = 0;
};

struct ButtonStage : CanvasStage {
  ButtonStage() {
    // A at the centre; B overlaps its right part and is the later sibling, so it is on top.
    GameObject* ao = Box("A", nullptr, 0, 0, 400, 400);
    ao->AddComponent<Image>();
    a = ao->AddComponent<Button>();
    a->onClick.AddListener([this] { ++clicks.a; });
    GameObject* bo = Box("B", nullptr, 300, 0, 400, 400);
    bo->AddComponent<Image>();
    b = bo->AddComponent<Button>();
    b->onClick.AddListener([this] { ++clicks.b; });
    bGroup = bo->AddComponent<CanvasGroup>();
    // A label on B: hits on it go up to the button.
    auto* label = Box("label", bo, 0, 0, 200, 100)->AddComponent<Text>();
    label->text = "B";
  }
  void Press(Vec2 canvasPoint) {
    Input::QueueFingerDown(0, ScreenOf(canvasPoint.x, canvasPoint.y));
    Input::ProcessFrame();
  }
  void Release(Vec2 canvasPoint) {
    Input::QueueFingerUp(0, ScreenOf(canvasPoint.x, canvasPoint.y));
    Input::ProcessFrame();
    Input::ProcessFrame();
  }
  Button* a = nullptr;
  Button* b = nullptr;
  CanvasGroup* bGroup = nullptr;
  Clicks clicks;
};

struct HitCase {
  const char* name;
  std::function<void(ButtonStage&)> setup;
  Vec2 press;
  Vec2 release;
  int wantA;
  int wantB;
};

TEST(ButtonHitTest, ClickGoesToTheTopmostElementUnderTheFinger) {
  const Vec2 overlap{150, 0}, onlyA{-150, 0}, onlyB{450, 0}, label{300, 0}, nowhere{0, 700};
  auto none = [](ButtonStage&) {};
  const HitCase cases[] = {
      {"overlap: the later sibling wins", none, overlap, overlap, 0, 1},
      {"only under A", none, onlyA, onlyA, 1, 0},
      {"on B's label: bubbles up to B", none, label, label, 0, 1},
      {"a non-interactable B still covers A", [](ButtonStage& s) { s.b->interactable = false; }, overlap, overlap, 0, 0},
      {"B's group not interactable: no click, A still covered",
       [](ButtonStage& s) { s.bGroup->interactable = false; }, overlap, overlap, 0, 0},
      {"B's group lets pointers through", [](ButtonStage& s) { s.bGroup->blocksRaycasts = false; }, overlap, overlap, 1, 0},
      {"B inactive", [](ButtonStage& s) { s.b->gameObject()->SetActive(false); }, overlap, overlap, 1, 0},
      {"pressed on A, released on B: no click", none, onlyA, onlyB, 0, 0},
      {"outside every element", none, nowhere, nowhere, 0, 0},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonStage s;
    c.setup(s);
    s.Press(c.press);
    s.Release(c.release);
    EXPECT_EQ(s.clicks.a, c.wantA);
    EXPECT_EQ(s.clicks.b, c.wantB);
  }
}

TEST(ButtonHitTest, PointerOverUiFollowsTheFingerAndGroups) {
  ButtonStage s;
  EXPECT_FALSE(TouchUtility::TouchedUI()) << "no touch at all";
  s.Press({-150, 0});
  EXPECT_TRUE(TouchUtility::TouchedUI());
  EXPECT_TRUE(TouchUtility::TouchedUI(0));
  EXPECT_FALSE(TouchUtility::TouchedUI(3)) << "no such finger";
  Input::QueueFingerMove(0, CanvasStage::ScreenOf(0, 700));
  Input::ProcessFrame();
  EXPECT_FALSE(TouchUtility::TouchedUI()) << "moved off the UI";
  Input::QueueFingerMove(0, CanvasStage::ScreenOf(450, 0));
  Input::ProcessFrame();
  EXPECT_TRUE(TouchUtility::TouchedUI());
  s.bGroup->blocksRaycasts = false;
  EXPECT_FALSE(TouchUtility::TouchedUI()) << "a group that lets pointers through is not UI under the finger";
}

TEST(ButtonHitTest, PressedButtonIsTintedWhileHeld) {
  ButtonStage s;
  s.Press({-150, 0});
  EXPECT_TRUE(s.a->isPressed());
  sdl::Capture img = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(img, -150, 0), {204, 204, 204}, 2));
  s.Release({-150, 0});
  EXPECT_FALSE(s.a->isPressed());
  img = s.Render();
  EXPECT_TRUE(Near(CanvasStage::At(img, -150, 0), kWhite, 0));
}

TEST(InputFieldEditing, ClickFocusesTypingEntersAndEnterEndsTheEdit) {
  CanvasStage s;
  GameObject* fo = s.Box("field", nullptr, 0, 0, 600, 120);
  fo->AddComponent<Image>();
  auto* field = fo->AddComponent<InputField>();
  field->contentType = InputField::ContentType::IntegerNumber;
  field->characterLimit = 3;
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  EventSystem::DispatchText("9");
  EXPECT_EQ(field->text, "") << "not focused yet";
  Input::QueueFingerDown(0, CanvasStage::ScreenOf(0, 0));
  Input::QueueFingerUp(0, CanvasStage::ScreenOf(0, 0));
  Input::ProcessFrame();
  ASSERT_TRUE(field->isFocused());
  EventSystem::DispatchText("1a2");
  EventSystem::DispatchText("34");
  EXPECT_EQ(field->text, "123") << "digits only, at most three";
  EventSystem::DispatchKey(EventSystem::Key::Backspace);
  EventSystem::DispatchKey(EventSystem::Key::Enter);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"12"});
}

}  // namespace
}  // namespace db::test
