// What scripted play adds for the time-lapse: watching the level just won (`Watch:SPEED`), the
// conditions of a replay, and the `timelapse` section of the state dump.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"

namespace db::timelapse_automation {

void Register(Scene& scene);

nlohmann::ordered_json TimeLapseSection(Scene& scene);

}  // namespace db::timelapse_automation
