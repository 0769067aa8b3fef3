/*
 * Exercises the album of finished pictures, which lives in the same SQLite file as the player's
 * progress. Entries and recordings are first held in memory by the Album of a Prefs store and
 * reach the file when that store is saved. Most tests therefore write through one store, open
 * another on the same file and compare. The others damage or limit the file from outside, to show
 * that trouble with the album never costs the progress, or use the shared store without reopening
 * it.
 */
#include "profile/album.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "platform/core/prefs.h"
#include "profile_fixture.h"

namespace db {
namespace {

using Kind = AlbumEntry::Kind;
using Bytes = std::vector<std::uint8_t>;

// Leaves the id unset, since Album::Add assigns it and returns it.
AlbumEntry Entry(Kind kind, int index, float accuracy, DateTime date, Bytes thumbnail) {
  AlbumEntry e;
  e.kind = kind;
  e.index = index;
  e.accuracy = accuracy;
  e.date = date;
  e.thumbnail = std::move(thumbnail);
  return e;
}

// Edits the store file behind the game's back; callers do so while no Prefs has it open.
// sqlite3_exec runs all statements of the string in turn. A failed ASSERT leaves only this helper,
// not the test that called it.
void RunSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// While alive, a file may not grow past `bytes`: every write of the store's journal fails, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error,
    // which is what the store has to handle, so this comes before the limit is set.
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
    // It holds for every file the process writes, so keep the object's scope short.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so that no write can meet it with the default signal action in
    // force.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_{};
};

class AlbumTest : public testing::ProfileTest {
 protected:
  // Gives a new store on the same file each time. It does not close an earlier one: callers end
  // that store's scope first, or read beside it as the failed-save test does.
  std::unique_ptr<Prefs> Reopen() { return Prefs::Open(StoreFile()); }
};

TEST_F(AlbumTest, EntriesAndRecordingsSurviveAReopenNewestFirstAndIdsKeepGrowing) {
  const Bytes png1 = {0x89, 'P', 'N', 'G', 0, 1, 2, 0};  // blobs keep zero bytes
  const Bytes png2(5000, 0xab);
  const Bytes recording = {9, 0, 9, 0, 255};
  std::int64_t first = 0, second = 0, third = 0;
  {
    std::unique_ptr<Prefs> store = Reopen();
    Album& album = Album::Of(*store);
    first = album.Add(Entry(Kind::Level, 3, 0.75f, {2026, 12, 1, 9, 30, 5}, png1));
    second = album.Add(Entry(Kind::Gallery, 0, 1.0f, {2026, 12, 2, 10, 0, 0}, png2), recording);
    ASSERT_TRUE(store->Save());
    // Attached after the entry reached the file: written by the next save.
    third = album.Add(Entry(Kind::Level, 4, 0.0f, {2026, 12, 3, 23, 59, 59}, {}));
    // The entry is already in the file, so this must change an existing row; an unknown id is
    // refused with false.
    ASSERT_TRUE(album.AttachRecording(first, {1, 2, 3}));
    EXPECT_FALSE(album.AttachRecording(999, {1}));
    ASSERT_TRUE(store->Save());
    // A picture drawn after the win's frame reaches a row that is in the file already.
    EXPECT_EQ(album.WaitingForThumbnail(), third);
    // The third entry was added with an empty thumbnail, which is what made it the one waiting.
    // Setting the picture has to mark the store as changed, or the next save could skip it.
    ASSERT_TRUE(album.SetThumbnail(third, {7, 7}));
    EXPECT_EQ(album.WaitingForThumbnail(), std::nullopt);
    EXPECT_TRUE(store->HasUnsavedChanges());
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
  }
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);

