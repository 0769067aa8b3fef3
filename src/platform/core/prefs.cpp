#include "platform/core/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/sqlite_statement.h"

namespace db {
namespace {

// One table; `type` tells the value's type so a float that happens to be integral stays a float.
// NaN cannot be stored as an SQLite REAL (it becomes NULL), so a float row with a NULL value means NaN.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value"
    ") WITHOUT ROWID";

constexpr const char* kTypeNames[] = {"int", "float", "string"};

// The file was read and is not a store: it is moved aside, never used or deleted.
struct Damaged {
  std::string reason;
};

// Only what SQLite read and found wrong is damage: not a database, a damaged page, or tables and rows
// of another program. A file that cannot be opened or read at all (permissions, I/O errors, a folder in
// its place, a lock) may well hold the player's progress intact; that is the environment's problem, and
// moving the file aside would lose the progress for no reason.
bool IsDamageCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_ERROR:  // e.g. a table of the same name with other columns
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
      return true;
    default:
      return false;
  }
}

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db != nullptr) {
    const char* msg = sqlite3_errmsg(db);
    if (msg != nullptr && text != msg) text += std::string(": ") + msg;
    // The operating system's reason (e.g. "Permission denied") tells the player what to fix.
    if (int err = sqlite3_system_errno(db); err != 0) text += std::string(" (") + std::strerror(err) + ")";
  }
  return text;
}

// Turns an SQLite failure while opening or reading into either damage (recoverable by starting afresh)
// or a hard error the app must report (locked, read-only, disk full...).
[[noreturn]] void FailOpen(sqlite3* db, int rc, const std::filesystem::path& path) {
  std::string what = Describe(db, rc);
  if (IsDamageCode(rc)) throw Damaged{what};
  throw PrefsError("Cannot open the preferences store " + path.string() + ": " + what);
}

void Exec(sqlite3* db, const char* sql, const std::filesystem::path& path) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) FailOpen(db, rc, path);
}

std::string UtcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Proves the folder takes new files (journal files need that too); permission bits alone do not tell,
// e.g. for root or on a read-only mount.
void RequireWritableFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::filesystem::path probe =
      folder / (file.filename().string() + ".probe-" + std::to_string(static_cast<long>(getpid())));
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) {
    throw PrefsError("The preferences folder " + folder.string() + " cannot be written: " +
                     std::strerror(errno));
  }
  ::close(fd);
  ::unlink(probe.c_str());
}

}  // namespace

Prefs::Prefs() = default;

Prefs::Prefs(std::filesystem::path file) : path_(std::move(file)) {}

Prefs::~Prefs() { CloseConnection(); }

std::unique_ptr<Prefs> Prefs::Open(const std::filesystem::path& file) {
  if (file.empty()) throw PrefsError("No file given for the preferences store");
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    throw PrefsError("Cannot create the preferences folder " + folder.string() + ": " + ec.message());
  }
  RequireWritableFolder(folder, file);
  std::unique_ptr<Prefs> store(new Prefs(file));
  store->OpenAndLoad();
  return store;
}

void Prefs::OpenAndLoad() {
  try {
    OpenConnection();
    ReadAll();
    return;
  } catch (const Damaged& damaged) {
    CloseConnection();
    values_.clear();
    MoveAside(damaged.reason);
  }
  try {
    OpenConnection();
    ReadAll();
  } catch (const Damaged& damaged) {
    CloseConnection();
    throw PrefsError("Cannot create a fresh preferences store " + path_.string() + ": " + damaged.reason);
  }
}

