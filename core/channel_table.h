#pragma once

// The 74 telemetry channels of Zabrel-K5: the one place that names them.
// A channel's index is its identity everywhere: its slot in a record's
// values, its row in the value panel and its column in the CSV table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zk5 {

inline constexpr int kChannelCount = 74;

// The order of operations of a calibration, x being the channel's raw field
// (a whole number read from the frame).
enum class Formula : std::uint8_t {
  kRaw,                     // x
  kRawTimesFactor,          // x * factor
  kRawDividedByFactor,      // x / factor
  kFactorTimesRaw,          // factor * x
  kFactorTimesRawTimesRaw,  // factor * x * x
};

// How a channel's raw field becomes its value in engineering units: the
// formula, then `offset` subtracted when it is not 0, all in double precision
// and left to right exactly as written. The decoder and every description of
// the channels (the Kaitai Struct file, the channel reference) read it here.
struct Calibration {
  Formula formula = Formula::kRaw;
  double factor = 0;
  double offset = 0;
  // A raw field of 0 means "no reading" and gives the value 0.
  bool zero_is_no_reading = false;

  constexpr Calibration Minus(double subtracted) const {
    Calibration c = *this;
    c.offset = subtracted;
    return c;
  }
  constexpr Calibration ZeroIsNoReading() const {
    Calibration c = *this;
    c.zero_is_no_reading = true;
    return c;
  }
};

constexpr Calibration RawTimes(double factor) { return {Formula::kRawTimesFactor, factor}; }
constexpr Calibration RawDividedBy(double divisor) { return {Formula::kRawDividedByFactor, divisor}; }
constexpr Calibration TimesRaw(double factor) { return {Formula::kFactorTimesRaw, factor}; }
constexpr Calibration TimesRawTimesRaw(double factor) { return {Formula::kFactorTimesRawTimesRaw, factor}; }

struct Channel {
  int index;
  std::string_view name;
  std::string_view unit;         // empty for channels without a unit; Celsius is "C"
  std::string_view group;        // caption of the value-panel frame holding the row
  std::string_view tab;          // value-panel tab of that frame
  Calibration calibration = {};  // channels without one show their raw field
};