  std::unique_ptr<Prefs> store = Reopen();
  Album& album = Album::Of(*store);
  EXPECT_TRUE(album.IsStored());
  std::vector<AlbumEntry> entries = album.Entries();
  ASSERT_EQ(entries.size(), 3u);
  // Newest first: the entry added last leads.
  EXPECT_EQ(entries[0].id, third);
  EXPECT_EQ(entries[1].id, second);
  EXPECT_EQ(entries[2].id, first);
  EXPECT_EQ(entries[2].kind, Kind::Level);
  EXPECT_EQ(entries[2].index, 3);
  EXPECT_FLOAT_EQ(entries[2].accuracy, 0.75f);
  EXPECT_EQ(entries[2].date, (DateTime{2026, 12, 1, 9, 30, 5}));
  EXPECT_EQ(entries[2].thumbnail, png1);
  EXPECT_EQ(entries[1].kind, Kind::Gallery);
  EXPECT_EQ(entries[1].thumbnail, png2);
  EXPECT_EQ(entries[0].thumbnail, (Bytes{7, 7}));
  EXPECT_EQ(album.Recording(first), (Bytes{1, 2, 3}));
  EXPECT_EQ(album.Recording(second), recording);
  EXPECT_FALSE(entries[0].hasRecording);
  // A missing recording reads as nullopt, not as an empty byte list.
  EXPECT_EQ(album.Recording(third), std::nullopt);

  // Ids are never reused, even for an entry added after a restart.
  EXPECT_GT(album.Add(Entry(Kind::Level, 5, 1.0f, {2026, 12, 4}, png1)), third);
}

TEST_F(AlbumTest, AFailedSaveKeepsEntriesWithTheProgressAndTheRetryWritesEachOnce) {
  std::unique_ptr<Prefs> store = Reopen();
  Album& album = Album::Of(*store);
  // Saved once up front, so the failures below concern only the new entry and the level.
  ASSERT_TRUE(store->Save());
  // 20000 bytes of thumbnail cannot fit under the 2048-byte limit used below, so the save is bound
  // to fail.
  const std::int64_t id = album.Add(Entry(Kind::Level, 1, 1.0f, {2026, 12, 5}, Bytes(20000, 7)));
  store->SetInt("level", 2);
  {
    FileSizeLimit full(2048);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(store->Save()) << "still failing: still pending";
  }
  EXPECT_TRUE(store->HasUnsavedChanges());
  EXPECT_EQ(store->SaveFailureCount(), 2);
  EXPECT_NE(store->LastSaveError().find("could not be saved"), std::string::npos) << store->LastSaveError();
  // The entry is still pending here, yet it accepts a recording, and both go out with the retry.
  ASSERT_TRUE(album.AttachRecording(id, {4, 2}));
  ASSERT_TRUE(store->Save());
  // A second successful save must not insert the entry again; the count of 1 after reopening
  // proves it.
  ASSERT_TRUE(store->Save());

  std::unique_ptr<Prefs> reopened = Reopen();
  EXPECT_EQ(reopened->GetInt("level"), 2);
  Album& stored = Album::Of(*reopened);
  ASSERT_EQ(stored.Count(), 1u);
  EXPECT_EQ(stored.Entries()[0].id, id);
  EXPECT_EQ(stored.Recording(id), (Bytes{4, 2}));
}

