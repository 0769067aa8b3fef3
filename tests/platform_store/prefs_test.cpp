/*
 * Checks a typed key-value store that works in memory and writes to an SQLite file on Save. Most
 * tests change one Prefs and read through another opened on the same file, so what they see must
 * have come from disk. Two kinds of bad file are kept apart: damaged content is moved aside and
 * replaced by a fresh store, while a file or folder that cannot be accessed raises PrefsError and
 * stays in place. Child processes are used where a test needs a process to die, or needs to give
 * up root rights.
 */
#include "platform/core/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform_store/temp_dir.h"

namespace db {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Floats compare by bits so that NaN, -0 and denormals are checked exactly.
bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
  // Comparing the held type first makes int 3 and float 3.0f differ, and guarantees that the
  // std::get<float>(b) below cannot throw.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    // Two NaNs count as equal whatever their payload bits, so only the fact of being NaN has to
    // survive.
    if (std::isnan(*fa)) return std::isnan(fb);
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
  }
  return a == b;
}

// Looks for a plain substring in the lines held in memory, so clear the log before the action
// under test or an older line may match.
bool LogMentions(const std::string& needle) {
  for (const std::string& line : Log::Lines()) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

// Every test has its own TempDir and thus its own store path, and starts with an empty log.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::Clear(); }
  std::filesystem::path File() const { return dir_ / "prefs.sqlite3"; }
  TempDir dir_;
};

TEST_F(PrefsTest, ValuesOfEveryTypeSurviveSaveAndReopenExactly) {
  // Keep this list sorted by key in byte order, since the check at the end pairs it with Entries()
  // by index. For example "int_min" comes before "integral_float" because '_' sorts before 'e'.
  const std::vector<std::pair<std::string, Prefs::Value>> values = {
      {"", std::string("empty key")},
      {"denormal", std::numeric_limits<float>::denorm_min()},
      {"float_max", std::numeric_limits<float>::max()},
      {"inf", -std::numeric_limits<float>::infinity()},
      {"int_max", std::numeric_limits<int>::max()},
      {"int_min", std::numeric_limits<int>::min()},
      {"integral_float", 3.0f},  // must come back a float, not an int
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"neg_zero", -0.0f},
      {"one_tenth", 0.1f},
      {"string_empty", std::string()},
      {"string_nul", std::string("a\0b", 3)},
      {"string_utf8", std::string("caf\xC3\xA9 \xE2\x80\x99 {\"json\":[1]}")},
      {"user_data", std::string(20000, 'x')},
  };
  {
    auto store = Prefs::Open(File());
    for (const auto& [key, value] : values) {
      std::visit(
          [&, &key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branches must be if constexpr: the lambda is compiled once per value type, and a
            // std::string would not compile as an argument of SetInt.
            if constexpr (std::is_same_v<T, int>) store->SetInt(key, v);
            if constexpr (std::is_same_v<T, float>) store->SetFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) store->SetString(key, v);
          },
          value);
    }
    ASSERT_TRUE(store->Save());
    EXPECT_FALSE(store->HasUnsavedChanges());
  }
  // The first store has gone out of scope by now, so these values are read from the file.
  auto reopened = Prefs::Open(File());
  EXPECT_TRUE(reopened->MovedAsidePath().empty());
  auto entries = reopened->Entries();
  ASSERT_EQ(entries.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(entries[i].first, values[i].first);
    EXPECT_TRUE(SameValue(entries[i].second, values[i].second)) << "key " << values[i].first;
  }
}

