/*
 * Gives one numbering to table channels, solar-cell figures and derived channels, and sends each
 * name, unit, value or column request to the source that KindOf picks from the number. Derived
 * columns can be cached in kept_: KeepDerivedColumns extends the cache a bounded number of records
 * at a time, and DerivedColumn serves the cached part and evaluates the rest. When the store holds
 * fewer records than the cache, it has started over, so the cache is dropped before use.
 */
#include "core/analysis_channels.h"

#include <algorithm>

#include "core/no_reading.h"
#include "core/user_lines.h"

namespace zk5 {

AnalysisChannels::AnalysisChannels(DerivedChannels derived) : derived_(std::move(derived)) {}

int AnalysisChannels::Count() const { return kFirstDerived + static_cast<int>(derived_.Channels().size()); }

AnalysisChannels::Kind AnalysisChannels::KindOf(int channel) const {
  if (channel < kFirstFigure) return Kind::kTable;
  return channel < kFirstDerived ? Kind::kFigure : Kind::kDerived;
}

std::string AnalysisChannels::Name(int channel) const {
  switch (KindOf(channel)) {
    case Kind::kTable:
      return std::string(ChannelTable[static_cast<std::size_t>(channel)].name);
    case Kind::kFigure:
      return IvFigureChannelOf(channel - kFirstFigure).Name();
    case Kind::kDerived:
      break;
  }
  return derived_.Channels()[static_cast<std::size_t>(channel - kFirstDerived)].name;
}

std::string AnalysisChannels::Unit(int channel) const {
  switch (KindOf(channel)) {
    case Kind::kTable:
      return std::string(ChannelTable[static_cast<std::size_t>(channel)].unit);
    case Kind::kFigure:
      return std::string(IvFigureChannelOf(channel - kFirstFigure).kind.unit);
    case Kind::kDerived:
      break;
  }
  return derived_.Channels()[static_cast<std::size_t>(channel - kFirstDerived)].unit;
}

std::vector<std::string> AnalysisChannels::NamesBeyondTable() const {
  std::vector<std::string> names;
  for (int channel = kFirstFigure; channel < Count(); ++channel) names.push_back(Name(channel));
  return names;
}

// A linear search where the first match wins, so a derived name equal to an earlier channel's name
// is never found.
std::optional<int> AnalysisChannels::Find(std::string_view name) const {
  for (int channel = 0; channel < Count(); ++channel) {
    if (SameNameIgnoringCase(Name(channel), name)) return channel;
  }
  return std::nullopt;
}

std::optional<double> AnalysisChannels::ValueOf(int channel, const TelemetryRecord& record) {
  switch (KindOf(channel)) {
    case Kind::kTable: {
      const double value = record.values[static_cast<std::size_t>(channel)];
      if (IsNoReading(channel, value)) return std::nullopt;
      return value;
    }
    case Kind::kFigure: {
      const IvFigureChannel figure = IvFigureChannelOf(channel - kFirstFigure);
      return FiguresOf(record.curves[static_cast<std::size_t>(figure.panel)]).Of(figure.kind.figure);
    }
    case Kind::kDerived:
      break;
  }
  // All derived values of the record are evaluated, and then only the one asked for is picked.
  return derived_.ValuesOf(record)[static_cast<std::size_t>(channel - kFirstDerived)];
}

std::vector<std::optional<double>> AnalysisChannels::ValuesBeyondTable(const TelemetryRecord& record) {
  std::vector<std::optional<double>> values;
  values.reserve(static_cast<std::size_t>(Count() - kFirstFigure));
  // The figures of every panel are worked out once, rather than once per figure channel.
  const std::array<IvFigures, kIvCurveCount> figures = FiguresOf(record);
  for (int number = 0; number < kIvFigureChannelCount; ++number) {
    const IvFigureChannel figure = IvFigureChannelOf(number);
    values.push_back(figures[static_cast<std::size_t>(figure.panel)].Of(figure.kind.figure));
  }
  if (derived_.Empty()) return values;
  for (const std::optional<double>& value : derived_.ValuesOf(record)) values.push_back(value);
  return values;
}

std::vector<double> AnalysisChannels::Column(int channel, const RecordStore& store, int first, int last) {
  switch (KindOf(channel)) {
    case Kind::kTable:
      return store.ChannelColumn(channel, first, last);
    case Kind::kFigure:
      return store.FigureColumn(channel - kFirstFigure, first, last);
    case Kind::kDerived:
      break;
  }
  return DerivedColumn(channel - kFirstDerived, store, first, last);
}

// The kept values as far as they reach, the others evaluated.
std::vector<double> AnalysisChannels::DerivedColumn(int derived, const RecordStore& store, int first, int last) {
  // A cache longer than the store means the store started over, so the kept values no longer
  // belong to its records.
  if (KeptRecords() > store.RecordCount()) ForgetDerivedColumns();
  const int kept_last = std::min(last, KeptRecords());
  std::vector<double> values;
  if (first <= kept_last) {
    const std::vector<double>& kept = kept_[static_cast<std::size_t>(derived)];
    values.reserve(static_cast<std::size_t>(last - first + 1));
    // Records are numbered from 1, so record n sits at index n-1. For example, first 3, last 10
    // and 6 kept copy indexes 2 to 5, and records 7 to 10 are evaluated below.
    values.assign(kept.begin() + (first - 1), kept.begin() + kept_last);
  }
  const int rest = std::max(first, kept_last + 1);
  if (rest > last) return values;
  const std::vector<double> evaluated = derived_.Column(derived, store, rest, last);
  values.insert(values.end(), evaluated.begin(), evaluated.end());
  return values;
}

bool AnalysisChannels::KeepDerivedColumns(const RecordStore& store, int last, int most) {
  if (derived_.Empty()) return false;
  if (KeptRecords() > store.RecordCount()) ForgetDerivedColumns();
  // Resizing keeps existing columns and adds empty ones only the first time, or after the cache
  // was cleared.
  kept_.resize(derived_.Channels().size());
  last = std::min(last, store.RecordCount());
  const int first = KeptRecords() + 1;
  // For example, with 100 kept, last 1000 and most 250: first is 101, up_to is 350, and the result
  // is true because records remain.
  const int up_to = last - KeptRecords() > most ? KeptRecords() + most : last;
  if (first > up_to) return false;
  for (std::size_t d = 0; d < kept_.size(); ++d) {
    std::vector<double>& kept = kept_[d];
    // A load's records are known at once: room for all of them, no more.
    if (kept.capacity() < static_cast<std::size_t>(last))
      kept.reserve(std::max<std::size_t>(last, 2 * kept.capacity()));
    const std::vector<double> values = derived_.Column(static_cast<int>(d), store, first, up_to);
    kept.insert(kept.end(), values.begin(), values.end());
  }
  return up_to < last;
}

void AnalysisChannels::ForgetDerivedColumns() { kept_.clear(); }

// Every kept column is extended over the same records, so the first column's length stands for all
// of them.
int AnalysisChannels::KeptRecords() const { return kept_.empty() ? 0 : static_cast<int>(kept_.front().size()); }

}  // namespace zk5
