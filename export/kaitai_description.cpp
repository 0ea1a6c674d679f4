/*
 * Generates a Kaitai Struct description (YAML) of the frames from the decoder's own tables.
 * KaitaiDescription puts the parts together in a fixed order: meta, a doc block with ":field"
 * lines that map each channel name to its path, the root seq, then the types. The types are the
 * AX.25 header, the housekeeping frame built from kHousekeepingLayout, the experiment frame and
 * the IV curve and point types. Everything is plain string appending, so each helper's leading
 * spaces set where its lines sit in the YAML tree.
 */
#include "export/kaitai_description.h"

#include <cctype>
#include <cstdio>

#include "core/channel_table.h"
#include "core/experiment_layout.h"
#include "core/frame_bytes.h"
#include "core/frame_kind.h"
#include "core/housekeeping_layout.h"
#include "export/calibration_text.h"

namespace zk5 {
namespace {

// The path of a channel's value below the frame, as the ":field" lines give it.
constexpr std::string_view kPayloadPath = "ax25_frame.payload.";

// A channel's id is KaitaiId of its table name. The same id names either the seq field or the
// calibrated value instance, so ":field" paths can point at it whichever it is.
std::string IdOf(int channel) { return KaitaiId(ChannelTable[static_cast<std::size_t>(channel)].name); }

const Calibration& CalibrationOf(int channel) { return ChannelTable[static_cast<std::size_t>(channel)].calibration; }

bool IsCalibrated(int channel) { return CalibrationOf(channel).formula != Formula::kRaw; }

// The raw field of a channel: the value itself for a channel without
// calibration, read straight from the frame.
std::string RawIdOf(int channel) { return IsCalibrated(channel) ? IdOf(channel) + "_raw" : IdOf(channel); }

// For example, channel 3 named "bus sys voltage" with unit "mV" gives "channel 3 (bus sys
// voltage), mV". Without a unit the text ends at the parenthesis.
std::string ChannelDoc(int channel) {
  const Channel& c = ChannelTable[static_cast<std::size_t>(channel)];
  std::string doc = "channel " + std::to_string(channel) + " (" + std::string(c.name) + ")";
  if (!c.unit.empty()) doc += ", " + std::string(c.unit);
  return doc;
}

// Gives "position 5" when both ends are the same, "positions 5-6" otherwise.
std::string PositionsDoc(int first, int last) {
  return first == last ? "position " + std::to_string(first)
                       : "positions " + std::to_string(first) + "-" + std::to_string(last);
}

// Six and then eight leading spaces put the entry under a type's four-space "seq:" line.
void AppendSeqEntry(std::string& out, const std::string& id, const std::string& type, const std::string& doc) {
  out += "      - id: " + id + "\n";
  out += "        " + type + "\n";
  out += "        doc: '" + doc + "'\n";
}

// The "if:" line is written only when a condition is given, and Kaitai then leaves the instance
// absent whenever the condition is false.
void AppendInstance(std::string& out, const std::string& id, const std::string& value, const std::string& doc,
                    const std::string& condition = {}) {
  out += "      " + id + ":\n";
  out += "        value: " + value + "\n";
  if (!condition.empty()) out += "        if: " + condition + "\n";
  out += "        doc: '" + doc + "'\n";
}

// The value instance of a calibrated channel, computed from its raw field
// in the decoder's order of operations, with float literals throughout.
void AppendCalibration(std::string& out, int channel) {
  // An uncalibrated channel gets no instance, because its seq field already carries the channel's
  // id.
  if (!IsCalibrated(channel)) return;
  const Calibration& calibration = CalibrationOf(channel);
  const std::string raw = RawIdOf(channel);
  // For a channel with zero_is_no_reading the instance is guarded by "raw != 0", so a zero byte
  // yields no value, as the doc block says.
  AppendInstance(out, IdOf(channel), CalibrationExpression(calibration, raw, Constants::kFloatLiterals),
                 ChannelDoc(channel), calibration.zero_is_no_reading ? raw + " != 0" : std::string());
}

// Both word fields and 12-bit counters are read as whole little-endian 16-bit words, while
// kBlockA10 and kBlockB12 become bit fields. An enum value not listed falls through to an empty
// type line.
std::string FieldType(Field field) {
  switch (field) {
    case Field::kWordLE:
    case Field::kCounter12:
      return "type: u2le";
    case Field::kByte:
      return "type: u1";
    case Field::kBlockA10:
      return "type: b10le";
    case Field::kBlockB12:
      return "type: b12be";
  }
  return "";
}

// A 12-bit counter's seq field takes the whole word under the suffix "_word". Its raw id then
// belongs to the masking instance.
std::string SeqIdOf(const Segment& s, int channel) {
  return s.field == Field::kCounter12 ? IdOf(channel) + "_word" : RawIdOf(channel);
}

void AppendHousekeepingSeq(std::string& out) {
  out += "    seq:\n";
  for (const Segment& s : kHousekeepingLayout) {
    // The unread run is put just before the segment whose first position follows right after it,
    // so the seq keeps the frame's byte order.
    if (s.first_position == kFirstUnreadPosition + kUnreadPositions) {
      out += "      - id: unread\n";
      out += "        size: " + std::to_string(kUnreadPositions) + "\n";
      out += "        doc: '" + PositionsDoc(kFirstUnreadPosition, kFirstUnreadPosition + kUnreadPositions - 1) +
             ", read by no channel'\n";
    }
    // One seq entry per channel of the segment, in channel order.
    for (int channel = s.first_channel; channel < s.first_channel + s.channel_count; ++channel) {
      const PositionRange positions = PositionsOf(channel);
      AppendSeqEntry(out, SeqIdOf(s, channel), FieldType(s.field),
                     ChannelDoc(channel) + ", " + PositionsDoc(positions.first, positions.last));
    }
    // Spare bits are the segment's bytes times 8 minus the bits its fields use. For example, 5
    // bytes holding three 12-bit fields leave 40 - 36 = 4 bits, written as a "b4le" entry named
    // after the segment's last position.
    const int spare_bits = SegmentBytes(s) * 8 - s.channel_count * FieldBits(s.field);
    if (spare_bits > 0) {
      const int last_position = s.first_position + SegmentBytes(s) - 1;
      AppendSeqEntry(out, "spare_bits_" + std::to_string(last_position), "type: b" + std::to_string(spare_bits) + "le",
                     "the top bits of position " + std::to_string(last_position) + ", read by no channel");
    }
  }
}

void AppendHousekeepingInstances(std::string& out) {
  out += "    instances:\n";
  for (int channel = 0; channel < kHousekeepingChannelCount; ++channel) {
    // The mask is printed as "0x" and four lower-case hex digits, and it goes into an instance
    // named with the raw id.
    if (SegmentOf(channel).field == Field::kCounter12) {
      char mask[16];
      std::snprintf(mask, sizeof mask, "0x%04x", kCounter12Mask);
      AppendInstance(out, RawIdOf(channel), IdOf(channel) + "_word & " + mask,
                     "bits 2-13 of the word, as the decoder masks them");
    }
    // This comes after the masking instance, so the calibration reads the masked raw value.
    AppendCalibration(out, channel);
  }
}

void AppendExperimentType(std::string& out) {
  // The experiment payload begins with bytes that no channel reads. They run from the first
  // information position up to the byte before the first curve.
  const int first_unread = FrameBytes::kFirstInformationPosition;
  out += "  experiment_frame:\n";
  out += "    doc: 'Positions 17-" + std::to_string(kLastExperimentPosition) + " of an experiment frame.'\n";
  out += "    seq:\n";
  out += "      - id: unread\n";
  out += "        size: " + std::to_string(kFirstCurvePosition - first_unread) + "\n";
  out += "        doc: '" + PositionsDoc(first_unread, kFirstCurvePosition - 1) + ", read by no channel'\n";
  out += "      - id: curves\n";
  out += "        type: iv_curve\n";
  out += "        repeat: expr\n";
  out += "        repeat-expr: " + std::to_string(kIvCurveCount) + "\n";
  std::string panels;
  // The panel names are joined with ", " for the doc text.
  for (const std::string_view panel : kIvPanelNames) panels += (panels.empty() ? "" : ", ") + std::string(panel);
  out += "        doc: 'the IV curves of the panels " + panels + ", " +
         PositionsDoc(kFirstCurvePosition, kFirstTemperaturePosition - 1) + "'\n";
  // Each panel has one temperature byte at its own position, read as the channel
  // kFirstTemperatureChannel + panel.
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    const int channel = kFirstTemperatureChannel + panel;
    AppendSeqEntry(out, RawIdOf(channel), "type: u1",
                   ChannelDoc(channel) + ", " +
                       PositionsDoc(kFirstTemperaturePosition + panel, kFirstTemperaturePosition + panel) +
                       ", 0 when there is no reading");
  }
  out += "    instances:\n";
  // These instances carry the zero guard from AppendCalibration where the calibration marks zero
  // as no reading.
  for (int panel = 0; panel < kIvCurveCount; ++panel) AppendCalibration(out, kFirstTemperatureChannel + panel);
}

void AppendIvTypes(std::string& out) {
  out += "  iv_curve:\n";
  out += "    seq:\n";
  out += "      - id: points\n";
  out += "        type: iv_point\n";
  out += "        repeat: expr\n";
  out += "        repeat-expr: " + std::to_string(kIvPointCount) + "\n";
  out += "  iv_point:\n";
  out += "    seq:\n";
  out += "      - id: current_raw\n";
  out += "        type: u1\n";
  out += "      - id: voltage_raw\n";
  out += "        type: u1\n";
  out += "    instances:\n";
  // Current and voltage are the raw byte times a fixed scale, with units as the doc says.
  AppendInstance(out, "current", "current_raw * " + std::to_string(kIvMicroamperePerByte), "microampere");
  AppendInstance(out, "voltage", "voltage_raw * " + std::to_string(kIvMillivoltPerByte), "millivolt");
}

// The AX.25 header of positions 1-16, with the names and paths of the
// SatNOGS decoders.
constexpr std::string_view kAx25Types = R"(  ax25_frame:
    seq:
      - id: ax25_header
        type: ax25_header
      - id: payload
        type:
          switch-on: _root._io.size
          cases:
            HOUSEKEEPING_BYTES: housekeeping_frame
            _: experiment_frame
  ax25_header:
    doc: 'Positions 1-16: destination and source address, control, protocol identifier.'
    seq:
      - id: dest_callsign_raw
        type: callsign_raw
      - id: dest_ssid_raw
        type: ssid_mask
      - id: src_callsign_raw
        type: callsign_raw
      - id: src_ssid_raw
        type: ssid_mask
      - id: ctl
        type: u1
      - id: pid
        type: u1
  callsign_raw:
    seq:
      - id: callsign_ror
        process: ror(1)
        size: 6
        type: callsign
  callsign:
    seq:
      - id: callsign
        type: str
        encoding: ASCII
        size: 6
  ssid_mask:
    seq:
      - id: ssid_mask
        type: u1
    instances:
      ssid:
        value: (ssid_mask & 0x1e) >> 1
)";

