// window-screenshot: opens the decoder's window, loads captures as a user
// would through "Open Kissfile" or "Open TextFile" (or connects to a TNC as
// "Connect to TNC..." does), shows one tab and saves a picture of the window.
// Used to keep the pictures in docs/ up to date.
//
//   window-screenshot (--kiss | --text | --satnogs) [--tab N] [--channel C]
//                     [--add-channel C]... [--line] [--time-axis] [--panel P]
//                     [--record R] [--limits FILE] [--derived FILE] [--zoom FROM:TO]
//                     OUT.png FILE...
//   window-screenshot --live HOST:PORT --records N [--tab N] ... OUT.png
//   window-screenshot --passes [--station NAME] OUT.png FILE...
//
// With --passes the KISS captures FILE... are added to the window's archive
// (under the station NAME, each FILE with the next --station given) and the
// picture is of the dialog Archive > Passes... opens.

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QFile>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "archive/capture_import.h"
#include "core/analysis_channels.h"
#include "core/channel_table.h"
#include "core/telemetry_record.h"
#include "input/configuration_file.h"
#include "input/tnc_link.h"
#include "settings/archive_settings.h"
#include "settings/capture_folder_setting.h"
#include "settings/conf_ini_path.h"
#include "ui/alarm_dialog.h"
#include "ui/chart_window.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"
#include "ui/panel_layout.h"
#include "ui/passes_dialog.h"
#include "ui/xy_plot_window.h"

