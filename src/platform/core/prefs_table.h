// A table of its own kept in the preferences store's file beside the key/value table, for data that does
// not fit one value per key (rows that only grow, blobs). The store calls it inside its own connection and
// transactions, so a table's rows and the store's values reach the file together or not at all, and a
// failed Save() keeps both pending, logged, reported and retried in the same way.
//
// The store calls, on the main thread and under its lock:
//  - Load(db) once when the table is added to a store with a file (never for an in-memory store): create
//    or migrate the table and read what the caller needs. A table that cannot be read must not stop the
//    store: it logs, returns false and is then never asked to write (its new rows stay in memory).
//  - HasPending() to learn whether Save() has work for it.
//  - WritePending(db, failure) inside the store's open transaction; false (with `failure` set) rolls the
//    whole transaction back and keeps everything pending.
//  - Committed() once that transaction has reached the file, or at Save() of an in-memory store.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace db {

class PrefsTable {
 public:
  virtual ~PrefsTable() = default;
  // A name unique among the tables of one store.
  virtual std::string_view Name() const = 0;
  virtual bool Load(sqlite3* db) = 0;
  virtual bool HasPending() const = 0;
  virtual bool WritePending(sqlite3* db, std::string& failure) = 0;
  virtual void Committed() = 0;
};

}  // namespace db
