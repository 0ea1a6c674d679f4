#pragma once

// Derived channels, computed from a record's channels and solar-cell figures
// by formulas of the user's, as derived.ini beside conf.ini (or
// zabrel-decode --derived FILE) gives them, one channel a line:
//
//   ; power drawn from the bus
//   bus power [mW] = {bus sys voltage} * {FM340 cur}
//   ZpXp efficiency = 100 * {ZpXp Pmax} / max({ZpXp Isc}, 1)
//
// A name, an optional unit in brackets, "=", and an expression over channel
// names in braces: the channel table's channels, the solar-cell figures
// ("ZpXp Pmax", core/iv_figures.h) and the derived channels of earlier lines
// (letter case aside), with numbers, + - * / ^, parentheses and muparser's
// functions (abs, sqrt, min, max, log for the natural logarithm, log10, exp,
// sin, ...). Empty lines and lines starting with "#" or ";" are skipped. A
// line that is malformed, names an unknown channel or a name already taken
// is reported and left out.
//
// A value is missing (nullopt) where a channel it uses has no reading, a
// figure or an earlier derived value it uses is missing, or the result is
// not a finite number (a division by zero, sqrt(-1), log(0)).
//
// The expressions are evaluated by muparser: each "{name}" becomes a
// variable of muparser's set to the value of each record in turn.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_store.h"
#include "core/telemetry_record.h"

namespace zk5 {

struct DerivedChannel {
  std::string name;
  std::string unit;        // empty when the line gives none
  std::string expression;  // as the line gives it
};

class DerivedChannels {
 public:
  // The channels of the text's good lines; "line 3: ..." for each line left
  // out, in file order, into `problems`.
  static DerivedChannels Parse(std::string_view text, std::vector<std::string>& problems);

  DerivedChannels();
  DerivedChannels(DerivedChannels&&) noexcept;
  DerivedChannels& operator=(DerivedChannels&&) noexcept;
  ~DerivedChannels();

  const std::vector<DerivedChannel>& Channels() const { return channels_; }
  bool Empty() const { return channels_.empty(); }

  // The record's values, in the order of Channels(). It sets the variables
  // the parsers read: one thread at a time.
  std::vector<std::optional<double>> ValuesOf(const TelemetryRecord& record);
  // Channel `derived`'s value (its place in Channels()) in every record of
  // the store, record 1 first, or in records `first` to `last`; NaN where a
  // record has none: the values ValuesOf gives, computed by muparser over
  // whole columns of its inputs at once. One thread at a time, as ValuesOf.
  std::vector<double> Column(int derived, const RecordStore& store) {
    return Column(derived, store, 1, store.RecordCount());
  }
  std::vector<double> Column(int derived, const RecordStore& store, int first, int last);

 private:
  class Evaluator;
  std::vector<DerivedChannel> channels_;
  std::unique_ptr<Evaluator> evaluator_;
};

// The channels of the file at `path`, its problems into `problems`; nullopt
// when there is no such file.
std::optional<DerivedChannels> ReadDerivedFile(const std::string& path, std::vector<std::string>& problems);

}  // namespace zk5
