// The solar-cell figures and derived channels in the window: derived.ini and
// limits.ini beside conf.ini, the Figures tab following the record shown,
// and its boxes charting their channels as a person clicks them.

#include "ui/figures_panel.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QLineEdit>
#include <QTabBar>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/number_format.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/control_names.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

const QColor kWhite(255, 255, 255);
const QColor kHighlight(255, 255, 192);
const QColor kYellowLimit(255, 230, 120);

constexpr char kBusPower[] = "bus power [mW] = {bus sys voltage} * {FM340 cur}\n";
constexpr int kFiguresTab = 4;
constexpr int kZpXpPmax = AnalysisChannels::kFirstFigure + 2;  // panel ZpXp, figure Pmax

// The largest current x voltage of the curve / 1000, worked out here.
double PmaxOf(const IvCurve& curve) {
  double largest = 0;
  for (const IvPoint& point : curve.points) largest = std::max(largest, double{point.current} * point.voltage);
  return largest / 1000;
}

bool HasCurve(const IvCurve& curve) {
  return std::any_of(curve.points.begin(), curve.points.end(),
                     [](const IvPoint& point) { return point.current != 0 || point.voltage != 0; });
}

// The shortest text that reads back as `value`.
std::string Text(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A window whose program folder holds the given derived.ini and limits.ini
// (none where empty), with captures loaded as one batch: each recipe a file.
struct AnalysisWindow {
  AnalysisWindow(const std::string& derived, const std::string& limits, const std::vector<CaptureRecipe>& recipes) {
    if (!derived.empty()) dir.Write("derived.ini", derived);
    if (!limits.empty()) dir.Write("limits.ini", limits);
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    status_after_start = Status();
    QStringList files;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
      files << QString::fromStdString(
          dir.Write("pass" + std::to_string(i) + ".kss", GenerateCapture(recipes[i]).file_bytes));
    }
    window->OpenCaptureFiles(files);
    user::ShowForInput(*window);
  }
  const RecordStore& Store() const { return window->Session().Store(); }
  HistoryChart* Chart() const { return window->findChild<HistoryChart*>(); }
  QLineEdit* Box(const QString& name) const { return window->findChild<QLineEdit*>(name); }
  QString Status() const { return window->findChild<QLineEdit*>("Text4")->toolTip(); }
  QString ChartTitle() const { return window->findChild<QGroupBox*>("Frame1")->title(); }
  void ShowFiguresTab() {
    QTabBar* bar = window->findChild<QTabBar*>();
    user::Click(bar, {}, bar->tabRect(kFiguresTab).center());
    ASSERT_EQ(bar->currentIndex(), kFiguresTab);
  }
  // The chart's rows as (record, value).
  std::vector<std::pair<double, double>> ChartRows() const {
    std::vector<std::pair<double, double>> rows;
    for (int row = 1; row <= Chart()->RowCount(); ++row)
      rows.emplace_back(Chart()->RowKey(row), Chart()->RowValue(row));
    return rows;
  }

  TempDir dir;
  std::unique_ptr<MainWindow> window;
  QString status_after_start;
};

CaptureRecipe Pass(int records, int experiments, std::uint32_t seed) {
  return {.kind = CaptureKind::kKiss,
          .housekeeping_frames = records,
          .experiments_per_housekeeping = experiments,
          .seed = seed};
}

// The chart rows of ZpXp Pmax, worked out here: the records with a curve.
std::vector<std::pair<double, double>> PmaxRows(const RecordStore& store) {
  std::vector<std::pair<double, double>> rows;
  for (int r = 1; r <= store.RecordCount(); ++r) {
    const IvCurve curve = store.RecordAt(r).curves[0];
    if (HasCurve(curve)) rows.emplace_back(r, PmaxOf(curve));
  }
  return rows;
}

// The chart rows of kBusPower, worked out here from its two channels.
std::vector<std::pair<double, double>> BusPowerRows(const AnalysisWindow& w) {
  const int voltage = *w.window->Channels().Find("bus sys voltage");
  const int current = *w.window->Channels().Find("FM340 cur");
  std::vector<std::pair<double, double>> rows;
  for (int r = 1; r <= w.Store().RecordCount(); ++r)
    rows.emplace_back(r, w.Store().ValueAt(r, voltage) * w.Store().ValueAt(r, current));
  return rows;
}

