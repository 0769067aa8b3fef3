// What the game asks of the application and the device: its identity, the graphics adapter's name,
// network reachability, a stable per-install id, opening URLs, named resource folders, the one seeded
// random source and the UTC clock. The app (window or headless) fills in what only it knows; everything
// has a sensible value when it does not. The engine log lives in platform/core/log.h, included here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

namespace db {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Device {
 public:
  static constexpr std::string_view kAppIdentifier = "com.doodlebloom.game";
  // The preferences key under which the unique id is kept.
  static constexpr std::string_view kUniqueIdKey = "device_unique_id";

  static std::string_view AppIdentifier() { return kAppIdentifier; }
  // DB_APP_VERSION when the build defines it, else "1.0.0".
  static std::string_view AppVersion();

  // "software" until the renderer reports the adapter it runs on.
  static const std::string& GraphicsDeviceName();
  static void SetGraphicsDeviceName(std::string name);

  // ViaLocalAreaNetwork until the app says otherwise: a desktop is normally on a local network, and
  // nothing in the game probes the network itself.
  static NetworkReachability Reachability();
  static void SetReachability(NetworkReachability reachability);

  // 32 lowercase hex digits, made once from the system's entropy (never from the game's seeded random
  // source, whose sequence it must not disturb) and kept in Prefs::Shared() under kUniqueIdKey. A stored
  // value that is not a non-empty string is replaced. Reaches disk with the store's next Save().
  static std::string UniqueIdentifier();

  // Records the URL, logs "Open URL: <url>" and hands it to the hook the backend installed. Without a
  // hook (headless runs, tests) nothing is opened and the log line says so.
  static void OpenURL(std::string_view url);
  static const std::string& LastOpenedURL();
  static void SetOpenURLHook(std::function<void(const std::string&)> hook);

  // Back to the start-up values (tests).
  static void Reset();
};

// Resource folders by name ("Avatar" -> a directory of the content). Listing gives regular,
// non-hidden files sorted by file name, so picks by index are the same on every machine.
class ResourceFolders {
 public:
  struct File {
    std::string name;  // the file name without its extension: the asset's name
    std::filesystem::path path;
  };

  static void SetFolder(std::string_view name, std::filesystem::path directory);
  static std::optional<std::filesystem::path> Folder(std::string_view name);
  // `extension` such as ".svg" (case-insensitive) limits the list; empty lists everything. An unknown
  // folder name or a missing directory lists nothing.
  static std::vector<File> List(std::string_view name, std::string_view extension = {});
  static void Clear();
};

// The game's one random source. Deterministic for a seed on every platform: a 32-bit Mersenne Twister
// with its distributions written out here rather than taken from the standard library.
class Random {
 public:
  static constexpr std::uint32_t kDefaultSeed = 5489u;

  static void Seed(std::uint32_t seed);
  // Uniform in [min, maxExclusive); min when maxExclusive <= min.
  static int Range(int min, int maxExclusive);
  // Uniform between min and max, both included (either order).
  static float Range(float min, float max);
  // Uniform in [0, 1], both included.
  static float Value();
  // The next raw 32-bit output.
  static std::uint32_t Next();
};

// A UTC calendar date and time of day, to the second.
struct DateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const DateTime&) const = default;
  bool SameDate(const DateTime& other) const {
    return year == other.year && month == other.month && day == other.day;
  }

  // The system clock, or the fixed time set for tests.
  static DateTime UtcNow();
  // While set, UtcNow() returns `now`; std::nullopt goes back to the system clock.
  static void SetFixedUtcNow(std::optional<DateTime> now);

  static DateTime FromUnixSeconds(std::int64_t seconds);
  std::int64_t ToUnixSeconds() const;
  DateTime AddSeconds(std::int64_t seconds) const { return FromUnixSeconds(ToUnixSeconds() + seconds); }

  // "MM/dd/yyyy HH:mm:ss", e.g. "02/29/2024 13:05:09".
  std::string ToInvariantString() const;
  // Reads what ToInvariantString writes; also accepts single-digit fields, surrounding blanks and a
  // date without a time (midnight). std::nullopt for anything else, including dates such as 02/30.
  static std::optional<DateTime> ParseInvariant(std::string_view text);
  bool IsValid() const;
};

}  // namespace db