namespace {

// How long a live run may take to bring the records asked for.
constexpr int kLiveTimeoutMs = 60'000;

// The message and the usage; main then returns 2.
void ReportUsageError(const QCommandLineParser& parser, const QString& message) {
  std::fprintf(stderr, "window-screenshot: %s\n\n%s", qPrintable(message), qPrintable(parser.helpText()));
}

// For errors found before the window exists: nothing is left to tidy up.
[[noreturn]] void UsageError(const QCommandLineParser& parser, const QString& message) {
  ReportUsageError(parser, message);
  std::exit(2);
}

// The text as a whole number within low..high; a usage error naming the
// option otherwise.
int NumberIn(const QCommandLineParser& parser, const char* name, const QString& text, int low, int high) {
  bool is_number = false;
  const int value = text.toInt(&is_number);
  if (!is_number || value < low || value > high) {
    UsageError(parser, QString("--%1 must be a whole number from %2 to %3").arg(name).arg(low).arg(high));
  }
  return value;
}

// The option's whole-number value within low..high; a usage error otherwise.
std::optional<int> NumberOption(const QCommandLineParser& parser, const char* name, int low, int high) {
  if (!parser.isSet(name)) return std::nullopt;
  return NumberIn(parser, name, parser.value(name), low, high);
}

// The channels of every --add-channel, in order. The first channel and
// these must fit on the chart.
std::vector<int> AddedChannels(const QCommandLineParser& parser) {
  std::vector<int> channels;
  for (const QString& text : parser.values("add-channel")) {
    channels.push_back(NumberIn(parser, "add-channel", text, 0, zk5::AnalysisChannels::kFirstDerived - 1));
  }
  if (channels.size() >= zk5::HistoryChart::kMaxChannels) {
    UsageError(parser, QString("--add-channel: at most %1 channels on the chart, the selected one included")
                           .arg(zk5::HistoryChart::kMaxChannels));
  }
  return channels;
}

// Adds the channels as Ctrl+clicks on their option buttons do. A Ctrl+click
// on a channel charted already takes it off again instead; such a channel is
// not clicked but returned.
std::optional<int> AddChannels(zk5::MainWindow& window, const std::vector<int>& channels) {
  for (const int channel : channels) {
    if (std::ranges::find(window.ChartedChannels(), channel) != window.ChartedChannels().end()) return channel;
    window.ToggleChartedChannel(channel);
  }
  return std::nullopt;
}

void Describe(QCommandLineParser& parser) {
  parser.addHelpOption();
  parser.addOption({"kiss", "The FILEs are KISS captures."});
  parser.addOption({"text", "The FILEs are hex-text captures."});
  parser.addOption({"satnogs", "The FILEs are SatNOGS frame exports."});
  parser.addOption({"time-axis", "Chart the records over their reception times."});
  parser.addOption({"live", "Connect to the KISS TCP port HOST:PORT instead of loading files.", "HOST:PORT"});
  parser.addOption({"records", "With --live: the picture is taken once N records have arrived.", "N"});
  parser.addOption({"tab", QString("The tab to show, 0 to %1.").arg(zk5::kTabCaptions.size() - 1), "N", "0"});
  parser.addOption({"channel", "The channel to select after the load (a click on its option button), 0 to 73.", "C"});
  parser.addOption({"add-channel",
                    QString("A channel to chart beside the selected one, as a Ctrl+click on its option button adds it; "
                            "repeatable, up to %1 channels in all.")
                        .arg(zk5::HistoryChart::kMaxChannels),
                    "C"});
  parser.addOption({"select",
                    "A channel or solar-cell figure to chart alone after the load, as a click on its box does, "
                    "0 to 89 (74 to 89: the figures).",
                    "C"});
  parser.addOption({"line", "Show the chart as a line (untick Check2)."});
  parser.addOption({"panel", "The IV panel button to click, 0 to 3.", "P"});
  parser.addOption({"record", "The record to show (the navigation's position).", "R"});
  parser.addOption({"limits", "The limits.ini the window finds beside it.", "FILE"});
  parser.addOption({"derived", "The derived.ini the window finds beside it.", "FILE"});
  parser.addOption(
      {"zoom", "Zoom the chart to the x range FROM:TO (records, or seconds on the time axis).", "FROM:TO"});
  parser.addOption({"open",
                    "Take the picture of a window opened from the window at the end instead: chart-window "
                    "(the chart's \"Open in a new window\"), xy-plot (the first charted channel against the "
                    "second) or alarm-log.",
                    "WHICH"});
  parser.addOption({"passes", "Add the KISS captures to the archive and take the picture of Archive > Passes..."});
  parser.addOption({"station", "With --passes: the station of the next FILE; repeatable.", "NAME"});
  parser.addPositionalArgument("OUT.png", "The picture to write.");
  parser.addPositionalArgument("FILE", "Captures to load.", "[FILE...]");
}

// Adds each file to the window's archive under its station (the last one
// given for the files after it), opens Archive > Passes... and saves its
// picture; the exit code.
int ShotOfPasses(zk5::MainWindow& window, const std::string& archive_path, const QStringList& files,
                 const QStringList& stations, const QString& out) {
  for (qsizetype i = 0; i < files.size(); ++i) {
    const std::string station =
        stations.isEmpty() ? "" : stations.value(std::min(i, stations.size() - 1)).toStdString();
    const zk5::CapturesAdded added = zk5::AddCapturesToArchive(
        archive_path, station, {{zk5::CaptureKind::kKiss, {QFile::encodeName(files[i]).toStdString()}}}, 3000);
    if (!added.problem.empty()) {
      std::fprintf(stderr, "window-screenshot: %s\n", added.problem.c_str());
      return 1;
    }
  }
  window.ChoosePasses();
  auto* dialog = window.findChild<zk5::PassesDialog*>();
  if (dialog == nullptr || !QTest::qWaitForWindowExposed(dialog)) {
    std::fprintf(stderr, "window-screenshot: the pass table did not open\n");
    return 1;
  }
  QApplication::processEvents();
  if (!dialog->grab().save(out)) {
    std::fprintf(stderr, "window-screenshot: %s could not be written\n", qPrintable(out));
    return 1;
  }
  return 0;
}

// Connects as "Connect to TNC..." does and waits for the records.
bool RunLive(zk5::MainWindow& window, const zk5::TncAddress& address, int records) {
  window.SetTncChooser([address](const zk5::TncAddress&, const QString&) { return std::optional(address); });
  window.ConnectToTnc();
  return QTest::qWaitFor([&] { return window.Session().Store().RecordCount() >= records; }, kLiveTimeoutMs);
}

// The window `which` names (chart-window, xy-plot or alarm-log), opened from
// the main window and drawn.
QWidget* OpenedWindow(zk5::MainWindow& window, const QString& which) {
  QWidget* opened = nullptr;
  if (which == "chart-window") opened = window.OpenChartWindow();
  if (which == "xy-plot") opened = window.OpenXyPlot();
  if (which == "alarm-log") {
    window.ShowAlarmLog();
    opened = window.findChild<zk5::AlarmDialog*>();
  }
  QTest::qWaitForWindowExposed(opened);
  QApplication::processEvents();
  return opened;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QCommandLineParser parser;
  Describe(parser);
  parser.process(app);
  QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) UsageError(parser, "no OUT.png given");
  const QString out = arguments.takeFirst();
  const int tab = NumberOption(parser, "tab", 0, static_cast<int>(zk5::kTabCaptions.size()) - 1).value_or(0);
  const std::optional<int> channel = NumberOption(parser, "channel", 0, zk5::kChannelCount - 1);
  const std::vector<int> added_channels = AddedChannels(parser);
  const std::optional<int> selected = NumberOption(parser, "select", 0, zk5::AnalysisChannels::kFirstDerived - 1);
  const std::optional<int> panel = NumberOption(parser, "panel", 0, zk5::kIvCurveCount - 1);
  const std::optional<int> record = NumberOption(parser, "record", 1, std::numeric_limits<int>::max());
  std::optional<zk5::TncAddress> live;
  if (parser.isSet("live")) {
    live = zk5::ParseTcpAddress(parser.value("live").toStdString());
    if (!live) UsageError(parser, "--live needs HOST:PORT");
    if (!arguments.isEmpty()) UsageError(parser, "--live takes no FILE");
  }
  std::optional<QCPRange> zoom;
  if (parser.isSet("zoom")) {
    const QStringList ends = parser.value("zoom").split(':');
    bool from_ok = false;
    bool to_ok = false;
    const double from = ends.value(0).toDouble(&from_ok);
    const double to = ends.value(1).toDouble(&to_ok);
    if (ends.size() != 2 || !from_ok || !to_ok || from >= to) UsageError(parser, "--zoom needs FROM:TO, FROM < TO");
    zoom = QCPRange(from, to);
  }
  const int live_records = NumberOption(parser, "records", 1, std::numeric_limits<int>::max()).value_or(1);
  const QString opened_window = parser.value("open");
  if (parser.isSet("open") && !QStringList{"chart-window", "xy-plot", "alarm-log"}.contains(opened_window)) {
    UsageError(parser, "--open takes chart-window, xy-plot or alarm-log");
  }