// A derived channel charted from a click on its box on the Figures tab: a
// row per record holding the product the test works out from the two
// channels itself, its name and unit in the chart's title.
TEST(FiguresPanel, ADerivedChannelOfDerivedIniIsChartedFromItsBox) {
  AnalysisWindow w(kBusPower, "", {Pass(6, 1, 3)});
  EXPECT_EQ(w.status_after_start, "");
  w.ShowFiguresTab();
  EXPECT_EQ(w.window->findChild<QLabel*>("DerivedName_0")->text(), "bus power");
  EXPECT_EQ(w.window->findChild<QLabel*>("DerivedUnit_0")->text(), "mW");
  user::Click(w.Box("Derived_0"));
  const int bus_power = AnalysisChannels::kFirstDerived;
  EXPECT_EQ(w.window->ChartedChannels(), std::vector<int>{bus_power});
  EXPECT_EQ(w.ChartTitle(), "bus power (mW)");
  EXPECT_EQ(w.ChartRows(), BusPowerRows(w));
  EXPECT_EQ(w.Box("Derived_0")->palette().color(QPalette::Base), kHighlight);
  EXPECT_TRUE(w.Chart()->StatisticsText().contains("6 records")) << w.Chart()->StatisticsText().toStdString();
}

// Records whose experiment frame never came have no figures: the chart of a
// figure holds only the records with a curve, and its statistics count them
// alone; the box of such a record is empty.
TEST(FiguresPanel, AFigureIsChartedOnlyForRecordsWithACurve) {
  AnalysisWindow w("", "", {Pass(3, 1, 5), Pass(2, 0, 6), Pass(2, 1, 7)});
  ASSERT_EQ(w.Store().RecordCount(), 7);
  w.ShowFiguresTab();
  user::Key(*w.window, Qt::Key_End);
  EXPECT_NE(w.Box(ControlName("Figure", 2))->text(), "");
  user::Key(*w.window, Qt::Key_Left);
  user::Key(*w.window, Qt::Key_Left);  // record 5: no experiment frame
  EXPECT_EQ(w.window->CurrentRecord(), 5);
  EXPECT_EQ(w.Box(ControlName("Figure", 2))->text(), "");

  user::Click(w.Box(ControlName("Figure", 2)));
  EXPECT_EQ(w.window->ChartedChannels(), std::vector<int>{kZpXpPmax});
  EXPECT_EQ(w.ChartTitle(), QString::fromUtf8("ZpXp Pmax (\u00b5W)"));
  const std::vector<std::pair<double, double>> expected = PmaxRows(w.Store());
  ASSERT_EQ(expected.size(), 5u);
  EXPECT_EQ(w.ChartRows(), expected);
  ASSERT_TRUE(w.Chart()->Statistics().has_value());
  EXPECT_EQ(w.Chart()->Statistics()->count, 5);
  EXPECT_EQ(w.Chart()->Statistics()->minimum, std::min_element(expected.begin(), expected.end(), [](auto a, auto b) {
                                                return a.second < b.second;
                                              })->second);
}

// Channels of fewer and of more points than the one charted before them are
// charted whole and nothing beyond: the chart reuses the points it holds.
TEST(FiguresPanel, ChannelsOfFewerAndMorePointsFollowOneAnother) {
  AnalysisWindow w(kBusPower, "", {Pass(3, 1, 5), Pass(2, 0, 6), Pass(2, 1, 7)});
  w.ShowFiguresTab();
  ASSERT_EQ(PmaxRows(w.Store()).size(), 5u);
  for (const char* box : {"Figure_2", "Derived_0", "Figure_2", "Derived_0"}) {
    SCOPED_TRACE(box);
    user::Click(w.Box(box));
    EXPECT_EQ(w.ChartRows(), std::string_view(box) == "Derived_0" ? BusPowerRows(w) : PmaxRows(w.Store()));
  }
}

// The boxes show the current record's figures and derived values and follow
// the navigation; a screen reader hears each box's channel and its value
// with the unit.
TEST(FiguresPanel, TheBoxesFollowTheRecordShown) {
  AnalysisWindow w(kBusPower, "", {Pass(4, 1, 11)});
  w.ShowFiguresTab();
  AnalysisChannels channels;
  for (const int record : {1, 2, 4, 3}) {
    SCOPED_TRACE(record);
    while (w.window->CurrentRecord() < record) user::Key(*w.window, Qt::Key_Right);
    while (w.window->CurrentRecord() > record) user::Key(*w.window, Qt::Key_Left);
    const TelemetryRecord shown = w.Store().RecordAt(record);
    for (int number = 0; number < kIvFigureChannelCount; ++number) {
      const std::optional<double> figure = channels.ValueOf(AnalysisChannels::kFirstFigure + number, shown);
      EXPECT_EQ(w.Box(ControlName("Figure", number))->text().toStdString(), figure ? FormatFixed2(*figure, ".") : "")
          << number;
    }
    const double power = shown.values[3] * shown.values[static_cast<std::size_t>(*channels.Find("FM340 cur"))];
    EXPECT_EQ(w.Box("Derived_0")->text().toStdString(), FormatFixed2(power, "."));
  }
  QLineEdit* pmax = w.Box(ControlName("Figure", 2));
  EXPECT_EQ(pmax->accessibleName(), "ZpXp Pmax");
  EXPECT_EQ(pmax->property("spokenValue").toString(), pmax->text() + QString::fromUtf8(" \u00b5W"));
}

