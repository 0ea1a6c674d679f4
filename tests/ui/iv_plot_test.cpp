#include "ui/iv_plot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTabBar>
#include <QWidget>
#include <cmath>
#include <set>
#include <vector>

#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/canvas.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

const QColor kGrey(192, 192, 192);
const QColor kBlue(0, 0, 255);
const QColor kStripGrey(240, 240, 240);
// A pixel of the plot's texts, which are written dark on a light ground.
bool IsText(const QColor& pixel) { return pixel.lightness() < 100 && std::abs(pixel.blue() - pixel.red()) < 40; }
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

// What writing one label inks: the number written alone at its place on a
// blank strip with room all round, so that what the strip would clip shows.
struct LabelInk {
  std::vector<std::pair<QPoint, QColor>> pixels;  // in strip coordinates
  QRect bounds;
};

class LabelInker {
 public:
  explicit LabelInker(QSize strip)
      : canvas_(strip + 2 * QSize(kRoom, kRoom), 0, kStripGrey, QApplication::palette().color(QPalette::WindowText),
                nullptr) {}

  LabelInk Ink(long long number, QPoint at) {
    canvas_.Clear();
    canvas_.SetPixel(at.x() + kRoom, at.y() + kRoom, kStripGrey);
    canvas_.WriteNumber(number);
    const QImage image = canvas_.Image();
    // A label is less than a line high and less than 12 digits wide.
    const QRect around = QRect(at + QPoint(kRoom, kRoom), QSize(80, 24)) & image.rect();
    LabelInk ink;
    for (int y = around.top(); y <= around.bottom(); ++y) {
      for (int x = around.left(); x <= around.right(); ++x) {
        if (image.pixelColor(x, y) == kStripGrey) continue;
        const QPoint p(x - kRoom, y - kRoom);
        ink.pixels.emplace_back(p, image.pixelColor(x, y));
        ink.bounds |= QRect(p, QSize(1, 1));
      }
    }
    return ink;
  }

  int DigitWidth() const { return QFontMetrics(canvas_.font()).horizontalAdvance('0'); }

 private:
  static constexpr int kRoom = 40;
  Canvas canvas_;
};

// Whether the label stands on the strip whole, as written alone.
bool Written(const QImage& strip, const LabelInk& ink) {
  if (ink.pixels.empty()) return false;
  for (const auto& [p, color] : ink.pixels) {
    if (!strip.rect().contains(p) || strip.pixelColor(p) != color) return false;
  }
  return true;
}

// Whether the label's ink would leave the strip or come within two pixels of
// its edge. The plot reckons with the glyphs' boxes from the font's metrics,
// which may reach a pixel beyond their ink.
bool NearOrPastTheEdge(const QImage& strip, const LabelInk& ink) {
  return !strip.rect().adjusted(2, 2, -2, -2).contains(ink.bounds);
}

// The strip's inked pixels that none of the written labels accounts for.
int StrayInk(const QImage& strip, const std::vector<LabelInk>& written) {
  std::set<std::pair<int, int>> accounted;
  for (const LabelInk& ink : written) {
    for (const auto& [p, color] : ink.pixels) accounted.insert({p.x(), p.y()});
  }
  int stray = 0;
  for (int y = 0; y < strip.height(); ++y) {
    for (int x = 0; x < strip.width(); ++x) stray += strip.pixelColor(x, y) != kStripGrey && !accounted.count({x, y});
  }
  return stray;
}

QImage StripImage(const Plot& p, const char* name) { return p.page->findChild<Canvas*>(name)->Image(); }

// Every largest voltage from 8 to 2040 mV: a label at every 100 mV line where
// it fits. Labels written stand whole on the strip with clear columns between
// them; the one at 0 is always written; one is left out only when it would
// come within a digit's width of the label before it or near the strip's edge.
TEST(IvPlot, VoltageLabelsAreWrittenWhereTheyFit) {
  constexpr int kStripWidth = 457;
  LabelInker inker({kStripWidth, 17});
  for (int voltage_byte = 1; voltage_byte <= 255; ++voltage_byte) {
    const int max_voltage = 8 * voltage_byte;
    SCOPED_TRACE(max_voltage);
    Plot p;
    const TelemetryRecord record = RecordWithCurve({{10, voltage_byte}});
    p.Drawn(&record);
    const QImage strip = StripImage(p, "Picture3");
    ASSERT_EQ(strip.width(), kStripWidth);

    std::vector<LabelInk> written;
    for (int t = 0; t <= max_voltage; t += 100) {
      const LabelInk ink = inker.Ink(t, {static_cast<int>(std::llrint(t * (452.0 / max_voltage) + 2)), 1});
      if (Written(strip, ink)) {
        if (!written.empty()) {
          EXPECT_LT(written.back().bounds.right() + 1, ink.bounds.left()) << t << " mV touches";
        }
        written.push_back(ink);
        continue;
      }
      EXPECT_NE(t, 0);
      const bool crowded = !written.empty() && ink.bounds.left() < written.back().bounds.right() + inker.DigitWidth();
      EXPECT_TRUE(NearOrPastTheEdge(strip, ink) || crowded) << t << " mV left out although it fits";
    }
    EXPECT_EQ(StrayInk(strip, written), 0) << "ink of an overlapped or clipped label";
  }
}

