// The play scene: the one scene of the game. Its builder creates every object and sets every reference
// the game's components expect to find "in the scene"; reloading the scene runs it again.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "game/level_collection.h"
#include "platform/core/scene.h"
#include "platform/services/scripted_ad_network.h"

namespace db {

struct PlaySceneOptions {
  bool dev = false;  // developer controls (level field, skip and back-stage buttons)
  std::string contentDir;  // the level table's folder; empty = the built-in content
  std::string storeUrl;    // the page the rate prompt opens for a good rating; empty = DefaultStoreUrl()

  // The ad network the ad manager is given when it is first made: the house cards, or a script.
  enum class AdNetworkKind { House, Scripted };
  AdNetworkKind adNetwork = AdNetworkKind::House;
  AdScript adScript;
  // The ad account's settings (see ServiceSettings).
  std::string adSdkKey;
  std::string interstitialAdUnitId = "interstitial";
  std::string rewardedAdUnitId = "rewarded";
  std::string bannerAdUnitId = "banner";
};

// The level table of a content folder, read and checked once per folder and process; later scene loads
// reuse it. Icons a picture names are the loaded sprites, else the folder's own sprites/NAME.svg.
std::shared_ptr<const LevelCollection> SharedLevelTable(const std::filesystem::path& contentDir);

// Registers the templates and builds the scene's objects.
void BuildPlayScene(Scene& scene, const PlaySceneOptions& options);

// Registers the game's automation conditions, verbs, operations, widgets and state-dump sections.
// Called once at start-up; the entries look the live scene up when they run.
void RegisterGameAutomation(Scene& scene, const PlaySceneOptions& options);

}  // namespace db
