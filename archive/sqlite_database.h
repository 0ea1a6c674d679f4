#pragma once

// The little of SQLite's C API the archive uses, each handle closed by its
// owner: a database connection, prepared statements, and the result codes
// told apart where a user must hear what went wrong.

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zk5 {

// A statement prepared once and run many times: bind, step, reset.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement() { sqlite3_finalize(statement_); }
  SqliteStatement(SqliteStatement&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool IsPrepared() const { return statement_ != nullptr; }

  // Parameters count from 1, as in the SQL text (?1, ?2, ...).
  void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void BindBlob(int index, std::span<const std::uint8_t> bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  }
  void BindNull(int index) { sqlite3_bind_null(statement_, index); }

  // SQLITE_ROW while rows come, SQLITE_DONE at the end, else an error.
  int Step() { return sqlite3_step(statement_); }
  // Ready to run again, its parameters kept until bound anew.
  void Reset() { sqlite3_reset(statement_); }

  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string_view Text(int column) const;
  std::span<const std::uint8_t> Blob(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// One connection to a database file.
class SqliteDatabase {
 public:
  SqliteDatabase() = default;
  ~SqliteDatabase() { sqlite3_close_v2(db_); }
  SqliteDatabase(SqliteDatabase&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  SqliteDatabase& operator=(SqliteDatabase&&) = delete;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Opens the file for reading and writing, creating it when missing if
  // `create`; the result code.
  int Open(const std::string& path, bool create);
  sqlite3* Handle() const { return db_; }

  // Runs statements without results; the result code.
  int Execute(std::string_view sql);
  // The first column of the first row of a query; `otherwise` when it gives
  // no row or fails.
  std::int64_t IntegerOf(std::string_view sql, std::int64_t otherwise);

  SqliteStatement Prepare(std::string_view sql) const { return SqliteStatement(db_, sql); }
  // The text of the last error on this connection.
  std::string ErrorText() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

 private:
  sqlite3* db_ = nullptr;
};

// The queries made while it lives read one state of the database, whatever
// other programs write meanwhile.
class SqliteReadTransaction {
 public:
  explicit SqliteReadTransaction(SqliteDatabase& db) : db_(db) { open_ = db_.Execute("BEGIN") == SQLITE_OK; }
  ~SqliteReadTransaction() {
    if (open_) db_.Execute("COMMIT");
  }
  SqliteReadTransaction(const SqliteReadTransaction&) = delete;
  SqliteReadTransaction& operator=(const SqliteReadTransaction&) = delete;

 private:
  SqliteDatabase& db_;
  bool open_;
};

}  // namespace zk5
