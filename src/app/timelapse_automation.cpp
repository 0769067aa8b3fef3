/*
 * Connects scripted play and the state dump to the recorder, the replay and the watch button.
 * Register stores the scene and installs conditions, operations, a widget lookup and a dump
 * provider; their callbacks look the components up afresh each time they run, so no component
 * pointer is kept between calls. The operations only parse their argument and pass it to the
 * game's Script, while the conditions and the dump read the state that follows. The scene must
 * outlive these registrations.
 */
#include "app/timelapse_automation.h"

#include <charconv>
#include <string>

#include "app/automation.h"
#include "app/game_automation.h"
#include "app/state_dump.h"
#include "game/input_recorder.h"
#include "game/level_replay.h"
#include "game/script.h"
#include "screens/play_ui_controller.h"

namespace db::timelapse_automation {

using automation::Registry;
using ojson = nlohmann::ordered_json;

namespace {

// Not owned. Null until Register runs, which is why the lookups below test it.
Scene* g_scene = nullptr;

template <class T>
T* Find() {
  return g_scene ? g_scene->FindFirst<T>(true) : nullptr;
}

const char* StateName(LevelReplay::State s) {
  switch (s) {
    case LevelReplay::State::Idle: return "idle";
    case LevelReplay::State::Loading: return "loading";
    case LevelReplay::State::Playing: return "playing";
  }
  // Reached only by a value outside the enumerators.
  return "idle";
}

ojson Describe(const InputRecording& r) {
  ojson o;
  o["level"] = r.level;
  o["gallery"] = r.gallery;
  o["picture"] = r.picture;
  o["fingerprint"] = r.fingerprint;
  o["avatar"] = r.avatar;
  o["skin"] = r.skin;
  o["seed"] = r.seed;
  o["screen"] = {r.screenWidth, r.screenHeight};
  o["frames"] = r.FrameCount();
  o["frameRuns"] = r.frames.size();
  o["events"] = r.events.size();
  o["seconds"] = r.DurationSeconds();
  // Encodes the whole recording just to measure it, so the cost grows with the recording's length.
  o["bytes"] = r.Encode().size();
  return o;
}

template <class T>
bool ParseWhole(std::string_view text, T& out) {
  // The whole text must be a number: for "16x" parsing stops at the x and the result is false.
  // `out` may already hold 16 by then, so callers must not use it after a failure.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// Sets `error` only when it returns null, so callers can chain it with && and let the next call
// report its own problem.
Script* FindScriptOrSay(std::string& error) {
  Script* s = g_scene ? game_automation::FindScript(*g_scene) : nullptr;
  if (!s) error = "no game controller";
  return s;
}

}  // namespace

ojson TimeLapseSection(Scene& scene) {
  ojson out;
  auto* recorder = scene.FindFirst<InputRecorder>(true);
  out["recording"] = recorder && recorder->recording();
  // Both branches must be JSON values; without a finished recording the key holds null.
  out["last"] = recorder && recorder->last() ? Describe(*recorder->last()) : ojson(nullptr);
  // Starts as JSON null and becomes an object with the first key set, so a scene without a
  // LevelReplay reports "replay": null.
  ojson replay;
  if (auto* r = scene.FindFirst<LevelReplay>(true)) {
    replay["state"] = StateName(r->state());
    replay["origin"] = r->origin() == LevelReplay::Origin::Album    ? "album"
                       : r->origin() == LevelReplay::Origin::Export ? "export"
                                                                    : "winCard";
    replay["speed"] = r->speed();
    replay["hurrying"] = r->hurrying();
    replay["framesPlayed"] = r->framesPlayed();
    replay["frames"] = r->pending() ? r->pending()->FrameCount() : 0u;
    replay["finished"] = r->finishedCount();
    replay["message"] = r->message();
  }
  out["replay"] = replay;
  Script* s = game_automation::FindScript(scene);
  out["replaying"] = s && s->replaying();
  // Each link may be missing, which counts as not shown. activeInHierarchy also makes the button
  // count as hidden when one of its parents is inactive.
  out["watchShown"] = s && s->playUIController && s->playUIController->buttonWatch &&
                      s->playUIController->buttonWatch->gameObject()->activeInHierarchy();
  return out;
}

void Register(Scene& scene) {
  g_scene = &scene;
  // A replay runs: the level is loading for it or playing it.
  Registry::RegisterCondition("replay_running", [] {
    auto* r = Find<LevelReplay>();
    return r && r->state() != LevelReplay::State::Idle;
  });
  Registry::RegisterCondition("replay_playing", [] {
    auto* r = Find<LevelReplay>();
    return r && r->state() == LevelReplay::State::Playing;
  });
  // The last replay started has run to its end (or was refused or stopped).
  Registry::RegisterCondition("replay_done", [] {
    // Not the plain opposite of replay_running: without a LevelReplay both are false.
    auto* r = Find<LevelReplay>();
    return r && r->state() == LevelReplay::State::Idle;
  });
  Registry::RegisterOperation("Watch", [](std::string_view arg, std::string& error) {
    int speed = LevelReplay::kDefaultSpeed;
    // An empty argument keeps the default speed. Only the number's form is checked here; its value
    // goes on to WatchLevel.
    if (!arg.empty() && !ParseWhole(arg, speed)) {
      error = "Watch takes a speed, 1, 4 or 16";
      return false;
    }
    Script* s = FindScriptOrSay(error);
    return s && s->WatchLevel(speed, error);
  });
  // WatchAlbum:ID or WatchAlbum:ID:SPEED, the album entry's watch.
  Registry::RegisterOperation("WatchAlbum", [](std::string_view arg, std::string& error) {
    // "3:16" splits into id 3 and speed 16. For "3" the colon is npos, so substr takes the whole
    // text and the speed stays at its default; "3:" is refused because an empty speed does not
    // parse.
    const std::size_t colon = arg.find(':');
    std::int64_t id = 0;
    int speed = LevelReplay::kDefaultSpeed;
    if (!ParseWhole(arg.substr(0, colon), id) ||
        (colon != std::string_view::npos && !ParseWhole(arg.substr(colon + 1), speed))) {
      error = "WatchAlbum takes an album entry id and optionally a speed, e.g. WatchAlbum:3:16";
      return false;
    }
    Script* s = FindScriptOrSay(error);
    return s && s->WatchAlbumEntry(id, speed, error);
  });
  Registry::RegisterWidget("buttonWatch", []() -> RectTransform* {
    Script* s = g_scene ? game_automation::FindScript(*g_scene) : nullptr;
    if (!s || !s->playUIController || !s->playUIController->buttonWatch) return nullptr;
    return s->playUIController->buttonWatch->gameObject()->GetComponent<RectTransform>();
  });
  Scene* sp = &scene;
  // Captures the scene passed in, not g_scene. Registering again replaces the provider, and the
  // section then follows the newer scene.
  StateDump::Register("timelapse", [sp] { return TimeLapseSection(*sp); });
}

}  // namespace db::timelapse_automation
