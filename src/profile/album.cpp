/*
 * Keeps the album's entries in memory and mirrors them to an SQLite table. Load brings the table
 * to the current version and reads it; Add, SetThumbnail and AttachRecording then change memory
 * only and leave marks on the row. HasPending reports those marks, WritePending turns them into
 * statements on the caller's connection, and Committed clears them, so it belongs after a
 * successful commit and nowhere else. The methods that touch the rows hold one mutex throughout,
 * except FindRow, which relies on its caller for that.
 */
#include "profile/album.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/sqlite_statement.h"

namespace db {
namespace {

// Versions are keyed by name, so the album's number has a row of its own and does not speak for
// other tables in the same file.
constexpr const char* kVersionsSchema =
    "CREATE TABLE IF NOT EXISTS schema_versions ("
    " name TEXT PRIMARY KEY NOT NULL,"
    " version INTEGER NOT NULL"
    ") WITHOUT ROWID";

// Version 1. `date` in Unix seconds (UTC); `kind` "level" or "gallery"; `recording` NULL until attached.
constexpr const char* kAlbumSchemaV1 =
    "CREATE TABLE IF NOT EXISTS album_entries ("
    " id INTEGER PRIMARY KEY,"
    " date INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " item INTEGER NOT NULL,"
    " accuracy REAL NOT NULL,"
    " thumbnail BLOB NOT NULL,"
    " recording BLOB"
    ")";

// Copied into a string at once, because SQLite owns the message and may overwrite it on the next
// call for this connection.
std::string Error(sqlite3* db) { return sqlite3_errmsg(db); }

bool Run(sqlite3* db, const char* sql, std::string& failure) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  failure = Error(db);
  return false;
}

// The album's version in the file: 0 when it has none yet; -1 (with `failure`) when it cannot be read.
int StoredVersion(sqlite3* db, std::string& failure) {
  // Creating the table first lets the query below be prepared on a brand-new file too, where it
  // finds no row and the version is 0.
  if (!Run(db, kVersionsSchema, failure)) return -1;
  SqliteStatement select;
  if (sqlite3_prepare_v2(db, "SELECT version FROM schema_versions WHERE name = 'album'", -1, &select.stmt,
                         nullptr) != SQLITE_OK) {
    failure = Error(db);
    return -1;
  }
  int rc = sqlite3_step(select.stmt);
  if (rc == SQLITE_DONE) return 0;
  // SQLite can hold text even in a column declared INTEGER, so the type is checked before the
  // value is used.
  if (rc != SQLITE_ROW || sqlite3_column_type(select.stmt, 0) != SQLITE_INTEGER) {
    failure = rc == SQLITE_ROW ? "the album's version is not a number" : Error(db);
    return -1;
  }
  const sqlite3_int64 v = sqlite3_column_int64(select.stmt, 0);
  if (v < 1) {
    failure = "the album's version " + std::to_string(v) + " is not one this game wrote";
    return -1;
  }
  // Every later version is reported as one above ours. Casting the 64-bit number straight to int
  // could cut it down to a valid-looking one: 4294967297 would become 1.
  return v > Album::kSchemaVersion ? Album::kSchemaVersion + 1 : static_cast<int>(v);
}

// Brings the album from `from` to the current version in one transaction. A later version adds its step
// here (ALTER TABLE ... and the like) after version 1's.
bool Migrate(sqlite3* db, int from, std::string& failure) {
  // A savepoint works whether or not the caller already has a transaction open, where a plain
  // BEGIN would fail inside one.
  if (!Run(db, "SAVEPOINT album_migrate", failure)) return false;
  bool ok = true;
  if (from < 1) ok = Run(db, kAlbumSchemaV1, failure);
  if (ok) {
    // Replaces an older version row or adds the missing one. It sits within the savepoint, so the
    // tables and their version number change together or not at all.
    ok = Run(db,
             ("INSERT OR REPLACE INTO schema_versions (name, version) VALUES ('album', " +
              std::to_string(Album::kSchemaVersion) + ")")
                 .c_str(),
             failure);
  }
  std::string ignored;
  // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the extra RELEASE after a
  // failure. Both report into a throwaway string so the first error's message survives.
  Run(db, ok ? "RELEASE album_migrate" : "ROLLBACK TO album_migrate", ignored);
  if (!ok) Run(db, "RELEASE album_migrate", ignored);
  return ok;
}

std::optional<AlbumEntry::Kind> KindFromName(std::string_view name) {
  if (name == "level") return AlbumEntry::Kind::Level;
  if (name == "gallery") return AlbumEntry::Kind::Gallery;
  return std::nullopt;
}

void BindBlob(sqlite3_stmt* stmt, int column, const std::vector<std::uint8_t>& bytes) {
  // An empty vector has no data pointer; a zero-length blob is still a blob, not NULL.
  if (bytes.empty()) {
    sqlite3_bind_zeroblob(stmt, column, 0);
  } else {
    // SQLITE_STATIC means SQLite keeps only the pointer, so the bytes must stay in place and
    // unchanged until the statement has run.
    sqlite3_bind_blob64(stmt, column, bytes.data(), bytes.size(), SQLITE_STATIC);
  }
}

// Sets one blob column of one row, preparing `statement` at its first use.
bool Update(sqlite3* db, SqliteStatement& statement, const char* sql, const std::vector<std::uint8_t>& bytes,
            std::int64_t id, std::string& failure) {
  if (!statement.stmt && sqlite3_prepare_v2(db, sql, -1, &statement.stmt, nullptr) != SQLITE_OK) {
    failure = "prepare: " + Error(db);
    return false;
  }
  // A statement that has been stepped must be reset before it accepts new bindings; this makes
  // reuse for the next row possible.
  sqlite3_reset(statement.stmt);
  BindBlob(statement.stmt, 1, bytes);
  sqlite3_bind_int64(statement.stmt, 2, id);
  if (sqlite3_step(statement.stmt) != SQLITE_DONE) {
    failure = "update: " + Error(db);
    return false;
  }
  return true;
}

}  // namespace

