#pragma once

// The CSV table: a header of the 74 channel names and one line per record,
// every field followed by ";", every line ended by CR LF:
//
//   bootcounter attempt;packet counter;...;TFSC_ZmYp_T;
//   12.00;3456.00;7.00;8.23;...;-233.56;

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/channel_table.h"
#include "core/record_store.h"
#include "export/export_listener.h"
#include "export/output_file.h"

namespace zk5 {

using ChannelNames = std::span<const std::string, kChannelCount>;

// The names of the channel table, as the value panel's name labels show them.
std::array<std::string, kChannelCount> ChannelTableNames();

// Writes the whole table, in blocks of about 64 KiB, telling the listener
// after each block how many records are written. False when the listener
// stopped it before the end; the output then holds only a part of the table.
bool WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator, OutputFile& output,
                   ExportListener& listener);
void WriteCsvTable(ChannelNames names, const RecordStore& store, std::string_view decimal_separator,
                   OutputFile& output);

// Writes the table beside the capture read last and gives the status text:
// "<path> has been written", "<path> could not be written", or
// "no input file" (nothing touched) before the first load. An export the
// listener stops is discarded ("could not be written"): an earlier file of
// that name stays as it was, and no temporary file is left. The table is
// written on a helper thread, which only reads the store; the listener is
// called on this thread, every millisecond until the export ends.
std::string ExportCsvTable(const std::string& input_path, ChannelNames names, const RecordStore& store,
                           std::string_view decimal_separator, ExportListener& listener);
std::string ExportCsvTable(const std::string& input_path, ChannelNames names, const RecordStore& store,
                           std::string_view decimal_separator);

}  // namespace zk5
