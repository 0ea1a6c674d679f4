#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include "export/csv_table.h"
#include "export/export_path.h"
#include "export/number_format.h"
#include "export/tlm_report.h"
#include "ui/about_box.h"
#include "ui/fonts.h"
#include "ui/history_chart.h"
#include "ui/iv_plot.h"
#include "ui/panel_layout.h"
#include "ui/satellite_artwork.h"
#include "ui/tab_control.h"
#include "ui/value_panel.h"

namespace zk5 {
namespace {

constexpr char kTitle[] = "Zabrel-K5 Telemetry Decoder";
constexpr QSize kClientSize{721, 696};
const QColor kWindowGrey(240, 240, 240);
const QColor kStatusGrey(128, 128, 128);

// While a file loads, pending window events run whenever this much time has
// gone by since they last ran: often enough to keep the window responsive,
// rarely enough that a load of many small frames does not pay for a pass each.
constexpr qint64 kEventPassIntervalMs = 8;
// What files change in the window is shown at most this often during a
// batch: a refresh and its drawing cost a few milliseconds each time.
constexpr qint64 kBatchRefreshIntervalMs = 16;
// A load or an export that has run this long shows how far it has come after
// the path in the status line; shorter work shows nothing extra.
constexpr qint64 kProgressDelayMs = 500;
constexpr std::string_view kProgressSeparator = "  ";

// The export commands, by their object names.
constexpr const char* kExportCommands[] = {"WriteCSVFile", "WriteTLMFile"};

// Frames with their caption set into the top border line.
constexpr char kFrameStyle[] =
    "QGroupBox { border: 1px solid rgb(190, 190, 190); border-radius: 2px; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }";

QString FromLocalPath(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

QStringList DialogChoice(QWidget* parent, CaptureKind kind) {
  const QString filter = kind == CaptureKind::kKiss ? "KISS Files (*.kss);;Text Files (*.txt);;All Files (*)"
                                                    : "Text Files (*.txt);;All Files (*)";
  return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
}

QLineEdit* MakeBottomText(QWidget* parent, const char* name, QRect geometry, const QColor& text) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(geometry);
  box->setReadOnly(true);
  box->setFrame(false);
  box->setFocusPolicy(Qt::NoFocus);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, kWindowGrey);
  palette.setColor(QPalette::Text, text);
  box->setPalette(palette);
  return box;
}

}  // namespace

MainWindow::MainWindow(const QString& program_dir) : decimal_separator_(LocaleDecimalSeparator()) {
  setObjectName("Form1");
  setWindowTitle(kTitle);
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kWindowGrey);
  palette.setColor(QPalette::Button, kWindowGrey);
  setPalette(palette);

  choose_files_ = [this](CaptureKind kind) { return DialogChoice(this, kind); };
  BuildMenus();
  BuildClientArea();
  PrepareSnapshot(QFile::encodeName(program_dir).toStdString());
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  move(screen.center() - QPoint(kClientSize.width() / 2, kClientSize.height() / 2));
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("MnuFile");
  open_kiss_ =
      file->addAction("Open Kissfile", QKeySequence::Open, this, [this] { LoadCaptureFiles(CaptureKind::kKiss); });
  open_kiss_->setObjectName("MnuOpenKissfile");
  open_text_ = file->addAction("Open TextFile", this, [this] { LoadCaptureFiles(CaptureKind::kHexText); });
  open_text_->setObjectName("MenuFileOpen");
  QAction* exit = file->addAction("Exit", QKeySequence::Quit, this, &MainWindow::Exit);
  exit->setObjectName("MenuFileExit");

  QMenu* tlm = menuBar()->addMenu("TLM File");
  tlm->setObjectName("MnuSettings");
  tlm->addAction("Write CSV File", this, &MainWindow::ExportCsv)->setObjectName("WriteCSVFile");
  tlm->addAction("Write TLM File", this, &MainWindow::ExportTlm)->setObjectName("WriteTLMFile");

  QAction* info = menuBar()->addAction("Info", this, &MainWindow::ShowAboutBox);
  info->setObjectName("MnuInfo");
}

