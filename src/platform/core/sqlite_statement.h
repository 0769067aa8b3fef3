// A prepared SQLite statement finalised when it goes out of scope.
#pragma once

#include <sqlite3.h>

namespace db {

struct SqliteStatement {
  sqlite3_stmt* stmt = nullptr;
  SqliteStatement() = default;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement() { sqlite3_finalize(stmt); }
};

}  // namespace db
