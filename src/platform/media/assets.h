// The game's art and sounds, found by name: sprites are the SVG files of the sprite folder (name = file
// name without ".svg"; world size and pivot from the folder's sprites.json), sounds the WAV files the
// build synthesises. Start-up loads and checks all of them; a missing or unreadable file stops it with one
// line that names the file, never a crash.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/audio.h"
#include "platform/render/render.h"

namespace db {

// Checks that an image file really decodes (the SDL backend installs one; without it only the SVG's
// header is read). Start-up probes several files at once: Probe must be safe to call from several
// threads at the same time.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual bool Probe(const std::filesystem::path& path, std::string& error) = 0;
};

struct AssetPaths {
  std::filesystem::path sprites;  // <game files>/content/sprites
  std::filesystem::path sounds;   // <game files>/sounds
  // The sprites and sounds of the game files beside the running binary (platform/core/game_files.h).
  static AssetPaths Defaults();
};

class Assets {
 public:
  // What the game's content ships; every one of these must be present.
  static const std::vector<std::string>& RequiredSprites();
  static const std::vector<std::string>& RequiredSounds();

  // Loads every sprite and sound under `paths`, replacing what was loaded before. Returns false with
  // `error` set to one line naming the first file that is missing or cannot be read; nothing is kept
  // then. `required*` names must exist (defaults: the lists above).
  static bool LoadAll(const AssetPaths& paths, std::string& error);
  static bool LoadAll(const AssetPaths& paths, const std::vector<std::string>& requiredSprites,
                      const std::vector<std::string>& requiredSounds, std::string& error);

  // nullptr (and one log line per name) when there is no such asset.
  static SpritePtr GetSprite(std::string_view name);
  static AudioClipPtr GetSound(std::string_view name);
  static bool HasSprite(std::string_view name);
  static bool HasSound(std::string_view name);
  static std::vector<std::string> SpriteNames();
  static std::vector<std::string> SoundNames();

  // A sprite straight from one SVG file (no manifest): its pixel size is the SVG's width and height.
  static SpritePtr LoadSpriteFile(const std::filesystem::path& path, float pixelsPerUnit, Vec2 pivot,
                                  std::string& error);
  // The width and height an SVG declares (width/height attributes, else its viewBox).
  static bool ReadSvgSize(const std::filesystem::path& path, int& width, int& height, std::string& error);

  static void SetImageDecoder(ImageDecoder* decoder);
  static void Clear();
};

}  // namespace db
