// Importing the largest SVG picture the game ships (content/svg/), against parsing its XML alone:
// "import_largest/import" over "import_largest/baseline".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "import/picture_writer.h"
#include "import/svg_document.h"
#include "import/svg_importer.h"

namespace db {
namespace {

const std::string& LargestSvg() {
  static const std::string text = [] {
    std::filesystem::path best;
    std::uintmax_t size = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(DB_SOURCE_DIR) / "content/svg")) {
      if (e.path().extension() != ".svg") continue;
      if (e.file_size() > size) {
        size = e.file_size();
        best = e.path();
      }
    }
    std::ifstream in(best, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::printf("largest shipped SVG: %s (%ju bytes)\n", best.filename().string().c_str(), size);
    return s.str();
  }();
  return text;
}

void ParseXmlAlone(benchmark::State& state) {
  const std::string& text = LargestSvg();
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
}

// Everything import-svg does but the writing: read the document, import it (the polygon work, the
// outlines, the coverage points and the content check), and make the level text and the icon.
void Import(benchmark::State& state) {
  const std::string& text = LargestSvg();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string error;
    std::optional<SvgDocument> doc = SvgDocument::Parse(text, error);
    SvgImportOptions o;
    o.name = "bench";
    std::optional<SvgImportResult> r = SvgImporter::Import(*doc, o, error);
    if (!r) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes = PictureWriter::ToJson(r->picture).size() + PictureWriter::IconSvg(r->picture).size();
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(ParseXmlAlone)->Name("import_largest/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Name("import_largest/import")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace db
