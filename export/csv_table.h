#pragma once

// The CSV table: a header of the 74 channel names and one line per record,
// every field followed by ";", every line ended by CR LF:
//
//   bootcounter attempt;packet counter;...;TFSC_ZmYp_T;
//   12.00;3456.00;7.00;8.23;...;-233.56;
//
// The table with times has a first column "time (UTC)": each record's
// reception time as JSON Lines write it, empty where it is unknown.
//
//   time (UTC);bootcounter attempt;packet counter;...;TFSC_ZmYp_T;
//   2026-12-13T01:02:03.456Z;12.00;3456.00;7.00;8.23;...;-233.56;
//   ;13.00;3457.00;7.00;8.25;...;-233.56;

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/channel_table.h"
#include "core/record_store.h"
#include "export/export_listener.h"
#include "export/export_path.h"
#include "export/export_status.h"
#include "export/output_file.h"

namespace zk5 {

using ChannelNames = std::span<const std::string, kChannelCount>;

enum class TimeColumn { kWithout, kWith };

// The names of the channel table, as the value panel's name labels show them.
std::array<std::string, kChannelCount> ChannelTableNames();

// Writes the whole table, in blocks of about 64 KiB, telling the listener
// after each block how many records are written. False when the listener
// stopped it before the end; the output then holds only a part of the table.
bool WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator, OutputFile& output,
                   ExportListener& listener, TimeColumn times = TimeColumn::kWithout);
void WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator, OutputFile& output,
                   TimeColumn times = TimeColumn::kWithout);

// Where the window writes the table of a capture: beside it as <name>.csv,
// the table with times as <name>_times.csv, so neither replaces the other;
// <name>_table.csv (_table_times.csv) where that is a file of the batch.
std::string CsvExportPath(const ExportSource& source, TimeColumn times);

// Writes the table to CsvExportPath and tells what happened; before the
// first load (no input path) nothing is touched. An export the
// listener stops is discarded (not written): an earlier file of
// that name stays as it was, and no temporary file is left. The table is
// written on a helper thread, which only reads the store; the listener is
// called on this thread, every millisecond until the export ends.
ExportOutcome ExportCsvTable(const ExportSource& source, ChannelNames names, const RecordStore& store,
                             std::string_view decimal_separator, ExportListener& listener,
                             TimeColumn times = TimeColumn::kWithout);
ExportOutcome ExportCsvTable(const ExportSource& source, ChannelNames names, const RecordStore& store,
                             std::string_view decimal_separator, TimeColumn times = TimeColumn::kWithout);

}  // namespace zk5