TEST_F(PrefsTest, ChangesAreVisibleAtOnceButReachTheFileOnlyOnSave) {
  auto writer = Prefs::Open(File());
  writer->SetInt("level", 7);
  writer->SetString("name", "Me");
  EXPECT_EQ(writer->GetInt("level"), 7);
  EXPECT_TRUE(writer->HasUnsavedChanges());
  // A second store on the same file shows what is saved, not what the writer holds in memory.
  EXPECT_FALSE(Prefs::Open(File())->HasKey("level"));

  ASSERT_TRUE(writer->Save());
  // From here the writer and the file disagree: the writer has level 8 and no name, the file still
  // has 7 and "Me".
  writer->SetInt("level", 8);
  writer->DeleteKey("name");
  {
    auto reader = Prefs::Open(File());
    EXPECT_EQ(reader->GetInt("level"), 7);
    EXPECT_EQ(reader->GetString("name"), "Me");
  }
  writer.reset();  // dropped without saving: the last changes never reach the file
  auto reader = Prefs::Open(File());
  EXPECT_EQ(reader->GetInt("level"), 7);
  EXPECT_EQ(reader->GetString("name"), "Me");
}

TEST_F(PrefsTest, AKeyHoldsOneTypeAndGettersOfAnotherTypeGiveTheirDefault) {
  auto store = Prefs::Open(File());
  store->SetString("k", "text");
  store->SetInt("k", 5);  // replaces the string
  store->SetFloat("f", 2.5f);
  store->SetString("s", "7");
  ASSERT_TRUE(store->Save());
  // The new store is opened before the assignment destroys the old one, so for a moment both are
  // open on the same file.
  store = Prefs::Open(File());

  EXPECT_EQ(store->TypeOf("k"), Prefs::Type::Int);
  // Three keys, not four: the int stored under "k" took the place of the string instead of being
  // kept beside it.
  EXPECT_EQ(store->Entries().size(), 3u);
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Defaults are -1 / -1.5 / "none"; only the stored type gives the stored value.
  const Case cases[] = {
      {"k", 5, -1.5f, "none"},
      {"f", -1, 2.5f, "none"},
      {"s", -1, -1.5f, "7"},
      {"absent", -1, -1.5f, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store->GetInt(c.key, -1), c.asInt) << c.key;
    EXPECT_EQ(store->GetFloat(c.key, -1.5f), c.asFloat) << c.key;
    EXPECT_EQ(store->GetString(c.key, "none"), c.asString) << c.key;
  }
  EXPECT_FALSE(store->TypeOf("absent").has_value());
  EXPECT_FALSE(store->Get("absent").has_value());
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllArePersistedBySave) {
  auto store = Prefs::Open(File());
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  store->SetInt("c", 3);
  ASSERT_TRUE(store->Save());
  store->DeleteKey("b");
  // Deleting a key that does not exist has no effect; after the save "a" and "c" remain.
  store->DeleteKey("never-there");
  EXPECT_FALSE(store->HasKey("b"));
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Prefs::Open(File())->Entries().size(), 2u);

  // The wipe and the new key go out in a single Save, so the file must lose the old keys and gain
  // "after" together.
  store->DeleteAll();
  store->SetString("after", "x");
  ASSERT_TRUE(store->Save());
  auto reopened = Prefs::Open(File());
  ASSERT_EQ(reopened->Entries().size(), 1u);
  EXPECT_EQ(reopened->GetString("after"), "x");
}

// Opens the store in a child, changes everything, and lets the child die before any Save.
void ChangeAndDie(const std::filesystem::path& file, bool byKill) {
  // The child must never return from this function, or it would go on running the remaining tests
  // as a second copy of the process.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = Prefs::Open(file);
    store->SetInt("level", 99);
    store->SetString("new", "value");
    store->DeleteKey("name");
    store->SetFloat("volume", 0.0f);
    // Neither ending runs the store's destructor: SIGKILL cannot be caught, and _exit skips
    // destructors and exit handlers. Nothing gets a last chance to write the pending changes.
    if (byKill) raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  // Waiting makes sure the child is gone before the caller opens the file, and the status tells a
  // kill from an exit.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (byKill) {
    EXPECT_TRUE(WIFSIGNALED(status));
  } else {
    EXPECT_TRUE(WIFEXITED(status));
  }
}

