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
// Picture4, the plot Picture1 and the x-axis labels Picture3, with the units
// of the axes beside their labels.
class IvPlot : public QObject {
  Q_OBJECT
 public:
  IvPlot(QWidget* page, std::string decimal_separator);

  // Lists and draws the ticked panel's curve of the record; a curve that no
  // experiment frame measured (all zero, or no record at all) is said to be
  // missing instead. The curve ID is drawn for a measured curve.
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
  void SayNoExperimentData();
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