// These header paths go through the callsign types and the ssid instance.
constexpr std::string_view kHeaderFields =
    R"(  :field dest_callsign: ax25_frame.ax25_header.dest_callsign_raw.callsign_ror.callsign
  :field dest_ssid: ax25_frame.ax25_header.dest_ssid_raw.ssid
  :field src_callsign: ax25_frame.ax25_header.src_callsign_raw.callsign_ror.callsign
  :field src_ssid: ax25_frame.ax25_header.src_ssid_raw.ssid
  :field ctl: ax25_frame.ax25_header.ctl
  :field pid: ax25_frame.ax25_header.pid
)";

// The doc block is YAML literal text. The header ":field" lines come first, then one line for
// every channel.
void AppendDoc(std::string& out) {
  out += "doc: |\n";
  out += "  The frames of Zabrel-K5 as zabrel-decode reads them, written by\n";
  out += "  `zabrel-decode --describe kaitai` from the decoder's own tables.\n";
  out += "  A frame of " + std::to_string(kHousekeepingFrameBytes) +
         " bytes is a housekeeping frame (channels 0-69), any other an\n";
  out += "  experiment frame (the four IV curves and channels 70-73), read up to\n";
  out += "  position " + std::to_string(kLastExperimentPosition) +
         " (the decoder reads the positions a shorter frame lacks as 0;\n";
  out += "  such a frame does not parse here). Positions count the frame's bytes\n";
  out += "  from 1, the first byte of the destination address.\n";
  out += "  Each calibrated channel is a value instance computed from its raw field\n";
  out += "  in double precision, left to right, exactly as the decoder computes it.\n";
  out += "  A TFSC temperature byte of 0 is no reading: its value is absent here, and\n";
  out += "  the decoder keeps the record's earlier reading (0 when there is none).\n";
  out += "\n";
  out += kHeaderFields;
  // Every channel, housekeeping and experiment alike, sits under the payload path, since the
  // payload type is chosen by frame size.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    out += "  :field " + std::string(ChannelTable[static_cast<std::size_t>(channel)].name) + ": " +
           std::string(kPayloadPath) + IdOf(channel) + "\n";
  }
}

