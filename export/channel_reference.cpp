/*
 * Builds the Markdown channel reference page from the decoder's tables: an introduction on frame
 * positions and calibration, one row per channel of the channel table, and one row per IV curve.
 * Housekeeping channels take their positions and field description from their segment of the
 * housekeeping layout, while the TFSC temperatures take one experiment byte each. The parts are
 * concatenated in a fixed order into one string.
 */
#include "export/channel_reference.h"

#include <cstdio>

#include "core/channel_table.h"
#include "core/experiment_layout.h"
#include "core/frame_kind.h"
#include "core/housekeeping_layout.h"
#include "export/calibration_text.h"

namespace zk5 {
namespace {

std::string Range(int first, int last) {
  // A single position prints alone, as "17"; a span prints as "17-18".
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string HousekeepingPositions(int channel) {
  const PositionRange positions = PositionsOf(channel);
  return "housekeeping " + Range(positions.first, positions.last);
}

// Which field of its segment a channel is, and of what kind.
std::string HousekeepingRawField(int channel) {
  const Segment& s = SegmentOf(channel);
  // k is the channel's place within its segment, which picks its packed field.
  const int k = channel - s.first_channel;
  // The segment's span counts SegmentBytes from its first position, so a first position of 20 with
  // 5 bytes gives "20-24".
  const std::string segment_positions = Range(s.first_position, s.first_position + SegmentBytes(s) - 1);
  switch (s.field) {
    case Field::kWordLE:
      return "16-bit word, little-endian";
    case Field::kCounter12: {
      char mask[16];
      // The mask is printed as 0x followed by four uppercase hex digits.
      std::snprintf(mask, sizeof mask, "0x%04X", kCounter12Mask);
      return std::string("16-bit word, little-endian, & ") + mask + " (bits 2-13)";
    }
    case Field::kByte:
      return "byte";
    case Field::kBlockA10:
      // Field k covers bits 10k to 10k+9, so k = 2 is "field 3" at bits 20-29.
      return "10-bit field " + std::to_string(k + 1) + " of " + std::to_string(s.channel_count) +
             ", little-endian bit string " + segment_positions + " (bits " + std::to_string(10 * k) + "-" +
             std::to_string(10 * k + 9) + ")";
    case Field::kBlockB12:
      return "12-bit field Q" + std::to_string(k + 1) + ", big-endian bit string " + segment_positions;
  }
  // A field value outside these cases leaves the raw-field cell empty.
  return "";
}

std::string CalibrationText(const Calibration& calibration) {
  std::string text = "`" + CalibrationExpression(calibration, "x", Constants::kShortest) + "`";
  // The zero rule is noted here because CalibrationExpression leaves it out.
  if (calibration.zero_is_no_reading) text += " (x = 0: no reading)";
  return text;
}

std::string TabText(const Channel& channel) {
  if (channel.tab.empty()) return "none (its row lies outside the window)";
  return std::string(channel.tab) + " (" + std::string(channel.group) + ")";
}

std::string Row(const Channel& channel, const std::string& positions, const std::string& raw_field) {
  // Seven cells, in the order of the header line ChannelReference writes.
  return "| " + std::to_string(channel.index) + " | " + std::string(channel.name) + " | " + std::string(channel.unit) +
         " | " + positions + " | " + raw_field + " | " + CalibrationText(channel.calibration) + " | " +
         TabText(channel) + " |\n";
}

std::string ChannelRows() {
  std::string rows;
  for (const Channel& channel : ChannelTable) {
    // Channels below kHousekeepingChannelCount come from the housekeeping frame; the rest are
    // experiment bytes.
    if (channel.index < kHousekeepingChannelCount) {
      rows += Row(channel, HousekeepingPositions(channel.index), HousekeepingRawField(channel.index));
    } else {
      // Temperatures lie on consecutive bytes: channel kFirstTemperatureChannel + 2 is at
      // kFirstTemperaturePosition + 2.
      const int position = kFirstTemperaturePosition + channel.index - kFirstTemperatureChannel;
      rows += Row(channel, "experiment " + std::to_string(position), "byte, 0 is no reading");
    }
  }
  return rows;
}

std::string CurveRows() {
  std::string rows;
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    // Curves lie back to back, kCurveBytes each, with panel 0 starting at kFirstCurvePosition.
    const int first = kFirstCurvePosition + panel * kCurveBytes;
    rows += "| " + std::to_string(panel + 1) + " | " + std::string(kIvPanelNames[static_cast<std::size_t>(panel)]) +
            " | experiment " + Range(first, first + kCurveBytes - 1) + " |\n";
  }
  return rows;
}

}  // namespace

std::string ChannelReference() {
  std::string out;
  out += "# Channel reference\n\n";
  out += "The 74 channels of a record, as the decoder computes them. This page is\n";
  out += "written by `zabrel-decode --describe channels` from the decoder's own\n";
  out += "tables, and a test keeps it equal to what the command writes: change the\n";
  out += "tables, never this page. The same tables give the Kaitai Struct description\n";
  out += "[zabrel_k5.ksy](zabrel_k5.ksy) (`zabrel-decode --describe kaitai`).\n\n";
  out += "Positions count the bytes of the AX.25 frame from 1, the first byte of the\n";
  out += "destination address; the information field starts at position 17. A frame\n";
  // The frame size comes from the layout constant, so the text stays in step with the tables.
  out += "of " + std::to_string(kHousekeepingFrameBytes) +
         " bytes is a housekeeping frame, which begins a new record with\n";
  out += "channels 0-69; any other frame is an experiment frame, written into the\n";
  out += "latest record: its IV curves, and each TFSC temperature whose byte is not\n";
  out += "0 (a byte of 0 is no reading and keeps the record's earlier one; a record\n";
  out += "without a reading shows 0).\n\n";
  out += "x is the channel's raw field, an unsigned whole number. The calibration is\n";
  out += "computed in double precision from left to right exactly as written, each\n";
  out += "constant the double its shortest decimal form reads as. A channel whose\n";
  out += "calibration is `x` shows its raw field.\n\n";
  out += "| # | name | unit | frame and positions | raw field | calibration | tab (frame) |\n";
  out += "|---|---|---|---|---|---|---|\n";
  out += ChannelRows();
  out += "\n## IV curves\n\n";
  out += "The IV Curves tab shows the four curves of the latest experiment frame of a\n";
  out += "record. Each curve is eight points of two bytes, a current byte and a\n";
  out += "voltage byte: current = `" + std::to_string(kIvMicroamperePerByte) + " * byte` µA, voltage = `" +
         std::to_string(kIvMillivoltPerByte) + " * byte` mV.\n\n";
  out += "| curve | panel | frame and positions |\n";
  out += "|---|---|---|\n";
  out += CurveRows();
  return out;
}

}  // namespace zk5
