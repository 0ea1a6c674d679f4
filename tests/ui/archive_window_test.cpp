// The archive in the window: what it adds, the passes it loads, live runs
// and the fetch from a SatNOGS DB the test plays on a loopback port.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <fstream>
#include <iterator>

#include "archive/archive.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "tools/peers/satnogs_db_server.h"
#include "ui/main_window.h"
#include "ui/passes_dialog.h"
#include "ui/status_line.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

constexpr std::int64_t kFirstPass = 1'797'120'000'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr char kDbToken[] = "0123456789abcdef0123456789abcdef01234567";

// A pass of `records` records, `hours` after the first, each record a
// housekeeping and an experiment frame a second apart.
GeneratedCapture PassCapture(int records, int hours) {
  return GenerateCapture({.housekeeping_frames = records,
                          .seed = static_cast<std::uint32_t>(10 + hours),
                          .first_reception_ms = kFirstPass + hours * kHour});
}

RecordStore StoreOf(const std::string& path) {
  TelemetrySession session;
  QuietLoadListener quiet;
  session.LoadCaptureBatch(CaptureKind::kKiss, {path}, quiet);
  return std::move(session.Store());
}

void ExpectSameRecord(const RecordStore& shown, int record, const RecordStore& expected, int expected_record) {
  ASSERT_TRUE(shown.HasRecord(record));
  EXPECT_EQ(shown.ReceivedMsAt(record), expected.ReceivedMsAt(expected_record));
  for (int channel = 0; channel < kChannelCount; ++channel)
    EXPECT_EQ(shown.ValueAt(record, channel), expected.ValueAt(expected_record, channel)) << channel;
}

class ArchiveWindow {
 public:
  explicit ArchiveWindow(const std::string& conf_ini) {
    dir.Write("conf.ini", conf_ini);
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.PathOf("")));
    window->SetFileChooser([this](CaptureKind) { return chosen; });
    user::ShowForInput(*window);
  }

  QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }
  bool Choose(const char* command) {
    return user::ChooseMenuCommand(*window, Qt::Key_A, window->findChild<QMenu*>("MnuArchive"), Action(command));
  }
  QString Counter() const { return window->findChild<QLineEdit*>("Text2")->text(); }
  QString Status() const { return window->findChild<StatusLine*>("Text4")->Message(); }
  std::string ArchivePath() const { return dir.PathOf("station.zk5"); }
  std::string ConfIni() const {
    std::ifstream file(dir.PathOf("conf.ini"), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // The archive's passes once it holds at least `count` (the window adds
  // loads behind them).
  std::vector<Pass> WaitForPasses(std::size_t count) const {
    std::vector<Pass> passes;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          passes.clear();  // Passes adds to what the list holds
          ArchiveError error;
          const std::unique_ptr<Archive> archive = Archive::Open(ArchivePath(), error, ArchiveOpening::kExisting);
          return archive && !archive->Passes(passes) && passes.size() >= count;
        },
        20'000));
    return passes;
  }

  PassesDialog* Dialog() const { return window->findChild<PassesDialog*>("PassesDialog"); }
  // A click on row `row` of the pass table, as it is sorted now.
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTableWidget* table = Dialog()->Table();
    user::Click(table->viewport(), modifiers, table->visualRect(table->model()->index(row, 0)).center());
  }

  TempDir dir;
  QStringList chosen;
  std::unique_ptr<MainWindow> window;
};