  // The window's own folder is a temporary one, so a live run's recording
  // lands there and not among the user's captures.
  QTemporaryDir program_dir;
  const zk5::CaptureFolder captures{QFile::encodeName(program_dir.filePath("captures")).toStdString()};
  if (!zk5::WriteConfigurationSettings(zk5::ConfIniPath(program_dir.path()), zk5::ConfigurationOf(captures))) return 1;
  if (parser.isSet("limits") && !QFile::copy(parser.value("limits"), program_dir.filePath("limits.ini"))) {
    ReportUsageError(parser, "--limits names no readable file");
    return 2;
  }
  if (parser.isSet("derived") && !QFile::copy(parser.value("derived"), program_dir.filePath("derived.ini"))) {
    ReportUsageError(parser, "--derived names no readable file");
    return 2;
  }
  zk5::MainWindow window(program_dir.path());
  window.SetFileChooser([&](zk5::CaptureKind) { return arguments; });
  window.show();
  if (parser.isSet("passes")) {
    const std::string conf_dir = QFile::encodeName(program_dir.path()).toStdString();
    return ShotOfPasses(window, zk5::ArchiveSettingsFrom({}, conf_dir).path, arguments, parser.values("station"), out);
  }
  if (live && !RunLive(window, *live, live_records)) {
    std::fprintf(stderr, "window-screenshot: fewer than %d records arrived\n", live_records);
    return 1;
  }
  if (!arguments.isEmpty()) {
    window.LoadCaptureFiles(parser.isSet("text")      ? zk5::CaptureKind::kHexText
                            : parser.isSet("satnogs") ? zk5::CaptureKind::kSatnogs
                                                      : zk5::CaptureKind::kKiss);
  }
  // A click on the option button, so that it shows the selection as it does
  // for the user.
  if (channel) window.findChild<QRadioButton*>(QString("Option1_%1").arg(*channel))->click();
  if (selected) window.SelectChannel(*selected);
  if (const std::optional<int> charted = AddChannels(window, added_channels)) {
    ReportUsageError(parser, QString("--add-channel %1: the channel is charted already").arg(*charted));
    return 2;
  }
  if (parser.isSet("line")) window.findChild<QCheckBox*>("Check2")->click();
  if (parser.isSet("time-axis")) window.findChild<zk5::HistoryChart*>()->TimeAxisAction()->trigger();
  if (panel) window.findChild<QRadioButton*>(QString("Option2_%1").arg(*panel))->click();
  if (record) window.findChild<QScrollBar*>("HScroll1")->setValue(*record);
  if (zoom) window.findChild<zk5::HistoryChart*>()->ShowRange(*zoom);
  window.findChild<QTabBar*>()->setCurrentIndex(tab);
  QApplication::processEvents();
  QWidget* shown = &window;
  if (parser.isSet("open")) shown = OpenedWindow(window, opened_window);
  if (!shown->grab().save(out)) {
    std::fprintf(stderr, "window-screenshot: %s could not be written\n", qPrintable(out));
    return 1;
  }
  return 0;
}
