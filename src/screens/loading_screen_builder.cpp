/*
 * Turns a set of sprites into the loading screen's object tree and hands the pieces to one
 * LoadingController, which it returns. LoadingScreenAssets::FromLoaded looks the sprites up by
 * name, so it has to run after they are loaded. The view size is worked out before the camera is
 * placed, because the camera's height depends on it. The screen's shape is read once, during the
 * build; nothing here fits the camera again afterwards.
 */
#include "screens/loading_screen_builder.h"

#include <algorithm>
#include <vector>

#include "outline/outline_prefabs.h"
#include "outline/sub_outline.h"
#include "platform/media/assets.h"
#include "platform/spline/spline.h"
#include "presentation/camera_motion.h"
#include "screens/ui_factory.h"

namespace db {

namespace {

constexpr Rgba kBackground = Hex(0xF4EFFF);
constexpr Rgba kLine = Hex(0x9A6BFF);
constexpr Rgba kInk = Hex(0x4A2470);
// The line shows at this height of the screen (0 = bottom), below the logo.
constexpr float kLineViewportY = 0.26f;
// Half the view's height on a phone; squatter screens see less height, so the line keeps its width.
constexpr float kPhoneOrthographicSize = 95.0f;
constexpr float kPhoneAspect = 1080.0f / 1920.0f;
constexpr float kMinOrthographicSize = 45.0f;

// A playful wave, 80 units across, ending in a small rise: the shipped loading line.
std::vector<SplinePoint> LinePoints() {
  const Vec2 at[] = {{-40.0f, -4.0f}, {-20.0f, 9.0f}, {0.0f, -7.0f}, {20.0f, 9.0f}, {40.0f, 2.0f}};
  std::vector<SplinePoint> points;
  for (Vec2 p : at) {
    SplinePoint s;
    s.type = SplinePointType::Smooth;
    s.position = {p.x, p.y, 0.0f};
    // Equal and opposite horizontal tangents make the curve pass level through each point, without
    // a kink between segments.
    s.tangentOut = {7.0f, 0.0f, 0.0f};
    s.tangentIn = {-7.0f, 0.0f, 0.0f};
    points.push_back(s);
  }
  return points;
}

}  // namespace

LoadingScreenAssets LoadingScreenAssets::FromLoaded() {
  LoadingScreenAssets a;
  a.decor1 = Assets::GetSprite("loading_decor_1");
  a.decor2 = Assets::GetSprite("loading_decor_2");
  a.logo = Assets::GetSprite("logo_doodlebloom");
  // The pen is drawn with the classic skin, whichever skin the player has selected.
  a.penBody = Assets::GetSprite("pencil_skin_classic");
  a.penTip = Assets::GetSprite("pencil_tip");
  return a;
}

LoadingController* BuildLoadingScreen(Scene& scene, Camera* uiCamera, const LoadingScreenAssets& a) {
  Scene::BuildScope scope(scene);
  GameObject* root = scene.CreateObject("Loading");
  auto* loading = root->AddComponent<LoadingController>();
  loading->uiCamera = uiCamera;
  loading->color = kLine;

  // ---- the world side: camera, spline, stroke ----
  const float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height())
                                            : kPhoneAspect;
  // Keeps about 106.9 world units in view across: size 95 at 9:16, 71.25 at 3:4. Narrower screens
  // stay at 95 and see less width; above an aspect of about 1.19 the floor of 45 takes over and
  // the view widens.
  const float size = std::max(kPhoneOrthographicSize * kPhoneAspect / std::max(aspect, kPhoneAspect), kMinOrthographicSize);
  GameObject* cameraObject = scene.CreateObject("LoadingCamera", root);
  // Raises the camera so that the line falls at kLineViewportY: at size 95 the view is 190 units
  // high, the camera sits 0.24 * 190 = 45.6 above the line, and the line is 49.4 above the bottom
  // edge.
  cameraObject->transform().localPosition = {kLoadingLineCentre.x,
                                             kLoadingLineCentre.y + (0.5f - kLineViewportY) * 2.0f * size,
                                             CameraMotion::kCameraZ};
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->orthographicSize = size;
  camera->backgroundColor = kBackground;
  camera->depth = 1;
  loading->loadingCamera = camera;

  // Created without root as its parent, so hiding root does not cover it and it is switched off by
  // itself below.
  GameObject* splineObject = scene.CreateObject("LoadingSpline");
  splineObject->transform().localPosition = {kLoadingLineCentre.x, kLoadingLineCentre.y, 0.0f};
  auto* spline = splineObject->AddComponent<Spline>();
  spline->SetLocalPoints(LinePoints(), false);
  splineObject->SetActive(false);
  loading->loadingSpline = spline;

  // Without a registered template, or if no object comes back, the build goes on and subOutline is
  // not assigned.
  if (const Prefab* stroke = scene.FindPrefab(kSubOutlinePrefab)) {
    if (GameObject* obj = scene.Instantiate(*stroke, root)) loading->subOutline = obj->GetComponent<SubOutline>();
  }

  // ---- the canvas over it ----
  GameObject* canvasObject = CreateUIObject(scene, "LoadingCanvas", root);
  auto* canvas = canvasObject->AddComponent<Canvas>();
  canvas->sortingOrder = 100;
  loading->canvasRectTransform = canvasObject->GetComponent<RectTransform>();

  GameObject* decor1 = Element(scene, "ColorDecor", canvasObject, {0.0f, 0.0f}, {110.0f, 190.0f}, {460.0f, 460.0f});
  AddImage(decor1, a.decor1);
  loading->colorDecor = decor1->GetComponent<RectTransform>();
  GameObject* decor2 = Element(scene, "ColorDecor2", canvasObject, {1.0f, 1.0f}, {-110.0f, -190.0f}, {300.0f, 300.0f});
  AddImage(decor2, a.decor2);
  loading->colorDecor2 = decor2->GetComponent<RectTransform>();

  GameObject* logo = Element(scene, "Logo", canvasObject, {0.5f, 0.75f}, {0.0f, 0.0f}, {600.0f, 460.0f});
  // Emblem and name are children of the logo, so moving or scaling its rect carries both.
  AddImage(Element(scene, "Emblem", logo, {0.5f, 1.0f}, {0.0f, -160.0f}, {380.0f, 316.0f}), a.logo);
  Text* name = AddText(Element(scene, "Name", logo, {0.5f, 0.0f}, {0.0f, 70.0f}, {900.0f, 130.0f}), "Doodlebloom",
                       104.0f, true, kInk);
  name->wrap = false;
  loading->logo = logo->GetComponent<RectTransform>();

  // The pen's pivot is its point, so the anchored position puts the point on the ink.
  GameObject* pen = Element(scene, "Pen", canvasObject, {0.0f, 0.0f}, {0.0f, 0.0f}, {200.0f, 250.0f});
  auto* penRect = pen->GetComponent<RectTransform>();
  // On the 200 by 250 rect this is 7.5 units from the left and 5 from the bottom; another pen
  // sprite or size needs it measured again.
  penRect->pivot = {0.0375f, 0.02f};
  AddImage(pen, a.penBody);
  AddImage(Filler(scene, "Tip", pen), a.penTip);
  loading->penRectTransform = penRect;

  root->SetActive(false);
  return loading;
}

}  // namespace db