// Loaded files go into the archive once switched on from the Archive menu
// (live runs are archived from the start); the pass table, sorted by a
// click on its header, loads the passes chosen as one batch in the
// archive's order, and Whole Mission loads them all.
TEST(ArchiveWindow, AddsWhatItLoadsAndLoadsThePassesChosenAsOneBatch) {
  ArchiveWindow w("");
  EXPECT_TRUE(w.Action("MnuArchiveLive")->isChecked());
  EXPECT_FALSE(w.Action("MnuArchiveLoads")->isChecked());
  w.chosen = {QString::fromStdString(w.dir.Write("before.kss", PassCapture(2, 9).file_bytes))};
  user::Key(*w.window, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(w.Counter(), "#1 / 2");

  ASSERT_TRUE(w.Choose("MnuArchiveLoads"));
  EXPECT_TRUE(w.Action("MnuArchiveLoads")->isChecked());
  EXPECT_NE(w.ConfIni().find("ARCHIVE_LOADS=yes"), std::string::npos) << w.ConfIni();
  const std::string first = w.dir.Write("first.kss", PassCapture(5, 0).file_bytes);
  const std::string second = w.dir.Write("second.kss", PassCapture(3, 1).file_bytes);
  const std::string third = w.dir.Write("third.kss", PassCapture(4, 2).file_bytes);
  w.chosen = {QString::fromStdString(first), QString::fromStdString(second), QString::fromStdString(third)};
  user::Key(*w.window, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(w.Counter(), "#1 / 12");
  ASSERT_EQ(w.WaitForPasses(3).size(), 3u);  // the load made while it was off is not there

  ASSERT_TRUE(w.Choose("MnuPasses"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Dialog() != nullptr && w.Dialog()->isVisible(); }, 5000));
  QTableWidget* table = w.Dialog()->Table();
  ASSERT_EQ(table->rowCount(), 3);
  QHeaderView* header = table->horizontalHeader();
  user::Click(header->viewport(), {}, {header->sectionViewportPosition(4) + header->sectionSize(4) / 2, 5});
  ASSERT_EQ(table->item(0, 4)->text(), "3");  // by records: second, third, first
  w.ClickRow(0);
  w.ClickRow(2, Qt::ControlModifier);
  user::Click(w.Dialog()->findChild<QPushButton*>("LoadPasses"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Counter() == "#1 / 8"; }, 10'000)) << w.Counter().toStdString();
  EXPECT_EQ(w.Dialog(), nullptr);
  const RecordStore& shown = w.window->Session().Store();
  ExpectSameRecord(shown, 1, StoreOf(first), 1);
  ExpectSameRecord(shown, 8, StoreOf(second), 3);
  EXPECT_EQ(w.Status().toStdString(), w.ArchivePath() + ": 2 passes");

  // Exports are named after the archive and never replace it. (Without a
  // window manager nobody gives the window back the keys when a dialog closes.)
  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  user::Key(*w.window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(w.Status().toStdString(), w.dir.PathOf("station.csv") + " has been written");

  user::Key(*w.window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Counter() == "#1 / 12"; }, 10'000)) << w.Counter().toStdString();
  ExpectSameRecord(w.window->Session().Store(), 12, StoreOf(third), 4);
  EXPECT_EQ(w.Status().toStdString(), w.ArchivePath() + ": the whole mission");
}

// A time range typed into the dialog loads its frames; one that is no time
// is said in the dialog, which stays open.
TEST(ArchiveWindow, LoadsATimeRangeAndSaysWhatIsNoTime) {
  ArchiveWindow w("ARCHIVE_LOADS = yes\n");
  w.chosen = {QString::fromStdString(w.dir.Write("first.kss", PassCapture(5, 0).file_bytes)),
              QString::fromStdString(w.dir.Write("second.kss", PassCapture(3, 1).file_bytes))};
  user::Key(*w.window, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(w.WaitForPasses(2).size(), 2u);

  user::Key(*w.window, Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Dialog() != nullptr && w.Dialog()->isVisible(); }, 5000));
  auto* from = w.Dialog()->findChild<QLineEdit*>("RangeFrom");
  auto* to = w.Dialog()->findChild<QLineEdit*>("RangeTo");
  user::Click(from);
  user::Type(*w.Dialog(), "soon");
  user::Click(to);
  user::Type(*w.Dialog(), FormatUtcTime(kFirstPass + kHour + 2000, ' ').c_str());
  user::Click(w.Dialog()->findChild<QPushButton*>("LoadRange"));
  EXPECT_EQ(w.Dialog()->findChild<QLineEdit*>("RangeProblem")->text(),
            "soon is no UTC time such as 2026-12-13 01:00:00Z");

  user::Click(from, {}, {2, from->height() / 2});
  user::Key(*w.Dialog(), Qt::Key_A, Qt::ControlModifier);
  user::Type(*w.Dialog(), FormatUtcTime(kFirstPass + 2000, ' ').c_str());
  user::Click(w.Dialog()->findChild<QPushButton*>("LoadRange"));
  // The first pass from its second record on, and the second's first two records.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Counter() == "#1 / 6"; }, 10'000)) << w.Counter().toStdString();
}

// The window's live run adds every frame to the archive as it arrives.
TEST(ArchiveWindow, ALiveRunAddsEveryFrameAsItArrives) {
  QTcpServer tnc;
  ASSERT_TRUE(tnc.listen(QHostAddress::LocalHost));
  ArchiveWindow w("STATION = DK0XY\n");
  w.window->SetTncChooser([&](const TncAddress&, const QString&) {
    TncAddress address;
    address.port = tnc.serverPort();
    return std::optional<TncAddress>(address);
  });
  user::Key(*w.window, Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tnc.hasPendingConnections(); }, 10'000));
  QTcpSocket* peer = tnc.nextPendingConnection();
  const std::string pass = GenerateCapture({.housekeeping_frames = 4, .seed = 3}).file_bytes;
  peer->write(pass.data(), static_cast<qint64>(pass.size()));
  peer->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Counter() == "#4 / 4"; }, 10'000)) << w.Counter().toStdString();

  // Read while the run goes on: each frame was committed as it came.
  const std::vector<Pass> passes = w.WaitForPasses(1);
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_EQ(passes[0].frames, 8);
  EXPECT_EQ(passes[0].stations, std::vector<std::string>{"DK0XY"});
  EXPECT_EQ(passes[0].sources, std::vector<std::string>{FrameSourceName(FrameSource::kLiveRun)});
  ASSERT_TRUE(user::ChooseMenuCommand(*w.window, Qt::Key_L, w.window->findChild<QMenu*>("MnuLive"),
                                      w.Action("MnuDisconnectTnc")));
  EXPECT_EQ(w.Status(), "Disconnected");
}

// Six frames from a SatNOGS DB played on a loopback port, fetched through a
// server error into the archive; the status line ends with the counts, and
// a token the DB refuses is said without the token.
TEST(ArchiveWindow, FetchesFromTheSatnogsDbIntoTheArchive) {
  const GeneratedCapture capture =
      GenerateCapture({.housekeeping_frames = 6, .experiments_per_housekeeping = 0, .seed = 4});
  std::vector<QJsonValue> items;
  for (int i = static_cast<int>(capture.frames.size()) - 1; i >= 0; --i) {
    const auto& frame = capture.frames[static_cast<std::size_t>(i)];
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())).toHex();
    items.push_back(QJsonObject{{"frame", QString::fromLatin1(hex)},
                                {"timestamp", QString::fromStdString(FormatUtcTime(kFirstPass + i * 60'000))},
                                {"observer", "ann"},
                                {"station_id", 7}});
  }
  peers::SatnogsDbServer server(kDbToken, "99999", items, 4);
  ASSERT_TRUE(server.IsListening());
  const std::string settings = "NORAD_ID = 99999\nSATNOGS_DB_URL = " + server.Url().toStdString() + "\n";
  ArchiveWindow w(settings + "SATNOGS_DB_TOKEN = " + kDbToken + "\n");
  server.SetFaults({peers::SatnogsDbFault::kNone, peers::SatnogsDbFault::kServerError});

  ASSERT_TRUE(w.Choose("MnuFetchSatnogsDb"));
  EXPECT_FALSE(w.Action("MnuFetchSatnogsDb")->isEnabled());
  const QString fetched = "6 frames fetched in 2 pages: 6 frames added, 0 already there, 0 without a time";
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Status() == fetched; }, 30'000)) << w.Status().toStdString();
  EXPECT_TRUE(w.Action("MnuFetchSatnogsDb")->isEnabled());
  ASSERT_EQ(w.WaitForPasses(1).size(), 1u);
  EXPECT_EQ(w.WaitForPasses(1)[0].records, 6);

  w.dir.Write("conf.ini", settings + "SATNOGS_DB_TOKEN = wrong0123456789\n");
  ASSERT_TRUE(w.Choose("MnuFetchSatnogsDb"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.Action("MnuFetchSatnogsDb")->isEnabled(); }, 30'000));
  EXPECT_TRUE(w.Status().contains("401")) << w.Status().toStdString();
  EXPECT_TRUE(w.Status().endsWith("0 frames fetched in 0 pages: 0 frames added, 0 already there, 0 without a time"))
      << w.Status().toStdString();
  EXPECT_FALSE(w.Status().contains("wrong0123456789"));
  EXPECT_FALSE(w.Status().contains(kDbToken));
}

}  // namespace
}  // namespace zk5
