#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "archive/pass_choice.h"
#include "core/record_search.h"
#include "export/csv_table.h"
#include "export/number_format.h"
#include "export/tlm_report.h"
#include "input/configuration_file.h"
#include "settings/archive_settings.h"
#include "settings/archive_station_setting.h"
#include "settings/capture_folder_setting.h"
#include "settings/conf_ini_path.h"
#include "settings/satnogs_db_settings.h"
#include "settings/tnc_link_settings.h"
#include "ui/about_box.h"
#include "ui/alarm_dialog.h"
#include "ui/alarm_table_model.h"
#include "ui/archive_adding.h"
#include "ui/archive_fetch.h"
#include "ui/bottom_row.h"
#include "ui/capture_dialog.h"
#include "ui/chart_window.h"
#include "ui/colors.h"
#include "ui/figures_panel.h"
#include "ui/file_forwarding.h"
#include "ui/fonts.h"
#include "ui/forwarding_dialog.h"
#include "ui/go_to_record_dialog.h"
#include "ui/history_chart.h"
#include "ui/iv_plot.h"
#include "ui/live_reception.h"
#include "ui/message_dialog.h"
#include "ui/panel_layout.h"
#include "ui/passes_dialog.h"
#include "ui/publishing_dialog.h"
#include "ui/satellite_artwork.h"
#include "ui/snapshot_conversion.h"
#include "ui/spoken_texts.h"
#include "ui/status_line.h"
#include "ui/tab_control.h"
#include "ui/tnc_dialog.h"
#include "ui/value_panel.h"
#include "ui/xy_plot_window.h"

namespace zk5 {
namespace {

constexpr char kTitle[] = "Zabrel-K5 Telemetry Decoder";
constexpr QSize kClientSize{721, 696};
const QColor kStatusGrey(128, 128, 128);

// Frames with their caption set into the top border line.
constexpr char kFrameStyle[] =
    "QGroupBox { border: 1px solid rgb(190, 190, 190); border-radius: 2px; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }";

QString FromLocalPath(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// The local files among what is dragged or dropped.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

std::vector<std::string> LocalPaths(const QStringList& files) {
  std::vector<std::string> paths;
  for (const QString& file : files) paths.push_back(QFile::encodeName(file).toStdString());
  return paths;
}

// True when any of the files holds bytes, so that a load of them which found
// no record read something that was not what the user took it for.
bool AnyFileHoldsBytes(const std::vector<std::string>& paths) {
  return std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0;
  });
}

std::string NoFramesFoundText(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::kKiss:
      return "no Zabrel-K5 frames found: is it a hex-text capture?";
    case CaptureKind::kHexText:
      return "no Zabrel-K5 frames found: is it a KISS capture?";
    case CaptureKind::kSatnogs:
      break;
  }
  return "no Zabrel-K5 frames found: is it a SatNOGS export of Zabrel-K5's frames?";
}

// A load of files that hold no byte at all says so, rather than naming them as
// if they had been read.
std::string EmptyFilesText(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return paths.front() + " is empty";
  return "all " + std::to_string(paths.size()) + " files are empty";
}

// "#4 / 100", or "no records" where there is none to count.
QString RecordCounterText(int record, int count) {
  if (count == 0) return "no records";
  return QString("#%1 / %2").arg(record).arg(count);
}

// Record `record` of the store, or nothing where the store has no such record.
std::optional<TelemetryRecord> RecordOrNothing(const RecordStore& store, int record) {
  if (!store.HasRecord(record)) return std::nullopt;
  return store.RecordAt(record);
}

// The reception time of a record as the time box shows it, or nothing.
QString RecordTimeText(const TelemetryRecord* record) {
  if (record == nullptr || !record->HasReceptionTime()) return {};
  return QString::fromStdString(FormatUtcTime(record->received_ms, ' '));
}

template <class Box>
Box* MakeBottomText(QWidget* parent, const char* name, QRect geometry, const QColor& text) {
  auto* box = new Box(parent);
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

// "3 alarms", or nothing while every alarm is acknowledged.
QString AlarmCountText(int unacknowledged) {
  if (unacknowledged == 0) return {};
  return unacknowledged == 1 ? QString("1 alarm") : QString("%1 alarms").arg(unacknowledged);
}

QColor AlarmCountBackground(std::optional<LimitLevel> worst) {
  return worst ? LimitColor(*worst).value_or(kWindowGrey) : kWindowGrey;
}

std::string TooManyChannelsText() {
  return "at most " + std::to_string(HistoryChart::kMaxChannels) + " channels on the chart";
}

}  // namespace

