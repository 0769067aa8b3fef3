// What the game adds to scripted play: conditions on the play state, compound verbs that trace and colour
// through the real input path (queued finger events, never calls into the controller), the public
// operations the scene binds to controls, the HUD's widgets by their field names, and the game's
// sections of the state dump.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"

namespace db {

class Script;

namespace game_automation {

// The play scene's controller, or nullptr while there is none (between a reload and the next build).
Script* FindScript(Scene& scene);

// Registers everything with automation::Registry and StateDump. `dev`: the developer controls exist.
void Register(Scene& scene, bool dev);

// The dump sections, also for tests.
nlohmann::ordered_json GameSection(Scene& scene);
nlohmann::ordered_json HudSection(Scene& scene);
nlohmann::ordered_json WinCardSection(Scene& scene);
nlohmann::ordered_json AnalyticsSection();
nlohmann::ordered_json UserPropertiesSection();
nlohmann::ordered_json AdsSection();
nlohmann::ordered_json ProfileSection();

}  // namespace game_automation
}  // namespace db
