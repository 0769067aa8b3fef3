// The game's keys in the window, as a desktop player expects them:
//   Esc     closes the topmost open panel or popup, or goes back a screen (platform/media/back_handler.h:
//           a panel registers what Back does there); while a text field is being typed in, Esc ends the edit
//   Ctrl+Q  quits; the profile and the settings are saved on the way out, as when the window is closed
//   M       switches the music on or off (the settings panel's music switch, kept across runs)
// The SDL backend turns key presses into these commands; headless scripts send them with the "key" verb.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace db {

class Scene;

enum class KeyCommand { Back, Quit, ToggleMusic };

class KeyCommands {
 public:
  // The keys as --help and the README list them: a "Keys in the window:" section of indented lines.
  static std::string Help();

  // The command a script names: "escape", "ctrl+q" or "m". False when the name is none of them.
  static bool FromName(std::string_view name, KeyCommand& out);

  // Runs `command` in `scene`; Quit calls `quit` (the app owns its loop).
  static void Run(KeyCommand command, const Scene& scene, const std::function<void()>& quit);

  // Flips the music switch and the music group's volume with it, through the settings panel of `scene`
  // when it has one (so its buttons follow).
  static void ToggleMusic(const Scene& scene);

  // Registers the script verb {"key": NAME}; each step runs its command through `run`.
  static void RegisterScriptVerb(std::function<void(KeyCommand)> run);
};

}  // namespace db