MainWindow::MainWindow(const QString& program_dir)
    : program_dir_(QFile::encodeName(program_dir).toStdString()), decimal_separator_(LocaleDecimalSeparator()) {
  setObjectName("DecoderWindow");
  setWindowTitle(kTitle);
  setWindowIcon(ProgramIcon());
  setAcceptDrops(true);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kWindowGrey);
  palette.setColor(QPalette::Button, kWindowGrey);
  setPalette(palette);

  choose_files_ = [this](CaptureKind kind) { return ChooseCaptureFiles(this, kind); };
  choose_tnc_ = [this](const TncAddress& last, const QString& folder) { return AskForTnc(last, folder, this); };
  choose_forwarding_ = [this](const ForwardingChoice& current) { return AskForForwarding(current, this); };
  choose_publishing_ = [this](const MqttChoice& current) { return AskForPublishing(current, this); };
  live_ = new LiveReception(long_work_.Access(), frame_log_, this);
  file_forwarding_ = new FileForwarding(this);
  connect(file_forwarding_, &FileForwarding::StatusChanged, this, [this](const QString& text) { TellStatus(text); });
  connect(live_, &LiveReception::StatusChanged, this, [this](const QString& text) { TellStatus(text); });
  connect(live_, &LiveReception::LiveStateChanged, this, [this](const QString& state, const QString& full_text) {
    ShowInStatusBox(StatusRow(), live_state_, state);
    live_state_->setToolTip(full_text);
  });
  connect(live_, &LiveReception::RecordsChanged, this, &MainWindow::ShowArrivedRecords);
  connect(live_, &LiveReception::RunEnded, this, [this] {
    KeepDerivedColumnsUpTo(session_.Store().RecordCount());
    DecideAlarmsUpTo(session_.Store().RecordCount());
    ShowAlarms();
  });
  alarm_model_ = new AlarmTableModel(alarms_, decimal_separator_, this);
  connect(alarm_model_, &AlarmTableModel::Acknowledged, this, &MainWindow::ShowAlarmCount);
  archive_adding_ = new ArchiveAdding(this);
  connect(archive_adding_, &ArchiveAdding::NotAdded, this, [this](const QString& problem) { TellStatus(problem); });
  archive_fetch_ = new ArchiveFetch(this);
  connect(archive_fetch_, &ArchiveFetch::Progress, this,
          [this](const QString& text) { status_line_->ShowMessage(text); });
  connect(archive_fetch_, &ArchiveFetch::Finished, this, [this](const QString& text) {
    ShowStatus(QFile::encodeName(text).toStdString());
    UpdateCommands();
  });
  const std::vector<std::string> derived_problems = ReadDerivedChannels();
  BuildClientArea();
  BuildMenus();
  BuildKeyboardShortcuts();
  PrepareSnapshot(program_dir_);
  TellFileProblems("derived.ini", derived_problems);
  ReadLimits();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  move(screen.center() - QPoint(kClientSize.width() / 2, kClientSize.height() / 2));
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("MnuFile");
  open_kiss_ =
      file->addAction("Open Kissfile", QKeySequence::Open, this, [this] { LoadCaptureFiles(CaptureKind::kKiss); });
  open_kiss_->setObjectName("MnuOpenKissfile");
  open_text_ = file->addAction("Open TextFile", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this,
                               [this] { LoadCaptureFiles(CaptureKind::kHexText); });
  open_text_->setObjectName("MenuFileOpen");  // an older form's name, which tests find the command by
  open_satnogs_ = file->addAction("Open SatNOGS Export", this, [this] { LoadCaptureFiles(CaptureKind::kSatnogs); });
  open_satnogs_->setObjectName("MnuOpenSatnogs");
  file->addAction("Go to record...", QKeySequence(Qt::CTRL | Qt::Key_G), this, &MainWindow::AskForRecord)
      ->setObjectName("MnuGoToRecord");
  file->addAction("Messages...", QKeySequence(Qt::CTRL | Qt::Key_M), this, &MainWindow::ShowMessageHistory)
      ->setObjectName("MnuMessages");
  file->addAction("Alarm Log...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this, &MainWindow::ShowAlarmLog)
      ->setObjectName("MnuAlarmLog");
  QAction* exit = file->addAction("Exit", QKeySequence::Quit, this, &MainWindow::Exit);
  exit->setObjectName("MenuFileExit");

  QMenu* tlm = menuBar()->addMenu("&TLM File");
  tlm->setObjectName("MnuSettings");  // an older form's name, which tests find the menu by
  write_csv_ = tlm->addAction("Write CSV File", QKeySequence::Save, this, &MainWindow::ExportCsv);
  write_csv_->setObjectName("WriteCSVFile");
  write_csv_times_ = tlm->addAction("Write CSV File with Times", this, &MainWindow::ExportCsvWithTimes);
  write_csv_times_->setObjectName("WriteCSVFileWithTimes");
  write_tlm_ = tlm->addAction("Write TLM File", QKeySequence(Qt::CTRL | Qt::Key_T), this, &MainWindow::ExportTlm);
  write_tlm_->setObjectName("WriteTLMFile");
  tlm->addSeparator();
  snapshot_action_ =
      tlm->addAction("Save Snapshot", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, &MainWindow::SaveSnapshot);
  snapshot_action_->setObjectName("MnuSnapshot");

  QMenu* live = menuBar()->addMenu("&Live");
  live->setObjectName("MnuLive");
  connect_tnc_ =
      live->addAction("Connect to TNC...", QKeySequence(Qt::CTRL | Qt::Key_L), this, &MainWindow::ConnectToTnc);
  connect_tnc_->setObjectName("MnuConnectTnc");
  disconnect_tnc_ = live->addAction("Disconnect", this, &MainWindow::DisconnectTnc);
  disconnect_tnc_->setObjectName("MnuDisconnectTnc");
  disconnect_tnc_->setEnabled(false);
  live->addSeparator();
  live->addAction("Forwarding...", this, &MainWindow::ChooseForwarding)->setObjectName("MnuForwarding");
  live->addAction("Publishing...", this, &MainWindow::ChoosePublishing)->setObjectName("MnuPublishing");
  forward_file_ = live->addAction("Forward Frames of This File", this, &MainWindow::ForwardFramesOfThisFile);
  forward_file_->setObjectName("MnuForwardFile");

  BuildArchiveMenu();

  QAction* info = menuBar()->addAction("&Info", this, &MainWindow::ShowAboutBox);
  info->setObjectName("MnuInfo");
}

