/*
 * Builds housekeeping frames that each carry a 32-bit number in their first two channel words,
 * reads that number back from frame bytes, hex text, a KISS capture, JSON Lines records and form
 * bodies, and tallies what came out of a run against what was sent and promised. SequencedFrame
 * and SequenceOf write and read the same byte layout. The Sequences* readers turn each output into
 * a list of numbers in order. Count compares one such list against the sent and promised lists,
 * and += sums tallies across trials.
 */
#include "bench/reliability/sequenced_frames.h"

#include <QUrlQuery>
#include <map>
#include <random>
#include <unordered_set>

#include "core/frame_kind.h"
#include "input/kiss_reader.h"
#include "tools/capture_generator.h"

namespace zk5::reliability {
namespace {

// The first two channels are little-endian words at frame bytes 16-17 and 18-19.
constexpr std::size_t kHighWord = 16;
constexpr std::size_t kLowWord = 18;

}  // namespace

Frame SequencedFrame(Sequence sequence) {
  Frame frame = SatelliteHeader(1);
  // Seeding the generator with the number makes every filler byte depend only on it, so the same
  // number gives the same frame in every run.
  std::mt19937 rng(sequence);
  std::uniform_int_distribution<int> byte(0, 255);
  while (frame.size() < static_cast<std::size_t>(kHousekeepingFrameBytes)) {
    frame.push_back(static_cast<std::uint8_t>(byte(rng)));
  }
  // The high 16 bits go to the first word and the low 16 bits to the second, each low byte first.
  // For example, 0x00030007 gives bytes 16 to 19 as 03 00 07 00.
  frame[kHighWord] = static_cast<std::uint8_t>(sequence >> 16);
  frame[kHighWord + 1] = static_cast<std::uint8_t>(sequence >> 24);
  frame[kLowWord] = static_cast<std::uint8_t>(sequence);
  frame[kLowWord + 1] = static_cast<std::uint8_t>(sequence >> 8);
  return frame;
}

QByteArray SequencedKissFrame(Sequence sequence) {
  return QByteArray::fromStdString(KissFrame(SequencedFrame(sequence)));
}

Sequence SequenceOf(const std::uint8_t* frame, std::size_t size) {
  // A frame too short to reach byte 19 reads as 0, the same as a frame numbered 0.
  if (size <= kLowWord + 1) return 0;
  return static_cast<Sequence>(frame[kHighWord]) << 16 | static_cast<Sequence>(frame[kHighWord + 1]) << 24 |
         static_cast<Sequence>(frame[kLowWord]) | static_cast<Sequence>(frame[kLowWord + 1]) << 8;
}

Sequence SequenceOf(const QByteArray& hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  return SequenceOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size()));
}

std::vector<Sequence> SequencesInRecording(const std::string& path) {
  std::vector<Sequence> sequences;
  std::vector<char> buffer;
  ForEachSatelliteFrame(path, buffer, [&](std::span<const std::uint8_t> frame, std::int64_t) {
    // Only frames of exactly the housekeeping length are counted; any other frame in the capture
    // is skipped.
    if (frame.size() == static_cast<std::size_t>(kHousekeepingFrameBytes)) {
      sequences.push_back(SequenceOf(frame.data(), frame.size()));
    }
  });
  return sequences;
}

std::vector<Sequence> SequencesInJsonLines(const QByteArray& json_lines) {
  static const QByteArray kRecord = "{\"record\":";
  static const QByteArray kValues = "\"values\":[";
  // Keyed by record number, so a later line for the same record replaces an earlier one, and the
  // result comes out in ascending record order rather than line order.
  std::map<int, Sequence> last_of_record;
  for (const QByteArray& line : json_lines.split('\n')) {
    const qsizetype values_at = line.indexOf(kValues);
    if (!line.startsWith(kRecord) || values_at < 0) continue;
    // The record number is read from at most 12 characters after the prefix, up to the first
    // comma; toInt gives 0 where the text is not a number.
    const int record = line.mid(kRecord.size(), 12).split(',').front().toInt();
    const QList<QByteArray> values = line.mid(values_at + kValues.size(), 40).split(',');
    if (values.size() < 2) continue;
    last_of_record[record] =
        static_cast<Sequence>(values[0].toDouble()) << 16 | static_cast<Sequence>(values[1].toDouble());
  }
  std::vector<Sequence> sequences;
  for (const auto& [record, sequence] : last_of_record) sequences.push_back(sequence);
  return sequences;
}

std::vector<Sequence> SequencesInSidsBodies(const std::vector<QByteArray>& bodies) {
  std::vector<Sequence> sequences;
  for (const QByteArray& body : bodies) {
    sequences.push_back(SequenceOf(QUrlQuery(QString::fromUtf8(body)).queryItemValue("frame").toLatin1()));
  }
  return sequences;
}

Tally Count(const std::vector<Sequence>& promised, const std::vector<Sequence>& sent,
            const std::vector<Sequence>& came_out) {
  const std::unordered_set<Sequence> sent_set(sent.begin(), sent.end());
  std::unordered_set<Sequence> seen;
  Tally tally;
  Sequence latest = 0;
  for (const Sequence sequence : came_out) {
    // A repeat of a number already seen counts only as duplicated; it is not checked again for
    // extra or order.
    if (!seen.insert(sequence).second) {
      ++tally.duplicated;
      continue;
    }
    if (!sent_set.contains(sequence)) ++tally.extra;
    // A frame is out of order when it is below the highest number seen so far. For example, 5, 7,
    // 6 counts one. Because latest starts at 0, the first frame never counts.
    if (sequence < latest) ++tally.out_of_order;
    latest = std::max(latest, sequence);
  }
  tally.promised = static_cast<long>(promised.size());
  // Each entry of promised is checked, so a number listed twice there counts twice toward promised
  // and kept.
  for (const Sequence sequence : promised) tally.kept += seen.contains(sequence) ? 1 : 0;
  tally.lost = tally.promised - tally.kept;
  return tally;
}

Tally& operator+=(Tally& sum, const Tally& more) {
  sum.promised += more.promised;
  sum.kept += more.kept;
  sum.lost += more.lost;
  sum.duplicated += more.duplicated;
  sum.extra += more.extra;
  sum.out_of_order += more.out_of_order;
  return sum;
}

}  // namespace zk5::reliability