// Channels 44 and 61 belong to no group and no tab: their rows lie outside
// the tab control.
inline constexpr std::array<Channel, kChannelCount> ChannelTable{{
    {0, "bootcounter attempt", "", "Satellite", "Power / OBC"},
    {1, "packet counter", "", "Satellite", "Power / OBC"},
    {2, "bootcounter success", "", "Satellite", "Power / OBC", RawDividedBy(4)},
    {3, "bus sys voltage", "V", "On-Board Computer", "Power / OBC", RawTimes(0.049)},
    {4, "bus dep voltage", "V", "On-Board Computer", "Power / OBC", RawTimes(0.049)},
    {5, "OBC temp", "C", "On-Board Computer", "Power / OBC", RawTimes(0.685).Minus(55)},
    {6, "GaAs ZpXp cur", "mA", "Electrical Power Subsystem", "Power / OBC", RawTimes(1.953)},
    {7, "GaAs ZmYm cur", "mA", "Electrical Power Subsystem", "Power / OBC", RawTimes(1.953)},
    {8, "GaAs ZpXm cur", "mA", "Electrical Power Subsystem", "Power / OBC", RawTimes(1.953)},
    {9, "GaAs ZmYp cur", "mA", "Electrical Power Subsystem", "Power / OBC", RawTimes(1.953)},
    {10, "FM340 cur", "mA", "On-Board Computer", "Power / OBC", TimesRaw(0.395)},
    {11, "MeBo Zp cur", "mA", "Measurement / Combination Board", "Power / OBC", TimesRaw(0.395)},
    {12, "MeBo Zm cur", "mA", "Measurement / Combination Board", "Power / OBC", TimesRaw(0.395)},
    {13, "ComBo I", "mA", "Measurement / Combination Board", "Power / OBC", TimesRaw(0.395)},
    {14, "RAP1 Rx cur", "mA", "Radio Platform 1", "Radio", TimesRaw(0.395)},
    {15, "RAP1 Tx cur", "mA", "Radio Platform 1", "Radio", TimesRaw(0.395)},
    {16, "RAP2 Rx cur", "mA", "Radio Platform 2", "Radio", TimesRaw(0.395)},
    {17, "RAP2 Tx cur", "mA", "Radio Platform 2", "Radio", TimesRaw(0.395)},
    {18, "RAP1 fwd pow", "mW", "Radio Platform 1", "Radio", TimesRawTimesRaw(4.78e-4)},
    {19, "RAP2 fwd pow", "mW", "Radio Platform 2", "Radio", TimesRawTimesRaw(4.78e-4)},
    {20, "RAP1 refl pow", "mW", "Radio Platform 1", "Radio", TimesRawTimesRaw(4.78e-4)},
    {21, "RAP2 refl pow", "mW", "Radio Platform 2", "Radio", TimesRawTimesRaw(4.78e-4)},
    {22, "RAP1 RSSI", "mV", "Radio Platform 1", "Radio", RawTimes(3.23)},
    {23, "RAP2 RSSI", "mV", "Radio Platform 2", "Radio", RawTimes(3.23)},
    {24, "RAP1 doppler V", "mV", "Radio Platform 1", "Radio", RawTimes(3.23)},
    {25, "RAP2 doppler V", "mV", "Radio Platform 2", "Radio", RawTimes(3.23)},
    {26, "RAP1_T", "C", "Radio Platform 1", "Radio", TimesRaw(0.213).Minus(68.1)},
    {27, "RAP2_T", "C", "Radio Platform 2", "Radio", TimesRaw(0.213).Minus(68.1)},
    {28, "HK+ AWSS Zm Statusbits", "", "AWSS frame 1", "AWSS"},
    {29, "HK+ AWSS Zm Transmission Errors", "", "AWSS frame 1", "AWSS"},
    {30, "HK+ AWSS Zm Suply Voltage", "", "AWSS frame 1", "AWSS"},
    {31, "HK+ AWSS Zm Temperature", "", "AWSS frame 1", "AWSS"},
    {32, "HK+ AWSS Zm ADC Value Q1", "", "AWSS frame 1", "AWSS"},
    {33, "HK+ AWSS Zm ADC Value Q2", "", "AWSS frame 1", "AWSS"},
    {34, "HK+ AWSS Zm ADC Value Q3", "", "AWSS frame 1", "AWSS"},
    {35, "HK+ AWSS Zm ADC Value Q4", "", "AWSS frame 1", "AWSS"},
    {36, "HK+ AWSS Zp Statusbits", "", "AWSS frame 1", "AWSS"},
    {37, "HK+ AWSS Zp Transmission Errors", "", "AWSS frame 1", "AWSS"},
    {38, "HK+ AWSS Zp Suply Voltage", "", "AWSS frame 1", "AWSS"},
    {39, "HK+ AWSS Zp Temperature", "", "AWSS frame 1", "AWSS"},
    {40, "HK+ AWSS Zp ADC Value Q1", "", "AWSS frame 1", "AWSS"},
    {41, "HK+ AWSS Zp ADC Value Q2", "", "AWSS frame 1", "AWSS"},
    {42, "HK+ AWSS Zp ADC Value Q3", "", "AWSS frame 1", "AWSS"},
    {43, "HK+ AWSS Zp ADC Value Q4", "", "AWSS frame 1", "AWSS"},
    {44, "HK+ TimeStamp Z-/Z+", "", "", ""},
    {45, "HK- AWSS Zm Statusbits", "", "AWSS frame 2", "AWSS"},
    {46, "HK- AWSS Zm Transmission Errors", "", "AWSS frame 2", "AWSS"},
    {47, "HK- AWSS Zm Suply Voltage", "", "AWSS frame 2", "AWSS"},
    {48, "HK- AWSS Zm Temperature", "", "AWSS frame 2", "AWSS"},
    {49, "HK- AWSS Zm ADC Value Q1", "", "AWSS frame 2", "AWSS"},
    {50, "HK- AWSS Zm ADC Value Q2", "", "AWSS frame 2", "AWSS"},
    {51, "HK- AWSS Zm ADC Value Q3", "", "AWSS frame 2", "AWSS"},
    {52, "HK- AWSS Zm ADC Value Q4", "", "AWSS frame 2", "AWSS"},
    {53, "HK- AWSS Zp Statusbits", "", "AWSS frame 2", "AWSS"},
    {54, "HK- AWSS Zp Transmission Errors", "", "AWSS frame 2", "AWSS"},
    {55, "HK- AWSS Zp Suply Voltage", "", "AWSS frame 2", "AWSS"},
    {56, "HK- AWSS Zp Temperature", "", "AWSS frame 2", "AWSS"},
    {57, "HK- AWSS Zp ADC Value Q1", "", "AWSS frame 2", "AWSS"},
    {58, "HK- AWSS Zp ADC Value Q2", "", "AWSS frame 2", "AWSS"},
    {59, "HK- AWSS Zp ADC Value Q3", "", "AWSS frame 2", "AWSS"},
    {60, "HK- AWSS Zp ADC Value Q4", "", "AWSS frame 2", "AWSS"},
    {61, "HK- TimeStamp Z-/Z+", "", "", ""},
    {62, "RD_Xp_V", "mV", "Reference Diode X", "Power / OBC"},
    {63, "RD_Xm_V", "mV", "Reference Diode X", "Power / OBC"},
    {64, "RD_Xp_I", "mA", "Reference Diode X", "Power / OBC"},
    {65, "RD_Xm_I", "mA", "Reference Diode X", "Power / OBC"},
    {66, "RD_Ym_V", "mV", "Reference Diode Y", "Power / OBC"},
    {67, "RD_Yp_V", "mV", "Reference Diode Y", "Power / OBC"},
    {68, "RD_Ym_I", "mA", "Reference Diode Y", "Power / OBC"},
    {69, "RD_Yp_I", "mA", "Reference Diode Y", "Power / OBC"},
    {70, "TFSC_ZpXp_T", "C", "TFSC Experiment", "Radio", RawTimes(1.389).Minus(235).ZeroIsNoReading()},
    {71, "TFSC_ZpXm_T", "C", "TFSC Experiment", "Radio", RawTimes(1.492).Minus(235).ZeroIsNoReading()},
    {72, "TFSC_ZmYm_T", "C", "TFSC Experiment", "Radio", RawTimes(1.445).Minus(235).ZeroIsNoReading()},
    {73, "TFSC_ZmYp_T", "C", "TFSC Experiment", "Radio", RawTimes(1.445).Minus(235).ZeroIsNoReading()},
}};

constexpr bool ChannelIndicesAreTheirPositions() {
  for (std::size_t i = 0; i < ChannelTable.size(); ++i) {
    if (ChannelTable[i].index != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(ChannelIndicesAreTheirPositions());

}  // namespace zk5