void MainWindow::BuildArchiveMenu() {
  QMenu* archive = menuBar()->addMenu("&Archive");
  archive->setObjectName("MnuArchive");
  const ArchiveSettings settings = CurrentArchiveSettings();
  AddArchiveSwitch(archive, "Archive Live Runs", "MnuArchiveLive", ArchiveSwitch::kLiveRuns, settings.live_runs);
  AddArchiveSwitch(archive, "Archive Loaded Files", "MnuArchiveLoads", ArchiveSwitch::kLoadedFiles,
                   settings.loaded_files);
  archive->addSeparator();
  passes_ = archive->addAction("Passes...", QKeySequence(Qt::CTRL | Qt::Key_P), this, &MainWindow::ChoosePasses);
  passes_->setObjectName("MnuPasses");
  whole_mission_ = archive->addAction("Whole Mission", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), this,
                                      &MainWindow::LoadWholeMission);
  whole_mission_->setObjectName("MnuWholeMission");
  archive->addSeparator();
  fetch_ = archive->addAction("Fetch from SatNOGS DB", this, &MainWindow::FetchFromSatnogsDb);
  fetch_->setObjectName("MnuFetchSatnogsDb");
}

void MainWindow::AddArchiveSwitch(QMenu* menu, const char* text, const char* name, ArchiveSwitch which, bool on) {
  QAction* action = menu->addAction(text, this, [this, which](bool checked) { SwitchArchive(which, checked); });
  action->setObjectName(name);
  action->setCheckable(true);
  action->setChecked(on);
}

// Record navigation and tab switching from the keyboard. The shortcuts act
// anywhere in the window except where a text box takes the key for itself
// (the cursor keys, Home and End in a value box move its cursor).
void MainWindow::BuildKeyboardShortcuts() {
  const auto on_key = [this](QKeySequence keys, auto action) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
  };
  on_key(QKeySequence(Qt::Key_Left), [this] { MoveToRecord(CurrentRecord() - 1); });
  on_key(QKeySequence(Qt::Key_Right), [this] { MoveToRecord(CurrentRecord() + 1); });
  on_key(QKeySequence(Qt::Key_PageUp), [this] { MoveToRecord(CurrentRecord() - PageOfRecords()); });
  on_key(QKeySequence(Qt::Key_PageDown), [this] { MoveToRecord(CurrentRecord() + PageOfRecords()); });
  on_key(QKeySequence(Qt::Key_Home), [this] { MoveToRecord(1); });
  on_key(QKeySequence(Qt::Key_End), [this] { MoveToRecord(session_.Store().RecordCount()); });
  on_key(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { StepTab(1); });
  // X reports Ctrl+Shift+Tab as Backtab with Shift held, and Qt matches that
  // key as Ctrl+Shift+Tab; other systems send Ctrl+Shift+Backtab.
  auto* previous_tab = new QShortcut(this);
  previous_tab->setKeys(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
  connect(previous_tab, &QShortcut::activated, this, [this] { StepTab(-1); });
}

void MainWindow::MoveToRecord(int record) {
  if (navigation_->isEnabled()) navigation_->setValue(std::clamp(record, 1, session_.Store().RecordCount()));
}

void MainWindow::AskForRecord() {
  OpenGoToRecordDialog(this, CurrentRecord(), [this](const std::string& text) { GoToRecord(text); });
}

// A record number or a reception time typed by the user: the record it leads
// to is shown, or the status line says why there is none.
void MainWindow::GoToRecord(const std::string& text) {
  const RecordSearch found = FindRecord(session_.Store(), text);
  if (found.record == 0) {
    ShowStatus(found.problem);
    return;
  }
  MoveToRecord(found.record);
}

// Page Up and Page Down move by a tenth of the records, at least one.
int MainWindow::PageOfRecords() const { return std::max(session_.Store().RecordCount() / 10, 1); }

void MainWindow::StepTab(int step) {
  QTabBar* bar = tabs_->Bar();
  bar->setCurrentIndex((bar->currentIndex() + step + bar->count()) % bar->count());
}

