/*
 * Keeps one table of key commands that feeds both the help text and the names scripts use, and
 * carries the commands out. A script step's name is looked up in the table, and the resulting
 * command goes to the callback given at registration. Run then dispatches on the command: Back and
 * the music switch act on the scene, while Quit is handed to the caller.
 */
#include "app/key_commands.h"

#include <memory>
#include <vector>

#include "app/automation.h"
#include "platform/core/log.h"
#include "platform/media/back_handler.h"
#include "profile/audio_master.h"
#include "profile/option_settings.h"
#include "screens/settings_ui_controller.h"

namespace db {

namespace {

// The views own no text; the rows point at string literals, which live as long as the program.
struct KeyName {
  std::string_view script;  // the script verb's value
  std::string_view key;     // as --help shows it
  KeyCommand command;
  std::string_view what;
};

constexpr KeyName kKeys[] = {
    {"escape", "Esc", KeyCommand::Back, "Close the topmost panel or popup, or go back"},
    {"ctrl+q", "Ctrl+Q", KeyCommand::Quit, "Quit (progress and settings are saved)"},
    {"m", "M", KeyCommand::ToggleMusic, "Switch the music on or off"},
};

}  // namespace

std::string KeyCommands::Help() {
  auto line = [](std::string_view key, std::string_view what) {
    std::string k(key);
    // Pads or cuts to 14 characters: "Esc" gains 11 spaces, "F11, Alt+Enter" fits exactly, and a
    // longer label would lose its end.
    k.resize(14, ' ');
    return "  " + k + "  " + std::string(what) + "\n";
  };
  std::string text = "Keys in the window:\n";
  for (const KeyName& k : kKeys) text += line(k.key, k.what);
  text += line("F11, Alt+Enter", "Fullscreen and back");  // the window handles it itself
  return text;
}

bool KeyCommands::FromName(std::string_view name, KeyCommand& out) {
  // The match is exact and case-sensitive, so "M" fails; on failure `out` is left untouched.
  for (const KeyName& k : kKeys)
    if (k.script == name) {
      out = k.command;
      return true;
    }
  return false;
}

void KeyCommands::Run(KeyCommand command, const Scene& scene, const std::function<void()>& quit) {
  switch (command) {
    case KeyCommand::Back:
      BackHandler::GoBack(scene);
      break;
    case KeyCommand::Quit:
      Log::Info("quit (Ctrl+Q)");
      // Calling an empty std::function throws, so without a callback Quit only logs.
      if (quit) quit();
      break;
    case KeyCommand::ToggleMusic:
      ToggleMusic(scene);
      break;
  }
}

void KeyCommands::ToggleMusic(const Scene& scene) {
  // Worked out once, before the panel is called, so panel, setting and volume all get the same
  // value.
  bool on = !OptionSettings::musicEnabled;
  // The settings panel's own switch, so its music buttons show the new state; it sets the volume only
  // once it has started, so the volume is set here too.
  std::vector<SettingsUIController*> panels = scene.FindAll<SettingsUIController>(true);
  if (!panels.empty()) panels.front()->SetMusicEnabled(on);
  OptionSettings::musicEnabled = on;
  AudioMaster::GetInstance().SetVolume(AudioGroup::Music, on ? 1.0f : 0.0f);
  Log::Info(on ? "music on (M)" : "music off (M)");
}

void KeyCommands::RegisterScriptVerb(std::function<void(KeyCommand)> run) {
  using automation::Runner;
  using automation::StepResult;
  automation::Registry::RegisterVerb(
      "key", [run](const nlohmann::json& v, const nlohmann::json&, std::string& error) -> std::unique_ptr<automation::Task> {
        KeyCommand command;
        // The type test must come first, since get<std::string>() throws on other JSON types.
        if (!v.is_string() || !FromName(v.get<std::string>(), command)) {
          error = "key takes \"escape\", \"ctrl+q\" or \"m\"";
          return nullptr;
        }
        // Captures copies because the task outlives this call; the command runs only when the step
        // does.
        return std::make_unique<automation::FunctionTask>([run, command](Runner&) {
          run(command);
          return StepResult::Done();
        });
      });
}

}  // namespace db