// Reads the size from the PNG header without decoding the picture. On failure it returns false and
// leaves both arguments as they were.
bool AlbumEntry::ThumbnailSize(int& width, int& height) const {
  // The signature, then the IHDR chunk: length, type, width and height as big-endian 32-bit numbers.
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const std::vector<std::uint8_t>& b = thumbnail;
  // Eight signature bytes and four each for length, type, width and height make 24, so the reads
  // below, up to index 23, stay in bounds.
  if (b.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin())) return false;
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
  // Each byte is widened to unsigned before shifting, so a high first byte cannot reach the sign
  // bit of an int. The bytes 00 00 02 00 give 512.
  auto read = [&b](std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
  };
  const std::uint32_t w = read(16), h = read(20);
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

Album& Album::Shared() { return Of(Prefs::Shared()); }

// Returns the store's one album, creating it on first request. The store shares ownership, so the
// reference lives as long as the store keeps the table.
Album& Album::Of(Prefs& store) {
  std::shared_ptr<PrefsTable> table = store.FindTable(kTableName);
  if (!table) table = store.AddTable(std::make_shared<Album>());
  // Only an Album is ever added under its table name.
  return static_cast<Album&>(*table);
}

// Collects everything in local variables and replaces the members only at the end. After any
// failure the rows, the next id and the connection are as before, and the album goes on as an
// in-memory one.
bool Album::Load(sqlite3* db) {
  std::lock_guard lock(mutex_);
  std::string failure;
  const int version = StoredVersion(db, failure);
  if (version < 0) {
    Log::Error("The album in the store cannot be read (" + failure + "); this session's entries stay in memory");
    return false;
  }
  if (version > kSchemaVersion) {
    Log::Warning("The album in the store was written by a later version of the game; it is left untouched "
                 "and this session's entries stay in memory");
    return false;
  }
  if (version < kSchemaVersion && !Migrate(db, version, failure)) {
    Log::Error("The album in the store cannot be set up (" + failure + "); this session's entries stay in memory");
    return false;
  }

  SqliteStatement select;
  // Asks only whether a recording exists; the bytes stay in the file until Recording wants them.
  // The order by id puts the oldest entry first, which Entries and WaitingForThumbnail rely on
  // when they walk backwards.
  if (sqlite3_prepare_v2(db,
                         "SELECT id, date, kind, item, accuracy, thumbnail, recording IS NOT NULL "
                         "FROM album_entries ORDER BY id",
                         -1, &select.stmt, nullptr) != SQLITE_OK) {
    Log::Error("The album in the store cannot be read (" + Error(db) + "); this session's entries stay in memory");
    return false;
  }
  std::vector<Row> loaded;
  std::int64_t maxId = 0;
  int skipped = 0;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
    const std::int64_t id = sqlite3_column_int64(select.stmt, 0);
    // Counted before the row is checked, so skipped rows reserve their ids too; otherwise a new
    // entry could collide with the primary key of a row left in the file.
    maxId = std::max(maxId, id);
    const unsigned char* kindText = sqlite3_column_text(select.stmt, 2);
    std::optional<AlbumEntry::Kind> kind =
        kindText ? KindFromName(reinterpret_cast<const char*>(kindText)) : std::nullopt;
    const sqlite3_int64 item = sqlite3_column_int64(select.stmt, 3);
    const double accuracy = sqlite3_column_double(select.stmt, 4);
    // The accuracy test is written as a negated range so that a NaN, which fails every comparison,
    // is refused as well.
    if (!kind || sqlite3_column_type(select.stmt, 1) != SQLITE_INTEGER || item < 0 || item > INT32_MAX ||
        !(accuracy >= 0.0 && accuracy <= 1.0) || sqlite3_column_type(select.stmt, 5) != SQLITE_BLOB) {
      ++skipped;
      continue;
    }
    Row row;
    row.written = true;
    row.entry.id = id;
    row.entry.date = DateTime::FromUnixSeconds(sqlite3_column_int64(select.stmt, 1));
    row.entry.kind = *kind;
    row.entry.index = static_cast<int>(item);
    row.entry.accuracy = static_cast<float>(accuracy);
    const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(select.stmt, 5));
    // The blob pointer is valid only until the next step, so the bytes are copied here.
    row.entry.thumbnail.assign(blob, blob + sqlite3_column_bytes(select.stmt, 5));
    row.entry.hasRecording = sqlite3_column_int(select.stmt, 6) != 0;
    loaded.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    Log::Error("The album in the store cannot be read (" + Error(db) + "); this session's entries stay in memory");
    return false;
  }
  if (skipped > 0) {
    Log::Warning("The album in the store has " + std::to_string(skipped) +
                 " unreadable entries; they are kept in the file and not shown");
  }
  // Entries added before the store was read (none in the game) keep their place after the file's.
  for (Row& row : rows_) {
    // With 7 as the highest id in the file, entries 1 and 2 from memory become 8 and 9 and the
    // next new one gets 10. Ids that Add returned before loading are no longer valid afterwards.
    row.entry.id = ++maxId;
    loaded.push_back(std::move(row));
  }
  rows_ = std::move(loaded);
  nextId_ = maxId + 1;
  db_ = db;
  stored_ = true;
  return true;
}