void MainWindow::BuildClientArea() {
  auto* client = new QWidget(this);
  client->setFixedSize(kClientSize);

  setCentralWidget(client);

  QStringList captions;
  for (std::string_view caption : kTabCaptions) captions << QString::fromUtf8(caption.data(), caption.size());
  tabs_ = new TabControl(captions, {705, 337}, client);
  tabs_->setObjectName("Tabs");
  tabs_->move(8, 8);
  tabs_->setStyleSheet(kFrameStyle);
  panel_ = new ValuePanel([this](int tab) { return tabs_->Page(tab); }, client);
  panel_->SetOptionChecked(1, true);
  connect(panel_, &ValuePanel::ChannelClicked, this, &MainWindow::SelectChannel);
  connect(panel_, &ValuePanel::ChannelToggled, this, &MainWindow::ToggleChartedChannel);

  chart_frame_ = new QGroupBox(client);
  chart_frame_->setObjectName("Frame1");
  chart_frame_->setGeometry(8, 352, 705, 305);
  chart_frame_->setFont(SansFont(9.75, true));
  chart_frame_->setStyleSheet(kFrameStyle);
  chart_ = new HistoryChart(chart_frame_, decimal_separator_);
  connect(chart_, &HistoryChart::CheckClicked, this, [this] { ChartChannelHistory(); });
  connect(chart_, &HistoryChart::AxisSwitched, this, [this] { ChartChannelHistory(); });
  connect(chart_, &HistoryChart::Saved, this, [this](const QString& status) { ShowStatus(status.toStdString()); });
  connect(chart_, &HistoryChart::NewWindowWanted, this, &MainWindow::OpenChartWindow);
  connect(chart_, &HistoryChart::XyPlotWanted, this, &MainWindow::OpenXyPlot);

  figures_ = new FiguresPanel(tabs_->Page(kFiguresTab), analysis_);
  connect(figures_, &FiguresPanel::ChannelClicked, this, &MainWindow::SelectChannel);
  connect(figures_, &FiguresPanel::ChannelToggled, this, &MainWindow::ToggleChartedChannel);

  iv_plot_ = new IvPlot(tabs_->Page(kIvTab), decimal_separator_);
  connect(iv_plot_, &IvPlot::PanelClicked, this, &MainWindow::RedrawIvPlot);

  snapshot_button_ = new QPushButton("S", client);
  snapshot_button_->setObjectName("Command1");
  snapshot_button_->setGeometry(kSnapshotButtonGeometry);
  snapshot_button_->setToolTip("Save a picture of the window (Ctrl+Shift+S)");
  connect(snapshot_button_, &QPushButton::clicked, this, &MainWindow::SaveSnapshot);
  snapshot_button_->setAccessibleName("save snapshot");

  status_line_ = MakeBottomText<StatusLine>(client, "Text4", kStatusLineGeometry, kStatusGrey);
  status_line_->setAccessibleName("status");
  connect(status_line_, &StatusLine::Clicked, this, &MainWindow::ShowMessageHistory);
  record_counter_ =
      MakeBottomText<QLineEdit>(client, "Text2", kRecordCounterGeometry, palette().color(QPalette::WindowText));
  record_counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MakeSpokenBox(record_counter_, "record counter");
  record_time_ =
      MakeBottomText<QLineEdit>(client, "TextTime", kStatusLineGeometry, palette().color(QPalette::WindowText));
  record_time_->setToolTip("reception time (UTC)");
  record_time_->setAccessibleName(record_time_->toolTip());
  record_time_->setVisible(false);
  live_state_ =
      MakeBottomText<QLineEdit>(client, "TextLive", kStatusLineGeometry, palette().color(QPalette::WindowText));
  live_state_->setAccessibleName("live state");
  live_state_->setVisible(false);
  alarm_count_ =
      MakeBottomText<ClickableBox>(client, "TextAlarms", kStatusLineGeometry, palette().color(QPalette::WindowText));
  alarm_count_->setToolTip("Alarm changes not yet acknowledged; a click opens the alarm log (Ctrl+Shift+A)");
  alarm_count_->setAccessibleName("unacknowledged alarms");
  alarm_count_->setVisible(false);
  connect(alarm_count_, &ClickableBox::Clicked, this, &MainWindow::ShowAlarmLog);

  navigation_ = new QScrollBar(Qt::Horizontal, client);
  navigation_->setObjectName("HScroll1");
  navigation_->setGeometry(kNavigationGeometry);
  navigation_->setRange(1, 1);
  navigation_->setSingleStep(1);
  navigation_->setPageStep(1);
  navigation_->setEnabled(false);
  navigation_->setAccessibleName("record");
  connect(navigation_, &QScrollBar::valueChanged, this, &MainWindow::ShowCurrentRecord);
}

int MainWindow::CurrentRecord() const { return navigation_->value(); }

void MainWindow::LoadCaptureFiles(CaptureKind kind) {
  if (!Commands().start) return;
  StartOverRecords();
  const QStringList chosen = choose_files_(kind);
  if (!chosen.isEmpty()) file_list_ = chosen;
  LoadRuns({{kind, LocalPaths(file_list_)}});
}

// Files given by name alone, on the command line or dropped on the window,
// are loaded as one batch, each as the kind its name tells.
void MainWindow::OpenCaptureFiles(const QStringList& files) {
  if (!Commands().start || files.isEmpty()) return;
  StartOverRecords();
  file_list_ = files;
  LoadRuns(RunsOfTheSameKind(LocalPaths(files)));
}

// A load or a live run starts with an empty store, and with nothing kept
// of the records before.
void MainWindow::StartOverRecords() {
  panel_->ApplyChannelTable();
  panel_->ClearValues();
  session_.StartOver();
  analysis_.ForgetDerivedColumns();
  StartAlarmLog();
  RefillOwnWindows(false);
}

// Loads the runs one after the other into the store, as one batch.
void MainWindow::LoadRuns(const std::vector<CaptureRun>& runs) {
  std::vector<std::string> paths;
  last_kiss_files_.clear();
  for (const CaptureRun& run : runs) {
    paths.insert(paths.end(), run.paths.begin(), run.paths.end());
    if (run.kind == CaptureKind::kKiss)
      last_kiss_files_.insert(last_kiss_files_.end(), run.paths.begin(), run.paths.end());
  }
  frame_log_.Clear();
  const BatchOutcome outcome = long_work_.Load(runs);
  AddLoadToArchive(runs);
  const CaptureKind last_kind = runs.empty() ? CaptureKind::kHexText : runs.back().kind;
  const std::string outcome_text = LoadOutcomeText(last_kind, paths, outcome);
  if (!outcome_text.empty()) ShowStatus(outcome_text);
}

// The files go into the archive behind the load, while the window goes on.
void MainWindow::AddLoadToArchive(const std::vector<CaptureRun>& runs) {
  const std::vector<ConfigurationSetting> settings = ReadConfigurationFile(ConfigurationPath());
  const ArchiveSettings archive = ArchiveSettingsFrom(settings, program_dir_);
  if (!archive.loaded_files || runs.empty()) return;
  archive_adding_->Add(archive.path, ArchiveStationFrom(settings), runs);
}

void MainWindow::SwitchArchive(ArchiveSwitch which, bool on) {
  if (!WriteConfigurationSettings(ConfigurationPath(), ConfigurationOfArchiveSwitch(which, on)))
    ShowStatus(ConfigurationPath() + " could not be written");
}

