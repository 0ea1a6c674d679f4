/*
 * Tests the generated Kaitai Struct description of the frames. The copy kept in docs/ must equal
 * what KaitaiDescription returns, and KaitaiId must turn each channel name into a distinct
 * identifier. The ':field' lines must list the AX.25 header fields and then every channel in index
 * order, and given raw reads and calibration formulas must appear verbatim. Each frame type's seq
 * entries must add up to its bytes after the header. SeqBits totals those bits from the YAML
 * lines, relying on their fixed indentation.
 */
#include "export/kaitai_description.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "core/channel_table.h"
#include "core/frame_kind.h"

namespace zk5 {
namespace {

// Reads the file in binary, so line endings are compared exactly as stored.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// getline drops each '\n', and a last line without one is still kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(KaitaiDescription, TheRepositoryCopyIsWhatTheCommandWrites) {
  // The whole text must match, byte for byte.
  EXPECT_EQ(FileText(ZK5_SOURCE_DIR "/docs/zabrel_k5.ksy"), KaitaiDescription())
      << "write it anew: zabrel-decode --describe kaitai > docs/zabrel_k5.ksy";
}

TEST(KaitaiDescription, IdsAreKaitaiIdentifiersOnePerChannel) {
  // '+' becomes plus, '-' becomes minus, and blanks and '/' become underscores. Runs of separators
  // collapse into one underscore, as the last example shows.
  EXPECT_EQ(KaitaiId("HK+ TimeStamp Z-/Z+"), "hk_plus_timestamp_z_minus_z_plus");
  EXPECT_EQ(KaitaiId("HK- AWSS Zm ADC Value Q1"), "hk_minus_awss_zm_adc_value_q1");
  EXPECT_EQ(KaitaiId("RAP1_T"), "rap1_t");
  EXPECT_EQ(KaitaiId("Measurement / Combination"), "measurement_combination");
  // A lower-case letter first, and no leading, trailing or doubled underscore.
  const std::regex identifier("[a-z][a-z0-9]*(_[a-z0-9]+)*");
  std::set<std::string> ids;
  for (const Channel& channel : ChannelTable) {
    const std::string id = KaitaiId(channel.name);
    EXPECT_TRUE(std::regex_match(id, identifier)) << id;
    // insert returns false when two channels map to the same id.
    EXPECT_TRUE(ids.insert(id).second) << id;
  }
}

// The SatNOGS decoders' convention: a ":field <name>: <path>" line per
// channel, named as the channel, after the AX.25 header's fields.
TEST(KaitaiDescription, FieldLinesNameEveryChannelInOrder) {
  // Two blanks of indent, the name, then a path under ax25_frame. The name may hold blanks and
  // symbols, as channel names do.
  const std::regex field_line("  :field (.+): (ax25_frame\\.[a-z0-9_.]+)");
  std::vector<std::pair<std::string, std::string>> fields;
  for (const std::string& line : Lines(KaitaiDescription())) {
    std::smatch match;
    if (std::regex_match(line, match, field_line)) fields.emplace_back(match[1], match[2]);
  }
  // Six header fields come before one field per channel.
  ASSERT_EQ(fields.size(), 6u + kChannelCount);
  EXPECT_EQ(fields[2].first, "src_callsign");
  EXPECT_EQ(fields[2].second, "ax25_frame.ax25_header.src_callsign_raw.callsign_ror.callsign");
  for (const Channel& channel : ChannelTable) {
    // The channel's index picks the position, so field lines must follow the table's index order.
    const auto& [name, path] = fields[6 + static_cast<std::size_t>(channel.index)];
    EXPECT_EQ(name, channel.name);
    EXPECT_EQ(path, "ax25_frame.payload." + KaitaiId(channel.name));
  }
}

TEST(KaitaiDescription, ChannelsAreReadAndCalibratedAsTheDecoderDoes) {
  const std::string ksy = KaitaiDescription();
  // Each fragment must appear verbatim, indentation and newlines included, so changing the spacing
  // or the order of terms in a formula fails the test.
  const char* expected[] = {
      // raw fields
      "      - id: bootcounter_attempt\n        type: u2le\n",
      "      - id: bootcounter_success_word\n        type: u2le\n",
      "      - id: unread\n        size: 20\n",
      "      - id: fm340_cur_raw\n        type: b10le\n",
      "      - id: spare_bits_72\n        type: b4le\n",
      "      - id: hk_plus_awss_zm_adc_value_q1\n        type: b12be\n",
      "      - id: hk_plus_timestamp_z_minus_z_plus\n        type: u1\n",
      "      - id: tfsc_zpxp_t_raw\n        type: u1\n",
      // calibrations in the decoder's order of operations, doubles throughout
      "      bootcounter_success_raw:\n        value: bootcounter_success_word & 0x3ffc\n",
      "      bootcounter_success:\n        value: bootcounter_success_raw / 4.0\n",
      "      obc_temp:\n        value: obc_temp_raw * 0.685 - 55.0\n",
      "      fm340_cur:\n        value: 0.395 * fm340_cur_raw\n",
      "      rap1_fwd_pow:\n        value: 0.000478 * rap1_fwd_pow_raw * rap1_fwd_pow_raw\n",
      "      rap2_t:\n        value: 0.213 * rap2_t_raw - 68.1\n",
      "      tfsc_zpxm_t:\n        value: tfsc_zpxm_t_raw * 1.492 - 235.0\n        if: tfsc_zpxm_t_raw != 0\n",
      "      current:\n        value: current_raw * 4\n",
      "      voltage:\n        value: voltage_raw * 8\n",
      "          cases:\n            122: housekeeping_frame\n            _: experiment_frame\n",
  };
  for (const char* text : expected) EXPECT_NE(ksy.find(text), std::string::npos) << text;
}

// The bits of a type's seq entries, from "type: u1", "type: u2le",
// "type: bNle" / "bNbe", "size: N" and a repeated type's own bits.
int SeqBits(const std::vector<std::string>& lines, const std::string& type_name) {
  // Seq entries are indented eight blanks. Only the nested point and curve types are recognised
  // besides the integer and bit types.
  const std::regex type_line("        type: (u1|u2le|b(\\d+)(le|be)|iv_curve|iv_point)");
  const std::regex size_line("        (size|repeat-expr): (\\d+)");
  bool inside = false;
  int bits = 0;
  int repeated_bits = 0;
  for (const std::string& line : lines) {
    // rfind at position 0 is a prefix test; it finds the type's own header line, indented two
    // blanks.
    if (line.rfind("  " + type_name + ":", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    // The seq ends where the type's instances begin, or where a line indented by exactly two
    // blanks opens the next type.
    if (line == "    instances:" || (line.size() > 2 && line[2] != ' ')) break;
    std::smatch match;
    if (std::regex_match(line, match, type_line)) {
      const std::string type = match[1];
      if (type == "u1") bits += 8;
      if (type == "u2le") bits += 16;
      // bNle or bNbe takes N bits; b10le, for example, adds 10.
      if (type[0] == 'b') bits += std::stoi(match[2]);
      // For a nested type, a recursive walk counts the bits of one element and holds them for the
      // repeat-expr line that follows.
      if (type == "iv_curve" || type == "iv_point") repeated_bits = SeqBits(lines, type);
    } else if (std::regex_match(line, match, size_line)) {
      // size: N adds N bytes. repeat-expr: N after a nested type of b bits adds N * b.
      bits += (match[1] == "size" ? 8 : repeated_bits) * std::stoi(match[2]);
    }
  }
  return bits;
}

TEST(KaitaiDescription, SeqEntriesTakeEveryByteOfTheirFrame) {
  const std::vector<std::string> lines = Lines(KaitaiDescription());
  // The bytes before the first information position are described by the AX.25 header fields, so
  // each frame type's seq must cover only the rest.
  const int information_bits = 8 * (FrameBytes::kFirstInformationPosition - 1);
  EXPECT_EQ(SeqBits(lines, "housekeeping_frame"), 8 * kHousekeepingFrameBytes - information_bits);
  EXPECT_EQ(SeqBits(lines, "experiment_frame"), 8 * 89 - information_bits);
}

}  // namespace
}  // namespace zk5
