#include "core/housekeeping_frame.h"

#include <array>
#include <cstdint>
#include <utility>

namespace zk5 {
namespace {

// Housekeeping frame layout, positions as in FrameBytes (information field
// from position 17):
//
//   17-18   word, little-endian                       channel 0
//   19-20   word, little-endian                       channel 1
//   21-22   word, little-endian, bits 2-13 used       channel 2
//   23-42   not read
//   43-49   one byte each                             channels 3-9
//   50-72   block A: eighteen 10-bit fields           channels 10-27
//   73-76   one byte each                             channels 28-31
//   77-82   block B: four 12-bit fields               channels 32-35
//   83-86   one byte each                             channels 36-39
//   87-92   block B                                   channels 40-43
//   93-97   one byte each                             channels 44-48
//   98-103  block B                                   channels 49-52
//   104-107 one byte each                             channels 53-56
//   108-113 block B                                   channels 57-60
//   114-122 one byte each                             channels 61-69
//
// Block A is one little-endian bit string: b(50) holds its bits 0-7, b(51)
// bits 8-15, and so on; field k is bits 10k..10k+9, and the top four bits of
// b(72) belong to no field. A block B is big-endian: its six bytes read as a
// 48-bit number, most significant first, hold Q1..Q4 as four 12-bit fields
// from the top down.

enum class Field { kWordLE, kCounter12, kByte, kBlockA10, kBlockB12 };

struct Segment {
  int first_channel;
  int channel_count;
  int first_position;
  Field field;
};

constexpr std::array<Segment, 13> kLayout{{
    {0, 2, 17, Field::kWordLE},
    {2, 1, 21, Field::kCounter12},
    {3, 7, 43, Field::kByte},
    {10, 18, 50, Field::kBlockA10},
    {28, 4, 73, Field::kByte},
    {32, 4, 77, Field::kBlockB12},
    {36, 4, 83, Field::kByte},
    {40, 4, 87, Field::kBlockB12},
    {44, 5, 93, Field::kByte},
    {49, 4, 98, Field::kBlockB12},
    {53, 4, 104, Field::kByte},
    {57, 4, 108, Field::kBlockB12},
    {61, 9, 114, Field::kByte},
}};

// The segments cover channels 0 to 69 in order, each exactly once.
constexpr bool LayoutCoversChannels0To69() {
  int next = 0;
  for (const Segment& s : kLayout) {
    if (s.first_channel != next) return false;
    next += s.channel_count;
  }
  return next == kHousekeepingChannelCount;
}
static_assert(LayoutCoversChannels0To69());

// The kept bytes read by frame position.
constexpr int kFirstRun = 17;   // positions 17-22 are kept bytes 0-5 ...
constexpr int kSecondRun = 43;  // ... and 43-122 kept bytes 6-85
constexpr int kFirstRunLength = 6;
constexpr int kLastPosition = 122;
static_assert(kFirstRunLength + kLastPosition - kSecondRun + 1 == kKeptHousekeepingBytes);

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
      return WordLE(b, s.first_position + 2 * i) & 0x3FFC;
    case Field::kByte:
      return b(s.first_position + i);
    case Field::kBlockA10:
      return BlockA10(b, s.first_position, i);
    case Field::kBlockB12:
      return BlockB12(b, s.first_position, i);
  }
  return 0;
}

// Calibrations into engineering units, evaluated left to right in double
// precision exactly as written. Channels not listed keep their raw value.
struct Calibration {
  int first_channel;
  int last_channel;
  double (*apply)(double x);
};

constexpr std::array<Calibration, 8> kCalibrations{{
    {2, 2, [](double x) { return x / 4; }},               // bits 2-13 as a 12-bit count
    {3, 4, [](double x) { return x * 0.049; }},           // V
    {5, 5, [](double x) { return x * 0.685 - 55; }},      // C
    {6, 9, [](double x) { return x * 1.953; }},           // mA
    {10, 17, [](double x) { return 0.395 * x; }},         // mA
    {18, 21, [](double x) { return 4.78e-4 * x * x; }},   // mW
    {22, 25, [](double x) { return x * 3.23; }},          // mV
    {26, 27, [](double x) { return 0.213 * x - 68.1; }},  // C
}};

constexpr double (*CalibrationOf(int channel))(double) {
  for (const Calibration& calibration : kCalibrations) {
    if (calibration.first_channel <= channel && channel <= calibration.last_channel) return calibration.apply;
  }
  return nullptr;
}

template <int kChannel>
double Calibrated(std::int32_t raw) {
  constexpr auto apply = CalibrationOf(kChannel);
  if constexpr (apply == nullptr) {
    return raw;
  } else {
    return apply(raw);
  }
}

constexpr Segment SegmentOf(int channel) {
  for (const Segment& s : kLayout) {
    if (channel < s.first_channel + s.channel_count) return s;
  }
  return kLayout.back();
}

// The tables are expanded at compile time: every channel becomes straight-line
// code reading its bytes and applying its calibration, with no loop, switch or
// call left at run time.
template <int kChannel>
double ChannelValue(const Positions& b) {
  constexpr Segment kSegment = SegmentOf(kChannel);
  return Calibrated<kChannel>(RawField(b, kSegment, kChannel - kSegment.first_channel));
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
  for (int p = kSecondRun; p <= kLastPosition; ++p) kept[KeptIndex(p)] = static_cast<std::uint8_t>(frame(p));
}

void WriteHousekeepingValues(KeptBytes kept, std::array<double, kChannelCount>& values) {
  WriteChannels(Positions{kept}, values, std::make_integer_sequence<int, kHousekeepingChannelCount>());
}

double HousekeepingValue(KeptBytes kept, int channel) { return kChannelCodes[channel].value(kept); }

void WriteHousekeepingColumn(int channel, KeptBytes first, int count, double* out) {
  kChannelCodes[channel].column(first, count, out);
}

}  // namespace zk5