void MainWindow::ChoosePasses() {
  if (!Commands().start) return;
  const std::string path = CurrentArchiveSettings().path;
  ArchiveError error;
  const std::unique_ptr<Archive> archive = Archive::Open(path, error, ArchiveOpening::kExisting);
  std::vector<Pass> passes;
  if (archive) error = archive->Passes(passes);
  if (error) {
    ShowStatus("the archive " + path + " " + ArchiveErrorText(error));
    return;
  }
  OpenPassesDialog(this, std::move(passes), [this](const ArchiveChoice& choice) { LoadFromArchive(choice); });
}

void MainWindow::LoadWholeMission() { LoadFromArchive(ArchiveChoice::WholeMission()); }

// The archive's frames are read on a helper thread, with a connection of its
// own, into a new store, as one batch: exports and snapshots are named after
// the archive, and never replace it.
void MainWindow::LoadFromArchive(const ArchiveChoice& choice) {
  if (!Commands().start) return;
  const std::string path = CurrentArchiveSettings().path;
  StartOverRecords();
  frame_log_.Clear();
  last_kiss_files_.clear();
  ShowStatus(path + ": " + ChoiceText(choice));
  ArchiveError error;
  long_work_.LoadRead([&](RecordStore& store) {
    const std::unique_ptr<Archive> archive = Archive::Open(path, error, ArchiveOpening::kExisting);
    if (archive) error = ReadChoice(*archive, choice, store);
  });
  session_.SetInputPath(path);
  if (error) {
    ShowStatus("the archive " + path + " " + ArchiveErrorText(error));
  } else if (session_.Store().RecordCount() == 0) {
    ShowStatus(path + ": no records in " + ChoiceText(choice));
  }
}

// The fetch runs on the window's event loop; the status line shows how far
// it has come, then what it fetched and added.
void MainWindow::FetchFromSatnogsDb() {
  if (archive_fetch_->Running()) return;
  const std::vector<ConfigurationSetting> settings = ReadConfigurationFile(ConfigurationPath());
  archive_fetch_->Start(ArchiveSettingsFrom(settings, program_dir_).path,
                        SatnogsDbAccessFrom(settings, SatnogsDbTokenFromEnvironment()));
  UpdateCommands();
}

// What the status line says after a load, when it says more than the path:
// files that could not be opened, no frames found, and of SatNOGS exports
// the duplicates dropped and lines skipped. Empty when there is nothing more.
std::string MainWindow::LoadOutcomeText(CaptureKind kind, const std::vector<std::string>& paths,
                                        const BatchOutcome& outcome) const {
  if (!outcome.unopened.empty()) return outcome.unopened.back() + " could not be opened";
  if (session_.Store().RecordCount() == 0 && !paths.empty()) {
    return AnyFileHoldsBytes(paths) ? NoFramesFoundText(kind) : EmptyFilesText(paths);
  }
  if (kind == CaptureKind::kSatnogs && !paths.empty()) return paths.back() + ": " + SatnogsCountsText(outcome.satnogs);
  return {};
}

void MainWindow::RefreshAfterLoad(int lowest_count) {
  const int count = session_.Store().RecordCount();
  // With no record the navigation has nothing to move over: it stays at 1
  // and disabled, rather than running from 1 down to 0.
  navigation_->setEnabled(count > 0);
  {
    const QSignalBlocker quiet(navigation_);
    navigation_->setMaximum(lowest_count);
  }
  navigation_->setMaximum(std::max(count, 1));
  SelectChannel(1);
  ShowCurrentRecord();
  RefillOwnWindows(false);
}

void MainWindow::SelectChannel(int channel) {
  charted_channels_ = {channel};
  ShowChartedChannels();
  panel_->SetOptionChecked(channel, true);
}

void MainWindow::ToggleChartedChannel(int channel) {
  const auto charted = std::find(charted_channels_.begin(), charted_channels_.end(), channel);
  if (charted != charted_channels_.end()) {
    if (charted_channels_.size() > 1) charted_channels_.erase(charted);
  } else if (charted_channels_.size() < HistoryChart::kMaxChannels) {
    charted_channels_.push_back(channel);
  } else {
    ShowStatus(TooManyChannelsText());
  }
  ShowChartedChannels();
  // The click itself toggled the button; it shows whether the channel is charted.
  const bool now_charted =
      std::find(charted_channels_.begin(), charted_channels_.end(), channel) != charted_channels_.end();
  panel_->SetOptionChecked(channel, now_charted);
}

// The frame's title and the highlight are the first channel's. The first
// channel's option button stays as it is; those of the channels added to it
// are checked. The refusal of a channel too many goes once there is room.
void MainWindow::ShowChartedChannels() {
  selected_channel_ = charted_channels_.front();
  const QString name = QString::fromStdString(analysis_.Name(selected_channel_));
  const QString unit = QString::fromStdString(analysis_.Unit(selected_channel_));
  chart_frame_->setTitle(unit.isEmpty() ? name : QString("%1 (%2)").arg(name, unit));
  panel_->Highlight(selected_channel_);
  for (auto added = charted_channels_.begin() + 1; added != charted_channels_.end(); ++added) {
    panel_->SetOptionChecked(*added, true);
  }
  figures_->ShowCharted(charted_channels_);
  if (charted_channels_.size() < HistoryChart::kMaxChannels &&
      status_line_->text().toStdString() == TooManyChannelsText())
    ShowStatus({});
  ChartChannelHistory();
}

void MainWindow::ChartChannelHistory() {
  chart_->ShowLimits(limits_.Of(selected_channel_));
  chart_->ChartChannels(charted_channels_, session_.Store(), analysis_);
}

