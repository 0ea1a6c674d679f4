/*
 * Implements the SQLite wrappers' non-inline members: preparing statements, move assignment,
 * reading text and blob columns as views into SQLite's own buffers, opening a connection and
 * running one-off SQL. IntegerOf builds its statement through Prepare, steps it once, and
 * finalizes it when it leaves scope.
 */
#include "archive/sqlite_database.h"

#include <utility>

namespace zk5 {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  // When preparing fails, statement_ stays null, which IsPrepared reports.
  sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  // Swapping hands the old statement to other, whose destructor finalizes it.
  std::swap(statement_, other.statement_);
  return *this;
}

std::string_view SqliteStatement::Text(int column) const {
  // Taking the text before its byte count keeps the length that of the UTF-8 form; the view holds
  // only until the next Step or Reset.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string_view();
}

std::span<const std::uint8_t> SqliteStatement::Blob(int column) const {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

int SqliteDatabase::Open(const std::string& path, bool create) {
  return sqlite3_open_v2(path.c_str(), &db_,
                         SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
}

int SqliteDatabase::Execute(std::string_view sql) {
  // The copy supplies the terminating null that sqlite3_exec needs.
  return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

std::int64_t SqliteDatabase::IntegerOf(std::string_view sql, std::int64_t otherwise) {
  SqliteStatement query = Prepare(sql);
  // An empty result (SQLITE_DONE) and any error both give `otherwise`.
  if (!query.IsPrepared() || query.Step() != SQLITE_ROW) return otherwise;
  return query.Integer(0);
}

}  // namespace zk5
