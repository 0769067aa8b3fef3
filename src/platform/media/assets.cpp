/*
 * Fills one process-wide store with sprites and sounds and hands them out by name. A full load
 * reads the optional manifest, checks that the required files exist, probes the images on several
 * threads, then builds the sprites and loads the sounds one by one. Results gather in local maps
 * and reach the store only when everything has succeeded, so a failed load leaves it empty. The
 * image decoder and the audio backend in use are those installed when the load runs, so both have
 * to be set beforehand. The store has no lock of its own.
 */
#include "platform/media/assets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "platform/core/game_files.h"
#include "platform/core/log.h"
#include "platform/core/parallel_for.h"

namespace db {

namespace {

// The transparent comparator std::less<> lets the maps be searched with a string_view without
// building a string. The decoder is a plain pointer that the store does not own.
struct Store {
  std::map<std::string, SpritePtr, std::less<>> sprites;
  std::map<std::string, AudioClipPtr, std::less<>> sounds;
  std::unordered_set<std::string> reportedMissing;
  ImageDecoder* decoder = nullptr;
};

Store& TheStore() {
  static Store s;
  return s;
}

// An empty file counts as read, with empty text: inserting nothing marks `ss` as failed, not `in`.
// Callers therefore have to judge the content themselves.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return static_cast<bool>(in) || in.eof();
}

// The value of attribute `name` inside the tag text, or "".
std::string Attribute(std::string_view tag, std::string_view name) {
  std::size_t pos = 0;
  while ((pos = tag.find(name, pos)) != std::string_view::npos) {
    // The name must follow white space, so a search for "width" passes over the tail of
    // "stroke-width".
    bool startOk = pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\n' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r');
    std::size_t eq = pos + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (startOk && eq < tag.size() && tag[eq] == '=') {
      std::size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        char quote = tag[q];
        std::size_t end = tag.find(quote, q + 1);
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside. Without a closing quote the search moves on to the next occurrence of the name.
        if (end != std::string_view::npos) return std::string(tag.substr(q + 1, end - q - 1));
      }
    }
    pos += name.size();
  }
  return {};
}

// A length such as "128" or "128px"; percentages and other units are not sizes we can use.
bool ParseLength(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtof stops at the first character that is not part of the number, and the rest is taken as
  // the unit: "128px" gives 128 and "px", while "100%" leaves "%" and is refused.
  float v = std::strtof(s.c_str(), &end);
  std::string unit = end ? std::string(end) : std::string();
  // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
  if (!(v > 0.0f) || (!unit.empty() && unit != "px")) return false;
  out = v;
  return true;
}

// These values hold for a sprite when neither its own manifest entry nor the manifest's default
// sets them.
struct SpriteMeta {
  float pixelsPerUnit = 100.0f;
  Vec2 pivot{0.5f, 0.5f};
};

bool ReadManifest(const std::filesystem::path& dir, std::map<std::string, SpriteMeta, std::less<>>& metas,
                  SpriteMeta& defaults, std::string& error) {
  std::filesystem::path file = dir / "sprites.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;  // optional: every sprite takes the defaults
  std::string text;
  if (!ReadFile(file, text)) {
    error = "cannot read sprite manifest " + file.string();
    return false;
  }
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next check
  // turns into an error line.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "sprite manifest " + file.string() + " is not a JSON object";
    return false;
  }
  // Changes only the fields present in the object and leaves the others in `m` as they were, which
  // is what lets a sprite entry inherit from the defaults.
  auto readMeta = [&](const nlohmann::json& o, SpriteMeta& m, const std::string& where) -> bool {
    if (!o.is_object()) {
      error = "sprite manifest " + file.string() + ": " + where + " is not an object";
      return false;
    }
    if (o.contains("pixelsPerUnit")) {
      const auto& v = o["pixelsPerUnit"];
      if (!v.is_number() || !(v.get<float>() > 0.0f)) {
        error = "sprite manifest " + file.string() + ": " + where + ".pixelsPerUnit must be a positive number";
        return false;
      }
      m.pixelsPerUnit = v.get<float>();
    }
    if (o.contains("pivot")) {
      const auto& v = o["pivot"];
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        error = "sprite manifest " + file.string() + ": " + where + ".pivot must be [x, y]";
        return false;
      }
      m.pivot = {v[0].get<float>(), v[1].get<float>()};
    }
    return true;
  };
  // The defaults must be read before the sprites, because each entry starts as a copy of them.
  // With a default pixelsPerUnit of 50, an entry that gives only a pivot keeps 50.
  if (j.contains("default") && !readMeta(j["default"], defaults, "default")) return false;
  if (j.contains("sprites")) {
    if (!j["sprites"].is_object()) {
      error = "sprite manifest " + file.string() + ": sprites is not an object";
      return false;
    }
    for (auto it = j["sprites"].begin(); it != j["sprites"].end(); ++it) {
      SpriteMeta m = defaults;
      if (!readMeta(it.value(), m, "sprites." + it.key())) return false;
      metas[it.key()] = m;
    }
  }
  return true;
}

