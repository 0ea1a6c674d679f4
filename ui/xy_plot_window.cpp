#include "ui/xy_plot_window.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <string>

#include "ui/chart_window.h"

namespace zk5 {
namespace {

const QSize kFirstSize(760, 560);

}  // namespace

XyPlotWindow::XyPlotWindow(QWidget* owner, const RecordStore& store, AnalysisChannels& channels, int x_channel,
                           int y_channel)
    : QWidget(owner, Qt::Window), store_(store), channels_(channels) {
  setObjectName("XyPlotWindow");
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
  connect(chooser, &QComboBox::activated, this, &XyPlotWindow::ChannelsChosen);
  return chooser;
}

// Saving as PNG or PDF and copying; the data of a scatter has no CSV of the
// history chart's form, so that action is not offered.
void XyPlotWindow::BuildMenu() {
  menu_ = new QMenu(plot_);
  menu_->setObjectName("XyPlotMenu");
  saving_ = new ChartSaving(
      plot_, menu_, [] { return true; }, [] { return std::string(); }, [this] { return Title(); });
  saving_->SaveCsvAction()->setVisible(false);
  connect(saving_, &ChartSaving::Saved, this, &XyPlotWindow::Saved);
  plot_->OnMenuRequested([this](QPoint at) { menu_->popup(plot_->mapToGlobal(at)); });
}

void XyPlotWindow::Refill() { ShowPoints(true); }

void XyPlotWindow::ChannelsChosen() { ShowPoints(false); }

void XyPlotWindow::ShowPoints(bool keep_zoom) {
  const int x = x_chooser_->currentData().toInt();
  const int y = y_chooser_->currentData().toInt();
  plot_->xAxis->setLabel(ChannelTitle(channels_, x));
  plot_->yAxis->setLabel(ChannelTitle(channels_, y));
  XyPoints points = XyPointsOf(channels_, x, y, store_);
  count_label_->setText(QString("%1 of %2 records have both values").arg(points.size()).arg(store_.RecordCount()));
  plot_->ShowPoints(std::move(points), keep_zoom);
  setWindowTitle("X-Y Plot: " + Title());
}

// "Pmax (W) against TFSC temp (C)": the y channel against the x channel.
QString XyPlotWindow::Title() const {
  return QString("%1 against %2").arg(y_chooser_->currentText(), x_chooser_->currentText());
}

}  // namespace zk5