void Prefs::OpenConnection() {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string what = Describe(db_, rc);
    CloseConnection();
    std::error_code ec;
    const char* verb = std::filesystem::exists(path_, ec) ? "open" : "create";
    throw PrefsError(std::string("Cannot ") + verb + " the preferences store " + path_.string() + ": " + what);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another instance of the game may be mid-flush; wait for it rather than calling its file damaged.
  sqlite3_busy_timeout(db_, 5000);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    CloseConnection();
    throw PrefsError("The preferences store " + path_.string() + " is read-only");
  }
  // A rollback journal with full syncs: a commit is atomic and durable, and a flush cut short leaves a
  // journal that the next open plays back, restoring the previous state.
  Exec(db_, "PRAGMA journal_mode=DELETE", path_);
  Exec(db_, "PRAGMA synchronous=FULL", path_);
  Exec(db_, kSchema, path_);

  SqliteStatement check;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.stmt, nullptr);
  if (rc != SQLITE_OK) FailOpen(db_, rc, path_);
  rc = sqlite3_step(check.stmt);
  if (rc != SQLITE_ROW) FailOpen(db_, rc, path_);
  const unsigned char* verdict = sqlite3_column_text(check.stmt, 0);
  if (verdict == nullptr || std::strcmp(reinterpret_cast<const char*>(verdict), "ok") != 0) {
    throw Damaged{std::string("integrity check failed: ") +
                  (verdict ? reinterpret_cast<const char*>(verdict) : "no verdict")};
  }
}

void Prefs::CloseConnection() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Prefs::ReadAll() {
  SqliteStatement select;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &select.stmt, nullptr);
  if (rc != SQLITE_OK) FailOpen(db_, rc, path_);
  std::map<std::string, Value, std::less<>> loaded;
  while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(select.stmt, 0) != SQLITE_TEXT || sqlite3_column_type(select.stmt, 1) != SQLITE_TEXT) {
      throw Damaged{"a row without a text key or type"};
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(select.stmt, 0)));
    std::string type(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1)),
                     static_cast<std::size_t>(sqlite3_column_bytes(select.stmt, 1)));
    int storage = sqlite3_column_type(select.stmt, 2);
    if (type == "int" && storage == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(select.stmt, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        throw Damaged{"the int value of key \"" + key + "\" is out of range"};
      }
      loaded[key] = static_cast<int>(v);
    } else if (type == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      loaded[key] = static_cast<float>(sqlite3_column_double(select.stmt, 2));
    } else if (type == "float" && storage == SQLITE_NULL) {
      loaded[key] = std::numeric_limits<float>::quiet_NaN();
    } else if (type == "string" && storage == SQLITE_TEXT) {
      const unsigned char* text = sqlite3_column_text(select.stmt, 2);
      loaded[key] = std::string(reinterpret_cast<const char*>(text),
                                static_cast<std::size_t>(sqlite3_column_bytes(select.stmt, 2)));
    } else {
      // Only this store writes the table; a row it could not have written means the file is not ours
      // or is damaged, and keeping part of it would silently drop the rest at the next flush.
      throw Damaged{"key \"" + key + "\" has an unreadable value of type \"" + type + "\""};
    }
  }
  if (rc != SQLITE_DONE) FailOpen(db_, rc, path_);
  values_ = std::move(loaded);
  dirty_ = false;
}

void Prefs::MoveAside(const std::string& reason) {
  std::string base = path_.string() + ".corrupt-" + UtcStamp();
  std::filesystem::path target = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(target, ec) || std::filesystem::is_symlink(target, ec); ++n) {
    target = base + "-" + std::to_string(n);
  }
  std::filesystem::rename(path_, target, ec);
  if (ec) {
    throw PrefsError("The preferences store " + path_.string() + " cannot be read (" + reason +
                     ") and cannot be moved aside: " + ec.message());
  }
  // A journal belongs to the file it was written for; left behind it could be played into the new store.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::filesystem::path side = path_.string() + suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, target.string() + suffix, ec);
  }
  movedAside_ = target;
  Log::Warning("Preferences store " + path_.string() + " could not be read (" + reason + "); kept it as " +
               target.string() + " and started an empty store");
}

void Prefs::Set(std::string_view key, Value value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  dirty_ = true;
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, Value(std::in_place_index<0>, value)); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, Value(std::in_place_index<1>, value)); }
void Prefs::SetString(std::string_view key, std::string_view value) {
  Set(key, Value(std::in_place_index<2>, std::string(value)));
}

std::optional<Prefs::Value> Prefs::Get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<0>(&it->second);
  return v ? *v : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<1>(&it->second);
  return v ? *v : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<2>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

std::optional<Prefs::Type> Prefs::TypeOf(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return static_cast<Type>(it->second.index());
}

void Prefs::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Prefs::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::Entries() const {
  std::lock_guard lock(mutex_);
  return {values_.begin(), values_.end()};
}