// `ext` must be lower case and include the dot, since file extensions are lowered before the
// comparison. A folder that cannot be opened gives an empty list, not an error.
std::vector<std::filesystem::path> FilesWithExtension(const std::filesystem::path& dir, const std::string& ext) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string e = it->path().extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (e == ext) out.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the load order, and so the first error reported,
  // repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

AssetPaths AssetPaths::Defaults() {
  AssetPaths p;
  p.sprites = GameFiles::ContentDir() / "sprites";
  p.sounds = GameFiles::SoundDir();
  return p;
}

// Names carry no extension, because the load appends ".svg" before looking for the file.
const std::vector<std::string>& Assets::RequiredSprites() {
  static const std::vector<std::string> names = {
      "guide_dot",        "ink_dot",          "mark_start",       "mark_start_inner", "mark_end",
      "mark_end_inner",   "brush_round",      "pattern_tile",     "pencil_tip",       "pencil_skin_classic",
      "pencil_skin_mint", "pencil_skin_galaxy", "pencil_skin_candy", "color_button_disc", "button_done",
      "button_next",      "button_replay",    "star_gold",        "star_gray",        "lock",
      "check_mark",       "confetti_rect",    "confetti_circle",  "confetti_triangle", "confetti_ribbon",
      "sparkle",          "panel_rounded",    "white_square",     "symbol_circle",    "symbol_circle_edge",
      "symbol_triangle",  "symbol_triangle_edge", "symbol_square", "symbol_square_edge"};
  return names;
}

const std::vector<std::string>& Assets::RequiredSounds() {
  static const std::vector<std::string> names = {"pencil_line", "colour_scribble", "pop",
                                                 "level_complete", "button_click", "music_loop"};
  return names;
}

// Searches the text for the opening tag instead of parsing the XML. The outputs are written only
// on success.
bool Assets::ReadSvgSize(const std::filesystem::path& path, int& width, int& height, std::string& error) {
  std::string text;
  if (!ReadFile(path, text)) {
    error = "cannot read " + path.string();
    return false;
  }
  std::size_t open = text.find("<svg");
  std::size_t close = open == std::string::npos ? std::string::npos : text.find('>', open);
  // Asking for the closing tag too catches a file that was cut off after its header.
  if (close == std::string::npos || text.find("</svg>") == std::string::npos) {
    error = path.string() + " is not an SVG image";
    return false;
  }
  std::string_view tag(text.data() + open, close - open);
  float w = 0.0f, h = 0.0f;
  // Both attributes must be usable, otherwise the viewBox replaces both. A tag with width="100%"
  // and viewBox="0 0 64 32" comes out as 64 by 32.
  if (!ParseLength(Attribute(tag, "width"), w) || !ParseLength(Attribute(tag, "height"), h)) {
    std::istringstream vb(Attribute(tag, "viewBox"));
    float x = 0, y = 0;
    if (!(vb >> x >> y >> w >> h) || !(w > 0.0f) || !(h > 0.0f)) {
      error = path.string() + " declares no size (width and height, or viewBox)";
      return false;
    }
  }
  // Rounds to the nearest pixel but never below one, so a declared width of 0.3 gives 1 where
  // rounding alone would give 0.
  width = std::max(1, static_cast<int>(std::lround(w)));
  height = std::max(1, static_cast<int>(std::lround(h)));
  return true;
}

namespace {

// What the decoder said of one file.
struct Probed {
  // True by default, so with no decoder installed a file passes on its header alone.
  bool ok = true;
  std::string why;
};

// An exception from the decoder becomes a failed answer carrying its text, so it does not escape
// from the threads that run this in the parallel pass.
Probed ProbeOne(ImageDecoder& decoder, const std::filesystem::path& path) {
  Probed p;
  try {
    p.ok = decoder.Probe(path, p.why);
  } catch (const std::exception& e) {
    p.ok = false;
    p.why = e.what();
  }
  return p;
}

// Decodes every file to check it, on a few threads at once: decoding is most of what start-up costs,
// and the files do not depend on each other. Answers come back in the order of `files`.
std::vector<Probed> ProbeAll(ImageDecoder* decoder, const std::vector<std::filesystem::path>& files) {
  // Sized up front so that each task writes only its own element; the vector must not grow while
  // they run.
  std::vector<Probed> out(files.size());
  if (!decoder) return out;
  ParallelFor(files.size(), 8, 8, [&](std::size_t i) { out[i] = ProbeOne(*decoder, files[i]); });
  return out;
}

// A sprite of `path`, whose decoding the decoder answered with `probed`.
SpritePtr MakeSprite(const std::filesystem::path& path, float pixelsPerUnit, Vec2 pivot, const Probed& probed,
                     std::string& error) {
  int w = 0, h = 0;
  // The header is checked before the probe's answer is looked at, so a file that fails both
  // reports the header error.
  if (!Assets::ReadSvgSize(path, w, h, error)) return nullptr;
  if (!probed.ok) {
    error = "cannot read sprite " + path.string() + (probed.why.empty() ? "" : ": " + probed.why);
    return nullptr;
  }
  return Sprite::Create(path.stem().string(), path.string(), w, h, pixelsPerUnit, pivot);
}

}  // namespace