void MainWindow::RedrawIvPlot() {
  const std::optional<TelemetryRecord> record = RecordOrNothing(session_.Store(), CurrentRecord());
  iv_plot_->RedrawIvPlot(record ? &*record : nullptr);
}

void MainWindow::ShowCurrentRecord() {
  const std::optional<TelemetryRecord> record = RecordOrNothing(session_.Store(), CurrentRecord());
  const TelemetryRecord* shown = record ? &*record : nullptr;
  ShowRecordCounter(record_counter_, status_line_, RecordCounterText(CurrentRecord(), session_.Store().RecordCount()));
  SetSpokenValue(record_counter_, SpokenRecordPosition(CurrentRecord(), session_.Store().RecordCount()));
  ShowInStatusBox(StatusRow(), record_time_, RecordTimeText(shown));
  ShowRecordValues(shown);
  iv_plot_->RedrawIvPlot(shown);
}

void MainWindow::ShowRecordValues(const TelemetryRecord* record) {
  if (record) panel_->ShowValues(*record, decimal_separator_);
  if (limits_.Any()) panel_->ShowLimitLevels(LimitLevels(record));
  const std::optional<std::vector<std::optional<double>>> beyond_table =
      record ? std::optional(analysis_.ValuesBeyondTable(*record)) : std::nullopt;
  figures_->ShowValues(beyond_table ? &*beyond_table : nullptr, limits_, decimal_separator_);
}

// Each channel's level in the record; all within when there is no record.
std::array<LimitLevel, kChannelCount> MainWindow::LimitLevels(const TelemetryRecord* record) const {
  std::array<LimitLevel, kChannelCount> levels{};
  if (record == nullptr) return levels;
  for (int c = 0; c < kChannelCount; ++c)
    levels[static_cast<std::size_t>(c)] = limits_.LevelOf(c, record->values[static_cast<std::size_t>(c)]);
  return levels;
}

// derived.ini beside conf.ini; its problems, which the window names once it
// is built.
std::vector<std::string> MainWindow::ReadDerivedChannels() {
  std::vector<std::string> problems;
  std::optional<DerivedChannels> derived = ReadDerivedFile(program_dir_ + "/derived.ini", problems);
  if (derived) analysis_ = AnalysisChannels(std::move(*derived));
  return problems;
}

// limits.ini beside conf.ini, whose lines may name the solar-cell figures
// and derived channels as well; its malformed lines are named once, in the
// status line, and left out.
void MainWindow::ReadLimits() {
  const std::string path = program_dir_ + "/limits.ini";
  limits_ = ReadLimitsFile(path, analysis_.NamesBeyondTable()).value_or(LimitsTable());
  StartAlarmLog();
  TellFileProblems("limits.ini", limits_.problems);
}

void MainWindow::TellFileProblems(const std::string& file, const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  std::string text = file + " ignored ";
  for (std::size_t i = 0; i < problems.size(); ++i) text += (i > 0 ? "; " : "") + problems[i];
  ShowStatus(text);
}

std::string MainWindow::ConfigurationPath() const { return ConfIniPath(program_dir_); }

ArchiveSettings MainWindow::CurrentArchiveSettings() const {
  return ArchiveSettingsFrom(ReadConfigurationFile(ConfigurationPath()), program_dir_);
}

// A live run starts as a load does, with an empty store, and shows the
// packet counter until the user picks another channel.
void MainWindow::ConnectToTnc() {
  if (!Commands().start) return;
  const std::vector<ConfigurationSetting> settings = ReadConfigurationFile(ConfigurationPath());
  const CaptureFolder captures = CaptureFolderFrom(settings, DefaultCaptureFolder());
  const std::optional<TncAddress> address =
      choose_tnc_(TncAddressFrom(settings), QFile::decodeName(captures.path.c_str()));
  if (!address) return;
  WriteConfigurationSettings(ConfigurationPath(), ConfigurationOf(*address));

  StartOverRecords();
  frame_log_.Clear();
  navigation_->setEnabled(false);
  {
    const QSignalBlocker quiet(navigation_);
    navigation_->setRange(1, 1);
  }
  SelectChannel(1);
  ShowCurrentRecord();
  file_forwarding_->Release();  // the live run takes over the forwarding queue
  last_kiss_files_.clear();
  live_->Start(*address, captures.path, ForwardingOfRun(), ArchivingOfRun(), PublishingOfRun());
  UpdateCommands();
  session_.SetInputPath(live_->RecordingPath());
}

// The settings go to conf.ini and apply from the next live run on.
void MainWindow::ChooseForwarding() {
  const std::optional<ForwardingChoice> choice =
      choose_forwarding_(ForwardingChoiceFrom(ReadConfigurationFile(ConfigurationPath())));
  if (!choice) return;
  ShowStatus(WriteConfigurationSettings(ConfigurationPath(), ConfigurationOf(*choice))
                 ? "Forwarding settings saved in conf.ini"
                 : ConfigurationPath() + " could not be written");
}

// The choice goes to conf.ini and applies from the next live run on.
void MainWindow::ChoosePublishing() {
  const std::optional<MqttChoice> choice =
      choose_publishing_(MqttChoiceFrom(ReadConfigurationFile(ConfigurationPath())));
  if (!choice) return;
  ShowStatus(WriteConfigurationSettings(ConfigurationPath(), ConfigurationOf(*choice))
                 ? "Publishing settings saved in conf.ini"
                 : ConfigurationPath() + " could not be written");
}

// Publishing of the live run about to start, when conf.ini asks for it.
std::optional<LiveReception::Publishing> MainWindow::PublishingOfRun() {
  const std::vector<ConfigurationSetting> settings = ReadConfigurationFile(ConfigurationPath());
  const MqttChoice choice = MqttChoiceFrom(settings);
  if (!choice.publish) return std::nullopt;
  return LiveReception::Publishing{MqttTargetFrom(choice.url, settings)};
}

