/*
 * Checks a process-wide log that keeps recent lines in memory and can also append them to a file.
 * Memory holds the text as passed, with the level stored beside it, while the file puts "warning:
 * " or "error: " in front.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include "platform_store/temp_dir.h"

namespace db {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class LogTest : public ::testing::Test {
 protected:
  // The log is shared by all tests in the process, so each one starts with no file and no lines.
  void SetUp() override {
    Log::SetFile({});
    Log::Clear();
  }
  void TearDown() override { Log::SetFile({}); }
};

TEST_F(LogTest, LinesAreKeptInOrderWithTheirTextUnchanged) {
  Log::Info("Duplicate Singleton: Destroy AdManager");
  Log::Warning("0.5|1");
  Log::Error("");
  EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"Duplicate Singleton: Destroy AdManager", "0.5|1", ""}));
  EXPECT_EQ(Log::Entries()[1], (LogEntry{LogLevel::Warning, "0.5|1"}));
  Log::Clear();
  EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(LogTest, LinesAreAppendedToTheFileAfterWhatItAlreadyHeld) {
  TempDir dir;
  const auto file = dir / "game.log";
  WriteFile(file, "from the last run\n");
  // Lines logged before SetFile stay in memory and are not copied to the file, so this one is
  // missing from the text expected below.
  Log::Info("before the file is set");
  ASSERT_TRUE(Log::SetFile(file));
  EXPECT_EQ(Log::File(), file);
  Log::Info("ad SDK initialised");
  Log::Warning("careful");
  Log::Error("broken");
  // Readable while the game runs: every line is flushed as it is written.
  EXPECT_EQ(ReadFile(file), "from the last run\nad SDK initialised\nwarning: careful\nerror: broken\n");

  ASSERT_TRUE(Log::SetFile(file));
  Log::Info("after reopening");
  EXPECT_EQ(ReadFile(file), "from the last run\nad SDK initialised\nwarning: careful\nerror: broken\nafter reopening\n");
}

TEST_F(LogTest, AFileThatCannotBeOpenedLeavesLoggingInMemoryWorking) {
  TempDir dir;
  WriteFile(dir / "a-file", "x");
  // A regular file stands where the path needs a folder, so opening must fail.
  EXPECT_FALSE(Log::SetFile(dir / "a-file" / "game.log"));
  EXPECT_TRUE(Log::File().empty());
  Log::Info("still logged");
  ASSERT_EQ(Log::Lines().size(), 2u);
  EXPECT_NE(Log::Lines()[0].find("a-file"), std::string::npos) << "the failure itself is logged";
  EXPECT_EQ(Log::Lines()[1], "still logged");
}

TEST_F(LogTest, MemoryKeepsTheMostRecentLinesOnly) {
  // Five lines too many push out "0" to "4", leaving "5" as the oldest.
  for (std::size_t i = 0; i < Log::kMaxLines + 5; ++i) Log::Info(std::to_string(i));
  auto lines = Log::Lines();
  ASSERT_EQ(lines.size(), Log::kMaxLines);
  EXPECT_EQ(lines.front(), "5");
  EXPECT_EQ(lines.back(), std::to_string(Log::kMaxLines + 4));
  EXPECT_EQ(Log::DroppedCount(), 5u);
}

}  // namespace
}  // namespace db
