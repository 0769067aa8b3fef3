#include "app/data_dir_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace db {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const char* name) {
  fs::path p = fs::temp_directory_path() / ("db-lock-" + std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(DataDirLock, OneOwnerAtATimeAndTheSecondIsToldWhoHoldsIt) {
  fs::path dir = FreshDir("owner");
  DataDirLock first;
  std::string error;
  ASSERT_TRUE(first.Acquire(dir, error)) << error;

  DataDirLock second;
  EXPECT_FALSE(second.Acquire(dir, error));
  EXPECT_FALSE(second.held());
  EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;

  // Another folder is another owner's business.
  DataDirLock elsewhere;
  EXPECT_TRUE(elsewhere.Acquire(FreshDir("other"), error)) << error;

  // Released (as when the owner quits or is killed), the folder can be taken again; the lock file left
  // behind does not count.
  first.Release();
  ASSERT_TRUE(fs::exists(dir / DataDirLock::kFileName));
  EXPECT_TRUE(second.Acquire(dir, error)) << error;
}

TEST(DataDirLock, AFolderWhereTheLockFileCannotBeMadeIsAnError) {
  fs::path dir = FreshDir("blocked");
  fs::create_directories(dir / DataDirLock::kFileName / "inside");  // a folder where the file should be
  DataDirLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(dir, error));
  EXPECT_NE(error.find(DataDirLock::kFileName), std::string::npos) << error;
}

}  // namespace
}  // namespace db
