// What scripted play adds for the panels over the play screen (settings, pencil skins, rate prompt):
// their buttons by name, a condition per panel that holds once it is up and takes taps, and their
// sections of the state dump.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"

namespace db::screens_automation {

void Register(Scene& scene);

nlohmann::ordered_json SettingsSection(Scene& scene);
nlohmann::ordered_json SkinsSection(Scene& scene);
nlohmann::ordered_json RateSection(Scene& scene);

}  // namespace db::screens_automation
