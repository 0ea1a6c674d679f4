// window-screenshot: opens the decoder's window, loads captures as a user
// would through "Open Kissfile" or "Open TextFile", shows one tab and saves a
// picture of the window. Used to keep docs/window.png up to date.
//
//   window-screenshot (--kiss | --text | --satnogs) [--tab N] [--channel C]
//                     [--line] [--time-axis] [--panel P] [--record R] OUT.png FILE...

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabBar>
#include <cstdio>

#include "ui/history_chart.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"kiss", "The FILEs are KISS captures."});
  parser.addOption({"text", "The FILEs are hex-text captures."});
  parser.addOption({"satnogs", "The FILEs are SatNOGS frame exports."});
  parser.addOption({"time-axis", "Chart the records over their reception times."});
  parser.addOption({"tab", "The tab to show, 0 to 3.", "N", "0"});
  parser.addOption({"channel", "The channel to select after the load.", "C"});
  parser.addOption({"line", "Show the chart as a line (untick Check2)."});
  parser.addOption({"panel", "The IV panel button to click, 0 to 3.", "P"});
  parser.addOption({"record", "The record to show (the navigation's position).", "R"});
  parser.addPositionalArgument("OUT.png", "The picture to write.");
  parser.addPositionalArgument("FILE", "Captures to load.", "FILE...");
  parser.process(app);
  QStringList arguments = parser.positionalArguments();
  if (arguments.isEmpty()) parser.showHelp(2);
  const QString out = arguments.takeFirst();

  zk5::MainWindow window;
  window.SetFileChooser([&](zk5::CaptureKind) { return arguments; });
  window.show();
  if (!arguments.isEmpty()) {
    window.LoadCaptureFiles(parser.isSet("text")      ? zk5::CaptureKind::kHexText
                            : parser.isSet("satnogs") ? zk5::CaptureKind::kSatnogs
                                                      : zk5::CaptureKind::kKiss);
  }
  if (parser.isSet("channel")) window.SelectChannel(parser.value("channel").toInt());
  if (parser.isSet("line")) window.findChild<QCheckBox*>("Check2")->click();
  if (parser.isSet("time-axis")) window.findChild<zk5::HistoryChart*>()->TimeAxisAction()->trigger();
  if (parser.isSet("panel")) {
    window.findChild<QRadioButton*>(QString("Option2_%1").arg(parser.value("panel")))->click();
  }
  if (parser.isSet("record")) window.findChild<QScrollBar*>("HScroll1")->setValue(parser.value("record").toInt());
  window.findChild<QTabBar*>()->setCurrentIndex(parser.value("tab").toInt());
  QApplication::processEvents();
  if (!window.grab().save(out)) {
    std::fprintf(stderr, "window-screenshot: %s could not be written\n", qPrintable(out));
    return 1;
  }
  return 0;
}
