#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "core/analysis_channels.h"
#include "core/record_store.h"
#include "ui/chart_saving.h"
#include "ui/xy_plot.h"

class QComboBox;
class QLabel;
class QMenu;

namespace zk5 {

// The X-Y plot in a resizable window of its own: any channel, solar-cell
// figure or derived channel (the X and Y boxes) against any other, a point
// for each record where both have a value, coloured by time. Its context
// menu saves the plot as PNG or PDF and copies it.
class XyPlotWindow : public QWidget {
  Q_OBJECT
 public:
  // Opens on `x_channel` and `y_channel`; the store and the channels outlive
  // the window.
  XyPlotWindow(QWidget* owner, const RecordStore& store, AnalysisChannels& channels, int x_channel, int y_channel,
               std::string decimal_separator);

  // Plots the records as the store now holds them; a view the user zoomed
  // or panned stays, an unzoomed one shows every point. With
  // `records_added`, the store only gained records since the last refill
  // (a live run): the points of the records complete then are kept.
  void Refill(bool records_added);

  XyPlot& Plot() const { return *plot_; }
  QComboBox* XChooser() const { return x_chooser_; }
  QComboBox* YChooser() const { return y_chooser_; }
  ChartSaving& Saving() const { return *saving_; }
  QMenu* ContextMenu() const { return menu_; }

 signals:
  // What the main window's status line is to say of a save or copy.
  void Saved(const QString& status);

 private:
  QComboBox* ChannelChooser(const char* name, int channel);
  void BuildMenu();
  void ChannelsChosen();
  void ShowPoints(bool keep_zoom);
  void ShowPointCount();
  std::string VisibleCsv() const;
  QString Title() const;

  const RecordStore& store_;
  AnalysisChannels& channels_;
  std::string decimal_separator_;
  // The records whose points were complete at the last refill: the newest
  // one may still gain an experiment frame.
  int complete_records_ = 0;
  QComboBox* x_chooser_;
  QComboBox* y_chooser_;
  QLabel* count_label_;
  XyPlot* plot_;
  QMenu* menu_ = nullptr;
  ChartSaving* saving_ = nullptr;
};

}  // namespace zk5