TEST_F(PrefsTest, AProcessThatDiesBeforeSavingLeavesThePreviousState) {
  {
    auto store = Prefs::Open(File());
    store->SetInt("level", 3);
    store->SetString("name", "Me");
    store->SetFloat("volume", 0.75f);
    ASSERT_TRUE(store->Save());
  }
  // The second pass starts from the file the first one left, which must still hold the saved
  // values.
  for (bool byKill : {false, true}) {
    ChangeAndDie(File(), byKill);
    auto store = Prefs::Open(File());
    EXPECT_TRUE(store->MovedAsidePath().empty());
    ASSERT_EQ(store->Entries().size(), 3u) << "killed=" << byKill;
    EXPECT_EQ(store->GetInt("level"), 3);
    EXPECT_EQ(store->GetString("name"), "Me");
    EXPECT_EQ(store->GetFloat("volume"), 0.75f);
  }
}

// Every key carries the generation that wrote it; a torn flush would mix generations or types.
constexpr int kKeys = 400;

// Replaces the whole content in memory and leaves saving to the caller. Generation 3 has 400 text
// keys plus "generation", an int "flip" and "odd", 403 in all; generation 4 has a string "flip"
// and no "odd", 402 in all.
void WriteGeneration(Prefs& store, int generation) {
  store.DeleteAll();
  store.SetInt("generation", generation);
  for (int k = 0; k < kKeys; ++k) {
    store.SetString("key" + std::to_string(k), "generation " + std::to_string(generation) + std::string(64, '.'));
  }
  // The type of "flip" and the presence of "odd" change with the generation.
  if (generation % 2 == 1) {
    store.SetInt("flip", generation);
    store.SetInt("odd", 1);
  } else {
    store.SetString("flip", std::to_string(generation));
  }
}

// The generation the whole store holds, or -1 if it holds a mixture.
int ConsistentGeneration(const Prefs& store) {
  // The -1 default also covers a missing "generation" key or one of another type.
  const int g = store.GetInt("generation", -1);
  if (g < 0) return -1;
  const std::string text = "generation " + std::to_string(g) + std::string(64, '.');
  for (int k = 0; k < kKeys; ++k) {
    if (store.GetString("key" + std::to_string(k)) != text) return -1;
  }
  const bool odd = g % 2 == 1;
  // This checks the type along with the value: for an odd generation, a "flip" left over as a
  // string makes GetInt return -1, which never equals g.
  if (odd ? store.GetInt("flip", -1) != g : store.GetString("flip") != std::to_string(g)) return -1;
  if (store.HasKey("odd") != odd) return -1;
  // The count catches leftover keys that the lookups above would not notice: 400 plus "generation"
  // and "flip", and "odd" in odd generations.
  if (store.Entries().size() != static_cast<std::size_t>(kKeys + (odd ? 3 : 2))) return -1;
  return g;
}