// Every largest current from 4 to 1020 µA: the labels written stand whole on
// the strip with clear rows between them, and every label with room is written.
TEST(IvPlot, CurrentLabelsAreWrittenWhereTheyFit) {
  constexpr int kStripHeight = 273;
  LabelInker inker({33, kStripHeight});
  for (int current_byte = 1; current_byte <= 255; ++current_byte) {
    const int max_current = 4 * current_byte;
    SCOPED_TRACE(max_current);
    Plot p;
    const TelemetryRecord record = RecordWithCurve({{current_byte, 10}});
    p.Drawn(&record);
    const QImage strip = StripImage(p, "Picture4");
    ASSERT_EQ(strip.height(), kStripHeight);

    const int step = std::max(1, static_cast<int>(std::llrint(max_current / 10.0)));
    std::vector<LabelInk> written;
    for (int t = 0; t <= max_current; t += step) {
      const int y = static_cast<int>(std::llrint(kStripHeight - 268.0 / max_current * t));
      const LabelInk ink = inker.Ink(t, {1, y});
      if (Written(strip, ink)) {
        if (!written.empty()) {
          EXPECT_GT(written.back().bounds.top() - 1, ink.bounds.bottom()) << t << " µA touches";
        }
        written.push_back(ink);
      } else {
        EXPECT_TRUE(NearOrPastTheEdge(strip, ink)) << t << " µA left out although it fits";
      }
    }
    EXPECT_EQ(StrayInk(strip, written), 0) << "ink of an overlapped or clipped label";
  }
}

// A record that no experiment frame reached holds an all-zero curve; without
// a record there is no curve at all. Neither is listed or drawn as readings.
TEST(IvPlot, CurveWithoutExperimentDataIsSaidToBeMissing) {
  const TelemetryRecord unmeasured;
  for (const TelemetryRecord* record : {&unmeasured, static_cast<const TelemetryRecord*>(nullptr)}) {
    Plot p;
    const QImage image = p.Drawn(record);
    ASSERT_EQ(image.size(), QSize(kW, kH));

    QListWidget* list = p.plot.ValueList();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "no experiment data in this record");

    int blue = 0;
    int text = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        blue += image.pixelColor(x, y) == kBlue;
        text += IsText(image.pixelColor(x, y)) && y > kH / 3 && y < 2 * kH / 3;  // the message, in the middle
      }
    }
    EXPECT_EQ(blue, 0) << "no points";
    EXPECT_TRUE(GreyColumns(image, 10).empty()) << "no grid";
    EXPECT_TRUE(GreyRows(image, 10).empty()) << "no grid";
    EXPECT_GT(text, 50);
  }
}

// Points on the plot's edges keep their numbers on the plot: a number is
// moved back from the right and bottom edges rather than cut off.
TEST(IvPlot, PointNumbersStayOnThePlot) {
  Plot p;
  // Point 1 at the bottom right corner, 2 at the top right, 3 at the bottom
  // left, 4 on the right edge halfway up.
  const TelemetryRecord record = RecordWithCurve({{0, 255}, {255, 255}, {0, 1}, {128, 255}});
  const QImage image = p.Drawn(&record);
  const QPoint corners[] = {{kW - 1, kH - 1}, {kW - 1, 1}, {1, kH - 1}, {kW - 1, kH / 2}};
  for (std::size_t i = 0; i < std::size(corners); ++i) {
    // The number's ink lies within a few characters of its point, on the plot.
    const QRect near = QRect(corners[i] - QPoint(24, 18), QSize(48, 36)) & image.rect();
    int text = 0;
    for (int y = near.top(); y <= near.bottom(); ++y) {
      for (int x = near.left(); x <= near.right(); ++x) text += IsText(image.pixelColor(x, y));
    }
    EXPECT_GT(text, 5) << "point " << i + 1;
  }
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

// In the window: a capture without experiment frames, its IV Curves tab
// opened with a click. The list says the curve is missing, and the axes'
// units stand beside their labels, clear of every other control on the page.
TEST(IvPlot, WindowSaysWhenTheRecordHasNoExperimentData) {
  fixtures::TempDir dir;
  const std::string path = dir.Write(
      "pass.kss",
      GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 3, .experiments_per_housekeeping = 0})
          .file_bytes);
  MainWindow window;
  window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
  window.LoadCaptureFiles(CaptureKind::kKiss);
  user::ShowForInput(window);
  QTabBar* tabs = window.findChild<QTabBar*>();
  user::Click(tabs, {}, tabs->tabRect(3).center());
  ASSERT_EQ(tabs->currentIndex(), 3);

  const QListWidget* list = window.findChild<QListWidget*>("List2");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "no experiment data in this record");

  for (const char* name : {"IvCurrentUnit", "IvVoltageUnit"}) {
    const QLabel* unit = window.findChild<QLabel*>(name);
    ASSERT_NE(unit, nullptr) << name;
    EXPECT_TRUE(unit->isVisible()) << name;
    const QWidget* page = unit->parentWidget();
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, unit->alignment(),
                                           unit->fontMetrics().size(0, unit->text()), unit->geometry());
    EXPECT_TRUE(page->rect().contains(text)) << name;
    for (const QWidget* other : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (other != unit && other->isVisible()) EXPECT_FALSE(other->geometry().intersects(text)) << name;
    }
  }
  EXPECT_EQ(window.findChild<QLabel*>("IvCurrentUnit")->text(), "\u00B5A");
  EXPECT_EQ(window.findChild<QLabel*>("IvVoltageUnit")->text(), "mV");
}

}  // namespace
}  // namespace zk5
