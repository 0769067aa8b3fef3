// The preferences store: the player's progress and choices as typed values by key, kept in memory and
// written to an SQLite file only when Save() is called, in one transaction, so that a process killed at
// any moment leaves on disk either everything of the previous flush or everything of the new one.
//
// Rules callers rely on:
//  - Each key holds one value of one type; setting a key with another type replaces the old value.
//  - Getters return their default when the key is absent OR holds another type (GetInt on a float key
//    gives the default; values are never converted between types).
//  - Sets, deletes and DeleteAll are visible at once and reach the file at the next Save(). Destroying a
//    store without Save() drops what was not saved. DeleteAll removes every key and value; the rows of
//    tables added with AddTable (the album) are theirs and stay.
//  - A file that SQLite reads and finds damaged (not a database, failing its quick check, a values
//    table of another shape, rows that cannot be read) is renamed to "<file>.corrupt-<UTC time>", kept,
//    logged, and the store starts empty. Tables of other names are no damage.
//  - A file that cannot be opened or read at all (permissions, I/O errors, a folder in its place) is
//    left untouched and makes Open throw PrefsError naming the file and the reason, as does a folder
//    that cannot be written or a read-only store file.
//  - A failed Save() logs, returns false and keeps the values pending for the next Save().
//  - Tables added with AddTable (prefs_table.h) are written in the same transaction as the values.
// Main thread use is expected; calls are nevertheless serialised by a lock.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/prefs_table.h"

struct sqlite3;

namespace db {

class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Prefs {
 public:
  enum class Type { Int, Float, String };
  // The alternative index equals the Type value.
  using Value = std::variant<int, float, std::string>;

  // A store kept in memory only; Save() succeeds and writes nothing.
  Prefs();
  // Opens (or creates) the store file, creating missing parent folders. Throws PrefsError when the
  // folder cannot be written or the file is read-only.
  static std::unique_ptr<Prefs> Open(const std::filesystem::path& file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool HasKey(std::string_view key) const;
  std::optional<Type> TypeOf(std::string_view key) const;
  std::optional<Value> Get(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Every key with its typed value, sorted by key.
  std::vector<std::pair<std::string, Value>> Entries() const;

  // Adds a table of its own to this store (loading it at once when the store has a file) and returns it;
  // a table of the same name already added is kept and returned instead.
  std::shared_ptr<PrefsTable> AddTable(std::shared_ptr<PrefsTable> table);
  // The table added under `name`, or null.
  std::shared_ptr<PrefsTable> FindTable(std::string_view name) const;

  // Writes the whole store in one durable transaction. Returns true when the file holds exactly what the
  // store holds now (also when nothing changed, and always for an in-memory store).
  bool Save();
  // True when a value changed, or a table has rows to write, since the last successful Save().
  bool HasUnsavedChanges() const;
  // Why the last Save() failed (naming the file and the reason); empty when it succeeded or none ran.
  std::string LastSaveError() const;
  // Failed Save() calls so far; lets a caller notice each new failure once.
  int SaveFailureCount() const;

  bool IsPersistent() const { return db_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }
  // Where a damaged file found at Open was moved to; empty when none was.
  const std::filesystem::path& MovedAsidePath() const { return movedAside_; }

  // The store game code uses. Set by the app at start-up; until then (or after SetShared(nullptr)) a
  // fresh in-memory store. Do not keep the returned reference across SetShared.
  static Prefs& Shared();
  static void SetShared(std::shared_ptr<Prefs> store);

 private:
  explicit Prefs(std::filesystem::path file);
  void Set(std::string_view key, Value value);
  void OpenAndLoad();
  void OpenConnection();
  void CloseConnection();
  void ReadAll();
  void MoveAside(const std::string& reason);
  bool WriteAll();
  bool TablesPending() const;

  std::filesystem::path path_;
  std::filesystem::path movedAside_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  std::vector<std::shared_ptr<PrefsTable>> tables_;
  std::vector<PrefsTable*> loadedTables_;  // those that loaded and may write
  std::string lastSaveError_;
  int saveFailures_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace db
