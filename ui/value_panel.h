#pragma once

#include <QColor>
#include <QObject>
#include <array>
#include <functional>
#include <string>

#include "core/channel_limits.h"
#include "core/channel_table.h"
#include "core/telemetry_record.h"
#include "export/tlm_report.h"
#include "ui/panel_layout.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace zk5 {

// The 74 channel rows of the value panel: option button Option1(i), name
// label Label1(i), value box Text1(i) and unit label Label2(i), built from
// the panel layout table onto the tab pages.
class ValuePanel : public QObject {
  Q_OBJECT
 public:
  // `page` gives the tab page of a tab index; `hidden_parent` takes the rows
  // that lie outside the visible window.
  ValuePanel(const std::function<QWidget*(int)>& page, QWidget* hidden_parent);

  void ApplyChannelTable();
  void ClearValues();
  void ShowValues(const TelemetryRecord& record, const std::string& decimal_separator);
  // Highlights the selected channel's box and clears every other option
  // button; a channel beyond the table's (a solar-cell figure, a derived
  // channel) leaves no box highlighted, and has no option button to check.
  void Highlight(int channel);
  void SetOptionChecked(int channel, bool checked);
  // Gives each box the colour of its level: red or yellow out of limits (in
  // place of the selection's highlight), else the highlight or white.
  void ShowLimitLevels(const std::array<LimitLevel, kChannelCount>& levels);
  QColor BackgroundOf(int channel) const;

  // What the rows show now: what the TLM report prints.
  std::array<PanelRow, kChannelCount> Rows() const;
  std::array<std::string, kChannelCount> Names() const;

 signals:
  // A plain click on a channel's option button.
  void ChannelClicked(int channel);
  // A Ctrl+click on a channel's option button: the channel is to be added to
  // the chart, or taken off it.
  void ChannelToggled(int channel);

 private:
  struct Row {
    QRadioButton* option;
    QLabel* name;
    QLineEdit* value;
    QLabel* unit;
    int name_room;  // pixels the name may take before the value box
  };

  QGroupBox* MakeFrame(const PanelFrame& frame, QWidget* page);
  void MakeRow(int channel, QWidget* parent, QPoint origin, const RowGeometry& geometry);
  void ShowBackground(int channel);

  std::array<Row, kChannelCount> rows_{};
  int highlighted_ = -1;                            // the selected channel's box
  std::array<LimitLevel, kChannelCount> levels_{};  // all within while no limits are set
};

}  // namespace zk5
