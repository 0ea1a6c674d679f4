// The chart's menu saves the chart as a picture, copies it, and saves the
// visible records' values as CSV.

#include "ui/chart_saving.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include "export/number_format.h"
#include "tests/input/input_fixtures.h"
#include "tests/ui/user_input.h"
#include "tools/capture_generator.h"
#include "ui/history_chart.h"
#include "ui/main_window.h"

namespace zk5 {
namespace {

using fixtures::TempDir;

// Loads a generated KISS capture of 200 housekeeping frames, then has the chart ask a chooser of
// its own instead of a dialog. That chooser returns whatever target_path and target_size hold at
// the moment, so each test sets those two fields before calling Choose.
struct SavingWindow {
  SavingWindow() {
    const std::string path =
        dir.Write("pass.kss", GenerateCapture({.kind = CaptureKind::kKiss, .housekeeping_frames = 200}).file_bytes);
    window.SetFileChooser([path](CaptureKind) { return QStringList{QString::fromStdString(path)}; });
    window.LoadCaptureFiles(CaptureKind::kKiss);
    user::ShowForInput(window);
    // The offered size is ignored. Each kind asked for is appended to asked in call order, and the
    // tests compare that whole list.
    Chart().Saving().SetChooser([this](ChartFileKind kind, QSize) {
      asked.push_back(kind);
      return std::optional(ChartSaveTarget{target_path, target_size});
    });
  }
  HistoryChart& Chart() { return *window.findChild<HistoryChart*>(); }
  // Opens the chart's menu with a right click and chooses the action.
  void Choose(QAction* action) {
    // The menu appears asynchronously, so the helper polls up to 2000 ms for an active popup.
    // ASSERT_TRUE inside this void helper only leaves Choose; the calling test keeps running.
    user::RightClick(Chart().Plot());
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000));
    // actionGeometry is in the menu's own coordinates, so the click goes to the centre of the
    // action's rectangle within the menu.
    user::Click(menu, {}, menu->actionGeometry(action).center());
    (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000);
  }
  // Status text is read from the tooltip of the control named Text4, not from its displayed text.
  QString Status() const { return window.findChild<QLineEdit*>("Text4")->toolTip(); }

  TempDir dir;
  MainWindow window;
  std::vector<ChartFileKind> asked;
  QString target_path;
  QSize target_size;
};

