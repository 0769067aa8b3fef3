#include "app/play_scene.h"

#include "platform/render.h"
#include "platform/ui.h"

namespace db {

// A bare scene until the game controller is assembled here: a camera, a canvas and its event system.
void BuildPlayScene(Scene& scene, const PlaySceneOptions&) {
  GameObject* cam = scene.CreateObject("Main Camera");
  cam->transform().localPosition = {0.0f, 0.0f, -10.0f};
  Camera* camera = cam->AddComponent<Camera>();
  camera->orthographicSize = 120.0f;
  camera->backgroundColor = {0.98f, 0.96f, 0.92f, 1.0f};

  GameObject* canvas = CreateUIObject(scene, "Canvas");
  canvas->AddComponent<Canvas>();
  scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
}

void RegisterGameAutomation(Scene&, const PlaySceneOptions&) {}

}  // namespace db