void MainWindow::BuildClientArea() {
  auto* client = new QWidget(this);
  client->setFixedSize(kClientSize);

  setCentralWidget(client);

  QStringList captions;
  for (std::string_view caption : kTabCaptions) captions << QString::fromUtf8(caption.data(), caption.size());
  tabs_ = new TabControl(captions, {705, 337}, client);
  tabs_->setObjectName("SSTab1");
  tabs_->move(8, 8);
  tabs_->setStyleSheet(kFrameStyle);
  panel_ = new ValuePanel([this](int tab) { return tabs_->Page(tab); }, client);
  panel_->SetOptionChecked(1, true);
  connect(panel_, &ValuePanel::ChannelClicked, this, &MainWindow::SelectChannel);

  chart_frame_ = new QGroupBox(client);
  chart_frame_->setObjectName("Frame1");
  chart_frame_->setGeometry(8, 352, 705, 305);
  chart_frame_->setFont(SansFont(9.75, true));
  chart_frame_->setStyleSheet(kFrameStyle);
  chart_ = new HistoryChart(chart_frame_);
  connect(chart_, &HistoryChart::CheckClicked, this, [this] { ChartChannelHistory(selected_channel_); });

  iv_plot_ = new IvPlot(tabs_->Page(kIvTab), decimal_separator_);
  connect(iv_plot_, &IvPlot::PanelClicked, this, &MainWindow::RedrawIvPlot);

  snapshot_button_ = new QPushButton("S", client);
  snapshot_button_->setObjectName("Command1");
  snapshot_button_->setGeometry(8, 664, 33, 21);
  connect(snapshot_button_, &QPushButton::clicked, this, &MainWindow::SaveSnapshot);

  status_line_ = MakeBottomText(client, "Text4", {48, 664, 497, 19}, kStatusGrey);
  record_counter_ = MakeBottomText(client, "Text2", {552, 664, 65, 19}, palette().color(QPalette::WindowText));
  record_counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  navigation_ = new QScrollBar(Qt::Horizontal, client);
  navigation_->setObjectName("HScroll1");
  navigation_->setGeometry(624, 664, 89, 25);
  navigation_->setRange(1, 1);
  navigation_->setSingleStep(1);
  navigation_->setPageStep(1);
  navigation_->setEnabled(false);
  connect(navigation_, &QScrollBar::valueChanged, this, &MainWindow::ShowCurrentRecord);
}

int MainWindow::CurrentRecord() const { return navigation_->value(); }

void MainWindow::LoadCaptureFiles(CaptureKind kind) {
  if (Working()) return;
  panel_->ApplyChannelTable();
  panel_->ClearValues();
  session_.Store().ResetRecordStore();

  const QStringList chosen = choose_files_(kind);
  if (!chosen.isEmpty()) file_list_ = chosen;

  std::vector<std::string> paths;
  for (const QString& path : file_list_) paths.push_back(QFile::encodeName(path).toStdString());
  frame_log_.Clear();
  loading_ = true;
  load_progress_.emplace(paths);
  BeginWork([this] { return status_text_ + std::string(kProgressSeparator) + load_progress_->Text(); });
  const BatchOutcome outcome = session_.LoadCaptureBatch(kind, paths, *this);
  ShowPendingChanges();
  loading_ = false;
  EndWork();
  if (!outcome.unopened.empty()) ShowStatus(outcome.unopened.back() + " could not be opened");
}

void MainWindow::FileStarted(const std::string& path) {
  load_progress_->FileStarted();
  pending_status_ = path;
  PassPendingEvents();
}

// Nothing is painted between two event passes, so what a file changes in the
// window (its name in the status line, the refresh after it) waits for an
// event pass, at most one every kBatchRefreshIntervalMs, or for the end of the
// batch: a batch of many small files updates the window about as often as a
// screen shows a new frame, not once per file.
void MainWindow::PassPendingEvents() {
  if (since_event_pass_.isValid() && since_event_pass_.elapsed() < kEventPassIntervalMs) return;
  if (!since_refresh_.isValid() || since_refresh_.elapsed() >= kBatchRefreshIntervalMs) {
    ShowPendingChanges();
    ShowProgress();
  }
  QCoreApplication::processEvents();
  since_event_pass_.start();
}

void MainWindow::ShowPendingChanges() {
  since_refresh_.start();
  if (pending_status_) ShowStatus(*std::exchange(pending_status_, std::nullopt));
  if (lowest_count_since_refresh_) RefreshAfterLoad();
}

void MainWindow::KissFrameAccepted(int count, std::span<const std::uint8_t> ax25) { frame_log_.Add(count, ax25); }

// The refresh after a file waits for the next event pass; the smallest count
// a file left behind is kept so the navigation position falls as far as it
// would have with a refresh after every file.
void MainWindow::FileFinished() {
  const int count = std::max(session_.Store().RecordCount(), 1);
  lowest_count_since_refresh_ = std::min(lowest_count_since_refresh_.value_or(count), count);
}

void MainWindow::RefreshAfterLoad() {
  const int count = session_.Store().RecordCount();
  // With no record the navigation has nothing to move over: it stays at 1
  // and disabled, rather than running from 1 down to 0.
  navigation_->setEnabled(count > 0);
  if (lowest_count_since_refresh_) {
    const QSignalBlocker quiet(navigation_);
    navigation_->setMaximum(*std::exchange(lowest_count_since_refresh_, std::nullopt));
  }
  navigation_->setMaximum(std::max(count, 1));
  SelectChannel(1);
  ShowCurrentRecord();
}

void MainWindow::SelectChannel(int channel) {
  selected_channel_ = channel;
  const QString name = panel_->NameText(channel);
  const QString unit = panel_->UnitText(channel);
  chart_frame_->setTitle(unit.isEmpty() ? name : QString("%1 (%2)").arg(name, unit));
  panel_->Highlight(channel);
  ChartChannelHistory(channel);
}

void MainWindow::ChartChannelHistory(int channel) { chart_->ChartChannelHistory(channel, session_.Store()); }

