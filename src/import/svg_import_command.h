// The import-svg command, shared by `doodlebloom import-svg` and the tools/import-svg program:
// reads an SVG, imports it, checks the result as the game would, and writes the level file and its icon.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace db {

struct SvgImportCommand {
  std::string input;       // the SVG file
  std::string output;      // the level file; empty: NAME.json in the current folder
  std::string name;        // empty: from the input's file name
  int maxAreas = 16;
  int maxOutlines = 12;
  bool gallery = false;    // preset colours for the gallery: the right colour on button A
  bool quiet = false;      // no notes

  // Exit code: 0 written, 1 refused (one line on `err` saying why), 2 the output cannot be written.
  // On success one summary line on `out`:
  //   import-svg: IN -> OUT: N outlines, M areas, D decoration lines (S shapes, I ink)
  int Run(std::ostream& out, std::ostream& err) const;

  // The command's arguments and options on a command line (the program's own or a subcommand).
  void AddOptions(CLI::App& app);

  // Where the icon of a level file goes: the content folder's sprites/ when the level file lies in a
  // levels/ folder, else beside it.
  static std::string IconPath(const std::string& output, const std::string& iconName);
  // A picture name from a file name: lower case letters, digits and underscores.
  static std::string NameFromFile(const std::string& path);
};

}  // namespace db
