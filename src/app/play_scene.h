// The play scene: the one scene of the game. Its builder creates every object and sets every reference
// the game's components expect to find "in the scene"; reloading the scene runs it again.
#pragma once

#include <string>

#include "platform/core/scene.h"

namespace db {

struct PlaySceneOptions {
  bool dev = false;  // developer controls (level field, skip and back-stage buttons)
  std::string contentDir;  // the level table's folder; empty = the built-in content
};

// Registers the templates and builds the scene's objects.
void BuildPlayScene(Scene& scene, const PlaySceneOptions& options);

// Registers the game's automation conditions, verbs, operations, widgets and state-dump sections.
// Called once at start-up; the entries look the live scene up when they run.
void RegisterGameAutomation(Scene& scene, const PlaySceneOptions& options);

}  // namespace db
