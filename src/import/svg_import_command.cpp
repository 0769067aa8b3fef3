/*
 * Turns one SVG into a level file and its icon. Run works in stages, and a failure ends it at
 * once: read the drawing, build a picture, turn that into JSON, parse and check the JSON, then
 * write both files. Nothing is written before the check has passed, so a refusal leaves earlier
 * output as it was. AddOptions binds the command line to the fields Run reads, so parsing has to
 * come first.
 */
#include "import/svg_import_command.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "game/content_check.h"
#include "import/picture_writer.h"
#include "import/svg_importer.h"
#include "platform/core/atomic_file.h"

namespace db {

namespace fs = std::filesystem;

// A run of other characters becomes one underscore, with none kept at either end: "My Cat (2).svg"
// gives my_cat_2. A stem without letters or digits gives picture.
std::string SvgImportCommand::NameFromFile(const std::string& path) {
  std::string stem = fs::path(path).stem().string(), out;
  for (char c : stem) {
    // std::isalnum is undefined for negative values, which bytes above 127 have where char is
    // signed.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) out += static_cast<char>(std::tolower(u));
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "picture" : out;
}

std::string SvgImportCommand::IconPath(const std::string& output, const std::string& iconName) {
  fs::path dir = fs::path(output).parent_path();
  // Only the folder directly holding the file counts: content/levels/cat.json with icon_cat gives
  // content/sprites/icon_cat.svg.
  if (dir.filename() == "levels") return (dir.parent_path() / "sprites" / (iconName + ".svg")).string();
  return (dir / (iconName + ".svg")).string();
}

namespace {

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  // A bare file name has no parent folder to create.
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
  // Written beside and renamed into place, so a failed write never leaves half a file.
  return AtomicFile::Write(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error);
}

}  // namespace

// CLI11 keeps references to these fields and fills them while parsing, so this object must stay
// alive and in place until then.
void SvgImportCommand::AddOptions(CLI::App& app) {
  app.add_option("IN", input, "The SVG file")->required();
  app.add_option("-o,--output", output, "The level file to write (default: NAME.json); its icon goes to the "
                                        "content folder's sprites/ when it lies in levels/, else beside it");
  app.add_option("--name", name, "The picture's name (default: from the file name)");
  app.add_option("--max-areas", maxAreas, "At most this many colour areas (default 16)")->check(CLI::Range(1, 64));
  app.add_option("--max-outlines", maxOutlines, "At most this many outlines to trace (default 12)")
      ->check(CLI::Range(1, 64));
  app.add_flag("--gallery", gallery, "Preset colours for a gallery picture: the right colour on the first button");
  app.add_flag("-q,--quiet", quiet, "No notes about what was skipped or merged");
}

int SvgImportCommand::Run(std::ostream& out, std::ostream& err) const {
  std::string error;
  std::optional<SvgDocument> doc = SvgDocument::ReadFile(input, error);
  if (!doc) {
    err << "import-svg: " << input << ": refused: " << error << "\n";
    return 1;
  }
  SvgImportOptions options;
  options.name = name.empty() ? NameFromFile(input) : name;
  // Also used for the icon's file name below, so the picture and the file agree.
  options.icon = "icon_" + options.name;
  options.maxAreas = maxAreas;
  options.maxOutlines = maxOutlines;
  options.gallery = gallery;
  std::optional<SvgImportResult> result = SvgImporter::Import(*doc, options, error);
  if (!result) {
    err << "import-svg: " << input << ": refused: " << error << "\n";
    return 1;
  }
  const std::string text = PictureWriter::ToJson(result->picture);
  // What is written is read back and checked exactly as the game will read it.
  std::vector<ContentFault> faults;
  if (auto again = LevelLoader::ParsePicture(text, options.name, options.name, faults))
    ContentCheck::CheckPicture(*again, options.name, faults);
  if (!faults.empty()) {
    err << "import-svg: " << input << ": refused: the level file does not pass the content check: "
        << faults.front().path << ": " << faults.front().message << "\n";
    return 1;
  }
  const std::string outPath = output.empty() ? options.name + ".json" : output;
  const std::string iconPath = IconPath(outPath, options.icon);
  // The level file goes first: if it fails the icon is not tried, and if the icon fails the new
  // level file stays.
  if (!WriteText(outPath, text, error) || !WriteText(iconPath, PictureWriter::IconSvg(result->picture), error)) {
    err << "import-svg: " << error << "\n";
    return 2;
  }
  // Notes go to err, which keeps out to the single summary line.
  if (!quiet)
    for (const std::string& n : result->notes) err << "import-svg: " << input << ": note: " << n << "\n";
  const Picture& p = result->picture;
  out << "import-svg: " << input << " -> " << outPath << ": " << p.outlineSplines.size() << " outlines, "
      << p.colorSplines.size() << " areas, " << p.decorOutlineSplines.size() << " decoration lines ("
      << result->shapesRead << " shapes, " << result->inkShapes << " ink)\n";
  return 0;
}

}  // namespace db
