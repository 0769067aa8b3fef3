// The state dump of a headless run: one JSON object with the store, the profile, analytics, the log and
// the game's own sections. Subsystems register a provider per key; every key exists even when nothing
// fills it, so a script can rely on the shape.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace db {

class StateDump {
 public:
  using Provider = std::function<nlohmann::ordered_json()>;

  // The keys, in the order they appear.
  static const std::vector<std::string>& Keys();
  // Replaces the provider of `key` (one of Keys()).
  static void Register(const std::string& key, Provider p);
  static void Clear();

  static nlohmann::ordered_json Collect();
  // The album's entries as the "album" section shows them (`stored`, `entries` newest first); the album
  // panel's provider adds its own state to it.
  static nlohmann::ordered_json AlbumStore();
  // Writes the dump to `target` ("-" = standard output). Returns false with `error` set on failure.
  static bool Write(const std::string& target, std::string& error);
};

}  // namespace db