TEST_F(AlbumTest, AnAlbumTheGameCannotUseIsLeftAloneAndTheProgressIsStillSaved) {
  struct Case {
    const char* name;
    std::string sql;
  };
  // Three ways to be unusable: a version above the game's own, the right version over the wrong
  // columns, and text where the version number belongs.
  const std::vector<Case> cases = {
      {"written by a later version",
       "CREATE TABLE schema_versions (name TEXT PRIMARY KEY NOT NULL, version INTEGER NOT NULL) WITHOUT ROWID;"
       "INSERT INTO schema_versions VALUES ('album', 99);"
       "CREATE TABLE album_entries (id INTEGER PRIMARY KEY, shape BLOB NOT NULL)"},
      {"a table of that name with other columns",
       "CREATE TABLE schema_versions (name TEXT PRIMARY KEY NOT NULL, version INTEGER NOT NULL) WITHOUT ROWID;"
       "INSERT INTO schema_versions VALUES ('album', 1);"
       "CREATE TABLE album_entries (id INTEGER PRIMARY KEY, shape BLOB NOT NULL)"},
      {"a version that is not a number",
       "CREATE TABLE schema_versions (name TEXT PRIMARY KEY NOT NULL, version) WITHOUT ROWID;"
       "INSERT INTO schema_versions VALUES ('album', 'one')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own file; remove does not mind if there is none yet.
    std::filesystem::remove(StoreFile());
    RunSql(StoreFile(), c.sql);
    {
      std::unique_ptr<Prefs> store = Reopen();
      Album& album = Album::Of(*store);
      EXPECT_FALSE(album.IsStored());
      album.Add(Entry(Kind::Level, 1, 1.0f, {2026, 12, 5}, {1}));
      EXPECT_EQ(album.Count(), 1u) << "the session still shows its own entries";
      store->SetInt("level", 3);
      EXPECT_TRUE(store->Save());
      // An entry that cannot be stored must not keep the store marked as changed, or it would look
      // unsaved for the whole session.
      EXPECT_FALSE(store->HasUnsavedChanges());
    }
    std::unique_ptr<Prefs> store = Reopen();
    EXPECT_EQ(store->GetInt("level"), 3);
    // The session's entry was never written, while the level set beside it was.
    EXPECT_EQ(Album::Of(*store).Count(), 0u);
  }
}

TEST_F(AlbumTest, ARowOutOfRangeIsSkippedAndItsIdIsNotReused) {
  {
    std::unique_ptr<Prefs> store = Reopen();
    Album::Of(*store).Add(Entry(Kind::Level, 1, 0.5f, {2026, 12, 5}, {1}));
    ASSERT_TRUE(store->Save());
  }
  // Each row breaks one rule: an accuracy of 3.5, an unknown kind, a negative index.
  RunSql(StoreFile(),
         "INSERT INTO album_entries VALUES (7, 0, 'level', 2, 3.5, x'01', NULL);"
         "INSERT INTO album_entries VALUES (8, 0, 'sticker', 2, 0.5, x'01', NULL);"
         "INSERT INTO album_entries VALUES (9, 0, 'level', -4, 0.5, x'01', NULL)");
  std::unique_ptr<Prefs> store = Reopen();
  Album& album = Album::Of(*store);
  ASSERT_EQ(album.Count(), 1u);
  EXPECT_EQ(album.Entries()[0].index, 1);
  // The skipped rows still count towards the highest id, 9, so the next is 10. Counting only the
  // readable row would hand out an id that could collide with them.
  EXPECT_EQ(album.Add(Entry(Kind::Level, 2, 1.0f, {2026, 12, 6}, {1})), 10);
  ASSERT_TRUE(store->Save());
}

TEST_F(AlbumTest, AnInMemoryStoreKeepsEntriesAndRecordingsForTheSession) {
  Album& album = Album::Shared();
  EXPECT_EQ(&album, &Album::Of(Prefs::Shared()));
  const std::int64_t id = album.Add(Entry(Kind::Gallery, 2, 1.0f, {2026, 12, 5}, {1}));
  EXPECT_TRUE(Prefs::Shared().HasUnsavedChanges());
  ASSERT_TRUE(Prefs::Shared().Save());
  EXPECT_FALSE(Prefs::Shared().HasUnsavedChanges());
  // A save must not drop what the session holds: the entry still takes a recording afterwards and
  // gives it back.
  ASSERT_TRUE(album.AttachRecording(id, {5}));
  ASSERT_TRUE(Prefs::Shared().Save());
  EXPECT_EQ(album.Recording(id), (Bytes{5}));
}

}  // namespace
}  // namespace db
