/*
 * Builds synthetic captures that repeat one after another for a given seed: each housekeeping
 * frame is followed by a set number of experiment frames. Every frame is an AX.25 header from
 * SatelliteHeader padded with random bytes to its length. GenerateCapture writes each frame either
 * as a KISS frame or as a hex-text line. For KISS it may put a timestamp frame before each one. It
 * also keeps the raw frames in file order, so tests can compare what a reader decodes against what
 * was written.
 */
#include "tools/capture_generator.h"

#include <cstdio>
#include <random>
#include <string_view>

#include "core/frame_kind.h"
#include "input/hex_text_reader.h"
#include "input/kiss_reader.h"
#include "input/kiss_writer.h"

namespace zk5 {
namespace {

// Each callsign character is shifted left one bit, and short callsigns are padded with spaces to
// six characters. The seventh byte packs the SSID into bits 1 to 4 and the last-address flag into
// bit 0, over the fixed bits 0x60; for example, SSID 3 as the last address gives 0x60 | 0x06 | 1 =
// 0x67.
void AppendAddress(std::vector<std::uint8_t>& frame, std::string_view callsign, int ssid, bool last) {
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < callsign.size() ? callsign[i] : ' ';
    frame.push_back(static_cast<std::uint8_t>(c << 1));
  }
  frame.push_back(static_cast<std::uint8_t>(0x60 | (ssid << 1) | (last ? 1 : 0)));
}

std::vector<std::uint8_t> RandomFrame(std::mt19937& rng, int length) {
  // The SSID is drawn from the generator before the payload bytes, so the order of draws, and with
  // it every byte for a given seed, depends on this line staying first.
  std::vector<std::uint8_t> frame = SatelliteHeader(static_cast<int>(rng() % 16));
  std::uniform_int_distribution<int> byte(0, 255);
  while (static_cast<int>(frame.size()) < length) frame.push_back(static_cast<std::uint8_t>(byte(rng)));
  return frame;
}

}  // namespace

std::vector<std::uint8_t> SatelliteHeader(int ssid) {
  std::vector<std::uint8_t> header;
  AppendAddress(header, "TLM", 0, false);
  AppendAddress(header, "ZBRLK5", ssid, true);
  header.push_back(0x03);  // UI frame
  header.push_back(0xF0);  // no layer 3
  return header;
}

std::string HexTextLine(const std::vector<std::uint8_t>& frame, bool logger_prefix) {
  std::string line = logger_prefix ? std::string(kLoggerPrefix) : std::string();
  char pair[4];
  for (std::size_t i = 0; i < frame.size(); ++i) {
    // Two hex digits per byte, joined by single spaces: the bytes 0x03 and 0xF0 become "03 F0".
    std::snprintf(pair, sizeof pair, "%02X", frame[i]);
    if (i > 0) line += ' ';
    line += pair;
  }
  return line;
}

std::string KissFrame(const std::vector<std::uint8_t>& frame, std::uint8_t command) {
  std::string out;
  AppendKissFrame(command, frame, out);
  return out;
}

GeneratedCapture GenerateCapture(const CaptureRecipe& recipe) {
  std::mt19937 rng(recipe.seed);
  GeneratedCapture capture;
  std::int64_t reception_ms = recipe.first_reception_ms;
  auto add = [&](std::vector<std::uint8_t> frame) {
    if (recipe.kind == CaptureKind::kKiss) {
      // The clock advances once per frame, experiment frames included, so a housekeeping record
      // with one experiment frame uses two steps.
      if (reception_ms != kUnknownTime) {
        AppendKissTimestamp(reception_ms, capture.file_bytes);
        reception_ms += recipe.reception_step_ms;
      }
      capture.file_bytes += KissFrame(frame);
    } else {
      // Hex text ignores the reception times and takes the prefix and line end from the recipe.
      capture.file_bytes += HexTextLine(frame, recipe.logger_prefix) + recipe.line_end;
    }
    capture.frames.push_back(std::move(frame));
  };
  // Experiment frames follow their own housekeeping frame, so a recipe of 2 records with 1
  // experiment each gives the file order housekeeping, experiment, housekeeping, experiment.
  for (int h = 0; h < recipe.housekeeping_frames; ++h) {
    add(RandomFrame(rng, kHousekeepingFrameBytes));
    for (int e = 0; e < recipe.experiments_per_housekeeping; ++e) {
      add(RandomFrame(rng, kGeneratedExperimentFrameBytes));
    }
  }
  return capture;
}

}  // namespace zk5
