// What the game adds to scripted play: conditions on the play state, compound verbs that trace and colour
// through the real input path (queued finger events, never calls into the controller), the public
// operations the scene binds to controls, the HUD's widgets by their field names, and the game's
// sections of the state dump.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"

namespace db {

class Script;
struct GalleryUI;

namespace game_automation {

// The play scene's controller, or nullptr while there is none (between a reload and the next build).
Script* FindScript(Scene& scene);

// Registers everything with automation::Registry and StateDump. `dev`: the developer controls exist.
void Register(Scene& scene, bool dev);

// Names the gallery's widgets and the per-entry conditions for the entries just built (the popup is
// `gallery_popup`, the entries `gallery_item:<i>`); the play-scene builder calls it on every build.
void RegisterGallery(const GalleryUI& ui);

// The dump sections, also for tests.
nlohmann::ordered_json GameSection(Scene& scene);
nlohmann::ordered_json HudSection(Scene& scene);
nlohmann::ordered_json WinCardSection(Scene& scene);
nlohmann::ordered_json AnalyticsSection();
nlohmann::ordered_json UserPropertiesSection();
nlohmann::ordered_json AdsSection();
nlohmann::ordered_json ProfileSection();
nlohmann::ordered_json GallerySection(Scene& scene);

}  // namespace game_automation
}  // namespace db
