#pragma once

#include <string>

#include "core/analysis_channels.h"
#include "core/channel_limits.h"
#include "core/derived_channels.h"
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
// Given limits, the object then names the record's channels out of limits:
//   ,"limits":[{"channel":3,"name":"bus sys voltage","level":"red"},...]
// (an empty list when none is), and after them the solar-cell figures and
// derived channels out of the limits' lines for them, numbered and named as
// core/analysis_channels.h numbers and names them; with the solar-cell figures, each panel's
// (core/iv_figures.h), a figure that does not exist null:
//   ,"iv_figures":{"ZpXp":{"isc":i,"voc":v,"pmax":p,"ff":f},...4}
// and with derived channels their values in their file's order, a missing
// value null:
//   ,"derived":{"bus power":b,...}
// Without them there are no such keys.
struct JsonAdditions {
  const LimitsTable* limits = nullptr;
  // The figures and derived channels the limits may name; nullptr: none.
  AnalysisChannels* beyond_table = nullptr;
  bool iv_figures = false;
  DerivedChannels* derived = nullptr;  // evaluating them sets their variables
};

void AppendJsonRecord(int record_number, const TelemetryRecord& record, std::string& out,
                      const JsonAdditions& additions = {});

// Every record of the store, in store order, one line each.
void WriteJsonLines(const RecordStore& store, OutputFile& output, const JsonAdditions& additions = {});

}  // namespace zk5