std::string Ax25Types() {
  std::string types(kAx25Types);
  const std::string placeholder = "HOUSEKEEPING_BYTES";
  // The placeholder stands once in the switch-on cases. Replacing it with the frame size makes a
  // frame of exactly that many bytes parse as housekeeping, and any other size as experiment.
  types.replace(types.find(placeholder), placeholder.size(), std::to_string(kHousekeepingFrameBytes));
  return types;
}

}  // namespace

// Letters and digits are kept in lower case. '+' and '-' become "plus" and "minus" with
// underscores around them, and any other character becomes one underscore, with runs collapsed.
// For example, "I +5V" goes "i", "i_", "i_plus_", "i_plus_5v". No underscore is added while id is
// empty, so the result never starts with one.
std::string KaitaiId(std::string_view channel_name) {
  std::string id;
  auto separate = [&id] {
    if (!id.empty() && id.back() != '_') id += '_';
  };
  for (const char c : channel_name) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (c == '+' || c == '-') {
      separate();
      id += c == '+' ? "plus" : "minus";
      separate();
    } else {
      separate();
    }
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id;
}

std::string KaitaiDescription() {
  std::string out;
  out += "meta:\n";
  out += "  id: zabrel_k5\n";
  out += "  title: Zabrel-K5 housekeeping and experiment frames\n";
  out += "  endian: le\n";
  out += "  ks-version: '0.9'\n";
  // "endian: le" sets the default for the u2le fields' types, and the bit fields name their own
  // order.
  AppendDoc(out);
  out += "seq:\n";
  out += "  - id: ax25_frame\n";
  out += "    type: ax25_frame\n";
  out += "types:\n";
  out += Ax25Types();
  out += "  housekeeping_frame:\n";
  out += "    doc: 'Positions 17-" + std::to_string(kLastHousekeepingPosition) + " of a housekeeping frame.'\n";
  AppendHousekeepingSeq(out);
  AppendHousekeepingInstances(out);
  AppendExperimentType(out);
  AppendIvTypes(out);
  return out;
}

}  // namespace zk5
