#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis_channels.h"
#include "core/channel_limits.h"
#include "core/message_history.h"
#include "export/csv_table.h"
#include "input/telemetry_session.h"
#include "settings/archive_settings.h"
#include "settings/forwarding_settings.h"
#include "settings/mqtt_settings.h"
#include "settings/snapshot_settings.h"
#include "ui/alarm_history.h"
#include "ui/bottom_row.h"
#include "ui/frame_log.h"
#include "ui/live_reception.h"
#include "ui/long_work.h"
#include "ui/snapshot_conversion.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

namespace zk5 {

class AboutBox;
class AlarmDialog;
class AlarmTableModel;
class ClickableBox;
class ArchiveAdding;
class ArchiveFetch;
struct ArchiveChoice;
class FiguresPanel;
class ChartWindow;
class HistoryChart;
class IvPlot;
class MessageDialog;
class FileForwarding;
class LiveReception;
class StatusLine;
class TabControl;
class ValuePanel;
class XyPlotWindow;

// The decoder's window: menus, the value panel on three tabs, the
// IV-curve tab, the channel history chart, and the bottom row with the
// snapshot button, status line, record counter and navigation. It owns the
// session whose records it shows, loaded from capture files, a live run or
// the station's archive; its loads and CSV exports run as LongWork,
// which it shows and whose rules decide the commands it offers.
class MainWindow : public QMainWindow, private LongWork::View {
  Q_OBJECT
 public:
  // Answers the file dialog: the paths chosen, in order, or none when the
  // dialog was cancelled.
  using FileChooser = std::function<QStringList(CaptureKind)>;
  // Answers the TNC dialog, given the last TNC and the capture folder:
  // the TNC to connect to, or none when the dialog was cancelled.
  using TncChooser = std::function<std::optional<TncAddress>(const TncAddress&, const QString&)>;
  // Answers the forwarding dialog, given the choice conf.ini holds: the new
  // choice, or none when the dialog was cancelled.
  using ForwardingChooser = std::function<std::optional<ForwardingChoice>(const ForwardingChoice&)>;

  // `program_dir` holds conf.ini and is where snapshots go by default.
  explicit MainWindow(const QString& program_dir = QCoreApplication::applicationDirPath());
  ~MainWindow() override;

  // Tests stand in for the user at the file dialog, shorten the time a
  // snapshot's converter may take, and the time long work runs before it
  // shows its progress.
  void SetFileChooser(FileChooser chooser) { choose_files_ = std::move(chooser); }
  void SetTncChooser(TncChooser chooser) { choose_tnc_ = std::move(chooser); }
  void SetForwardingChooser(ForwardingChooser chooser) { choose_forwarding_ = std::move(chooser); }
  // Answers the publishing dialog, given the choice conf.ini holds: the new
  // choice, or nullopt when cancelled.
  using PublishingChooser = std::function<std::optional<MqttChoice>(const MqttChoice&)>;
  void SetPublishingChooser(PublishingChooser chooser) { choose_publishing_ = std::move(chooser); }
  void SetConversionTimeLimit(int milliseconds) { conversion_time_limit_ms_ = milliseconds; }
  void SetProgressDelay(int milliseconds) { long_work_.SetProgressDelay(milliseconds); }

  const TelemetrySession& Session() const { return session_; }
  const FrameLog& KissFrameLog() const { return frame_log_; }
  const QStringList& FileList() const { return file_list_; }
  int SelectedChannel() const { return selected_channel_; }
  int CurrentRecord() const;

  void LoadCaptureFiles(CaptureKind kind);
  void OpenCaptureFiles(const QStringList& files);
  // Charts the channel alone and highlights it: a channel of the table, a
  // solar-cell figure or a derived channel (AnalysisChannels' numbers).
  void SelectChannel(int channel);
  // Adds the channel to the chart, or takes it off while others stay; a
  // channel beyond HistoryChart::kMaxChannels is refused in the status line.
  void ToggleChartedChannel(int channel);
  const std::vector<int>& ChartedChannels() const { return charted_channels_; }
  // The channels the window charts: the table's, the solar-cell figures and
  // those of derived.ini beside conf.ini.
  const AnalysisChannels& Channels() const { return analysis_; }
  void ShowCurrentRecord();
  void ShowRecordValues(const TelemetryRecord* record);
  // Charts the charted channels, with the first channel's limits.
  void ChartChannelHistory();
  // The charted channels in a chart window of their own, and the X-Y plot
  // of the first charted channel against the second (or the first
  // solar-cell figure); both follow the records as the chart does.
  ChartWindow* OpenChartWindow();
  XyPlotWindow* OpenXyPlot();
  void RedrawIvPlot();
  void ConnectToTnc();
  void DisconnectTnc();
  void ForwardFramesOfThisFile();
  void ExportCsv();
  void ExportCsvWithTimes();
  void ExportTlm();
  void SaveSnapshot();
  // The archive: switched on, what the window loads and receives is added to it.
  void SwitchArchive(ArchiveSwitch which, bool on);
  void ChoosePasses();
  void LoadWholeMission();
  void LoadFromArchive(const ArchiveChoice& choice);
  void FetchFromSatnogsDb();
  // The status messages of the session, oldest first, each with its UTC time.
  void ShowMessageHistory();
  // The alarm changes of the records loaded or received, newest first.
  void ShowAlarmLog();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowChartedChannels();
  // LongWork::View
  const std::string& StatusText() const override { return status_text_; }
  void ShowStatus(const std::string& text) override;
  void ShowProgress(const std::string& text) override;
  // Shows a status message and keeps it in the message history.
  void TellStatus(const QString& text);
  void RefreshAfterLoad(int lowest_count) override;
  void UpdateCommands() override;
  bool FinishLoadStep() override;

