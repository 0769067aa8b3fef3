// The command line of the doodlebloom binary.
#pragma once

#include <cstdint>
#include <string>

#include "import/svg_import_command.h"

namespace db {

// The game's store page unless --store-url says otherwise: the build's DB_STORE_URL, by default the
// desktop's software centre page of the app ("appstream://" + the app identifier).
std::string DefaultStoreUrl();

struct Options {
  enum class Render { Every, Last, None };
  enum class Choose { Right, Wrong, First };

  bool headless = false;
  bool dev = false;
  std::string dataDir;  // empty = the default folder
  std::string contentDir;  // --content: the content folder to play; empty = DefaultContentDir()
  std::uint32_t seed = 1;
  bool seedGiven = false;
  int width = 540;
  int height = 960;
  bool sizeGiven = false;
  std::string storeUrl = DefaultStoreUrl();  // --store-url: the page the rate prompt opens for a good rating

  // Headless automation.
  std::string script;
  int autoplay = 0;
  Choose choose = Choose::Right;
  std::string screenshot;
  std::string exportCard;     // the photo card as PNG (a bare name goes to the pictures folder)
  std::string exportPicture;  // the picture alone at high resolution as PNG (the same)
  std::string exportTimelapse;  // the last level won played again, as an animated GIF (the same)
  std::string dumpState;
  Render render = Render::Every;
  bool renderGiven = false;
  int fps = 60;
  double maxSeconds = 600.0;

  // Services. `ads`: "house" (the default) or "scripted:FILE"; `remoteConfig`: a URL that replaces the
  // setting (empty: the setting's); `removeAds`: "yes" or "no" stores the profile's choice, "" keeps it.
  std::string ads = "house";
  std::string remoteConfig;
  std::string removeAds;

  // check-content [DIR]
  bool checkContent = false;
  std::string checkContentPath;

  // import-svg IN.svg [...]
  bool importSvg = false;
  SvgImportCommand importCommand;
};

// Parses argv. Returns -1 to go on; otherwise the process exit code (0 after --help, 2 on a usage
// error, with the message already printed).
int ParseOptions(int argc, char** argv, Options& out);

// The content folder used without --content (levels, sprites, avatars): the game files' content beside
// the binary (platform/core/game_files.h).
std::string DefaultContentDir();

// The content folder a run plays: --content when given, else the default.
std::string ContentDirOf(const Options& options);

}  // namespace db
