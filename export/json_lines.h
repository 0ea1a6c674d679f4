#pragma once

#include <string>

#include "core/channel_limits.h"
#include "core/record_store.h"
#include "export/output_file.h"

namespace zk5 {

// One record as a JSON object on one line (with its line feed):
//   {"record":r,"time":"2026-12-13T01:02:03.456Z","values":[v0,...,v73],
//    "iv":[[[current,voltage],...8],...4]}
// The time is the record's reception time in UTC, null when unknown.
// Currents in microampere, voltages in millivolt, curves ZpXp, ZpXm, ZmYm,
// ZmYp. Every number is written in its shortest form that reads back as the
// same double.
//
// Given limits, the object ends with the record's channels out of limits:
//   ,"limits":[{"channel":3,"name":"bus sys voltage","level":"red"},...]
// (an empty list when none is); without, there is no "limits" key.
void AppendJsonRecord(int record_number, const TelemetryRecord& record, std::string& out,
                      const LimitsTable* limits = nullptr);

// Every record of the store, in store order, one line each.
void WriteJsonLines(const RecordStore& store, OutputFile& output, const LimitsTable* limits = nullptr);

}  // namespace zk5
