// doodlebloom: the game, its headless automation and the content check.
#include <filesystem>
#include <iostream>

#include "app/game_app.h"
#include "app/options.h"
#include "game/content_check.h"

int main(int argc, char** argv) {
  db::Options options;
  // A result of 0 or more ends the process here, before a mode is chosen: 0 after --help, 2 on a
  // usage error. Only -1 reaches the content check, the import or the game.
  if (int code = db::ParseOptions(argc, argv, options); code >= 0) return code;
  if (options.checkContent) {
    std::filesystem::path path(options.checkContentPath.empty() ? db::ContentDirOf(options) : options.checkContentPath);
    return db::ContentCheck::Run(path, std::cout, std::cerr);
  }
  if (options.importSvg) return options.importCommand.Run(std::cout, std::cerr);
  return db::GameApp(options).Run();
}