bool Prefs::TablesPending() const {
  for (const auto& table : tables_) {
    const bool writes = db_ == nullptr || std::find(loadedTables_.begin(), loadedTables_.end(), table.get()) !=
                                              loadedTables_.end();
    if (writes && table->HasPending()) return true;
  }
  return false;
}

bool Prefs::HasUnsavedChanges() const {
  std::lock_guard lock(mutex_);
  return dirty_ || TablesPending();
}

std::shared_ptr<PrefsTable> Prefs::AddTable(std::shared_ptr<PrefsTable> table) {
  std::lock_guard lock(mutex_);
  for (const auto& existing : tables_) {
    if (existing->Name() == table->Name()) return existing;
  }
  tables_.push_back(table);
  if (db_ != nullptr && table->Load(db_)) loadedTables_.push_back(table.get());
  return table;
}

std::shared_ptr<PrefsTable> Prefs::FindTable(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& table : tables_) {
    if (table->Name() == name) return table;
  }
  return nullptr;
}

std::string Prefs::LastSaveError() const {
  std::lock_guard lock(mutex_);
  return lastSaveError_;
}

int Prefs::SaveFailureCount() const {
  std::lock_guard lock(mutex_);
  return saveFailures_;
}

bool Prefs::Save() {
  std::lock_guard lock(mutex_);
  if (!dirty_ && !TablesPending()) return true;
  if (db_ == nullptr) {
    dirty_ = false;
    for (const auto& table : tables_) table->Committed();
    return true;
  }
  if (!WriteAll()) {
    ++saveFailures_;
    return false;
  }
  dirty_ = false;
  for (PrefsTable* table : loadedTables_) table->Committed();
  lastSaveError_.clear();
  return true;
}

// The whole table is rewritten: the store is small, and replacing everything inside one transaction
// makes "old state or new state" hold for deletes and type changes as well as for sets. Only a changed
// table of values is rewritten; the added tables write just their pending rows in the same transaction.
bool Prefs::WriteAll() {
  std::string failure;
  auto fail = [&](const char* step) {
    failure = std::string(step) + ": " + Describe(db_, sqlite3_errcode(db_));
    return false;
  };
  auto run = [&]() {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    for (PrefsTable* table : loadedTables_) {
      if (!table->HasPending()) continue;
      std::string why;
      if (!table->WritePending(db_, why)) {
        failure = std::string(table->Name()) + ": " + why;
        return false;
      }
    }
    if (!dirty_) return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || fail("commit");
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("clear");
    SqliteStatement insert;
    if (sqlite3_prepare_v2(db_, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                           &insert.stmt, nullptr) != SQLITE_OK) {
      return fail("prepare");
    }
    for (const auto& [key, value] : values_) {
      sqlite3_reset(insert.stmt);
      sqlite3_bind_text(insert.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert.stmt, 2, kTypeNames[value.index()], -1, SQLITE_STATIC);
      if (const int* i = std::get_if<0>(&value)) {
        sqlite3_bind_int64(insert.stmt, 3, *i);
      } else if (const float* f = std::get_if<1>(&value)) {
        if (std::isnan(*f)) {
          sqlite3_bind_null(insert.stmt, 3);
        } else {
          sqlite3_bind_double(insert.stmt, 3, static_cast<double>(*f));
        }
      } else {
        const std::string& s = std::get<2>(value);
        sqlite3_bind_text(insert.stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
      if (sqlite3_step(insert.stmt) != SQLITE_DONE) return fail("insert");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    return true;
  };
  if (run()) return true;
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  lastSaveError_ = "the preferences store " + path_.string() + " could not be saved (" + failure + ")";
  Log::Error("Preferences store " + path_.string() + " could not be saved (" + failure +
             "); the values stay pending");
  return false;
}

namespace {
struct SharedSlot {
  std::mutex mutex;
  std::shared_ptr<Prefs> store;
};
SharedSlot& Slot() {
  static SharedSlot* slot = new SharedSlot();  // outlives every static that might save at exit
  return *slot;
}
}  // namespace

Prefs& Prefs::Shared() {
  SharedSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.store) slot.store = std::make_shared<Prefs>();
  return *slot.store;
}

void Prefs::SetShared(std::shared_ptr<Prefs> store) {
  SharedSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.store = std::move(store);
}

}  // namespace db
