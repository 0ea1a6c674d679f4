#include "core/analysis_channels.h"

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

std::vector<std::optional<double>> AnalysisChannels::ValuesBeyondTable(const TelemetryRecord& record) {
  std::vector<std::optional<double>> values;
  values.reserve(static_cast<std::size_t>(Count() - kFirstFigure));
  const std::array<IvFigures, kIvCurveCount> figures = FiguresOf(record);
  for (int number = 0; number < kIvFigureChannelCount; ++number) {
    const IvFigureChannel figure = IvFigureChannelOf(number);
    values.push_back(figures[static_cast<std::size_t>(figure.panel)].Of(figure.kind.figure));
  }
  if (derived_.Empty()) return values;
  for (const std::optional<double>& value : derived_.ValuesOf(record)) values.push_back(value);
  return values;
}

std::vector<double> AnalysisChannels::Column(int channel, const RecordStore& store) {
  switch (KindOf(channel)) {
    case Kind::kTable:
      return store.ChannelColumn(channel);
    case Kind::kFigure:
      return store.FigureColumn(channel - kFirstFigure);
    case Kind::kDerived:
      break;
  }
  return derived_.Column(channel - kFirstDerived, store);
}

}  // namespace zk5
