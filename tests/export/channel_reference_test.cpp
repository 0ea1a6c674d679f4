/*
 * Checks the Markdown channel reference that ChannelReference produces. The docs copy in the
 * source tree must match it byte for byte. Its channel table must hold one row per channel in
 * index order. Sampled rows must give each raw field's place, bit layout, calibration expression
 * and window group, and the IV curve section must give the scales and byte ranges.
 */
#include "export/channel_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/channel_table.h"

namespace zk5 {
namespace {

std::string FileText(const std::string& path) {
  // Binary mode keeps line endings as written, so the comparison with the generated text is byte
  // exact.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The rows of the channel table: the lines that begin with "| <digit>"
// before the section on the IV curves.
std::vector<std::string> ChannelRows(const std::string& reference) {
  std::vector<std::string> rows;
  std::istringstream in(reference);
  // Reading stops at the IV curves heading, because that section's table rows also begin with a
  // pipe and a digit.
  for (std::string line; std::getline(in, line) && line != "## IV curves";) {
    // The size test keeps line[2] in range, and rfind at position 0 is a prefix test.
    if (line.size() > 2 && line.rfind("| ", 0) == 0 && std::isdigit(static_cast<unsigned char>(line[2])))
      rows.push_back(line);
  }
  return rows;
}

TEST(ChannelReference, TheRepositoryCopyIsWhatTheCommandWrites) {
  // ZK5_SOURCE_DIR is joined to the path as adjacent string literals. On a mismatch the message
  // gives the command that writes the file anew.
  EXPECT_EQ(FileText(ZK5_SOURCE_DIR "/docs/channels.md"), ChannelReference())
      << "write it anew: zabrel-decode --describe channels > docs/channels.md";
}

TEST(ChannelReference, OneRowPerChannelInOrder) {
  const std::vector<std::string> rows = ChannelRows(ChannelReference());
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChannelCount));
  for (const Channel& channel : ChannelTable) {
    // Each row must begin with its index and name, so a row's position equals its channel's index.
    EXPECT_EQ(rows[static_cast<std::size_t>(channel.index)].rfind(
                  "| " + std::to_string(channel.index) + " | " + std::string(channel.name) + " | ", 0),
              0u)
        << rows[static_cast<std::size_t>(channel.index)];
  }
}

TEST(ChannelReference, RowsSayWhereTheRawFieldLiesAndHowItIsCalibrated) {
  const std::vector<std::string> rows = ChannelRows(ChannelReference());
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChannelCount));
  // The samples cover a little-endian word, a masked word with a divisor, a byte with a linear
  // calibration, and 10-bit fields of a packed bit string. Field k occupies bits 10(k-1) to 10k-1,
  // for example field 9 bits 80-89. The others are a quadratic, a big-endian 12-bit field, a
  // channel outside the window, and an experiment byte where 0 means no reading.
  const std::pair<int, std::string> expected[] = {
      {0,
       "| 0 | bootcounter attempt |  | housekeeping 17-18 | 16-bit word, little-endian | `x` | Power / OBC "
       "(Satellite) |"},
      {2,
       "| 2 | bootcounter success |  | housekeeping 21-22 | 16-bit word, little-endian, & 0x3FFC (bits 2-13) | "
       "`x / 4` | Power / OBC (Satellite) |"},
      {5, "| 5 | OBC temp | C | housekeeping 45 | byte | `x * 0.685 - 55` | Power / OBC (On-Board Computer) |"},
      {10,
       "| 10 | FM340 cur | mA | housekeeping 50-51 | 10-bit field 1 of 18, little-endian bit string 50-72 "
       "(bits 0-9) | `0.395 * x` | Power / OBC (On-Board Computer) |"},
      {18,
       "| 18 | RAP1 fwd pow | mW | housekeeping 60-61 | 10-bit field 9 of 18, little-endian bit string 50-72 "
       "(bits 80-89) | `0.000478 * x * x` | Radio (Radio Platform 1) |"},
      {27,
       "| 27 | RAP2_T | C | housekeeping 71-72 | 10-bit field 18 of 18, little-endian bit string 50-72 "
       "(bits 170-179) | `0.213 * x - 68.1` | Radio (Radio Platform 2) |"},
      {33,
       "| 33 | HK+ AWSS Zm ADC Value Q2 |  | housekeeping 78-79 | 12-bit field Q2, big-endian bit string 77-82 | "
       "`x` | AWSS (AWSS frame 1) |"},
      {44, "| 44 | HK+ TimeStamp Z-/Z+ |  | housekeeping 93 | byte | `x` | none (its row lies outside the window) |"},
      {69, "| 69 | RD_Yp_I | mA | housekeeping 122 | byte | `x` | Power / OBC (Reference Diode Y) |"},
      {71,
       "| 71 | TFSC_ZpXm_T | C | experiment 87 | byte, 0 is no reading | `x * 1.492 - 235` (x = 0: no reading) | "
       "Radio (TFSC Experiment) |"},
  };
  for (const auto& [channel, row] : expected) EXPECT_EQ(rows[static_cast<std::size_t>(channel)], row);
}

TEST(ChannelReference, CurvesAndTheirScales) {
  const std::string reference = ChannelReference();
  // Checks the curve scales and the byte ranges of the first and last curve listed.
  EXPECT_NE(reference.find("current = `4 * byte` µA, voltage = `8 * byte` mV"), std::string::npos);
  EXPECT_NE(reference.find("| 1 | ZpXp | experiment 22-37 |"), std::string::npos);
  EXPECT_NE(reference.find("| 4 | ZmYp | experiment 70-85 |"), std::string::npos);
}

}  // namespace
}  // namespace zk5