// The frames of the KISS captures loaded last go to the SIDS server of
// conf.ini, whatever its FORWARD choice for live runs says: the user asks.
void MainWindow::ForwardFramesOfThisFile() {
  if (!Commands().start) return;
  if (last_kiss_files_.empty()) {
    ShowStatus("no KISS capture loaded to forward");
    return;
  }
  const ForwardingChoice choice = ForwardingChoiceFrom(ReadConfigurationFile(ConfigurationPath()));
  file_forwarding_->Forward(choice.settings, DefaultSidsQueueFolder(), last_kiss_files_);
}

// Forwarding of the live run about to start, when conf.ini asks for it.
std::optional<LiveReception::Forwarding> MainWindow::ForwardingOfRun() {
  const ForwardingChoice choice = ForwardingChoiceFrom(ReadConfigurationFile(ConfigurationPath()));
  if (!choice.forward) return std::nullopt;
  return LiveReception::Forwarding{choice.settings, DefaultSidsQueueFolder()};
}

// Archiving of the live run about to start, unless the user switched it off.
std::optional<LiveReception::Archiving> MainWindow::ArchivingOfRun() {
  const std::vector<ConfigurationSetting> settings = ReadConfigurationFile(ConfigurationPath());
  const ArchiveSettings archive = ArchiveSettingsFrom(settings, program_dir_);
  if (!archive.live_runs) return std::nullopt;
  return LiveReception::Archiving{archive.path, ArchiveStationFrom(settings)};
}

void MainWindow::DisconnectTnc() {
  live_->Stop();
  UpdateCommands();
}

// New records extend the navigation and the chart. A user on the newest
// record goes on seeing the newest; one who moved back stays where they are.
void MainWindow::ShowArrivedRecords() {
  const int count = session_.Store().RecordCount();
  const bool on_newest = CurrentRecord() >= navigation_->maximum();
  {
    const QSignalBlocker quiet(navigation_);
    navigation_->setMaximum(std::max(count, 1));
    if (on_newest) navigation_->setValue(std::max(count, 1));
  }
  navigation_->setEnabled(count > 0);
  // The newest record is complete only once the next one begins.
  KeepDerivedColumnsUpTo(count - 1);
  ChartChannelHistory();
  ShowCurrentRecord();
  DecideAlarmsUpTo(count - 1);
  ShowAlarms();
  RefillOwnWindows(true);
}

StatusBoxes MainWindow::StatusRow() const {
  return {status_line_, alarm_count_, live_state_, record_time_, record_counter_};
}

void MainWindow::StartAlarmLog() {
  alarms_.StartOver();
  alarm_model_->Reset();
  ShowAlarmCount();
}

void MainWindow::DecideAlarmsUpTo(int last_record) {
  alarms_.DecideRecords(session_.Store(), last_record, std::numeric_limits<int>::max());
}

void MainWindow::KeepDerivedColumnsUpTo(int last_record) {
  analysis_.KeepDerivedColumns(session_.Store(), last_record, std::numeric_limits<int>::max());
}

// A million records take longer than an event pass should wait: their
// derived values are worked out, then their alarms decided, a slice at a
// time.
bool MainWindow::FinishLoadStep() {
  constexpr int kDerivedSliceRecords = 32768;
  constexpr int kAlarmSliceRecords = 1024;
  const int last = session_.Store().RecordCount();
  if (analysis_.KeepDerivedColumns(session_.Store(), last, kDerivedSliceRecords)) return true;
  alarms_.DecideRecords(session_.Store(), last, kAlarmSliceRecords);
  ShowAlarms();
  return alarms_.DecidedRecords() < last;
}

void MainWindow::ShowAlarms() {
  alarm_model_->Added();
  ShowAlarmCount();
}

void MainWindow::ShowAlarmCount() {
  QPalette palette = alarm_count_->palette();
  palette.setColor(QPalette::Base, AlarmCountBackground(alarms_.WorstUnacknowledged()));
  alarm_count_->setPalette(palette);
  ShowInStatusBox(StatusRow(), alarm_count_, AlarmCountText(alarms_.UnacknowledgedCount()));
}

void MainWindow::ShowAlarmLog() {
  if (!alarm_dialog_) alarm_dialog_ = new AlarmDialog(*alarm_model_, this);
  alarm_dialog_->show();
  alarm_dialog_->raise();
  alarm_dialog_->activateWindow();
}

ChartWindow* MainWindow::OpenChartWindow() {
  auto* window = new ChartWindow(this, {session_.Store(), analysis_, limits_, decimal_separator_}, *chart_);
  connect(window, &ChartWindow::Saved, this, [this](const QString& status) { ShowStatus(status.toStdString()); });
  chart_windows_.emplace_back(window);
  window->show();
  return window;
}

XyPlotWindow* MainWindow::OpenXyPlot() {
  const int x = charted_channels_.front();
  const int y = charted_channels_.size() > 1 ? charted_channels_[1] : AnalysisChannels::kFirstFigure;
  auto* window = new XyPlotWindow(this, session_.Store(), analysis_, x, y, decimal_separator_);
  connect(window, &XyPlotWindow::Saved, this, [this](const QString& status) { ShowStatus(status.toStdString()); });
  xy_windows_.emplace_back(window);
  window->show();
  return window;
}

