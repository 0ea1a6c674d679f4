#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis_channels.h"
#include "core/channel_limits.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace zk5 {

// The "Figures" tab: the shown record's solar-cell figures, a row for each
// panel (ZpXp, ZpXm, ZmYm, ZmYp) and a column for each figure (Isc, Voc,
// Pmax, FF), value boxes Figure_0..Figure_15 in the figures' channel order;
// beside them the derived channels of derived.ini, a row each: name
// DerivedName_i, value box Derived_i and unit DerivedUnit_i. A box is empty
// where its record has no value. A click on a box charts its channel as a
// click on a value panel's option button does (ui/chart_click.h); the boxes
// of charted channels are highlighted, and limits colour the boxes as they
// colour the value panel's.
class FiguresPanel : public QObject {
  Q_OBJECT
 public:
  FiguresPanel(QWidget* page, const AnalysisChannels& channels);

  // The record's values (AnalysisChannels::ValuesBeyondTable), their levels
  // under `limits`; no record empties the boxes.
  void ShowValues(const std::vector<std::optional<double>>* values, const LimitsTable& limits,
                  const std::string& decimal_separator);
  // The channels on the chart, of all channels (those it does not show
  // are passed over).
  void ShowCharted(const std::vector<int>& charted);
  // The box of a channel from AnalysisChannels::kFirstFigure on.
  QLineEdit* Box(int channel) const;
  QColor BackgroundOf(int channel) const;

 signals:
  // A plain click on a channel's box.
  void ChannelClicked(int channel);
  // A Ctrl+click on a channel's box: it is to be added to the chart, or
  // taken off it.
  void ChannelToggled(int channel);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildFigureTable(QWidget* page);
  void BuildDerivedList(QWidget* page, const AnalysisChannels& channels);
  QLineEdit* MakeBox(QWidget* parent, const QString& object_name, int channel, const QString& spoken_name,
                     QRect geometry);
  void ShowBackground(std::size_t place);

  struct Shown {
    QLineEdit* box = nullptr;
    QString unit;  // spoken after the value
    LimitLevel level = LimitLevel::kWithin;
    bool charted = false;
  };
  std::vector<Shown> shown_;  // from kFirstFigure on
};

}  // namespace zk5
