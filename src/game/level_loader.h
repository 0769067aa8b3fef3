// Reads picture files (content/levels/*.json) and the level table (content/levels.json), and builds a
// picture's scene objects: the level object with its LevelController, one object per spline with its
// Spline and the optional OutlineConfig, ColorAreaPoints and GalleryAreaExtension, child objects for
// the extra polygons of an area, and the decoration sprites. docs/levels.md describes the format.
//
// Reading never throws on bad content: every problem becomes a ContentFault naming the file, the place
// in the document and what is wrong; a picture with faults is not built.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/color_area_points.h"
#include "game/gallery_area_extension.h"
#include "game/level_collection.h"
#include "game/outline_config.h"
#include "platform/render/render.h"
#include "platform/core/scene.h"
#include "platform/spline/spline.h"

namespace db {

// One problem found in content: `path` is a JSON path such as $.colorSplines[2].points[0].position.
struct ContentFault {
  std::string file;
  std::string path;
  std::string message;

  std::string ToString() const { return file + ": " + path + ": " + message; }
  bool operator==(const ContentFault&) const = default;
};

// A spline of a picture as read from its file, in picture coordinates.
struct PictureSpline {
  std::string name;
  bool closed = false;
  std::vector<SplinePoint> points;  // distinct points; a closed spline's closing copy is implied
  std::optional<OutlineConfigData> outlineConfig;
  std::optional<ColorAreaPointsData> colorAreaPoints;
  std::optional<GalleryAreaExtensionData> galleryAreaExtension;
  std::vector<PictureSpline> children;  // colour splines only: more polygons of the same area
};

struct PictureSprite {
  std::string name;
  std::string sprite;  // sprite asset name
  Vec2 position;
  float rotation = 0.0f;  // degrees, counter-clockwise
  Vec2 scale{1.0f, 1.0f};
  int sortingOrder = 0;
  Rgba color;
};

struct Picture {
  std::string name;
  std::string icon;  // sprite asset name; empty for none
  bool useColorBound = false;
  std::vector<PictureSpline> outlineSplines;
  std::vector<PictureSpline> colorSplines;
  std::vector<PictureSpline> decorOutlineSplines;
  std::vector<PictureSprite> decorSpriteRenderers;
};

// One entry of the level table that made it in.
struct LevelTableEntry {
  std::string file;  // as written in the table, relative to the levels folder
  std::shared_ptr<const Picture> picture;
};

class LevelLoader {
 public:
  LevelLoader() = delete;

  // Finds a sprite asset by name; nullptr when there is none. Without a lookup (or when it finds
  // nothing) a sprite is an empty placeholder that keeps the name and draws nothing.
  using SpriteLookup = std::function<SpritePtr(std::string_view name)>;

  // Reads a picture. `file` names it in faults; `defaultName` is its name unless the file gives one.
  // Faults of form (bad JSON, missing, ill-typed or unknown fields) are appended; with any of them the
  // result is empty. Content rules beyond the form are ContentCheck's.
  static std::optional<Picture> ParsePicture(std::string_view text, const std::string& file,
                                             const std::string& defaultName, std::vector<ContentFault>& faults);
  static std::optional<Picture> ReadPictureFile(const std::filesystem::path& path, const std::string& file,
                                                std::vector<ContentFault>& faults);

  // Builds the picture's objects under `parent` (or as a root) and returns the level object.
  static GameObject* Build(Scene& scene, const Picture& picture, GameObject* parent,
                           const SpriteLookup& sprites = {});
  // A template whose factory builds the picture; its name is the picture's.
  static Prefab MakePrefab(std::shared_ptr<const Picture> picture, SpriteLookup sprites = {});

  // The level table of a content folder: `contentDir`/levels.json naming files in `contentDir`/levels.
  // Every picture is read and checked; one with any fault is left out of the table with one log line
  // naming it, so that the game never meets it. Faults (the table's own too) are appended to `faults`
  // when given.
  static LevelCollection LoadLevelTable(const std::filesystem::path& contentDir, const SpriteLookup& sprites = {},
                                        std::vector<ContentFault>* faults = nullptr);

  // The table's entries that passed, in table order (the pictures LoadLevelTable builds from).
  struct Table {
    std::vector<LevelTableEntry> levelTemplates;
    std::vector<LevelTableEntry> levelGalleryTemplates;
  };
  static Table ReadLevelTable(const std::filesystem::path& contentDir, std::vector<ContentFault>& faults,
                              bool logLeftOut);
};

}  // namespace db
