/*
 * A window that plots one chosen channel against another from the record store and keeps the plot
 * current as records arrive. The constructor builds the two channel boxes, the count label and the
 * plot, then the context menu, and finally shows every point. Choosing a channel recomputes all
 * points and resets the view. Refill either adds the points of new records or falls back to a full
 * recompute. ShowPoints and Refill share complete_records_, which says where the next
 * added-records refill starts.
 */
#include "ui/xy_plot_window.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "export/chart_csv.h"
#include "ui/chart_window.h"

namespace zk5 {
namespace {

const QSize kFirstSize(760, 560);

}  // namespace

XyPlotWindow::XyPlotWindow(QWidget* owner, const RecordStore& store, AnalysisChannels& channels, int x_channel,
                           int y_channel, std::string decimal_separator)
    : QWidget(owner, Qt::Window), store_(store), channels_(channels), decimal_separator_(std::move(decimal_separator)) {
  setObjectName("XyPlotWindow");
  // Closing the window deletes it together with its child widgets.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kFirstSize);
  x_chooser_ = ChannelChooser("XyChannelX", x_channel);
  y_chooser_ = ChannelChooser("XyChannelY", y_channel);
  count_label_ = new QLabel(this);
  count_label_->setObjectName("XyPointCount");
  plot_ = new XyPlot(this);
  auto* top_row = new QHBoxLayout;
  top_row->addWidget(new QLabel("X:", this));
  top_row->addWidget(x_chooser_);
  top_row->addWidget(new QLabel("Y:", this));
  top_row->addWidget(y_chooser_);
  top_row->addStretch();
  top_row->addWidget(count_label_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top_row);
  layout->addWidget(plot_, 1);
  // BuildMenu needs plot_ to exist and ShowPoints needs both choosers, hence this order.
  BuildMenu();
  ShowPoints(false);
}

// Every channel, figure and derived channel, named with its unit.
QComboBox* XyPlotWindow::ChannelChooser(const char* name, int channel) {
  auto* chooser = new QComboBox(this);
  chooser->setObjectName(name);
  chooser->setMaxVisibleItems(20);
  for (int c = 0; c < channels_.Count(); ++c) chooser->addItem(ChannelTitle(channels_, c), c);
  chooser->setCurrentIndex(chooser->findData(channel));
  // activated fires only on a user's choice, so the setCurrentIndex above does not trigger a
  // redraw.
  connect(chooser, &QComboBox::activated, this, &XyPlotWindow::ChannelsChosen);
  return chooser;
}

// Saving as PNG, PDF or the points in view as CSV, and copying.
void XyPlotWindow::BuildMenu() {
  menu_ = new QMenu(plot_);
  menu_->setObjectName("XyPlotMenu");
  saving_ = new ChartSaving(
      plot_, menu_, [] { return true; }, [this] { return VisibleCsv(); }, [this] { return Title(); });
  connect(saving_, &ChartSaving::Saved, this, &XyPlotWindow::Saved);
  // The plot reports the click in its own coordinates, so it is mapped to the screen before the
  // menu pops up there.
  plot_->OnMenuRequested([this](QPoint at) { menu_->popup(plot_->mapToGlobal(at)); });
}

// Arriving records cost their own points, not all points again: at a
// million records that is the difference between a frame and several.
void XyPlotWindow::Refill(bool records_added) {
  // Records up to complete_records_ already have final points, so only the newest record seen
  // before and the ones after it are recomputed: with 9 complete records, first is 10.
  const int first = complete_records_ + 1;
  // If the store now holds fewer than first - 1 records, or the plot refuses the points, every
  // point is recomputed instead, with the zoom kept.
  const bool added = records_added && first <= store_.RecordCount() + 1 &&
                     plot_->ShowPointsFrom(first, XyPointsOf(channels_, x_chooser_->currentData().toInt(),
                                                             y_chooser_->currentData().toInt(), store_, first));
  if (!added) {
    ShowPoints(true);
    return;
  }
  // The newest record counts as incomplete, so 10 records leave 9 complete and the next refill
  // starts at record 10; an empty store leaves 0.
  complete_records_ = std::max(store_.RecordCount() - 1, 0);
  ShowPointCount();
}

// A new pair of channels drops any zoom, so every point is shown.
void XyPlotWindow::ChannelsChosen() { ShowPoints(false); }

void XyPlotWindow::ShowPoints(bool keep_zoom) {
  const int x = x_chooser_->currentData().toInt();
  const int y = y_chooser_->currentData().toInt();
  plot_->xAxis->setLabel(ChannelTitle(channels_, x));
  plot_->yAxis->setLabel(ChannelTitle(channels_, y));
  plot_->ShowPoints(XyPointsOf(channels_, x, y, store_), keep_zoom);
  complete_records_ = std::max(store_.RecordCount() - 1, 0);
  ShowPointCount();
  setWindowTitle("X-Y Plot: " + Title());
}

void XyPlotWindow::ShowPointCount() {
  count_label_->setText(
      QString("%1 of %2 records have both values").arg(plot_->Scatter().Points().size()).arg(store_.RecordCount()));
}

// The points in view, with the names of the two channels.
std::string XyPlotWindow::VisibleCsv() const {
  const QCPRange x = plot_->xAxis->range();
  const QCPRange y = plot_->yAxis->range();
  return XyViewCsv(plot_->Scatter().Points(), {x.lower, x.upper, y.lower, y.upper},
                   channels_.Name(x_chooser_->currentData().toInt()), channels_.Name(y_chooser_->currentData().toInt()),
                   store_, decimal_separator_);
}

// "Pmax (W) against TFSC temp (C)": the y channel against the x channel.
QString XyPlotWindow::Title() const {
  return QString("%1 against %2").arg(y_chooser_->currentText(), x_chooser_->currentText());
}

}  // namespace zk5