TEST_F(PrefsTest, AProcessKilledWhileSavingLeavesAReadableStoreWithOldOrNewValues) {
  {
    auto store = Prefs::Open(File());
    // Generation 0 is saved up front, so the first child continues from it and the first round
    // must find something above lastSeen.
    WriteGeneration(*store, 0);
    ASSERT_TRUE(store->Save());
  }
  // The fixed seed repeats the same delays on every run, though where each kill lands still
  // depends on scheduling.
  std::mt19937 delays(1234);
  int lastSeen = 0;
  int interruptedMidSave = 0;
  for (int round = 0; round < 20; ++round) {
    // The child sends one byte through this pipe after its first completed save. The parent kills
    // it only after that, so every round adds at least one generation, and the g > lastSeen check
    // relies on it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      auto store = Prefs::Open(File());
      int g = store->GetInt("generation");
      // The loop has no normal end: the child writes and saves generations until it is killed. It
      // exits by itself just on an error, with 2 for a failed save and 3 for a failed pipe write.
      for (bool signalled = false;; signalled = true) {
        WriteGeneration(*store, ++g);
        if (!store->Save()) _exit(2);
        if (!signalled) {
          char byte = 1;
          if (write(ready[1], &byte, 1) != 1) _exit(3);
        }
      }
    }
    // The parent must close its own write end. Otherwise, if the child died early, the read below
    // would wait forever instead of returning 0 and failing the assertion.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child failed before its first save";
    close(ready[0]);
    // Waits 0 to 19999 microseconds, so the kills fall at different points of the write and save
    // loop.
    std::this_thread::sleep_for(std::chrono::microseconds(delays() % 20000));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with status " << status;
    // SQLite keeps a rollback journal beside the database during a transaction, so a leftover one
    // shows that the kill hit a save. Look before opening the store, because SQLite rolls the
    // journal back and removes it.
    if (std::filesystem::exists(File().string() + "-journal")) ++interruptedMidSave;

    auto store = Prefs::Open(File());
    EXPECT_TRUE(store->MovedAsidePath().empty()) << "round " << round;
    // If the child dies while saving generation 6, the file may hold 5 or 6 in full, but no blend
    // of the two.
    const int g = ConsistentGeneration(*store);
    ASSERT_GE(g, 0) << "round " << round << ": the store mixes two saves";
    EXPECT_GT(g, lastSeen) << "round " << round << ": a completed save was lost";
    lastSeen = g;
  }
  // The number is recorded and not asserted, because how many kills hit a save is a matter of
  // timing.
  RecordProperty("rounds_interrupted_mid_save", interruptedMidSave);
}

struct Damage {
  const char* name;
  // Turns a good store file at `file` into a damaged one; returns false to skip the byte comparison
  // (when the damage is not a plain file).
  std::function<bool(const std::filesystem::path& file)> apply;
};

// 300 values of 100 bytes take the file well past its first 4096 bytes, which the page damage
// below needs. Other tests expect exactly 300 entries. The store is closed on return.
void MakeGoodStore(const std::filesystem::path& file) {
  auto store = Prefs::Open(file);
  for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
  ASSERT_TRUE(store->Save());
}