std::int64_t Album::Add(AlbumEntry entry, std::optional<std::vector<std::uint8_t>> recording) {
  std::lock_guard lock(mutex_);
  Row row;
  row.entry = std::move(entry);
  row.entry.id = nextId_++;
  // Brings the values into the ranges Load accepts, or the entry would be skipped at the next
  // start: an accuracy of 1.2 becomes 1, NaN becomes 0, and an index of -3 becomes 0.
  row.entry.accuracy = std::isfinite(row.entry.accuracy) ? std::clamp(row.entry.accuracy, 0.0f, 1.0f) : 0.0f;
  row.entry.index = std::max(row.entry.index, 0);
  row.entry.hasRecording = recording.has_value();
  // An entry added without a picture is marked as waiting, and WaitingForThumbnail offers it until
  // SetThumbnail is called for it.
  row.thumbnailWanted = row.entry.thumbnail.empty();
  row.recording = std::move(recording);
  rows_.push_back(std::move(row));
  return rows_.back().entry.id;
}

bool Album::SetThumbnail(std::int64_t id, std::vector<std::uint8_t> png) {
  std::lock_guard lock(mutex_);
  Row* row = FindRow(id);
  if (row == nullptr) return false;
  row->entry.thumbnail = std::move(png);
  // Only a row already in the file needs an update. An unwritten one carries its current thumbnail
  // along when it is inserted.
  row->thumbnailPending = row->written;
  row->thumbnailWanted = false;
  return true;
}

