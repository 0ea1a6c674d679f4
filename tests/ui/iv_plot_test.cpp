#include "ui/iv_plot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <cmath>
#include <set>

#include "ui/canvas.h"

namespace zk5 {
namespace {

const QColor kGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);
constexpr int kW = 453;
constexpr int kH = 269;

struct Plot {
  Plot() : page(new QWidget), plot(page.get(), ".") {}
  QImage Drawn(const TelemetryRecord* record) {
    plot.RedrawIvPlot(record);
    return plot.PlotCanvas()->Image();
  }
  std::unique_ptr<QWidget> page;
  IvPlot plot;
};

// A record whose curve 1 holds the points (current byte, voltage byte).
TelemetryRecord RecordWithCurve(std::initializer_list<std::pair<int, int>> points) {
  TelemetryRecord record;
  int p = 0;
  for (const auto& [current, voltage] : points) {
    record.curves[0].points[static_cast<std::size_t>(p++)] = {4.0f * current, 8.0f * voltage};
  }
  record.values[1] = 4711;
  return record;
}

// The rows of column x that hold a grey grid pixel.
std::set<int> GreyRows(const QImage& image, int x) {
  std::set<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixelColor(x, y) == kGrey) rows.insert(y);
  }
  return rows;
}

std::set<int> GreyColumns(const QImage& image, int y) {
  std::set<int> columns;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixelColor(x, y) == kGrey) columns.insert(x);
  }
  return columns;
}

std::set<int> ExpectedCurrentRows(double max_current, int step) {
  std::set<int> rows;
  const double sy = (kH - 1) / max_current;
  for (int t = step; t <= max_current; t += step) rows.insert(static_cast<int>(std::llrint(kH - sy * t)));
  return rows;
}

TEST(IvPlot, AllZeroCurve) {
  Plot p;
  const TelemetryRecord record;
  const QImage image = p.Drawn(&record);
  ASSERT_EQ(image.size(), QSize(kW, kH));

  QListWidget* list = p.plot.ValueList();
  ASSERT_EQ(list->count(), 18);
  EXPECT_EQ(list->item(0)->text(), "I1 : 0.00 \u00B5A");
  EXPECT_EQ(list->item(15)->text(), "V8 : 0.00 mV");
  EXPECT_EQ(list->item(16)->text(), "max v : 0.00 mV");
  EXPECT_EQ(list->item(17)->text(), "max i : 0.00 \u00B5A");

  EXPECT_EQ(GreyColumns(image, 100), std::set<int>{0});  // one voltage line, at 0
  EXPECT_TRUE(GreyRows(image, 200).empty());             // the current line lies on row H, outside
  EXPECT_EQ(image.pixelColor(0, kH - 1), kBlue);         // a corner of the markers at (0, H)
  EXPECT_NE(image.pixelColor(5, kH - 1), kBlue);
}

TEST(IvPlot, FullScaleCurve) {
  Plot p;
  // Seven points at the origin, the last at 2040 mV and 1020 µA.
  const TelemetryRecord record = RecordWithCurve({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {255, 255}});
  const QImage image = p.Drawn(&record);

  std::set<int> voltage_columns;
  for (int t = 0; t <= 2000; t += 100) voltage_columns.insert(static_cast<int>(std::llrint(t * 452.0 / 2040)));
  EXPECT_EQ(voltage_columns.size(), 21u);
  const std::set<int> grey_columns = GreyColumns(image, 130);  // row 130 holds no current line
  for (int x : voltage_columns) EXPECT_TRUE(grey_columns.count(x)) << x;
  EXPECT_EQ(grey_columns.size(), 21u);

  const std::set<int> rows = ExpectedCurrentRows(1020, 102);
  EXPECT_EQ(rows.size(), 10u);  // 102 .. 1020 µA; the line for 0 lies on row H
  EXPECT_EQ(GreyRows(image, 300), rows);

  EXPECT_EQ(image.pixelColor(452, 1), kBlue);  // largest voltage on the last column, largest current on row 1
  EXPECT_EQ(p.plot.ValueList()->item(16)->text(), "max v : 2040.00 mV");
  EXPECT_EQ(p.plot.ValueList()->item(17)->text(), "max i : 1020.00 \u00B5A");
}

TEST(IvPlot, CurrentGridStep) {
  struct Case {
    int current_byte;  // the largest current is 4 x this
    int step;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {4, 2}, {50, 20}};  // 4 µA: step 0 draws every µA
  for (const auto& [current_byte, step] : cases) {
    Plot p;
    // One point at the top right, below 100 mV: the only voltage line is at 0.
    const TelemetryRecord record = RecordWithCurve({{current_byte, 6}});
    const QImage image = p.Drawn(&record);
    EXPECT_EQ(GreyRows(image, 200), ExpectedCurrentRows(4.0 * current_byte, step)) << 4 * current_byte << " µA";
    EXPECT_EQ(GreyColumns(image, kH / 2 + 3), std::set<int>{0}) << 4 * current_byte << " µA";
  }
}

TEST(IvPlot, NoLineLeadsToAPointOnTheLeftColumn) {
  Plot p;
  // Point 1 at (2040 mV, 0 µA) ... point 2 at (0 mV, 1020 µA) ... point 3 at (2040 mV, 1020 µA).
  const TelemetryRecord record = RecordWithCurve({{0, 255}, {255, 0}, {255, 255}});
  const QImage image = p.Drawn(&record);
  const QPoint p1(452, kH), p2(0, 1), p3(452, 1);
  const QPoint middle_12 = (p1 + p2) / 2;
  const QPoint middle_23 = (p2 + p3) / 2;
  EXPECT_NE(image.pixelColor(middle_12), kBlue);
  EXPECT_EQ(image.pixelColor(middle_23), kBlue);
}

TEST(IvPlot, PanelChoiceAndCurveId) {
  Plot p;
  TelemetryRecord record;
  record.values[1] = 4711;
  record.curves[2].points[0] = {812, 16};
  static_cast<QAbstractButton*>(p.page->findChild<QWidget*>("Option2_2"))->setChecked(true);
  const QImage with_id = p.Drawn(&record);
  EXPECT_EQ(p.plot.ValueList()->item(0)->text(), "I1 : 812.00 \u00B5A");
  EXPECT_EQ(p.page->findChild<QLabel*>("Label3")->text(), "ZmYm");

  const QImage without_record = p.Drawn(nullptr);
  // "IV curve ID: 4711" is written from (350, 20) on, and only for a record.
  auto text_pixels = [](const QImage& image) {
    int count = 0;
    for (int y = 20; y < 35; ++y) {
      for (int x = 352; x < 440; ++x) count += image.pixelColor(x, y) != image.pixelColor(440, 200);
    }
    return count;
  };
  EXPECT_GT(text_pixels(with_id), 20);
  EXPECT_EQ(text_pixels(without_record), 0);
}

}  // namespace
}  // namespace zk5