// The chart windows and X-Y plots still open take the records the store now
// holds; `records_added` when it only gained records since the last refill.
void MainWindow::RefillOwnWindows(bool records_added) {
  std::erase_if(chart_windows_, [](const QPointer<ChartWindow>& window) { return window.isNull(); });
  std::erase_if(xy_windows_, [](const QPointer<XyPlotWindow>& window) { return window.isNull(); });
  for (ChartWindow* window : chart_windows_) window->Refill();
  for (XyPlotWindow* window : xy_windows_) window->Refill(records_added);
}

// The table, with or without times, is written with the same event passes as
// a load, so the window stays responsive; closing it stops the export and
// keeps an earlier file.
void MainWindow::ExportCsv() { WriteCsvExport(TimeColumn::kWithout); }

void MainWindow::ExportCsvWithTimes() { WriteCsvExport(TimeColumn::kWith); }

void MainWindow::WriteCsvExport(TimeColumn times) {
  if (!Commands().export_records) return;
  ShowStatus(long_work_.ExportCsv(ExportSourceOfLoad(), panel_->Names(), decimal_separator_, times).StatusText());
}

void MainWindow::ExportTlm() {
  if (!Commands().export_records) return;
  ShowStatus(ExportTlmReport(ExportSourceOfLoad(), panel_->Rows()).StatusText());
}

void MainWindow::UpdateCommands() {
  const CommandStates commands = Commands();
  for (QAction* start : {open_kiss_, open_text_, open_satnogs_, connect_tnc_, forward_file_, passes_, whole_mission_}) {
    start->setEnabled(commands.start);
  }
  fetch_->setEnabled(!archive_fetch_->Running());
  for (QAction* write : {write_csv_, write_csv_times_, write_tlm_}) write->setEnabled(commands.export_records);
  disconnect_tnc_->setEnabled(commands.disconnect);
}

void MainWindow::ShowProgress(const std::string& text) { status_line_->ShowMessage(FromLocalPath(text)); }

void MainWindow::ShowAboutBox() {
  if (!about_box_) about_box_ = new AboutBox(this);
  about_box_->show();
  about_box_->raise();
  about_box_->activateWindow();
}

void MainWindow::ShowStatus(const std::string& text) {
  status_text_ = text;
  TellStatus(FromLocalPath(text));
}

void MainWindow::TellStatus(const QString& text) {
  status_line_->ShowMessage(text);
  messages_.Add(QDateTime::currentMSecsSinceEpoch(), text.toStdString());
  if (message_dialog_) message_dialog_->ShowMessages(QString::fromStdString(messages_.Text()));
}

void MainWindow::ShowMessageHistory() {
  if (!message_dialog_) message_dialog_ = new MessageDialog(this);
  message_dialog_->ShowMessages(QString::fromStdString(messages_.Text()));
  message_dialog_->show();
  message_dialog_->raise();
  message_dialog_->activateWindow();
}

void MainWindow::Exit() {
  long_work_.RequestStop();
  QApplication::closeAllWindows();
  QApplication::quit();
}

void MainWindow::PrepareSnapshot(const std::string& program_dir) {
  snapshot_settings_ =
      SnapshotSettingsFrom(ReadConfigurationFile(ConfIniPath(program_dir)), DefaultSnapshotSettings(program_dir));
  snapshot_button_->setVisible(snapshot_settings_.button_shown);
  snapshot_action_->setVisible(snapshot_settings_.button_shown);
}

void MainWindow::SizeSnapshotCanvas() { snapshot_canvas_ = QPixmap(centralWidget()->size()); }

void MainWindow::SetSnapshotHiddenControlsVisible(bool visible) {
  chart_->RefillCheck()->setVisible(visible);
  snapshot_button_->setVisible(visible && snapshot_settings_.button_shown);
}

// The snapshot's file is named after the capture; before any capture there
// is neither a name nor anything worth saving.
void MainWindow::SaveSnapshot() {
  if (session_.InputPath().empty()) {
    ShowStatus("nothing loaded: no snapshot saved");
    return;
  }
  SetSnapshotHiddenControlsVisible(false);
  QCoreApplication::processEvents();
  snapshot_canvas_ = centralWidget()->grab(QRect(QPoint(0, 0), snapshot_canvas_.size()));
  const SnapshotPaths paths = SnapshotPathsFor(snapshot_settings_.image_path, session_.InputPath());
  const bool saved = snapshot_canvas_.save(FromLocalPath(paths.bmp), "BMP");
  ShowStatus(paths.bmp + (saved ? " saved" : " could not be saved"));
  SetSnapshotHiddenControlsVisible(true);
  if (!saved) return;

  // The converter runs on its own; the status line tells its outcome when it ends.
  const bool started = SnapshotConversion::Start(this, paths, conversion_time_limit_ms_, [this, paths](bool converted) {
    ShowStatus(paths.png + (converted ? " converted and saved" : " could not be converted"));
  });
  if (!started) QMessageBox::information(this, "Error", "nconvert.exe not found");
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (snapshot_canvas_.isNull()) SizeSnapshotCanvas();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (Commands().start && !LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Dropped files are a batch load of them. It starts once the drop has been
// answered, so the program they were dragged from is not held up.
void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  event->acceptProposedAction();
  QTimer::singleShot(0, this, [this, files] { OpenCaptureFiles(files); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the window ends the program, also in the middle of a load or an
  // export (which then leaves an earlier file of its name as it was).
  long_work_.RequestStop();
  if (about_box_) about_box_->close();
  if (message_dialog_) message_dialog_->close();
  if (alarm_dialog_) alarm_dialog_->close();
  for (ChartWindow* window : chart_windows_) {
    if (window != nullptr) window->close();
  }
  for (XyPlotWindow* window : xy_windows_) {
    if (window != nullptr) window->close();
  }
  event->accept();
}

}  // namespace zk5
