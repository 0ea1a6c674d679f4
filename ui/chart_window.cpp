/*
 * Builds a chart window from an existing HistoryChart. The window holds a row of channel boxes
 * with the mode check, a HistoryChart placed in a window of its own below them, and a copy of the
 * source chart's view. Refill is the one path that charts. It runs on a box choice, a click on the
 * mode check and a switched axis, and it reads the channels from the boxes, so the boxes must
 * exist before TakeOverView calls it.
 */
#include "ui/chart_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace zk5 {
namespace {

// The item of a chooser after the first that charts nothing.
constexpr int kNoChannel = -1;
const QSize kFirstSize(900, 420);

}  // namespace

QString ChannelTitle(const AnalysisChannels& channels, int channel) {
  const QString name = QString::fromStdString(channels.Name(channel));
  const std::string unit = channels.Unit(channel);
  return unit.empty() ? name : QString("%1 (%2)").arg(name, QString::fromStdString(unit));
}

ChartWindow::ChartWindow(QWidget* owner, ChartSources sources, const HistoryChart& from)
    : QWidget(owner, Qt::Window), sources_(std::move(sources)) {
  setObjectName("ChartWindow");
  // Closing the window deletes it, together with the chart it owns.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kFirstSize);
  chart_ = new HistoryChart(this, sources_.decimal_separator, ChartPlacement::kOwnWindow);
  BuildChoosers(from.Channels());
  auto* top_row = new QHBoxLayout;
  for (QComboBox* chooser : choosers_) top_row->addWidget(chooser);
  top_row->addStretch();
  top_row->addWidget(chart_->ModeCheck());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top_row);
  layout->addWidget(chart_->Plot(), 1);
  connect(chart_, &HistoryChart::CheckClicked, this, &ChartWindow::Refill);
  connect(chart_, &HistoryChart::AxisSwitched, this, &ChartWindow::Refill);
  connect(chart_, &HistoryChart::Saved, this, &ChartWindow::Saved);
  // This comes after the boxes are built and the chart is connected, since the Refill inside it
  // reads the boxes.
  TakeOverView(from);
  for (QComboBox* chooser : choosers_) {
    // activated fires only on a user's choice, not on the setCurrentIndex calls made in
    // BuildChoosers.
    connect(chooser, &QComboBox::activated, this, &ChartWindow::Refill);
  }
}

// The first chooser offers every channel the chart can chart, the others
// "(none)" first; each starts on the chart's channel of its place.
void ChartWindow::BuildChoosers(const std::vector<int>& channels) {
  for (std::size_t i = 0; i < choosers_.size(); ++i) {
    auto* chooser = new QComboBox(this);
    chooser->setObjectName(QString("ChartChannel%1").arg(i + 1));
    chooser->setMaxVisibleItems(20);
    if (i > 0) chooser->addItem("(none)", kNoChannel);
    for (int channel = 0; channel < sources_.channels.Count(); ++channel) {
      chooser->addItem(ChannelTitle(sources_.channels, channel), channel);
    }
    // A chart of two channels puts boxes 1 and 2 on those channels and every other box on
    // "(none)".
    chooser->setCurrentIndex(chooser->findData(i < channels.size() ? channels[i] : kNoChannel));
    choosers_[i] = chooser;
  }
}

// The mode, axis and range of the chart the window comes from.
void ChartWindow::TakeOverView(const HistoryChart& from) {
  chart_->ModeCheck()->setChecked(from.BarMode());
  {
    // The blocker keeps the action from emitting while its state is copied; the Refill below then
    // charts with the copied state.
    const QSignalBlocker quiet(chart_->TimeAxisAction());
    chart_->TimeAxisAction()->setChecked(from.TimeAxisAction()->isChecked());
  }
  Refill();
  // The range is set after Refill, so the source chart's range is the one left showing.
  chart_->ShowRange(from.VisibleRange());
}

std::vector<int> ChartWindow::ChosenChannels() const {
  std::vector<int> channels;
  for (const QComboBox* chooser : choosers_) {
    const int channel = chooser->currentData().toInt();
    // A channel chosen in two boxes is charted only once: boxes on 3, "(none)" and 3 give {3}.
    const bool charted = std::find(channels.begin(), channels.end(), channel) != channels.end();
    if (channel != kNoChannel && !charted) channels.push_back(channel);
  }
  return channels;
}

void ChartWindow::Refill() {
  const std::vector<int> channels = ChosenChannels();
  // The limit lines shown are those of the first chosen channel.
  chart_->ShowLimits(sources_.limits.Of(channels.front()));
  chart_->ChartChannels(channels, sources_.store, sources_.channels);
  setWindowTitle("Chart: " + chart_->ChartedNames());
}

}  // namespace zk5
