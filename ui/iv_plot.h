#pragma once

#include <QObject>
#include <array>
#include <string>

#include "core/telemetry_record.h"

class QLabel;
class QListWidget;
class QRadioButton;
class QWidget;

namespace zk5 {

class Canvas;

// The "IV Curves" tab: four panel buttons Option2(0..3), the panel label
// Label3, the value list List2, and three canvases: the y-axis labels
// Picture4, the plot Picture1 and the x-axis labels Picture3.
class IvPlot : public QObject {
  Q_OBJECT
 public:
  IvPlot(QWidget* page, std::string decimal_separator);

  // Lists and draws the ticked panel's curve of the record; without a record
  // it draws an all-zero curve and no curve ID.
  void RedrawIvPlot(const TelemetryRecord* record);

  Canvas* PlotCanvas() const { return plot_; }
  QListWidget* ValueList() const { return values_; }

 signals:
  void PanelClicked();

 private:
  struct Maxima {
    float current = 0;  // an unset maximum counts as 0
    float voltage = 0;
  };

  int TickedPanel() const;
  Maxima ListValues(const IvCurve& curve);
  void DrawVoltageGrid(double sx, float max_voltage);
  void DrawCurrentGrid(double sy, float max_current);
  void DrawPoints(const IvCurve& curve, double sx, double sy);

  std::string decimal_separator_;
  std::array<QRadioButton*, kIvCurveCount> panels_{};
  QLabel* panel_label_;
  QListWidget* values_;
  Canvas* y_axis_;
  Canvas* plot_;
  Canvas* x_axis_;
};

}  // namespace zk5
