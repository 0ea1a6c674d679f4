#include "ui/iv_plot.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "export/number_format.h"
#include "ui/canvas.h"
#include "ui/colors.h"
#include "ui/control_names.h"
#include "ui/fonts.h"

namespace zk5 {
namespace {

struct PanelButton {
  const char* caption;
  QRect geometry;  // on the tab page
};
constexpr std::array<PanelButton, kIvCurveCount> kPanelButtons{{
    {"Panel Z+ X+", {8, 32, 105, 13}},
    {"Panel Z+ X-", {8, 48, 81, 13}},
    {"Panel Z- Y-", {8, 64, 113, 13}},
    {"Panel Z+ Y+", {8, 80, 97, 13}},
}};

const QColor kGridGrey(192, 192, 192);
const QColor kPointBlue(0, 0, 255);
constexpr int kPointRadius = 2;
constexpr int kVoltageGridStep = 100;  // mV
constexpr QPoint kCurveIdPosition{350, 20};
// The units of the axes: before the top y-axis labels, after the x-axis labels.
constexpr QRect kCurrentUnitGeometry{160, 66, 31, 15};
constexpr QRect kVoltageUnitGeometry{677, 306, 24, 15};
const QString kNoExperimentData = "no experiment data in this record";
// The y-axis labels stand this far right in their strip before moving to x 1.
constexpr int kYLabelMarkX = 25;
// Pixels kept clear between the numbers of neighbouring axis labels, about a blank.
constexpr double kLabelGap = 3;

// Nearest whole number, halves to even.
long long Round(double value) { return std::llrint(value); }

QString Fixed2(float value, const std::string& separator) {
  return QString::fromStdString(FormatFixed2(value, separator));
}

// Whether a label whose number takes `box` fits on its strip: wholly inside
// the strip and kLabelGap clear of the label written before it (`previous`;
// a null box before the first).
bool LabelFits(const Canvas& strip, const QRectF& box, const QRectF& previous) {
  const QRectF kept_clear = previous.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
  return QRectF(0, 0, strip.Width(), strip.Height()).contains(box) &&
         (previous.isNull() || !box.intersects(kept_clear));
}

// A curve is measured when an experiment frame reached the record; until
// then all its numbers are 0.
bool Measured(const IvCurve& curve) {
  return std::any_of(curve.points.begin(), curve.points.end(),
                     [](const IvPoint& point) { return point.current != 0 || point.voltage != 0; });
}

// Where a point's number is written from: beside the point, moved back onto
// the canvas where it would run off an edge.
QPoint PointLabelPosition(const Canvas& canvas, long long number, QPoint point) {
  const QRectF box = canvas.NumberBox(number, point);
  const double right_overrun = std::max(0.0, box.right() - canvas.Width());
  const double bottom_overrun = std::max(0.0, box.bottom() - canvas.Height());
  return point - QPoint(static_cast<int>(std::ceil(right_overrun)), static_cast<int>(std::ceil(bottom_overrun)));
}

QLabel* UnitLabel(const QString& unit, QRect geometry, Qt::Alignment alignment, QWidget* page) {
  auto* label = new QLabel(unit, page);
  label->setGeometry(geometry);
  label->setAlignment(alignment);
  label->setFont(SansFont(8.25));
  return label;
}

}  // namespace

IvPlot::IvPlot(QWidget* page, std::string decimal_separator)
    : QObject(page), decimal_separator_(std::move(decimal_separator)) {
  for (int i = 0; i < kIvCurveCount; ++i) {
    auto* button = new QRadioButton(kPanelButtons[i].caption, page);
    button->setObjectName(ControlName("Option2", i));
    button->setGeometry(kPanelButtons[i].geometry);
    button->setFont(SansFont(8.25));
    button->setStyleSheet("QRadioButton::indicator { width: 11px; height: 11px; }");
    connect(button, &QRadioButton::clicked, this, &IvPlot::PanelClicked);
    panels_[static_cast<std::size_t>(i)] = button;
  }
  panels_[0]->setChecked(true);

  panel_label_ = new QLabel(page);
  panel_label_->setObjectName("Label3");
  panel_label_->setGeometry(128, 32, 65, 33);
  panel_label_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  panel_label_->setFont(SansFont(13.5));

  values_ = new QListWidget(page);
  values_->setObjectName("List2");
  values_->setGeometry(8, 104, 177, 200);
  values_->setFont(MonospaceFont(8.25));

  const QColor window_text = QApplication::palette().color(QPalette::WindowText);
  y_axis_ = new Canvas({33, 273}, 0, kWindowGrey, window_text, page);
  y_axis_->setObjectName("Picture4");
  y_axis_->move(192, 32);
  plot_ = new Canvas({457, 273}, 2, QApplication::palette().color(QPalette::Button),
                     QApplication::palette().color(QPalette::ButtonText), page);
  plot_->setObjectName("Picture1");
  plot_->move(224, 32);
  x_axis_ = new Canvas({457, 17}, 0, kWindowGrey, window_text, page);
  x_axis_->setObjectName("Picture3");
  x_axis_->move(216, 304);

  UnitLabel("\u00B5A", kCurrentUnitGeometry, Qt::AlignRight | Qt::AlignTop, page)->setObjectName("IvCurrentUnit");
  UnitLabel("mV", kVoltageUnitGeometry, Qt::AlignLeft | Qt::AlignTop, page)->setObjectName("IvVoltageUnit");
}

int IvPlot::TickedPanel() const {
  for (int i = 0; i < kIvCurveCount; ++i) {
    if (panels_[static_cast<std::size_t>(i)]->isChecked()) return i;
  }
  return 0;
}

void IvPlot::RedrawIvPlot(const TelemetryRecord* record) {
  const int panel = TickedPanel();
  panel_label_->setText(QString::fromUtf8(kIvPanelNames[static_cast<std::size_t>(panel)].data()));
  values_->clear();
  y_axis_->Clear();
  plot_->Clear();
  x_axis_->Clear();

  const IvCurve curve = record ? record->curves[static_cast<std::size_t>(panel)] : IvCurve{};
  if (!Measured(curve)) {
    SayNoExperimentData();
    return;
  }
  const Maxima max = ListValues(curve);

  // Scales: the largest voltage lands on the last column, the largest current
  // on row 1. A maximum that is not above 0 leaves its scale at 0.
  const double sx = max.voltage > 0 ? (plot_->Width() - 1) / static_cast<double>(max.voltage) : 0;
  const double sy = max.current > 0 ? (plot_->Height() - 1) / static_cast<double>(max.current) : 0;

  DrawVoltageGrid(sx, max.voltage);
  DrawCurrentGrid(sy, max.current);
  DrawPoints(curve, sx, sy);

  if (record) {
    plot_->SetPixel(kCurveIdPosition.x(), kCurveIdPosition.y(), kWindowGrey);
    plot_->WriteText("IV curve ID: " + QString::fromStdString(FormatWholeNumber(record->values[1])));
  }
}

// A list and a plot of zeros would look like readings: both say instead
// that there are none.
void IvPlot::SayNoExperimentData() {
  values_->addItem(kNoExperimentData);
  const QFontMetrics metrics(plot_->font());
  const QPoint centred((plot_->Width() - metrics.horizontalAdvance(kNoExperimentData)) / 2,
                       (plot_->Height() - metrics.height()) / 2);
  plot_->SetTextPosition(centred);
  plot_->WriteText(kNoExperimentData);
}

IvPlot::Maxima IvPlot::ListValues(const IvCurve& curve) {
  Maxima max;
  for (int p = 1; p <= kIvPointCount; ++p) {
    const IvPoint& point = curve.points[static_cast<std::size_t>(p - 1)];
    values_->addItem(QString("I%1 : %2 \u00B5A").arg(p).arg(Fixed2(point.current, decimal_separator_)));
    if (point.current > max.current) max.current = point.current;
    values_->addItem(QString("V%1 : %2 mV").arg(p).arg(Fixed2(point.voltage, decimal_separator_)));
    if (point.voltage > max.voltage) max.voltage = point.voltage;
  }
  values_->addItem(QString("max v : %1 mV").arg(Fixed2(max.voltage, decimal_separator_)));
  values_->addItem(QString("max i : %1 \u00B5A").arg(Fixed2(max.current, decimal_separator_)));
  return max;
}

// A grey vertical line every 100 mV, its label on the x-axis strip where the
// label fits. Near 2 V the lines lie closer than four digits are wide: then
// every other label is left out, and one that would run off the strip's end.
void IvPlot::DrawVoltageGrid(double sx, float max_voltage) {
  const long long last = Round(max_voltage);
  QRectF previous;
  for (long long t = 0; t <= last; t += kVoltageGridStep) {
    const int x = static_cast<int>(Round(static_cast<double>(t) * sx));
    plot_->Line(x, 0, x, plot_->Height(), kGridGrey);
    const QPoint label(static_cast<int>(Round(static_cast<double>(t) * sx + 2)), 1);
    const QRectF box = x_axis_->NumberBox(t, label);
    if (!LabelFits(*x_axis_, box, previous)) continue;
    x_axis_->SetPixel(label.x(), label.y(), kWindowGrey);
    x_axis_->WriteNumber(t);
    previous = box;
  }
}

// A grey horizontal line every tenth of the largest current (rounded), or
// every whole µA when that tenth rounds to 0; its label on the y-axis strip
// where the label fits. The label of 0 µA would start at the strip's bottom
// edge, wholly outside it, and is left out.
void IvPlot::DrawCurrentGrid(double sy, float max_current) {
  const long long step = Round(std::fabs(max_current / 10.0));
  const long long last = Round(max_current);
  const int h = plot_->Height();
  QRectF previous;
  for (long long t = 0; t <= last; t += step == 0 ? 1 : step) {
    const int y = static_cast<int>(Round(h - sy * static_cast<double>(t)));
    plot_->Line(0, y, plot_->Width(), y, kGridGrey);
    const QPoint label(1, static_cast<int>(Round(y_axis_->Height() - sy * static_cast<double>(t))));
    const QRectF box = y_axis_->NumberBox(t, label);
    if (!LabelFits(*y_axis_, box, previous)) continue;
    y_axis_->SetPixel(kYLabelMarkX, label.y(), kWindowGrey);
    y_axis_->SetTextPosition(label);
    y_axis_->WriteNumber(t);
    previous = box;
  }
}

// The eight points as numbered blue dots; a line leads to each point from the
// one before when the point itself lies off the top row and the left column.
void IvPlot::DrawPoints(const IvCurve& curve, double sx, double sy) {
  std::array<QPoint, kIvPointCount> position;
  for (std::size_t p = 0; p < position.size(); ++p) {
    position[p] = {static_cast<int>(Round(curve.points[p].voltage * sx)),
                   static_cast<int>(Round(plot_->Height() - sy * curve.points[p].current))};
  }
  for (std::size_t p = 0; p < position.size(); ++p) {
    const auto number = static_cast<long long>(p + 1);
    plot_->FilledCircle(position[p].x(), position[p].y(), kPointRadius, kPointBlue);
    plot_->SetTextPosition(PointLabelPosition(*plot_, number, position[p]));
    plot_->WriteNumber(number);
    if (p >= 1 && position[p].x() >= 1 && position[p].y() >= 1) {
      plot_->Line(position[p - 1].x(), position[p - 1].y(), position[p].x(), position[p].y(), kPointBlue);
    }
  }
}

}  // namespace zk5
