#pragma once

// The figures of a solar panel's IV curve, from its eight points (currents in
// microampere, voltages in millivolt), all in double precision:
//
//   Isc   the current of the point with the smallest voltage (of several such
//         points, the largest current)
//   Voc   the voltage of the point with the smallest current (of several such
//         points, the largest voltage)
//   Pmax  the largest current x voltage of the eight points, / 1000 (microwatt)
//   FF    Pmax x 1000 / (Isc x Voc), only where Isc x Voc > 0
//
// A curve whose sixteen numbers are all 0 is the one a record holds until an
// experiment frame comes: it is no measurement, and has none of the figures.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/frame_bytes.h"
#include "core/kept_bytes.h"
#include "core/telemetry_record.h"

namespace zk5 {

enum class IvFigure { kIsc, kVoc, kPmax, kFf };

inline constexpr int kIvFigureCount = 4;

// The figures in the order they are written, with the name that follows the
// panel's in a figure channel's name ("ZpXp Isc"), their unit and their key in
// JSON.
struct IvFigureKind {
  IvFigure figure;
  std::string_view name;
  std::string_view unit;  // empty: no unit
  std::string_view json_key;
};
inline constexpr std::array<IvFigureKind, kIvFigureCount> kIvFigureKinds{{
    {IvFigure::kIsc, "Isc", "\u00b5A", "isc"},
    {IvFigure::kVoc, "Voc", "mV", "voc"},
    {IvFigure::kPmax, "Pmax", "\u00b5W", "pmax"},
    {IvFigure::kFf, "FF", "", "ff"},
}};

// One curve's figures; each nullopt where it does not exist.
struct IvFigures {
  std::optional<double> isc;
  std::optional<double> voc;
  std::optional<double> pmax;
  std::optional<double> ff;

  std::optional<double> Of(IvFigure figure) const;
};

IvFigures FiguresOf(const IvCurve& curve);

// The figures of the record's four curves, in curve order.
std::array<IvFigures, kIvCurveCount> FiguresOf(const TelemetryRecord& record);

// The 16 figures as channels: panels in curve order, each panel's figures in
// the order of kIvFigureKinds. A figure channel's number is
// panel * kIvFigureCount + its place in kIvFigureKinds.
inline constexpr int kIvFigureChannelCount = kIvCurveCount * kIvFigureCount;

struct IvFigureChannel {
  int panel = 0;
  IvFigureKind kind;
  std::string Name() const;  // "ZpXp Isc"
};
IvFigureChannel IvFigureChannelOf(int number);

// What decides a panel's figures, kept for each record beside its curve
// bytes so that a figure read down a million records takes 4 bytes a record,
// not the curve's 16 and its eight points. For each panel in curve order:
// the current byte of the Isc point, the voltage byte of the Voc point, and
// the largest current byte x voltage byte (the calibrations are whole
// factors, so that it is the Pmax point's), low byte first. A curve of any
// byte other than 0 has one of them other than 0: all four are 0 for an
// empty curve alone.
inline constexpr int kIvFigureKeyBytes = 4;
inline constexpr int kKeptIvFigureKeyBytes = kIvCurveCount * kIvFigureKeyBytes;

// Writes the figure keys of an experiment frame's curves into `keys`.
void KeepIvFigureKeys(const FrameBytes& experiment_frame, KeptBytesOut keys);

// Figure channel `number`'s values in `count` records that follow one another
// from `first` on (their kept figure keys), into out[0..count-1]: the values
// FiguresOf gives for the records' curves, NaN where a figure does not exist.
void WriteIvFigureColumn(int number, KeptBytes first, int count, double* out);

}  // namespace zk5