  CommandStates Commands() const { return long_work_.Commands(live_->Running()); }
  void WriteCsvExport(TimeColumn times);
  ExportSource ExportSourceOfLoad() const { return {session_.InputPath(), session_.BatchFiles()}; }
  std::string LoadOutcomeText(CaptureKind kind, const std::vector<std::string>& paths,
                              const BatchOutcome& outcome) const;

  void StartOverRecords();
  void LoadRuns(const std::vector<CaptureRun>& runs);
  void ChooseForwarding();
  std::optional<LiveReception::Forwarding> ForwardingOfRun();
  std::optional<LiveReception::Archiving> ArchivingOfRun();
  void AddLoadToArchive(const std::vector<CaptureRun>& runs);
  void BuildArchiveMenu();
  void AddArchiveSwitch(QMenu* menu, const char* text, const char* name, ArchiveSwitch which, bool on);
  void ChoosePublishing();
  std::optional<LiveReception::Publishing> PublishingOfRun();
  std::string ConfigurationPath() const;
  // The archive and its switch as conf.ini says now.
  ArchiveSettings CurrentArchiveSettings() const;
  std::vector<std::string> ReadDerivedChannels();
  void ReadLimits();
  // Names the problems of a file beside conf.ini once, in the status line.
  void TellFileProblems(const std::string& file, const std::vector<std::string>& problems);
  std::array<LimitLevel, kChannelCount> LimitLevels(const TelemetryRecord* record) const;
  void ShowArrivedRecords();
  void StartAlarmLog();
  void KeepDerivedColumnsUpTo(int last_record);
  void DecideAlarmsUpTo(int last_record);
  void ShowAlarms();
  void ShowAlarmCount();
  StatusBoxes StatusRow() const;
  void RefillOwnWindows(bool records_added);
  void PrepareSnapshot(const std::string& program_dir);
  void SizeSnapshotCanvas();
  void SetSnapshotHiddenControlsVisible(bool visible);
  void BuildMenus();
  void BuildKeyboardShortcuts();
  void MoveToRecord(int record);
  void AskForRecord();
  void GoToRecord(const std::string& text);
  int PageOfRecords() const;
  void StepTab(int step);
  void BuildClientArea();
  void ShowAboutBox();
  void Exit();

  std::string program_dir_;  // holds conf.ini
  TelemetrySession session_;
  std::string decimal_separator_;
  AnalysisChannels analysis_;  // with derived.ini's channels; none when there is no such file
  LimitsTable limits_;         // from limits.ini; none set when there is no such file
  AlarmHistory alarms_{limits_, analysis_};
  FrameLog frame_log_;
  LongWork long_work_{session_, frame_log_, *this};
  QStringList file_list_;
  FileChooser choose_files_;
  TncChooser choose_tnc_;
  ForwardingChooser choose_forwarding_;
  PublishingChooser choose_publishing_;
  int selected_channel_ = 0;  // the first charted channel
  std::vector<int> charted_channels_{0};
  std::string status_text_;  // the status line's text, without any progress after it
  SnapshotSettings snapshot_settings_;
  QPixmap snapshot_canvas_;  // the client area as the last snapshot copied it
  int conversion_time_limit_ms_ = SnapshotConversion::kDefaultTimeLimitMs;

  TabControl* tabs_ = nullptr;
  ValuePanel* panel_ = nullptr;
  FiguresPanel* figures_ = nullptr;
  QGroupBox* chart_frame_ = nullptr;
  HistoryChart* chart_ = nullptr;
  IvPlot* iv_plot_ = nullptr;
  QPushButton* snapshot_button_ = nullptr;
  StatusLine* status_line_ = nullptr;
  QLineEdit* record_counter_ = nullptr;
  QLineEdit* record_time_ = nullptr;
  QLineEdit* live_state_ = nullptr;  // the link and the forwarding of a live run
  ClickableBox* alarm_count_ = nullptr;
  QScrollBar* navigation_ = nullptr;
  QAction* open_kiss_ = nullptr;
  QAction* open_text_ = nullptr;
  QAction* open_satnogs_ = nullptr;
  QAction* write_csv_ = nullptr;
  QAction* write_csv_times_ = nullptr;
  QAction* write_tlm_ = nullptr;
  QAction* snapshot_action_ = nullptr;
  QAction* connect_tnc_ = nullptr;
  QAction* disconnect_tnc_ = nullptr;
  LiveReception* live_ = nullptr;
  FileForwarding* file_forwarding_ = nullptr;
  QAction* forward_file_ = nullptr;
  QAction* passes_ = nullptr;
  QAction* whole_mission_ = nullptr;
  QAction* fetch_ = nullptr;
  ArchiveAdding* archive_adding_ = nullptr;
  ArchiveFetch* archive_fetch_ = nullptr;
  std::vector<std::string> last_kiss_files_;  // of the last load, for forwarding
  QPointer<AboutBox> about_box_;
  MessageHistory messages_;
  QPointer<MessageDialog> message_dialog_;
  AlarmTableModel* alarm_model_ = nullptr;
  QPointer<AlarmDialog> alarm_dialog_;
  std::vector<QPointer<ChartWindow>> chart_windows_;
  std::vector<QPointer<XyPlotWindow>> xy_windows_;
};

}  // namespace zk5
