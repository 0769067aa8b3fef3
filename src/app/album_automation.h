// What scripted play adds for the album: the HUD's album button, the panel's cards, large view and export
// by name, a condition per view, and the dump's "album" section (the album's entries and the panel's
// state).
#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/scene.h"

namespace db::album_automation {

void Register(Scene& scene);

nlohmann::ordered_json AlbumSection(Scene& scene);

}  // namespace db::album_automation
