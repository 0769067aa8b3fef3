/*
 * Provides process-wide services: device facts, named resource folders, a seedable random source
 * and a UTC calendar clock. Their state sits in function-local statics behind small accessors, so
 * each is built on first use, even during static initialisation. The accessors hand out plain
 * references without a lock, so callers must not change the same state from several threads at
 * once. The unique id is the exception: it is kept in Prefs, so Device::Reset does not clear it.
 */
#include "platform/core/device.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>

#include "platform/core/prefs.h"

namespace db {
namespace {

struct DeviceState {
  std::string graphicsDeviceName = "software";
  NetworkReachability reachability = NetworkReachability::ViaLocalAreaNetwork;
  std::string lastOpenedURL;
  std::function<void(const std::string&)> openURLHook;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

// The transparent std::less<> lets Folder look up a string_view without building a string.
std::map<std::string, std::filesystem::path, std::less<>>& Folders() {
  static std::map<std::string, std::filesystem::path, std::less<>> folders;
  return folders;
}

// The fixed seed makes a run that never calls Seed draw the same sequence each time.
std::mt19937& Engine() {
  static std::mt19937 engine(Random::kDefaultSeed);
  return engine;
}

std::optional<DateTime>& FixedNow() {
  static std::optional<DateTime> fixed;
  return fixed;
}

std::string NewUniqueId() {
  std::uint32_t words[4] = {};
  try {
    std::random_device entropy;
    for (auto& w : words) w = entropy();
  } catch (const std::exception&) {
    // No entropy device: the clock and an address still differ between installs.
    auto t = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::seed_seq seq{static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(t >> 32),
                      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&t))};
    // Overwrites all four words, including those filled before the exception.
    seq.generate(std::begin(words), std::end(words));
  }
  // Four words of eight zero-padded hex digits make 32 characters, plus the closing zero byte.
  char buf[33];
  std::snprintf(buf, sizeof buf, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
  return buf;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters because tolower is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil-day algorithms).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so a leap day falls at the end of its year. 1970-01-01 becomes
  // year 1969 with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years instead of towards
  // zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. For day 0, doe is 135080, and (135080 - 92 + 3
  // - 0) / 365 gives 369.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp is 0 for March, so 10 and 11 are January and February, which belong to the next calendar
  // year; the last line adds that year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// `month` must be 1..12, since it indexes the table. 2000 is a leap year by the 400 rule, 1900 is
// not.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return 29;
  return kDays[month - 1];
}

// Reads 1..maxDigits decimal digits at `pos`.
bool ReadNumber(std::string_view s, std::size_t& pos, int minDigits, int maxDigits, int& out) {
  // With a maximum of 2, "123" gives 12 and leaves the 3 for the next check to reject. On failure
  // `out` is unchanged, but `pos` may have moved.
  int digits = 0;
  int value = 0;
  while (pos < s.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++digits;
  }
  if (digits < minDigits) return false;
  out = value;
  return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// ---- Device ----

std::string_view Device::AppVersion() {
#ifdef DB_APP_VERSION
  return DB_APP_VERSION;
#else
  return "1.0.0";
#endif
}

const std::string& Device::GraphicsDeviceName() { return State().graphicsDeviceName; }
void Device::SetGraphicsDeviceName(std::string name) { State().graphicsDeviceName = std::move(name); }

NetworkReachability Device::Reachability() { return State().reachability; }
void Device::SetReachability(NetworkReachability reachability) { State().reachability = reachability; }

// The id is made on the first call and stored, so later calls return the same one while Prefs
// keeps it.
std::string Device::UniqueIdentifier() {
  Prefs& prefs = Prefs::Shared();
  std::string stored = prefs.GetString(kUniqueIdKey);
  if (!stored.empty()) return stored;
  std::string id = NewUniqueId();
  prefs.SetString(kUniqueIdKey, id);
  return id;
}

void Device::OpenURL(std::string_view url) {
  DeviceState& s = State();
  // Recorded before the hook is checked, so LastOpenedURL reports it with or without a hook.
  s.lastOpenedURL = std::string(url);
  if (!s.openURLHook) {
    Log::Info("Open URL: " + s.lastOpenedURL + " (no URL opener in this run; not opened)");
    return;
  }
  Log::Info("Open URL: " + s.lastOpenedURL);
  s.openURLHook(s.lastOpenedURL);
}

const std::string& Device::LastOpenedURL() { return State().lastOpenedURL; }

void Device::SetOpenURLHook(std::function<void(const std::string&)> hook) { State().openURLHook = std::move(hook); }

// Also drops the URL hook; folders, the random engine and the fixed clock keep their state.
void Device::Reset() { State() = DeviceState{}; }

// ---- ResourceFolders ----

void ResourceFolders::SetFolder(std::string_view name, std::filesystem::path directory) {
  Folders()[std::string(name)] = std::move(directory);
}

std::optional<std::filesystem::path> ResourceFolders::Folder(std::string_view name) {
  auto& folders = Folders();
  auto it = folders.find(name);
  if (it == folders.end()) return std::nullopt;
  return it->second;
}

std::vector<ResourceFolders::File> ResourceFolders::List(std::string_view name, std::string_view extension) {
  std::vector<File> files;
  std::optional<std::filesystem::path> dir = Folder(name);
  if (!dir) return files;
  // path::extension() includes the dot, so a caller passes ".png", in either case; an empty
  // extension takes every regular file not starting with a dot.
  const std::string wanted = Lower(extension);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    std::string fileName = p.filename().string();
    if (fileName.empty() || fileName[0] == '.') continue;
    // A separate error code, because an error in `ec` would end the whole loop instead of skipping
    // this entry.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (!wanted.empty() && Lower(p.extension().string()) != wanted) continue;
    files.push_back(File{p.stem().string(), p});
  }
  // Directory iteration has no specified order; sorting by name makes the result repeatable.
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.path.filename().string() < b.path.filename().string(); });
  return files;
}