void MainWindow::RedrawIvPlot() { iv_plot_->RedrawIvPlot(session_.Store().RecordAt(CurrentRecord())); }

void MainWindow::ShowCurrentRecord() {
  record_counter_->setText(QString("#%1 / %2").arg(CurrentRecord()).arg(session_.Store().RecordCount()));
  ShowRecordValues(CurrentRecord());
  RedrawIvPlot();
}

void MainWindow::ShowRecordValues(int record) {
  if (const TelemetryRecord* values = session_.Store().RecordAt(record))
    panel_->ShowValues(*values, decimal_separator_);
}

// The table is written with the same event passes as a load, so the window
// stays responsive; closing it stops the export and keeps an earlier file.
void MainWindow::ExportCsv() {
  if (Working()) return;
  exporting_ = true;
  records_written_ = 0;
  const std::string path = ExportPath(session_.InputPath(), ".csv");
  BeginWork([this, path] {
    return path + std::string(kProgressSeparator) + RecordShareText(records_written_, records_to_write_);
  });
  const std::string status =
      ExportCsvTable(session_.InputPath(), panel_->Names(), session_.Store(), decimal_separator_, *this);
  exporting_ = false;
  EndWork();
  ShowStatus(status);
}

void MainWindow::RecordsWritten(int written, int total) {
  records_written_ = written;
  records_to_write_ = total;
  PassPendingEvents();
}

void MainWindow::ExportTlm() {
  if (Working()) return;
  ShowStatus(ExportTlmReport(session_.InputPath(), panel_->Rows()));
}

void MainWindow::BeginWork(std::function<std::string()> progress_text) {
  SetWorkCommandsEnabled(false);
  SetBusy(true);
  progress_text_ = std::move(progress_text);
  since_work_start_.start();
  since_event_pass_.invalidate();  // a load's first file name shows at once
  since_refresh_.invalidate();
}

// The progress gives way to the status line's usual text.
void MainWindow::EndWork() {
  progress_text_ = nullptr;
  ShowStatus(status_text_);
  SetWorkCommandsEnabled(true);
  SetBusy(false);
}

// No load or export may start while one runs.
void MainWindow::SetWorkCommandsEnabled(bool enabled) {
  open_kiss_->setEnabled(enabled);
  open_text_->setEnabled(enabled);
  for (const char* name : kExportCommands) menuBar()->findChild<QAction*>(name)->setEnabled(enabled);
}

void MainWindow::ShowProgress() {
  if (!progress_text_ || since_work_start_.elapsed() < kProgressDelayMs) return;
  status_line_->setText(FromLocalPath(progress_text_()));
}

void MainWindow::ShowAboutBox() {
  if (!about_box_) about_box_ = new AboutBox(this);
  about_box_->show();
  about_box_->raise();
  about_box_->activateWindow();
}

void MainWindow::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void MainWindow::ShowStatus(const std::string& text) {
  status_text_ = text;
  status_line_->setText(FromLocalPath(text));
}

void MainWindow::Exit() {
  stop_requested_ = true;
  QApplication::closeAllWindows();
  QApplication::quit();
}

void MainWindow::PrepareSnapshot(const std::string& program_dir) {
  snapshot_settings_ = DefaultSnapshotSettings(program_dir);
  ReadConfiguration(program_dir, snapshot_settings_);
  snapshot_button_->setVisible(snapshot_settings_.button_shown);
}

void MainWindow::SizeSnapshotCanvas() { snapshot_canvas_ = QPixmap(centralWidget()->size()); }

void MainWindow::SetSnapshotHiddenControlsVisible(bool visible) {
  chart_->RefillCheck()->setVisible(visible);
  snapshot_button_->setVisible(visible && snapshot_settings_.button_shown);
}

void MainWindow::SaveSnapshot() {
  SetSnapshotHiddenControlsVisible(false);
  QCoreApplication::processEvents();
  snapshot_canvas_ = centralWidget()->grab(QRect(QPoint(0, 0), snapshot_canvas_.size()));
  const SnapshotPaths paths = SnapshotPathsFor(snapshot_settings_.image_path, session_.InputPath());
  const bool saved = snapshot_canvas_.save(FromLocalPath(paths.bmp), "BMP");
  ShowStatus(paths.bmp + (saved ? " saved" : " could not be saved"));
  SetSnapshotHiddenControlsVisible(true);
  if (!saved) return;

  QStringList arguments;
  for (const std::string& argument : ConverterArguments(paths.bmp)) arguments << FromLocalPath(argument);
  if (!QProcess::startDetached(kConverterProgram, arguments)) {
    QMessageBox::information(this, "Error", "nconvert.exe not found");
    return;
  }
  ShowStatus(paths.png + " converted and saved");
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (snapshot_canvas_.isNull()) SizeSnapshotCanvas();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the window ends the program, also in the middle of a load or an
  // export (which then leaves an earlier file of its name as it was).
  stop_requested_ = true;
  if (about_box_) about_box_->close();
  event->accept();
}

}  // namespace zk5
