// An SVG file as import-svg reads it: the document, the import into a picture, and for every picture the
// importer accepts, the level file it writes read back and checked as the game will read it. An accepted
// import whose file the game would refuse is a fault of the importer, and stops the run like a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/content_check.h"
#include "game/level_loader.h"
#include "import/picture_writer.h"
#include "import/svg_document.h"
#include "import/svg_importer.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto doc = db::SvgDocument::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (doc) {
    db::SvgImportOptions options;
    options.name = "fuzz";
    if (auto result = db::SvgImporter::Import(*doc, options, error)) {
      const std::string text = db::PictureWriter::ToJson(result->picture);
      std::vector<db::ContentFault> faults;
      if (auto again = db::LevelLoader::ParsePicture(text, "fuzz", "fuzz", faults))
        db::ContentCheck::CheckPicture(*again, "fuzz", faults);
      if (!faults.empty()) {
        std::fprintf(stderr, "accepted import fails as a level file: %s: %s\n", faults.front().path.c_str(),
                     faults.front().message.c_str());
        std::abort();
      }
    }
  }
  db::Log::Clear();
  return 0;
}
