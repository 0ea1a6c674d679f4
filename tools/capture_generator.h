#pragma once

// Synthetic captures for tests and benchmarks: housekeeping frames, each
// followed by a number of experiment frames, with realistic AX.25 headers
// (TLM <- ZBRLK5-n, UI control, no layer 3) and random information bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "core/reception_time.h"
#include "input/telemetry_session.h"

namespace zk5 {

struct CaptureRecipe {
  CaptureKind kind = CaptureKind::kKiss;
  int housekeeping_frames = 10;
  int experiments_per_housekeeping = 1;
  std::uint32_t seed = 1;
  bool logger_prefix = false;     // hex text: start each line with the logger's prefix
  std::string line_end = "\r\n";  // hex text
  // KISS: a timestamp frame before every frame, the first at this time
  // (milliseconds since 1970 UTC) and each later one `reception_step_ms`
  // after the one before; none while it is kUnknownTime.
  std::int64_t first_reception_ms = kUnknownTime;
  std::int64_t reception_step_ms = 1000;
};

struct GeneratedCapture {
  std::string file_bytes;
  std::vector<std::vector<std::uint8_t>> frames;  // the AX.25 frames written, in file order
};

inline constexpr int kGeneratedExperimentFrameBytes = 100;

// The AX.25 header of a frame from ZBRLK5 with the given source SSID to TLM.
std::vector<std::uint8_t> SatelliteHeader(int ssid);

// One frame as a hex-text line (without its line end) and as a KISS frame.
std::string HexTextLine(const std::vector<std::uint8_t>& frame, bool logger_prefix);
std::string KissFrame(const std::vector<std::uint8_t>& frame, std::uint8_t command = 0x00);

GeneratedCapture GenerateCapture(const CaptureRecipe& recipe);

}  // namespace zk5
