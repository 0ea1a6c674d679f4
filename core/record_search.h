#pragma once

// "Go to record": what the user typed, a record number or a UTC time, and the
// record of the store it leads to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/record_store.h"

namespace zk5 {

// A record number as the record counter shows it, with or without its "#".
struct RecordNumber {
  long long number;
};
// A moment in UTC, in milliseconds since 1970.
struct UtcMoment {
  std::int64_t ms;
};
using RecordQuery = std::variant<RecordNumber, UtcMoment>;

// Reads a record number ("4", "#4") or a UTC time in ISO 8601 as the time box
// shows it ("2026-12-13 07:19:14.250Z"; a "T" instead of the blank, no
// seconds, no milliseconds and no "Z" are taken too). Blanks around the text
// are ignored. Nothing when the text is neither.
std::optional<RecordQuery> ParseRecordQuery(std::string_view text);

// Where a query leads: the record, or why there is none.
struct RecordSearch {
  int record = 0;       // 1..RecordCount(), or 0 when there is none
  std::string problem;  // empty when a record was found
};

// The record a query names in the store: the number itself, or the record
// received first at or after the time (of records received at the same
// moment, the lowest number). Records without a reception time are passed by.
RecordSearch FindRecord(const RecordStore& store, const RecordQuery& query);

// What the user typed, read and searched for.
RecordSearch FindRecord(const RecordStore& store, std::string_view text);

}  // namespace zk5
