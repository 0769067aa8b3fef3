// The album: one entry for every finished level and gallery picture, newest last in the file and newest
// first in Entries(). It is a table of its own ("album_entries") in the preferences store's file, beside
// the key/value table, and is written by the store's Save() in the same transaction as the player's
// progress: a failed save keeps new entries (and recordings) pending with the values, is logged and
// reported as the store's other failed saves are, and is retried at the next Save().
//
// Recording API (the time-lapse):
//   std::int64_t id = Album::Shared().Add(entry);       // at the win; the id is final at once
//   Album::Shared().AttachRecording(id, bytes);          // now or later in the session
//   Prefs::Shared().Save();                              // (the game saves at the win, pause and quit)
//   std::optional<std::vector<std::uint8_t>> r = Album::Shared().Recording(id);
// A recording may also be passed to Add directly. Ids are unique and increase with every entry, also
// across restarts; an id is never reused. The album does not read or judge a recording's bytes.
//
// Schema versions (table "schema_versions", row "album"): 1 = the album_entries columns below. A store
// without the table gets it; an older version is migrated in Load; a newer one (written by a later game)
// is left untouched: the album then shows nothing from the file and keeps this session's entries in
// memory only, with a log line. A store whose album cannot be read is treated the same way: the player's
// progress is saved as ever. A row with values out of range is skipped with a log line.
//
// Main thread use is expected; calls are nevertheless serialised by a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/prefs_table.h"

namespace db {

class Prefs;

struct AlbumEntry {
  enum class Kind { Level, Gallery };

  std::int64_t id = 0;     // given by Add
  DateTime date;           // UTC, when it was finished
  Kind kind = Kind::Level;
  int index = 0;           // the level number (from 1), or the gallery picture's index (from 0)
  float accuracy = 0.0f;   // 0..1; a gallery picture is always 1
  std::vector<std::uint8_t> thumbnail;  // a small PNG
  bool hasRecording = false;

  static std::string_view KindName(Kind kind) { return kind == Kind::Level ? "level" : "gallery"; }
  // The thumbnail's size in pixels, read from its PNG header; false when it is not a PNG.
  bool ThumbnailSize(int& width, int& height) const;
};

class Album : public PrefsTable {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr std::string_view kTableName = "album_entries";

  Album() = default;

  // The album of Prefs::Shared(), added to it (and read from its file) at the first call per store.
  static Album& Shared();
  // The album of `store`, added to it at the first call.
  static Album& Of(Prefs& store);

  // Records an entry (its id and hasRecording are set here) and returns its id. `recording`, when given,
  // is attached at once. Reaches the file at the store's next Save().
  std::int64_t Add(AlbumEntry entry, std::optional<std::vector<std::uint8_t>> recording = std::nullopt);
  // Sets the thumbnail of entry `id` (an entry added without one, whose picture is drawn after the frame
  // of the win); false when there is no such entry.
  bool SetThumbnail(std::int64_t id, std::vector<std::uint8_t> png);
  // The newest entry of this session added without a thumbnail and not given one yet.
  std::optional<std::int64_t> WaitingForThumbnail() const;
  // Attaches (or replaces) the recording of entry `id`; false when there is no such entry.
  bool AttachRecording(std::int64_t id, std::vector<std::uint8_t> recording);
  // The recording of entry `id`; std::nullopt when there is no such entry, it has none, or it cannot be
  // read from the file.
  std::optional<std::vector<std::uint8_t>> Recording(std::int64_t id) const;

  // Every entry, newest first (the latest Add first).
  std::vector<AlbumEntry> Entries() const;
  std::optional<AlbumEntry> Find(std::int64_t id) const;
  std::size_t Count() const;
  // False when the file's album could not be read or is of a newer version: entries then live in memory.
  bool IsStored() const;

  // PrefsTable
  std::string_view Name() const override { return kTableName; }
  bool Load(sqlite3* db) override;
  bool HasPending() const override;
  bool WritePending(sqlite3* db, std::string& failure) override;
  void Committed() override;

 private:
  struct Row {
    AlbumEntry entry;
    bool written = false;  // the row is in the file
    // A recording not yet written; for written rows with hasRecording and no bytes here, the file has it.
    std::optional<std::vector<std::uint8_t>> recording;
    bool recordingPending = false;
    bool thumbnailPending = false;  // a written row's thumbnail changed
    bool thumbnailWanted = false;   // added without one this session
    bool inFlight = false;  // written by the store's current Save(), not yet committed
  };

  Row* FindRow(std::int64_t id);
  const Row* FindRow(std::int64_t id) const;

  mutable std::mutex mutex_;
  std::vector<Row> rows_;  // oldest first
  std::int64_t nextId_ = 1;
  sqlite3* db_ = nullptr;  // set by a successful Load; the store owns it
  bool stored_ = false;
};

}  // namespace db