// Walks from the back, so the newest waiting entry comes first.
std::optional<std::int64_t> Album::WaitingForThumbnail() const {
  std::lock_guard lock(mutex_);
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
    if (it->thumbnailWanted) return it->entry.id;
  return std::nullopt;
}

bool Album::AttachRecording(std::int64_t id, std::vector<std::uint8_t> recording) {
  std::lock_guard lock(mutex_);
  Row* row = FindRow(id);
  if (row == nullptr) return false;
  row->recording = std::move(recording);
  // Same rule as for thumbnails: an unwritten row takes the recording with its insert, a written
  // one needs an update.
  row->recordingPending = row->written;
  row->entry.hasRecording = true;
  return true;
}

std::optional<std::vector<std::uint8_t>> Album::Recording(std::int64_t id) const {
  std::lock_guard lock(mutex_);
  const Row* row = FindRow(id);
  if (row == nullptr || !row->entry.hasRecording) return std::nullopt;
  // Memory comes first, since a recording not yet committed may be missing from the file or differ
  // from it. Committed drops this copy for a stored album, and later calls read the database.
  if (row->recording) return row->recording;
  if (db_ == nullptr) return std::nullopt;
  SqliteStatement select;
  if (sqlite3_prepare_v2(db_, "SELECT recording FROM album_entries WHERE id = ?1", -1, &select.stmt, nullptr) !=
      SQLITE_OK) {
    Log::Error("The album's recording " + std::to_string(id) + " cannot be read: " + Error(db_));
    return std::nullopt;
  }
  sqlite3_bind_int64(select.stmt, 1, id);
  if (sqlite3_step(select.stmt) != SQLITE_ROW || sqlite3_column_type(select.stmt, 0) != SQLITE_BLOB) {
    Log::Error("The album's recording " + std::to_string(id) + " cannot be read: " + Error(db_));
    return std::nullopt;
  }
  const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(select.stmt, 0));
  return std::vector<std::uint8_t>(blob, blob + sqlite3_column_bytes(select.stmt, 0));
}

// Returns copies, newest first, so the caller can use them without the lock while the album
// changes.
std::vector<AlbumEntry> Album::Entries() const {
  std::lock_guard lock(mutex_);
  std::vector<AlbumEntry> entries;
  entries.reserve(rows_.size());
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) entries.push_back(it->entry);
  return entries;
}

std::optional<AlbumEntry> Album::Find(std::int64_t id) const {
  std::lock_guard lock(mutex_);
  const Row* row = FindRow(id);
  if (row == nullptr) return std::nullopt;
  return row->entry;
}