// Uses SQLite directly, which allows content that the setters of Prefs offer no way to write.
void RunSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(PrefsTest, AnUnreadableFileIsMovedAsideKeptAndAFreshStoreWorks) {
  const std::vector<Damage> damages = {
      {"garbage bytes",
       [](const auto& f) {
         WriteFile(f, std::string(5000, '\x5a') + "not a database at all");
         return true;
       }},
      {"short garbage",
       [](const auto& f) {
         WriteFile(f, "{\"level\":3}");
         return true;
       }},
      {"valid header, damaged pages",
       [](const auto& f) {
         MakeGoodStore(f);
         std::string bytes = ReadFile(f);
         // The first 4096 bytes stay intact, so the file still begins like a real database. After
         // that every seventh byte is replaced by the low byte of i * 31, for example 0 at 4096
         // and 217 at 4103.
         for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
         WriteFile(f, bytes);
         return true;
       }},
      {"truncated",
       [](const auto& f) {
         MakeGoodStore(f);
         std::string bytes = ReadFile(f);
         // The start of the file survives the cut, so it still looks like a database at first
         // glance, but about half of its content is gone.
         WriteFile(f, bytes.substr(0, bytes.size() / 2 + 100));
         return true;
       }},
      {"a database of other content",
       [](const auto& f) {
         // A valid database whose table has the expected name but other columns, so finding a
         // "prefs" table is not enough to accept the file.
         RunSql(f, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'00')");
         return true;
       }},
      {"a row this store cannot have written",
       [](const auto& f) {
         MakeGoodStore(f);
         // One row claims to be an int but holds text. That single row makes the whole file count
         // as damaged, although the 300 others are good.
         RunSql(f, "INSERT INTO prefs VALUES ('weird', 'int', 'not a number')");
         return true;
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    const auto file = dir / "prefs.sqlite3";
    const bool plainFile = damage.apply(file);
    // The bytes must be taken before Prefs::Open, which moves the file away.
    const std::string before = plainFile ? ReadFile(file) : std::string();
    Log::Clear();

    std::unique_ptr<Prefs> store;
    ASSERT_NO_THROW(store = Prefs::Open(file));
    EXPECT_TRUE(store->Entries().empty());
    const auto moved = store->MovedAsidePath();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.parent_path(), dir.path());
    // With start position 0, rfind can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(moved.filename().string().rfind("prefs.sqlite3.corrupt-", 0), 0u) << moved;
    ASSERT_TRUE(std::filesystem::exists(moved));
    if (plainFile) {
      EXPECT_EQ(ReadFile(moved), before) << "the damaged file must be kept as it was";
    }
    EXPECT_TRUE(LogMentions(moved.string()));

    // The fresh store must work under the original name, and the next open must find nothing to
    // move aside.
    store->SetInt("level", 4);
    ASSERT_TRUE(store->Save());
    store.reset();
    auto reopened = Prefs::Open(file);
    EXPECT_TRUE(reopened->MovedAsidePath().empty());
    EXPECT_EQ(reopened->GetInt("level"), 4);
  }
}

// Runs `check` as an unprivileged user when the tests run as root (permissions do not bind root), so a
// file that cannot be read can be set up either way. Returns false when `check` failed.
bool AsUnprivileged(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  pid_t pid = fork();
  if (pid == 0) {
    // The group has to change first: once setuid has given up root, the process may no longer
    // change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // The result travels in the exit status, as nothing else the child changes in memory reaches
    // the parent. A check must therefore report through its return value; a failed EXPECT inside
    // it would not count in the parent.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that was killed, or that could not drop its rights, counts as a failed check.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(PrefsTest, AFileThatCannotBeOpenedIsAnErrorNamingItAndIsLeftUntouched) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> apply;
    const char* reason;
  };
  const Case cases[] = {
      {"no read permission",
       [](const auto& f) {
         MakeGoodStore(f);
         std::filesystem::permissions(f, std::filesystem::perms::none);
       },
       "Permission denied"},
      {"a folder in place of the file", [](const auto& f) { std::filesystem::create_directories(f / "inside"); },
       "unable to open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The unprivileged user must be able to write in the folder: only the file itself is out of reach.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto file = dir / "prefs.sqlite3";
    c.apply(file);
    const std::string reason = c.reason;
    // Opening without an exception is a failure here, and the message has to contain both the full
    // path and the reason.
    EXPECT_TRUE(AsUnprivileged([&] {
      try {
        Prefs::Open(file);
        return false;
      } catch (const PrefsError& e) {
        const std::string what = e.what();
        return what.find(file.string()) != std::string::npos && what.find(reason) != std::string::npos;
      }
    })) << "expected a PrefsError naming the file and \"" << reason << "\"";
    EXPECT_TRUE(std::filesystem::exists(file));
    // Lack of access says nothing about the content, so no file in the folder may carry the
    // moved-aside name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
    // Access is given back so that the store can be opened and its 300 entries counted; the folder
    // case skips that part.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    if (std::filesystem::is_regular_file(file)) {
      EXPECT_EQ(Prefs::Open(file)->Entries().size(), 300u) << "the store must be as it was";
    }
  }
}

TEST_F(PrefsTest, RepeatedDamageKeepsEveryMovedAsideFile) {
  WriteFile(File(), "first damaged file");
  // The temporary store is destroyed at the end of this statement, so the file is no longer in use
  // when the next line writes new damage.
  auto first = Prefs::Open(File())->MovedAsidePath();
  WriteFile(File(), "second damaged file");
  auto second = Prefs::Open(File())->MovedAsidePath();
  // The second move must pick a new name, or it would overwrite the first damaged file.
  ASSERT_NE(first, second);
  EXPECT_EQ(ReadFile(first), "first damaged file");
  EXPECT_EQ(ReadFile(second), "second damaged file");
}

TEST_F(PrefsTest, AnEmptyFileOrAFileWithoutTheTableIsAFreshStoreNotDamage) {
  WriteFile(File(), "");
  auto store = Prefs::Open(File());
  EXPECT_TRUE(store->MovedAsidePath().empty());
  EXPECT_TRUE(store->Entries().empty());
  store.reset();

  TempDir other;
  // With no "prefs" table at all, the database counts as a store not yet set up. This differs from
  // the earlier case, where a "prefs" table with other columns is treated as damage.
  RunSql(other / "prefs.sqlite3", "CREATE TABLE unrelated (x)");
  EXPECT_TRUE(Prefs::Open(other / "prefs.sqlite3")->MovedAsidePath().empty());
}

TEST_F(PrefsTest, AFolderThatCannotBeWrittenIsAnErrorAtOpen) {
  // A regular file takes the place of the parent folder, so the folder cannot be created, whatever
  // rights the user has.
  WriteFile(dir_ / "a-file", "x");
  try {
    Prefs::Open(dir_ / "a-file" / "prefs.sqlite3");
    FAIL() << "expected PrefsError";
  } catch (const PrefsError& e) {
    EXPECT_NE(std::string(e.what()).find("a-file"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Prefs::Open(""), PrefsError);
}

TEST_F(PrefsTest, AReadOnlyFolderOrFileIsAnErrorAtOpenAndKeepsTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  MakeGoodStore(File());
  // Without write permission the folder can still be searched and the file read, but no journal
  // can be created in it. The error must come at Open and not wait for the first Save.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_THROW(Prefs::Open(File()), PrefsError);
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::exists(File())) << "a store that cannot be written must not be moved";

  // Now the folder is writable and the file itself is not. Moving the file aside would be possible
  // here, which is why its presence is checked again.
  std::filesystem::permissions(File(), std::filesystem::perms::owner_read);
  EXPECT_THROW(Prefs::Open(File()), PrefsError);
  EXPECT_TRUE(std::filesystem::exists(File()));
  std::filesystem::permissions(File(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(Prefs::Open(File())->Entries().size(), 300u);
}

TEST_F(PrefsTest, OpenCreatesMissingFolders) {
  // Neither "a" nor "b" has been created, so Open has to make both levels.
  auto file = dir_ / "a" / "b" / "prefs.sqlite3";
  auto store = Prefs::Open(file);
  store->SetInt("x", 1);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(Prefs::Open(file)->GetInt("x"), 1);
}

TEST_F(PrefsTest, SharedStoreIsInMemoryUntilTheAppSetsOne) {
  // The shared store is process-wide, so the test first drops whatever is installed and starts
  // from the in-memory one.
  Prefs::SetShared(nullptr);
  Prefs::Shared().SetInt("early", 1);
  EXPECT_FALSE(Prefs::Shared().IsPersistent());
  // Save reports success even with no file behind the store, so code that runs early can call it
  // without a special case.
  EXPECT_TRUE(Prefs::Shared().Save());
  EXPECT_EQ(Prefs::Shared().GetInt("early"), 1);

  std::shared_ptr<Prefs> onDisk = Prefs::Open(File());
  Prefs::SetShared(onDisk);
  // Shared() must hand out the installed object itself, not a copy, so changes made through it
  // reach the file.
  EXPECT_EQ(&Prefs::Shared(), onDisk.get());
  Prefs::Shared().SetInt("level", 2);
  ASSERT_TRUE(Prefs::Shared().Save());
  EXPECT_EQ(Prefs::Open(File())->GetInt("level"), 2);

  // Removing the store gives a new in-memory one without "level", and keeps later users of
  // Shared() away from this test's file.
  Prefs::SetShared(nullptr);
  EXPECT_FALSE(Prefs::Shared().HasKey("level"));
}

}  // namespace
}  // namespace db
