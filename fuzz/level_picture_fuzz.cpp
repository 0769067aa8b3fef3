// A picture file as the level loader and the content check read it: parse, check, and build the
// picture's objects in a scene, as the game does for every picture it lets through.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/content_check.h"
#include "game/level_loader.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<db::ContentFault> faults;
  auto picture = db::LevelLoader::ParsePicture(text, "fuzz.json", "fuzz", faults);
  if (picture) {
    db::ContentCheck::CheckPicture(*picture, "fuzz.json", faults);
    if (faults.empty()) {
      db::Scene scene;
      db::LevelLoader::Build(scene, *picture, nullptr);
    }
  }
  db::Log::Clear();
  return 0;
}