std::size_t Album::Count() const {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

bool Album::IsStored() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

bool Album::HasPending() const {
  std::lock_guard lock(mutex_);
  return std::any_of(rows_.begin(), rows_.end(),
                     [](const Row& r) { return !r.written || r.recordingPending || r.thumbnailPending; });
}

// Stops at the first failure with the pending marks still set, so a later call tries those rows
// again. Undoing statements that already ran is left to the caller.
bool Album::WritePending(sqlite3* db, std::string& failure) {
  std::lock_guard lock(mutex_);
  SqliteStatement insert;
  SqliteStatement update;
  SqliteStatement updateThumbnail;
  for (Row& row : rows_) {
    // Notes which rows this write carries. A row added after this call has no such mark, so
    // Committed leaves it unwritten in a stored album and the next write picks it up.
    row.inFlight = !row.written || row.recordingPending || row.thumbnailPending;
    if (!row.written) {
      // Prepared only when the first new row turns up, then reused for the others.
      if (!insert.stmt &&
          sqlite3_prepare_v2(db,
                             "INSERT INTO album_entries (id, date, kind, item, accuracy, thumbnail, recording) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                             -1, &insert.stmt, nullptr) != SQLITE_OK) {
        failure = "prepare: " + Error(db);
        return false;
      }
      sqlite3_reset(insert.stmt);
      const AlbumEntry& e = row.entry;
      sqlite3_bind_int64(insert.stmt, 1, e.id);
      sqlite3_bind_int64(insert.stmt, 2, e.date.ToUnixSeconds());
      const std::string_view kind = AlbumEntry::KindName(e.kind);
      // The length is passed explicitly because a string view need not end in a zero byte.
      sqlite3_bind_text(insert.stmt, 3, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert.stmt, 4, e.index);
      sqlite3_bind_double(insert.stmt, 5, static_cast<double>(e.accuracy));
      BindBlob(insert.stmt, 6, e.thumbnail);
      // A recording attached before the first write goes into the insert itself; without one the
      // column is NULL, which Load reads as no recording.
      if (row.recording) {
        BindBlob(insert.stmt, 7, *row.recording);
      } else {
        sqlite3_bind_null(insert.stmt, 7);
      }
      if (sqlite3_step(insert.stmt) != SQLITE_DONE) {
        failure = "insert: " + Error(db);
        return false;
      }
    } else {
      // The two columns are updated separately, so changing a thumbnail does not rewrite a large
      // recording.
      if (row.recordingPending && row.recording &&
          !Update(db, update, "UPDATE album_entries SET recording = ?1 WHERE id = ?2", *row.recording, row.entry.id,
                  failure)) {
        return false;
      }
      if (row.thumbnailPending &&
          !Update(db, updateThumbnail, "UPDATE album_entries SET thumbnail = ?1 WHERE id = ?2", row.entry.thumbnail,
                  row.entry.id, failure)) {
        return false;
      }
    }
  }
  return true;
}

// Must follow a WritePending that succeeded and was committed: it clears the marks that would make
// a row be written again, and for a stored album frees the recordings held in memory.
void Album::Committed() {
  std::lock_guard lock(mutex_);
  for (Row& row : rows_) {
    // An in-memory album commits everything at once; a stored one what its last write carried.
    if (db_ != nullptr && !row.inFlight) continue;
    row.inFlight = false;
    row.written = true;
    row.recordingPending = false;
    row.thumbnailPending = false;
    // The file keeps the recording; an in-memory album has nowhere else to keep it.
    if (db_ != nullptr) row.recording.reset();
  }
}

// Takes no lock, so callers must already hold the mutex. The pointer refers into the row list and
// must not be kept once that list may change.
Album::Row* Album::FindRow(std::int64_t id) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [id](const Row& r) { return r.entry.id == id; });
  return it == rows_.end() ? nullptr : &*it;
}

const Album::Row* Album::FindRow(std::int64_t id) const {
  // Casting const away is sound because the search changes nothing and the result is const again.
  return const_cast<Album*>(this)->FindRow(id);
}

}  // namespace db
