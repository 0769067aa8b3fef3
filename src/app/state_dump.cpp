/*
 * Builds one JSON object from a process-wide map of provider callbacks and sends it to a file or
 * to standard output. Collect walks the fixed key list and asks the registered provider first;
 * without one it uses a built-in section for preferences, album and log, or an empty container.
 * Providers run inside Collect, and so inside Write, which means that whatever they captured must
 * still be alive then.
 */
#include "app/state_dump.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <variant>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "profile/album.h"

namespace db {

namespace {

// A function-local static is built on first use, so a provider can be registered from anywhere
// without depending on the order of static initialisation.
std::map<std::string, StateDump::Provider>& providers() {
  static std::map<std::string, StateDump::Provider> p;
  return p;
}

nlohmann::ordered_json PrefsSection() {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& entry : Prefs::Shared().Entries()) {
    const std::string& key = entry.first;  // a plain name: clang 14 cannot capture a structured binding
    // Each alternative of the variant is assigned with its own type, so a stored number comes out
    // as a JSON number and not as text.
    std::visit([&](const auto& v) { out[key] = v; }, entry.second);
  }
  return out;
}

nlohmann::ordered_json LogSection() {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& line : Log::Lines()) out.push_back(line);
  return out;
}

std::string IsoDate(const DateTime& d) {
  char buf[32];
  // The usual result is 20 characters, e.g. 2024-03-05T07:08:09Z; snprintf cuts anything longer to
  // fit the buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}

// What a key holds before anything fills it.
nlohmann::ordered_json EmptyFor(const std::string& key) {
  if (key == "analytics" || key == "log") return nlohmann::ordered_json::array();
  return nlohmann::ordered_json::object();
}

}  // namespace

const std::vector<std::string>& StateDump::Keys() {
  static const std::vector<std::string> keys = {"prefs", "profile", "analytics", "userProperties", "log",
                                                "game",  "hud",     "winCard",   "ads",
                                                "gallery", "skins", "settings", "rate", "resume", "toast",
                                                "album", "timelapse"};
  return keys;
}

nlohmann::ordered_json StateDump::AlbumStore() {
  const Album& album = Album::Shared();
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["stored"] = album.IsStored();
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const AlbumEntry& e : album.Entries()) {
    int w = 0, h = 0;
    e.ThumbnailSize(w, h);
    // Only the size and dimensions of the thumbnail go in, not its bytes, which keeps the dump
    // readable.
    entries.push_back({{"id", e.id},
                       {"date", IsoDate(e.date)},
                       {"kind", AlbumEntry::KindName(e.kind)},
                       {"index", e.index},
                       {"accuracy", e.accuracy},
                       {"thumbnailBytes", e.thumbnail.size()},
                       {"thumbnailWidth", w},
                       {"thumbnailHeight", h},
                       {"hasRecording", e.hasRecording}});
  }
  out["entries"] = std::move(entries);
  return out;
}

// A key that is not in Keys() is stored, but Collect does not ask for it.
void StateDump::Register(const std::string& key, Provider p) { providers()[key] = std::move(p); }

void StateDump::Clear() { providers().clear(); }

nlohmann::ordered_json StateDump::Collect() {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& key : Keys()) {
    auto it = providers().find(key);
    // An empty std::function would throw when called, so it counts as no provider and the
    // fallbacks below apply.
    if (it != providers().end() && it->second) {
      out[key] = it->second();
    } else if (key == "prefs") {
      out[key] = PrefsSection();
    } else if (key == "album") {
      out[key] = AlbumStore();
    } else if (key == "log") {
      out[key] = LogSection();
    } else {
      out[key] = EmptyFor(key);
    }
  }
  return out;
}

bool StateDump::Write(const std::string& target, std::string& error) {
  // Indented by two spaces, with non-ASCII text left as it is. The replace handler turns invalid
  // UTF-8, say in a log line, into the replacement character; the default handler would throw and
  // lose the whole dump.
  std::string text = Collect().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  if (target == "-") {
    std::cout << text << std::flush;
    return static_cast<bool>(std::cout);
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write the state dump to " + target;
    return false;
  }
  out << text;
  // Flushed before the check, so that an error in writing the buffered tail is seen here and not
  // lost in the destructor.
  out.flush();
  if (!out) {
    error = "writing the state dump to " + target + " failed";
    return false;
  }
  return true;
}

}  // namespace db
