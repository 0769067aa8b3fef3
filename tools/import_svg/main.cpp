// import-svg IN.svg [-o OUT.json] [--name NAME] [--max-areas N] [--max-outlines N] [--gallery]
// Turns an SVG picture into a level file (docs/levels.md) and its icon; exit 1 with one line when the
// picture cannot become a good level.
#include <iostream>

#include <CLI/CLI.hpp>

#include "import/svg_import_command.h"

int main(int argc, char** argv) {
  CLI::App app{"Turn an SVG picture into a Doodlebloom level file and its icon", "import-svg"};
  db::SvgImportCommand command;
  command.AddOptions(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "import-svg: " << e.what() << "\n";
    return 2;
  }
  return command.Run(std::cout, std::cerr);
}