void ResourceFolders::Clear() { Folders().clear(); }

// ---- Random ----

void Random::Seed(std::uint32_t seed) { Engine().seed(seed); }

std::uint32_t Random::Next() { return static_cast<std::uint32_t>(Engine()()); }

int Random::Range(int min, int maxExclusive) {
  // An empty or reversed range returns `min` without using up a draw.
  if (maxExclusive <= min) return min;
  // The subtraction is done in 64 bits because the distance between two ints can exceed the int
  // range.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  constexpr std::uint64_t kOutputs = std::uint64_t{1} << 32;
  // Draws above the last whole multiple of `span` are redrawn, so every value is equally likely.
  const std::uint64_t limit = kOutputs - kOutputs % span;
  // For a span of 6 the limit is 4294967292, so the top four outputs are redrawn.
  std::uint64_t x = Next();
  while (x >= limit) x = Next();
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x % span));
}

// Both ends can occur: output 0 gives 0 and output 4294967295 gives 1.
float Random::Value() { return static_cast<float>(static_cast<double>(Next()) / 4294967295.0); }

float Random::Range(float min, float max) {
  // Bounds may come in either order.
  const double lo = std::min(min, max);
  const double hi = std::max(min, max);
  const double t = static_cast<double>(Next()) / 4294967295.0;
  return static_cast<float>(std::clamp(lo + (hi - lo) * t, lo, hi));
}

// ---- DateTime ----

DateTime DateTime::UtcNow() {
  if (FixedNow()) return *FixedNow();
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return FromUnixSeconds(std::chrono::floor<std::chrono::seconds>(now).count());
}

void DateTime::SetFixedUtcNow(std::optional<DateTime> now) { FixedNow() = now; }

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division truncates towards zero, so times before 1970 need a step back: -1 gives day -1 and
  // 86399 seconds, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

// The fields are not checked here; call IsValid first for values from outside.
std::int64_t DateTime::ToUnixSeconds() const {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string DateTime::ToInvariantString() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", month, day, year, hour, minute, second);
  return buf;
}

bool DateTime::IsValid() const {
  // The month test has to stand before DaysInMonth, which indexes a table with it.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59;
}

// Reads month/day/year with an optional 24-hour time, so "3/9/2024" is 9 March. Only outer spaces
// are trimmed, and a time needs all three parts.
std::optional<DateTime> DateTime::ParseInvariant(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string_view s = text.substr(begin, end - begin);
  DateTime t;
  std::size_t pos = 0;
  if (!ReadNumber(s, pos, 1, 2, t.month) || !Expect(s, pos, '/') || !ReadNumber(s, pos, 1, 2, t.day) ||
      !Expect(s, pos, '/') || !ReadNumber(s, pos, 4, 4, t.year)) {
    return std::nullopt;
  }
  if (pos < s.size()) {
    if (!Expect(s, pos, ' ')) return std::nullopt;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    // The final test rejects trailing text, such as a "PM" after the seconds.
    if (!ReadNumber(s, pos, 1, 2, t.hour) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 1, 2, t.minute) ||
        !Expect(s, pos, ':') || !ReadNumber(s, pos, 1, 2, t.second) || pos != s.size()) {
      return std::nullopt;
    }
  }
  // Catches what the digit counts let through, such as 02/30 or hour 24.
  if (!t.IsValid()) return std::nullopt;
  return t;
}

}  // namespace db