SpritePtr Assets::LoadSpriteFile(const std::filesystem::path& path, float pixelsPerUnit, Vec2 pivot,
                                 std::string& error) {
  ImageDecoder* decoder = TheStore().decoder;
  // The sprite goes straight to the caller and is not entered in the store, so a lookup by name
  // will not find it.
  return MakeSprite(path, pixelsPerUnit, pivot, decoder ? ProbeOne(*decoder, path) : Probed{}, error);
}

bool Assets::LoadAll(const AssetPaths& paths, std::string& error) {
  return LoadAll(paths, RequiredSprites(), RequiredSounds(), error);
}

bool Assets::LoadAll(const AssetPaths& paths, const std::vector<std::string>& requiredSprites,
                     const std::vector<std::string>& requiredSounds, std::string& error) {
  // Emptying the store first means that any early return below leaves nothing from the previous
  // load.
  Clear();
  std::map<std::string, SpriteMeta, std::less<>> metas;
  SpriteMeta defaults;
  if (!ReadManifest(paths.sprites, metas, defaults, error)) return false;

  // Required names are checked before any decoding, so a missing file is reported without that
  // cost, and in the order of the list.
  for (const std::string& name : requiredSprites) {
    std::filesystem::path p = paths.sprites / (name + ".svg");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) {
      error = "missing sprite " + p.string();
      return false;
    }
  }
  for (const std::string& name : requiredSounds) {
    std::filesystem::path p = paths.sounds / (name + ".wav");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) {
      error = "missing sound " + p.string();
      return false;
    }
  }

  std::map<std::string, SpritePtr, std::less<>> sprites;
  const std::vector<std::filesystem::path> files = FilesWithExtension(paths.sprites, ".svg");
  const std::vector<Probed> probed = ProbeAll(TheStore().decoder, files);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = files[i].stem().string();
    auto it = metas.find(name);
    // A sprite without a manifest entry takes the defaults, and an entry without a matching file
    // is simply not used.
    const SpriteMeta& m = it != metas.end() ? it->second : defaults;
    // Every file has been probed by now, but the error returned is that of the first failing file
    // in sorted order.
    SpritePtr s = MakeSprite(files[i], m.pixelsPerUnit, m.pivot, probed[i], error);
    if (!s) return false;
    sprites[name] = s;
  }
  std::map<std::string, AudioClipPtr, std::less<>> sounds;
  for (const auto& file : FilesWithExtension(paths.sounds, ".wav")) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->path = file.string();
    std::string why;
    // The path has to be set before this call, since the backend finds the file through the clip.
    if (!AudioBackend::Current().LoadClip(*clip, why)) {
      error = "cannot read sound " + file.string() + (why.empty() ? "" : ": " + why);
      return false;
    }
    sounds[clip->name] = clip;
  }
  // Nothing below this point can report a failure, so both maps are replaced together.
  TheStore().sprites = std::move(sprites);
  TheStore().sounds = std::move(sounds);
  return true;
}

SpritePtr Assets::GetSprite(std::string_view name) {
  Store& s = TheStore();
  auto it = s.sprites.find(name);
  if (it != s.sprites.end()) return it->second;
  // insert says whether the key is new, which limits the warning to one per name. The prefix keeps
  // a missing sprite from silencing the warning for a sound of the same name.
  if (s.reportedMissing.insert("sprite:" + std::string(name)).second)
    Log::Warning("no sprite named " + std::string(name));
  return nullptr;
}

AudioClipPtr Assets::GetSound(std::string_view name) {
  Store& s = TheStore();
  auto it = s.sounds.find(name);
  if (it != s.sounds.end()) return it->second;
  if (s.reportedMissing.insert("sound:" + std::string(name)).second)
    Log::Warning("no sound named " + std::string(name));
  return nullptr;
}

// Unlike the getters, these checks log nothing and do not mark a name as reported.
bool Assets::HasSprite(std::string_view name) { return TheStore().sprites.count(name) > 0; }
bool Assets::HasSound(std::string_view name) { return TheStore().sounds.count(name) > 0; }

// The map keeps its keys ordered, so the names come back sorted.
std::vector<std::string> Assets::SpriteNames() {
  std::vector<std::string> out;
  for (const auto& [k, v] : TheStore().sprites) out.push_back(k);
  return out;
}

std::vector<std::string> Assets::SoundNames() {
  std::vector<std::string> out;
  for (const auto& [k, v] : TheStore().sounds) out.push_back(k);
  return out;
}

// The decoder must outlive its use here; passing nullptr goes back to checking headers only.
void Assets::SetImageDecoder(ImageDecoder* decoder) { TheStore().decoder = decoder; }

// The decoder stays installed, which a full load relies on because it calls this first. Forgetting
// the reported names lets a missing one be logged again.
void Assets::Clear() {
  Store& s = TheStore();
  s.sprites.clear();
  s.sounds.clear();
  s.reportedMissing.clear();
}

}  // namespace db