// One window serves four actions in turn: PNG, then PDF, then PNG into a missing folder, then
// copy. Both the asked list and the status line accumulate across them.
TEST(ChartSaving, SavesThePictureAtTheChosenSizeAndCopiesIt) {
  SavingWindow w;
  w.target_path = QString::fromStdString(w.dir.PathOf("chart.png"));
  w.target_size = QSize(1200, 500);
  w.Choose(w.Chart().Saving().SavePngAction());
  EXPECT_EQ(QImage(w.target_path).size(), QSize(1200, 500));
  EXPECT_EQ(w.Status(), w.target_path + " has been written");

  w.target_path = QString::fromStdString(w.dir.PathOf("chart.pdf"));
  w.Choose(w.Chart().Saving().SavePdfAction());
  QFile pdf(w.target_path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // Only the first five bytes are checked, which is the PDF file signature.
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_EQ(w.asked, (std::vector<ChartFileKind>{ChartFileKind::kPng, ChartFileKind::kPdf}));

  // The temporary directory never holds no/such/folder, so this write fails and gives the
  // could-not-be-written message.
  w.target_path = QString::fromStdString(w.dir.PathOf("no/such/folder/chart.png"));
  w.Choose(w.Chart().Saving().SavePngAction());
  EXPECT_EQ(w.Status(), w.target_path + " could not be written");

  // Clearing first ensures the image checked afterwards comes from this copy.
  QApplication::clipboard()->clear();
  w.Choose(w.Chart().Saving().CopyAction());
  EXPECT_EQ(QApplication::clipboard()->image().size(), w.Chart().Plot()->size());
  EXPECT_EQ(w.Status(), "chart copied");
}

// A name without an extension gets the one of the kind chosen; a name with
// one keeps it.
TEST(ChartSaving, TheChosenKindsExtensionIsAddedToANameWithoutOne) {
  // The last two cases show that a name already holding a dot keeps it as is, even when the text
  // after the dot is not the kind's extension.
  const struct {
    ChartFileKind kind;
    const char* chosen;
    const char* written;
  } cases[] = {
      {ChartFileKind::kPng, "chart", "chart.png"},
      {ChartFileKind::kPdf, "chart", "chart.pdf"},
      {ChartFileKind::kCsv, "range", "range.csv"},
      {ChartFileKind::kPng, "chart.v2.png", "chart.v2.png"},
      {ChartFileKind::kPng, "chart.picture", "chart.picture"},
  };
  SavingWindow w;
  w.target_size = QSize(300, 200);
  for (const auto& test : cases) {
    w.target_path = QString::fromStdString(w.dir.PathOf(test.chosen));
    QAction* action = test.kind == ChartFileKind::kPng   ? w.Chart().Saving().SavePngAction()
                      : test.kind == ChartFileKind::kPdf ? w.Chart().Saving().SavePdfAction()
                                                         : w.Chart().Saving().SaveCsvAction();
    w.Choose(action);
    const QString written = QString::fromStdString(w.dir.PathOf(test.written));
    EXPECT_TRUE(QFile::exists(written)) << test.written;
    EXPECT_EQ(w.Status(), written + " has been written") << test.written;
    // Removing each file keeps a later existence check from being met by an earlier case's output.
    QFile::remove(written);
  }
}

// A malformed size (the dialog's text gave no size) or one too large to make
// is refused with a message, and nothing is written.
TEST(ChartSaving, AMalformedOrHugeSizeIsRefusedWithAMessage) {
  const QSize refused[] = {QSize(), QSize(0, 300), QSize(300, -1), QSize(5001, 300), QSize(20000, 20000)};
  SavingWindow w;
  w.target_path = QString::fromStdString(w.dir.PathOf("chart.png"));
  for (const QSize size : refused) {
    w.target_size = size;
    w.Choose(w.Chart().Saving().SavePngAction());
    // target_path is the same for every case, so finding no file after each refusal shows none of
    // them wrote anything.
    EXPECT_FALSE(QFile::exists(w.target_path)) << size.width() << "x" << size.height();
    EXPECT_EQ(w.Status(), "chart not saved: give the size as WIDTHxHEIGHT, each from 1 to 5000 pixels");
  }
  w.target_size = QSize(5000, 40);
  w.Choose(w.Chart().Saving().SavePngAction());
  EXPECT_EQ(QImage(w.target_path).size(), QSize(5000, 40));
}

TEST(ChartSaving, PictureSizeIsReadFromWidthXHeight) {
  const struct {
    const char* text;
    QSize size;
  } cases[] = {
      {"1200x500", {1200, 500}},
      {" 1200 x 500 ", {1200, 500}},
      {"abc", {}},
      {"1200x", {}},
      {"x500", {}},
      {"1200x500x2", {}},
      {"12.5x40", {}},
      {"", {}},
  };
  // An empty QSize stands for failure: anything other than two whole numbers around a single x,
  // with optional spaces, yields one.
  for (const auto& test : cases) EXPECT_EQ(PictureSizeFromText(test.text), test.size) << test.text;
}

// A saved picture names what it shows: the charted channels and their units
// in a line of their own, centred above the chart. The chart in the window
// stays as it was.
TEST(ChartSaving, TheSavedPictureIsTitledWithTheChartedChannels) {
  SavingWindow w;
  QCustomPlot* plot = w.Chart().Plot();
  const QRect area_before = plot->axisRect()->rect();
  w.target_path = QString::fromStdString(w.dir.PathOf("chart.png"));
  // Saving at the plot's own size lets picture pixels be compared with the title's expected width
  // directly.
  w.target_size = plot->size();
  w.Choose(w.Chart().Saving().SavePngAction());
  const QImage picture(w.target_path);
  ASSERT_EQ(picture.size(), plot->size());

  // The ink of the first line of text from the top.
  const QColor ground = picture.pixelColor(0, 0);
  QRect ink;
  // Rows are scanned from the top, growing ink, until the first row after ink has begun that holds
  // none. Ink thus covers only the first line of text, the title.
  for (int y = 0; y < picture.height() && (ink.isNull() || y <= ink.bottom() + 1); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixelColor(x, y) != ground) ink |= QRect(x, y, 1, 1);
    }
  }
  // The default channel after loading is the packet counter, per the CSV header below. Its title
  // is expected in a bold 9-point font of the plot's family, within 6 pixels of width.
  const QFont title_font(plot->font().family(), 9, QFont::Bold);
  const int title_width = QFontMetrics(title_font).horizontalAdvance("packet counter");
  EXPECT_NEAR(ink.center().x(), picture.width() / 2, 4);
  EXPECT_NEAR(ink.width(), title_width, 6);
  // After saving, the extra title row must be gone: the same axis rectangle and a single layout
  // row.
  EXPECT_EQ(plot->axisRect()->rect(), area_before);
  EXPECT_EQ(plot->plotLayout()->rowCount(), 1);
}

TEST(ChartSaving, SavesTheVisibleRecordsValuesAsCsv) {
  SavingWindow w;
  const RecordStore& store = w.window.Session().Store();
  w.target_path = QString::fromStdString(w.dir.PathOf("range.csv"));
  // Showing 40.5 to 75.5 puts records 41 to 75 in view, the 35 lines expected below.
  w.Chart().ShowRange(QCPRange(40.5, 75.5));
  w.Choose(w.Chart().Saving().SaveCsvAction());
  EXPECT_EQ(w.asked, (std::vector<ChartFileKind>{ChartFileKind::kCsv}));

  // Fields are separated by semicolons and each line ends with a semicolon and CRLF. The generated
  // capture leaves the time column empty.
  std::string expected = "record;time (UTC);packet counter;\r\n";
  for (int r = 41; r <= 75; ++r)
    expected += std::to_string(r) + ";;" + FormatFixed2(store.ValueAt(r, 1), ".") + ";\r\n";
  QFile csv(w.target_path);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(), expected);
  EXPECT_EQ(w.Status(), w.target_path + " has been written");

  w.target_path = QString::fromStdString(w.dir.PathOf("no/such/folder/range.csv"));
  w.Choose(w.Chart().Saving().SaveCsvAction());
  // The failure message must carry a reason after the colon; the following check only requires it
  // to be non-empty.
  EXPECT_TRUE(w.Status().startsWith(w.target_path + " could not be written: ")) << w.Status().toStdString();
  EXPECT_GT(w.Status().size(), (w.target_path + " could not be written: ").size());  // says why
}

}  // namespace
}  // namespace zk5
