#include "core/analysis_channels.h"

#include <limits>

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
  return derived_.ValuesOf(record)[static_cast<std::size_t>(channel - kFirstDerived)];
}

std::vector<double> AnalysisChannels::Column(int channel, const RecordStore& store) {
  if (KindOf(channel) == Kind::kTable) return store.ChannelColumn(channel);
  std::vector<double> column(static_cast<std::size_t>(store.RecordCount()));
  for (int i = 1; i <= store.RecordCount(); ++i) {
    column[static_cast<std::size_t>(i - 1)] =
        ValueOf(channel, store.RecordAt(i)).value_or(std::numeric_limits<double>::quiet_NaN());
  }
  return column;
}

}  // namespace zk5
