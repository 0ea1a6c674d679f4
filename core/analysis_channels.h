#pragma once

// Every channel the window charts, limits and raises alarms on, numbered in
// one row: the channel table's channels (0..kChannelCount-1), then the
// solar-cell figures (core/iv_figures.h, in their channel order), then the
// derived channels of derived.ini in the file's order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_table.h"
#include "core/derived_channels.h"
#include "core/iv_figures.h"
#include "core/record_store.h"

namespace zk5 {

class AnalysisChannels {
 public:
  enum class Kind { kTable, kFigure, kDerived };
  static constexpr int kFirstFigure = kChannelCount;
  static constexpr int kFirstDerived = kChannelCount + kIvFigureChannelCount;

  AnalysisChannels() = default;  // no derived channels
  explicit AnalysisChannels(DerivedChannels derived);

  int Count() const;
  Kind KindOf(int channel) const;
  std::string Name(int channel) const;
  std::string Unit(int channel) const;  // empty: no unit
  // The channel of that name, letter case aside.
  std::optional<int> Find(std::string_view name) const;
  const DerivedChannels& Derived() const { return derived_; }
  // The names of the channels from kFirstFigure on, in their order: what
  // limits.ini lines may name besides the channel table's channels.
  std::vector<std::string> NamesBeyondTable() const;

  // The channel's value in the record; nullopt where it has none (a table
  // channel's "no reading", a figure of an empty curve, a derived value that
  // cannot be computed). Derived values are computed by one evaluator: one
  // thread at a time.
  std::optional<double> ValueOf(int channel, const TelemetryRecord& record);
  // The record's values of the channels from kFirstFigure on, in their order:
  // those of ValueOf, each derived value computed once.
  std::vector<std::optional<double>> ValuesBeyondTable(const TelemetryRecord& record);
  // The channel's value in every record, record 1 first, or in records
  // `first` to `last`. A table channel's column is the store's (a "no
  // reading" is its 0); the other channels have NaN where a record has no
  // value. Read down the store's kept bytes (figures) and evaluated over
  // whole columns (derived channels), not record by record; a derived
  // channel's values kept by KeepDerivedColumns are taken as kept.
  std::vector<double> Column(int channel, const RecordStore& store) {
    return Column(channel, store, 1, store.RecordCount());
  }
  std::vector<double> Column(int channel, const RecordStore& store, int first, int last);

  // The derived channels' values are kept as records come, so that charting
  // one costs what a table channel's column does: evaluating a million
  // records at once takes several frames. Works out the values of up to
  // `most` more records, up to record `last` (not a record whose experiment
  // frame may still come); true while records up to `last` remain.
  bool KeepDerivedColumns(const RecordStore& store, int last, int most);
  // Forgets the kept values: the store starts over.
  void ForgetDerivedColumns();
  // The records whose derived values are kept, 1 up to this.
  int KeptRecords() const;

 private:
  std::vector<double> DerivedColumn(int derived, const RecordStore& store, int first, int last);

  DerivedChannels derived_;
  std::vector<std::vector<double>> kept_;  // each derived channel's values of records 1..KeptRecords()
};

}  // namespace zk5