// A Ctrl+click adds a figure to the chart beside a table channel and takes
// it off again; a plain click charts it alone, as the value panel's option
// buttons do.
TEST(FiguresPanel, CtrlClicksAddAndRemoveAFigure) {
  AnalysisWindow w(kBusPower, "", {Pass(5, 1, 13)});
  w.ShowFiguresTab();
  QLineEdit* isc = w.Box(ControlName("Figure", 0));
  user::Click(isc, Qt::ControlModifier);
  EXPECT_EQ(w.window->ChartedChannels(), (std::vector<int>{1, AnalysisChannels::kFirstFigure}));
  EXPECT_EQ(isc->palette().color(QPalette::Base), kHighlight);
  user::Click(w.Box("Derived_0"), Qt::ControlModifier);
  EXPECT_EQ(w.window->ChartedChannels(),
            (std::vector<int>{1, AnalysisChannels::kFirstFigure, AnalysisChannels::kFirstDerived}));
  EXPECT_EQ(w.Chart()->Plot()->legend->itemCount(), 3);
  user::Click(isc, Qt::ControlModifier);
  EXPECT_EQ(w.window->ChartedChannels(), (std::vector<int>{1, AnalysisChannels::kFirstDerived}));
  EXPECT_EQ(isc->palette().color(QPalette::Base), kWhite);
  user::Click(isc);
  EXPECT_EQ(w.window->ChartedChannels(), std::vector<int>{AnalysisChannels::kFirstFigure});
  EXPECT_EQ(w.Box("Derived_0")->palette().color(QPalette::Base), kWhite);
}

// limits.ini may name a figure or a derived channel: the chart draws its
// dashed lines, and the box of a value out of limits is coloured.
TEST(FiguresPanel, LimitsOfFiguresAndDerivedChannelsAreDrawnAndColoured) {
  AnalysisWindow probe(kBusPower, "", {Pass(3, 1, 17)});
  const double pmax = PmaxOf(probe.Store().RecordAt(1).curves[0]);
  const std::string limits = "ZpXp Pmax = yellow_low " + Text(pmax + 1) + ", red_low " + Text(pmax / 2 - 1) +
                             "\nbus power = yellow_high 1e9\n";
  AnalysisWindow w(kBusPower, limits, {Pass(3, 1, 17)});
  EXPECT_EQ(w.status_after_start, "");
  EXPECT_EQ(w.Box(ControlName("Figure", 2))->palette().color(QPalette::Base), kYellowLimit);
  EXPECT_EQ(w.Box(ControlName("Figure", 0))->palette().color(QPalette::Base), kWhite);
  w.ShowFiguresTab();
  user::Click(w.Box(ControlName("Figure", 2)));
  EXPECT_EQ(w.Chart()->LimitLines(), (std::vector<double>{pmax / 2 - 1, pmax + 1}));
  user::Click(w.Box("Derived_0"));
  EXPECT_EQ(w.Chart()->LimitLines(), std::vector<double>{1e9});
}

// A derived.ini line the window cannot take is named in the status line, as
// limits.ini's are, and left out; the others are channels.
TEST(FiguresPanel, DerivedIniProblemsAreNamedOnce) {
  AnalysisWindow w(std::string(kBusPower) + "broken = {no such channel} + 1\n", "", {Pass(2, 1, 19)});
  EXPECT_EQ(w.status_after_start, "derived.ini ignored line 2: unknown channel {no such channel}");
  EXPECT_EQ(w.window->Channels().Count(), AnalysisChannels::kFirstDerived + 1);
  EXPECT_EQ(w.Box("Derived_1"), nullptr);
}

// Without derived.ini the tab says where derived channels come from.
TEST(FiguresPanel, WithoutDerivedIniTheTabSaysWhereTheyComeFrom) {
  AnalysisWindow w("", "", {Pass(2, 1, 23)});
  EXPECT_EQ(w.Box("Derived_0"), nullptr);
  EXPECT_NE(w.window->findChild<QLabel*>("DerivedNone"), nullptr);
}

}  // namespace
}  // namespace zk5
