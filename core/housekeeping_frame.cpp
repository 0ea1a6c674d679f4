#include "core/housekeeping_frame.h"

#include <array>
#include <cstdint>
#include <utility>

#include "core/calibrated_value.h"
#include "core/housekeeping_layout.h"

namespace zk5 {
namespace {

// The kept bytes read by frame position.
constexpr int kFirstRun = FrameBytes::kFirstInformationPosition;     // positions 17-22 are kept bytes 0-5 ...
constexpr int kSecondRun = kFirstUnreadPosition + kUnreadPositions;  // ... and 43-122 kept bytes 6-85
constexpr int kFirstRunLength = kFirstUnreadPosition - kFirstRun;
static_assert(kFirstRunLength + kLastHousekeepingPosition - kSecondRun + 1 == kKeptHousekeepingBytes);

constexpr int KeptIndex(int p) { return p < kSecondRun ? p - kFirstRun : p - kSecondRun + kFirstRunLength; }

struct Positions {
  KeptBytes kept;
  constexpr int operator()(int p) const { return kept[KeptIndex(p)]; }
};

constexpr std::int32_t WordLE(const Positions& b, int p) { return b(p + 1) * 256 + b(p); }

// Field k (0..17) of block A starting at position `start`. Four 10-bit fields
// fill five bytes.
constexpr std::int32_t BlockA10(const Positions& b, int start, int k) {
  const int n = start + 5 * (k / 4);
  switch (k % 4) {
    case 0:
      return b(n) + (b(n + 1) & 0x03) * 256;
    case 1:
      return (b(n + 1) >> 2) + (b(n + 2) & 0x0F) * 64;
    case 2:
      return (b(n + 2) >> 4) + (b(n + 3) & 0x3F) * 16;
    default:
      return (b(n + 3) >> 6) + b(n + 4) * 4;
  }
}

// Q1..Q4 (q = 0..3) of a block B starting at position `start`. Two 12-bit
// fields fill three bytes.
constexpr std::int32_t BlockB12(const Positions& b, int start, int q) {
  const int n = start + 3 * (q / 2);
  if (q % 2 == 0) return b(n) * 16 + (b(n + 1) >> 4);
  return (b(n + 1) & 0x0F) * 256 + b(n + 2);
}

constexpr std::int32_t RawField(const Positions& b, const Segment& s, int i) {
  switch (s.field) {
    case Field::kWordLE:
      return WordLE(b, s.first_position + 2 * i);
    case Field::kCounter12:
      return WordLE(b, s.first_position + 2 * i) & kCounter12Mask;
    case Field::kByte:
      return b(s.first_position + i);
    case Field::kBlockA10:
      return BlockA10(b, s.first_position, i);
    case Field::kBlockB12:
      return BlockB12(b, s.first_position, i);
  }
  return 0;
}

// The tables are expanded at compile time: every channel becomes straight-line
// code reading its bytes and applying its calibration, with no loop, switch or
// call left at run time.
template <int kChannel>
double ChannelValue(const Positions& b) {
  constexpr Segment kSegment = SegmentOf(kChannel);
  return CalibratedValue<kChannel>(RawField(b, kSegment, kChannel - kSegment.first_channel));
}

template <int... kChannel>
void WriteChannels(const Positions& b, std::array<double, kChannelCount>& values,
                   std::integer_sequence<int, kChannel...>) {
  ((values[kChannel] = ChannelValue<kChannel>(b)), ...);
}

template <int kChannel>
double ChannelValueOf(KeptBytes kept) {
  return ChannelValue<kChannel>(Positions{kept});
}

template <int kChannel>
void WriteColumn(KeptBytes first, int count, double* out) {
  for (int j = 0; j < count; ++j) out[j] = ChannelValue<kChannel>(Positions{first.Next(j)});
}

// Per channel, its reader and its column reader.
struct ChannelCode {
  double (*value)(KeptBytes);
  void (*column)(KeptBytes, int, double*);
};

template <int... kChannel>
constexpr std::array<ChannelCode, sizeof...(kChannel)> ChannelCodes(std::integer_sequence<int, kChannel...>) {
  return {ChannelCode{&ChannelValueOf<kChannel>, &WriteColumn<kChannel>}...};
}

constexpr auto kChannelCodes = ChannelCodes(std::make_integer_sequence<int, kHousekeepingChannelCount>());

}  // namespace

void KeepHousekeepingBytes(const FrameBytes& frame, KeptBytesOut kept) {
  for (int p = kFirstRun; p < kFirstRun + kFirstRunLength; ++p)
    kept[KeptIndex(p)] = static_cast<std::uint8_t>(frame(p));
  for (int p = kSecondRun; p <= kLastHousekeepingPosition; ++p)
    kept[KeptIndex(p)] = static_cast<std::uint8_t>(frame(p));
}

void WriteHousekeepingValues(KeptBytes kept, std::array<double, kChannelCount>& values) {
  WriteChannels(Positions{kept}, values, std::make_integer_sequence<int, kHousekeepingChannelCount>());
}

double HousekeepingValue(KeptBytes kept, int channel) { return kChannelCodes[channel].value(kept); }

void WriteHousekeepingColumn(int channel, KeptBytes first, int count, double* out) {
  kChannelCodes[channel].column(first, count, out);
}

}  // namespace zk5
