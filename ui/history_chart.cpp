#include "ui/history_chart.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSaveFile>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/range_statistics.h"
#include "core/reception_time.h"
#include "export/chart_csv.h"
#include "export/number_format.h"
#include "ui/record_axis_ticker.h"
#include "ui/text_fit.h"

namespace zk5 {
namespace {

// The series setting is the series' pen width in hundredths of a pixel: 1 in
// bar mode, where the bars are drawn without an outline (an antialiased
// outline would hide thin bars and cost a great deal at thousands of bars),
// and 100 in line mode, a line one pixel wide.
constexpr float kBarSeriesSetting = 1;
constexpr float kLineSeriesSetting = 100;

QPen SeriesPen(float setting, const QColor& color) {
  const double width = setting / 100.0;
  return width < 0.5 ? QPen(Qt::NoPen) : QPen(color, width);
}

const QColor kSeriesColor(0, 90, 170);
// The colours of the charted channels, in the order they were added.
const QColor kChannelColors[HistoryChart::kMaxChannels] = {kSeriesColor, QColor(220, 100, 0), QColor(0, 140, 60),
                                                           QColor(160, 40, 160)};
// The dashed lines of a channel's limits.
const QColor kYellowLimitLine(215, 160, 0);
const QColor kRedLimitLine(210, 0, 0);

// Bars that stay cheap to draw however many records there are. While every
// bar is at least a pixel wide they are drawn one by one; once there are more
// bars than pixel columns, each column is filled from 0 to the lowest and
// highest value of the bars that fall into it: the same picture as drawing
// every sub-pixel bar, at a cost set by the chart's width.
class DenseBars : public QCPBars {
 public:
  using QCPBars::QCPBars;

 protected:
  void draw(QCPPainter* painter) override {
    const QCPRange pixels(keyAxis()->coordToPixel(keyAxis()->range().lower),
                          keyAxis()->coordToPixel(keyAxis()->range().upper));
    const int columns = static_cast<int>(pixels.size()) + 1;
    QCPBarsDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    if (end - begin <= columns) {
      QCPBars::draw(painter);
      return;
    }
    // Per column, the span of values from the bars in it, 0 always included
    // (a value that is no number widens nothing). Only the bars in the
    // visible range are visited: a zoomed chart costs what it shows. The bars
    // come in key order, so a column's bars follow one another: its span is
    // kept in registers until the next column begins.
    const auto size = static_cast<std::size_t>(columns);
    std::vector<double> lowest(size, 0);
    std::vector<double> highest(size, 0);
    std::vector<char> used(size, 0);
    int current = -1;
    double low = 0;
    double high = 0;
    const auto close_column = [&] {
      if (current < 0) return;
      const auto c = static_cast<std::size_t>(current);
      lowest[c] = std::min(lowest[c], low);
      highest[c] = std::max(highest[c], high);
      used[c] = 1;
    };
    const QCPRange keys = keyAxis()->range();
    const double columns_per_key = pixels.size() / keys.size();
    for (auto it = begin; it != end; ++it) {
      const int column = static_cast<int>((it->key - keys.lower) * columns_per_key);
      if (column < 0 || column >= columns) continue;
      if (column != current) {
        close_column();
        current = column;
        low = 0;
        high = 0;
      }
      low = std::min(low, it->value);
      high = std::max(high, it->value);
    }
    close_column();
    applyDefaultAntialiasingHint(painter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush());
    for (int column = 0; column < columns; ++column) {
      if (!used[static_cast<std::size_t>(column)]) continue;
      const double top = valueAxis()->coordToPixel(highest[static_cast<std::size_t>(column)]);
      const double bottom = valueAxis()->coordToPixel(lowest[static_cast<std::size_t>(column)]);
      painter->drawRect(QRectF(pixels.lower + column, std::min(top, bottom), 1, std::abs(bottom - top)));
    }
  }
};

// Series keys come in order.
constexpr bool kSorted = true;

// Gives the plottable's data the series' points. Data of as many points is
// overwritten where it lies; other data is replaced by points built as the
// plottable keeps them, which it takes over without a copy (its setData would
// copy each array twice). At a million records either saves tens of
// megabytes and milliseconds.
template <class Container>
void FillData(Container& data, const ChannelSeries& series) {
  const auto count = static_cast<int>(series.size());
  if (data.size() == count) {
    auto point = data.begin();
    for (std::size_t i = 0; i < series.size(); ++i, ++point) {
      point->key = series.KeyOf(i);
      point->value = series.values[i];
    }
    return;
  }
  using Point = typename std::remove_reference_t<decltype(*data.begin())>;
  QVector<Point> points;
  points.reserve(count);
  for (std::size_t i = 0; i < series.size(); ++i) points.append(Point(series.KeyOf(i), series.values[i]));
  data.set(points, kSorted);
}

// Pixels between the end of the plot's axis and the check box beyond it.
constexpr int kAxisEndToCheck = 4;

// How far one wheel step (or key press) zooms: the visible span shrinks to
// this share of itself, or grows by its inverse.
constexpr double kZoomStep = 0.8;
// The fewest records (on the time axis, the smallest gaps) a zoom shows.
constexpr double kNarrowestRecordSpan = 4;
// A key press pans by this share of the visible span.
constexpr double kPanStep = 0.1;
// A mouse moving less than this many pixels while pressed has clicked, not dragged.
constexpr int kDragThreshold = 4;

// The span `range` becomes when zoomed by `factor` around `center`: the point
// at `center` stays where it is.
QCPRange ZoomedAround(const QCPRange& range, double center, double factor) {
  return QCPRange(center - (center - range.lower) * factor, center + (range.upper - center) * factor);
}

// `wanted` moved and cut to lie within `all`, and at least `narrowest` wide.
QCPRange KeptWithin(QCPRange wanted, const QCPRange& all, double narrowest) {
  if (wanted.size() >= all.size()) return all;
  if (wanted.size() < narrowest) wanted = QCPRange(wanted.center() - narrowest / 2, wanted.center() + narrowest / 2);
  if (wanted.lower < all.lower) wanted += all.lower - wanted.lower;
  if (wanted.upper > all.upper) wanted -= wanted.upper - all.upper;
  return wanted;
}

// A plot whose record labels are made for the x axis as laid out. QCustomPlot
// makes the ticks before it lays the plot out; when the layout then moves the
// axis (the value labels beside it grew or shrank), the plot is laid out once
// more, with ticks made for the axis where it now lies.
//
// Its context menu opens on a right click, and on the Menu key and Shift+F10
// while the plot has the focus.
//
// It zooms and pans its x axis within the range of all records: the wheel
// zooms around the pointer (with Shift, the y axis), a left drag pans, a
// right drag or a Ctrl+left drag marks a range to zoom to, a double click
// shows everything again. While it has the focus, + and Up zoom in, - and
// Down zoom out (with Shift, the y axis), Left and Right pan, Home and 0 show
// everything; these keys then go to the chart, not to the window's shortcuts.
class RecordPlot : public QCustomPlot {
 public:
  explicit RecordPlot(QWidget* parent) : QCustomPlot(parent), band_(new QRubberBand(QRubberBand::Rectangle, this)) {
    time_ticker_->setDateTimeSpec(Qt::UTC);
    time_ticker_->setDateTimeFormat("yyyy-MM-dd\nhh:mm:ss");
  }

  // Check2 lies over the plot's bottom-right corner. The axis ends short of
  // it, so that the last bars and their labels stay clear, and no label is
  // placed under it.
  void LabelRecordsClearOf(const QCheckBox* check) {
    const QRect covered(mapFromParent(check->pos()), check->size());
    QMargins margins = axisRect()->minimumMargins();
    margins.setRight(std::max(margins.right(), width() - covered.left() + kAxisEndToCheck));
    axisRect()->setMinimumMargins(margins);
    record_ticker_.reset(new RecordAxisTicker(xAxis, covered));
    xAxis->setTicker(record_ticker_);
  }

  void LabelRecords() { xAxis->setTicker(record_ticker_); }
  void LabelTimes() { xAxis->setTicker(time_ticker_); }

  void OnMenuRequested(std::function<void(QPoint)> open_menu) { open_menu_ = std::move(open_menu); }
  // Called after every change of the visible range by the user.
  void OnViewChanged(std::function<void()> view_changed) { view_changed_ = std::move(view_changed); }
  // Called whenever the plot has been laid out, before it is drawn.
  void OnLaidOut(std::function<void()> laid_out) { laid_out_ = std::move(laid_out); }

  // The x range of all records, and the narrowest range a zoom may reach.
  // The y axis follows the data again.
  void SetWholeRange(const QCPRange& whole, double narrowest) {
    whole_ = whole;
    narrowest_ = narrowest;
    y_zoomed_ = false;
  }
  const QCPRange& WholeRange() const { return whole_; }
  bool ShowsWholeRange() const { return xAxis->range() == whole_; }
  // True once the user zoomed the y axis; it then no longer follows the data.
  bool YZoomed() const { return y_zoomed_; }

  void ShowX(const QCPRange& wanted) {
    xAxis->setRange(KeptWithin(wanted, whole_, narrowest_));
    ViewChanged();
  }
  void ZoomX(double factor, double around_pixel) {
    ShowX(ZoomedAround(xAxis->range(), xAxis->pixelToCoord(around_pixel), factor));
  }
  void ZoomY(double factor, double around_pixel) {
    y_zoomed_ = true;
    for (QCPAxis* axis : axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
      if (axis->visible()) axis->setRange(ZoomedAround(axis->range(), axis->pixelToCoord(around_pixel), factor));
    }
    ViewChanged();
  }
  void ShowEverything() {
    y_zoomed_ = false;
    ShowX(whole_);
  }

 protected:
  void updateLayout() override {
    QCustomPlot::updateLayout();
    if (xAxis->ticker() == record_ticker_ && record_ticker_->MadeFor() != xAxis->axisRect()->rect())
      QCustomPlot::updateLayout();
    if (laid_out_) laid_out_();
  }

  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride && ChartKeyAction(*static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
    return QCustomPlot::event(event);
  }

  // Some platforms follow the Menu key with a context-menu event of their
  // own; the key has opened the menu already, so that event is passed over.
  // A right press may begin a drag, so the menu of a right click opens on
  // the release, when no drag came of it.
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

  void keyPressEvent(QKeyEvent* event) override {
    const bool menu_key = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shift_f10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if ((menu_key || shift_f10) && open_menu_) {
      open_menu_(rect().center());
      return;
    }
    if (const std::function<void()> action = ChartKeyAction(*event)) {
      action();
      return;
    }
    QCustomPlot::keyPressEvent(event);
  }

  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    const double steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
    const double factor = std::pow(kZoomStep, steps);
    const QPointF at = event->position();
    if (event->modifiers() & Qt::ShiftModifier) {
      ZoomY(factor, at.y());
    } else {
      ZoomX(factor, at.x());
    }
    event->accept();
  }

  void mousePressEvent(QMouseEvent* event) override {
    const bool band = event->button() == Qt::RightButton ||
                      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
    gesture_ = band ? Gesture::kBand : event->button() == Qt::LeftButton ? Gesture::kPan : Gesture::kNone;
    pressed_at_ = event->position().toPoint();
    pressed_range_ = xAxis->range();
    dragged_ = false;
    QCustomPlot::mousePressEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    dragged_ = dragged_ || std::abs(at.x() - pressed_at_.x()) >= kDragThreshold;
    if (gesture_ == Gesture::kPan && dragged_) {
      ShowX(pressed_range_ + (pressed_at_.x() - at.x()) * pressed_range_.size() / axisRect()->width());
    } else if (gesture_ == Gesture::kBand && dragged_) {
      const QRect area = axisRect()->rect();
      band_->setGeometry(QRect(QPoint(std::min(at.x(), pressed_at_.x()), area.top()),
                               QPoint(std::max(at.x(), pressed_at_.x()), area.bottom())));
      band_->show();
    }
    QCustomPlot::mouseMoveEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    const Gesture gesture = std::exchange(gesture_, Gesture::kNone);
    band_->hide();
    if (gesture == Gesture::kBand && dragged_) {
      const double from = xAxis->pixelToCoord(pressed_at_.x());
      const double to = xAxis->pixelToCoord(event->position().x());
      ShowX(QCPRange(std::min(from, to), std::max(from, to)));
    } else if (event->button() == Qt::RightButton && !dragged_ && open_menu_) {
      open_menu_(event->position().toPoint());
    }
    QCustomPlot::mouseReleaseEvent(event);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) ShowEverything();
    QCustomPlot::mouseDoubleClickEvent(event);
  }

 private:
  enum class Gesture { kNone, kPan, kBand };

  // What a key does to the chart, or nothing when the key is not the chart's.
  // Shift with Up or Down zooms the y axis ("+" itself may need Shift).
  std::function<void()> ChartKeyAction(const QKeyEvent& key) {
    const QPoint center = axisRect()->rect().center();
    const bool arrow = key.key() == Qt::Key_Up || key.key() == Qt::Key_Down;
    const bool y = arrow && (key.modifiers() & Qt::ShiftModifier);
    const auto zoom = [this, y, center](double factor) -> std::function<void()> {
      return [this, y, center, factor] { y ? ZoomY(factor, center.y()) : ZoomX(factor, center.x()); };
    };
    const auto pan = [this](double share) -> std::function<void()> {
      return [this, share] { ShowX(xAxis->range() + share * xAxis->range().size()); };
    };
    switch (key.key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal:
      case Qt::Key_Up:
        return zoom(kZoomStep);
      case Qt::Key_Minus:
      case Qt::Key_Down:
        return zoom(1 / kZoomStep);
      case Qt::Key_Left:
        return pan(-kPanStep);
      case Qt::Key_Right:
        return pan(kPanStep);
      case Qt::Key_Home:
      case Qt::Key_0:
        return [this] { ShowEverything(); };
      default:
        return {};
    }
  }

  void ViewChanged() {
    if (view_changed_) view_changed_();
    replot(QCustomPlot::rpQueuedReplot);
  }

  QSharedPointer<RecordAxisTicker> record_ticker_;
  QSharedPointer<QCPAxisTickerDateTime> time_ticker_{new QCPAxisTickerDateTime};
  std::function<void(QPoint)> open_menu_;
  std::function<void()> view_changed_;
  std::function<void()> laid_out_;
  QRubberBand* band_;
  QCPRange whole_{0.5, 1.5};
  double narrowest_ = 1;
  bool y_zoomed_ = false;
  Gesture gesture_ = Gesture::kNone;
  QPoint pressed_at_;
  QCPRange pressed_range_;
  bool dragged_ = false;
};

// The smallest gap between neighbouring times, in seconds: bars on a time
// axis are as wide as it allows. One second when there is no gap at all.
double SmallestGap(const std::vector<double>& sorted_keys) {
  double gap = 0;
  for (std::size_t i = 1; i < sorted_keys.size(); ++i) {
    const double step = sorted_keys[i] - sorted_keys[i - 1];
    if (step > 0 && (gap == 0 || step < gap)) gap = step;
  }
  return gap > 0 ? gap : 1;
}

// "#12", and the record's time where it has one: "#12 2026-12-13 01:02:03".
std::string RecordAndTime(int record, const RecordStore& store, bool with_time) {
  std::string text = "#" + std::to_string(record);
  const std::int64_t time = store.ReceivedMsAt(record);
  if (with_time && time != kUnknownTime) text += " " + FormatUtcTime(time, ' ').substr(0, 19);
  return text;
}

// The visible range's statistics in one line, with the times of the minimum
// and maximum where the records have them, or without.
std::string StatisticsLine(const RangeStatistics& stats, const RecordStore& store, const std::string& separator,
                           bool with_times) {
  const auto value = [&separator](double v) { return FormatFixed2(v, separator); };
  return "min " + value(stats.minimum) + " (" + RecordAndTime(stats.minimum_record, store, with_times) + ")   max " +
         value(stats.maximum) + " (" + RecordAndTime(stats.maximum_record, store, with_times) + ")   mean " +
         value(stats.mean) + "   last " + value(stats.last) + "   " + std::to_string(stats.count) + " records";
}

std::string_view UnitOf(int channel) { return ChannelTable[static_cast<std::size_t>(channel)].unit; }

// "bus sys voltage (V)", or the name alone for a channel without a unit.
QString LegendName(int channel) {
  const Channel& row = ChannelTable[static_cast<std::size_t>(channel)];
  const QString name = QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size()));
  if (row.unit.empty()) return name;
  return QString("%1 (%2)").arg(name, QString::fromUtf8(row.unit.data(), static_cast<qsizetype>(row.unit.size())));
}

// The file dialog, and for a picture its size as "WIDTHxHEIGHT" pixels.
std::optional<ChartSaveTarget> AskWhereToSave(QWidget* parent, ChartFileKind kind, QSize current) {
  const char* filter = kind == ChartFileKind::kPng   ? "PNG pictures (*.png)"
                       : kind == ChartFileKind::kPdf ? "PDF documents (*.pdf)"
                                                     : "CSV files (*.csv)";
  const QString path = QFileDialog::getSaveFileName(parent, "Save", QString(), filter);
  if (path.isEmpty()) return std::nullopt;
  if (kind == ChartFileKind::kCsv) return ChartSaveTarget{path, current};
  bool ok = false;
  const QString text = QInputDialog::getText(parent, "Size", "Width x height in pixels:", QLineEdit::Normal,
                                             QString("%1x%2").arg(current.width()).arg(current.height()), &ok);
  const QStringList parts = text.split('x');
  const int width = parts.value(0).trimmed().toInt();
  const int height = parts.value(1).trimmed().toInt();
  if (!ok || parts.size() != 2 || width <= 0 || height <= 0) return std::nullopt;
  return ChartSaveTarget{path, QSize(width, height)};
}

}  // namespace

HistoryChart::HistoryChart(QGroupBox* frame, std::string decimal_separator)
    : QObject(frame), decimal_separator_(std::move(decimal_separator)) {
  auto* plot = new RecordPlot(frame);
  plot_ = plot;
  plot_->setObjectName("MSChart1");
  plot_->setGeometry(8, 16, 689, 281);
  plot_->setToolTip("graphical value");
  plot_->setNoAntialiasingOnDrag(true);
  plot_->setBackground(frame->palette().color(QPalette::Window));
  plot_->setAutoAddPlottableToLegend(false);
  QFont legend_font = plot_->legend->font();
  legend_font.setPointSizeF(7.5);
  plot_->legend->setFont(legend_font);
  plot_->legend->setBrush(QColor(255, 255, 255, 200));

  bars_ = new DenseBars(plot_->xAxis, plot_->yAxis);
  bars_->setAntialiased(false);
  bars_->setBrush(kSeriesColor);
  bars_->setWidth(0.8);
  line_ = plot_->addGraph();
  line_->setAntialiased(false);

  mode_check_ = new QCheckBox("B", frame);
  mode_check_->setObjectName("Check2");
  mode_check_->setGeometry(664, 280, 25, 17);
  mode_check_->setChecked(true);
  refill_check_ = new QCheckBox("B", frame);
  refill_check_->setObjectName("Check1");
  refill_check_->setGeometry(664, 304, 25, 17);
  refill_check_->setChecked(true);
  for (QCheckBox* check : {mode_check_, refill_check_}) {
    check->setStyleSheet("QCheckBox { spacing: 2px; } QCheckBox::indicator { width: 11px; height: 11px; }");
    check->raise();
    connect(check, &QCheckBox::clicked, this, &HistoryChart::CheckClicked);
  }
  plot->LabelRecordsClearOf(mode_check_);

  plot_->setFocusPolicy(Qt::StrongFocus);
  context_menu_ = new QMenu(plot_);
  context_menu_->setObjectName("ChartMenu");
  time_axis_action_ = context_menu_->addAction("Time axis (UTC)");
  time_axis_action_->setObjectName("MnuTimeAxis");
  time_axis_action_->setCheckable(true);
  time_axis_action_->setEnabled(false);
  connect(time_axis_action_, &QAction::toggled, this, &HistoryChart::AxisSwitched);
  BuildSaveActions();
  plot->OnMenuRequested([this](QPoint at) { OpenContextMenu(at); });
  plot->OnViewChanged([this] {
    ShowStatistics();
    FollowVisibleData();
  });
  // The axes of further units narrow the chart only when it is laid out.
  plot->OnLaidOut([this] {
    if (statistics_label_ != nullptr && statistics_label_->visible()) FitStatisticsLine();
  });
  BuildStatisticsLabel();
}

// A small line at the top left of the chart area, over the data on a
// translucent ground, so the caption and the check boxes stay clear.
void HistoryChart::BuildStatisticsLabel() {
  statistics_label_ = new QCPItemText(plot_);
  statistics_label_->setObjectName("ChartStatistics");
  statistics_label_->setClipToAxisRect(true);
  statistics_label_->position->setType(QCPItemPosition::ptAxisRectRatio);
  statistics_label_->position->setCoords(0, 0);
  statistics_label_->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
  statistics_label_->setPadding(QMargins(3, 1, 3, 1));
  statistics_label_->setBrush(QColor(255, 255, 255, 200));
  statistics_font_ = statistics_label_->font();
  statistics_font_.setPointSizeF(7.5);
  statistics_label_->setFont(statistics_font_);
  const QFont& font = statistics_font_;
  statistics_label_->setVisible(false);
  // The legend of several channels, at the top right, begins a little below
  // this line rather than on its last pixels.
  constexpr int kLegendGap = 4;
  const QMargins padding = statistics_label_->padding();
  const int line_height = QFontMetrics(font).height() + padding.top() + padding.bottom();
  plot_->axisRect()->insetLayout()->setMinimumMargins(QMargins(0, line_height + kLegendGap, 0, 0));
}

// After the time axis: the chart as a picture, and the visible data.
void HistoryChart::BuildSaveActions() {
  choose_save_ = [this](ChartFileKind kind, QSize current) { return AskWhereToSave(plot_, kind, current); };
  context_menu_->addSeparator();
  save_png_action_ =
      context_menu_->addAction("Save chart as PNG...", this, [this] { SavePicture(ChartFileKind::kPng); });
  save_png_action_->setObjectName("MnuSavePng");
  save_pdf_action_ =
      context_menu_->addAction("Save chart as PDF...", this, [this] { SavePicture(ChartFileKind::kPdf); });
  save_pdf_action_->setObjectName("MnuSavePdf");
  copy_action_ = context_menu_->addAction("Copy chart", this, &HistoryChart::CopyPicture);
  copy_action_->setObjectName("MnuCopyChart");
  save_csv_action_ = context_menu_->addAction("Save data as CSV...", this, &HistoryChart::SaveVisibleData);
  save_csv_action_->setObjectName("MnuSaveChartCsv");
}

void HistoryChart::SavePicture(ChartFileKind kind) {
  const std::optional<ChartSaveTarget> target = choose_save_(kind, plot_->size());
  if (!target) return;
  const QSize size = target->size;
  const bool saved = kind == ChartFileKind::kPdf ? plot_->savePdf(target->path, size.width(), size.height())
                                                 : plot_->savePng(target->path, size.width(), size.height());
  emit Saved(target->path + (saved ? " has been written" : " could not be written"));
}

void HistoryChart::CopyPicture() { QApplication::clipboard()->setPixmap(plot_->toPixmap()); }

void HistoryChart::SaveVisibleData() {
  if (store_ == nullptr) return;
  const std::optional<ChartSaveTarget> target = choose_save_(ChartFileKind::kCsv, plot_->size());
  if (!target) return;
  const QCPRange shown = plot_->xAxis->range();
  const std::string csv =
      ChartRangeCsv(channel_series_, shown.lower, shown.upper, ChannelTable[static_cast<std::size_t>(channel_)].name,
                    *store_, decimal_separator_);
  QSaveFile file(target->path);
  const bool saved = file.open(QIODevice::WriteOnly) &&
                     file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
                     file.commit();
  emit Saved(target->path + (saved ? " has been written" : " could not be written: " + file.errorString()));
}

void HistoryChart::OpenContextMenu(QPoint at) { context_menu_->popup(plot_->mapToGlobal(at)); }

bool HistoryChart::BarMode() const { return mode_check_->isChecked(); }

void HistoryChart::ChartChannelHistory(int channel, const RecordStore& store) { ChartChannels({channel}, store); }

void HistoryChart::ChartChannels(const std::vector<int>& channels, const RecordStore& store) {
  store_ = &store;
  const int channel = channels.front();
  channel_ = channel;
  const bool bars = BarMode() && channels.size() == 1;
  series_ = bars ? static_cast<QCPAbstractPlottable*>(bars_) : line_;
  series_->setPen(SeriesPen(bars ? kBarSeriesSetting : kLineSeriesSetting, kSeriesColor));

  const bool any_time = store.AnyReceptionTime();
  const bool was_time_axis = shows_time_axis_;
  time_axis_action_->setEnabled(any_time);
  shows_time_axis_ = any_time && time_axis_action_->isChecked();

  const int count = store.RecordCount();
  const SeriesKey key = shows_time_axis_ ? SeriesKey::kReceptionTime : SeriesKey::kRecordNumber;
  channel_series_ = ChannelSeriesOf(store, channel, key);
  const std::vector<double>& keys = channel_series_.keys;
  FillSeries(channel_series_, bars);
  FillMoreChannels(channels, key);
  ShowLegend(channels);

  auto* plot = static_cast<RecordPlot*>(plot_);
  QCPRange whole(0.5, std::max(count, 1) + 0.5);
  double narrowest = kNarrowestRecordSpan;
  if (shows_time_axis_) {
    plot->LabelTimes();
    const double gap = SmallestGap(keys);
    bars_->setWidth(0.8 * gap);
    whole = QCPRange(keys.front() - gap, keys.back() + gap);
    narrowest = kNarrowestRecordSpan * gap;
  } else {
    plot->LabelRecords();
    bars_->setWidth(0.8);
  }
  // A zoomed view stays while the chart is refilled on the same axis and the
  // records it shows are all still there (another channel, more records).
  const QCPRange shown = plot_->xAxis->range();
  const bool keep_zoom = !plot->ShowsWholeRange() && shows_time_axis_ == was_time_axis && shown.lower >= whole.lower &&
                         shown.upper <= whole.upper;
  plot->SetWholeRange(whole, narrowest);
  plot_->xAxis->setRange(keep_zoom ? shown : whole);
  ShowStatistics();
  FollowVisibleData();
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

// One line for each channel after the first, on the left y axis when its
// unit is the first channel's, else on a right one: the first other unit on
// the right y axis (shown only then), each further unit on an axis of its
// own beyond it.
void HistoryChart::FillMoreChannels(const std::vector<int>& channels, SeriesKey key) {
  for (QCPGraph* line : more_lines_) plot_->removeGraph(line);
  more_lines_.clear();
  more_series_.clear();
  for (QCPAxis* axis : more_axes_) plot_->axisRect()->removeAxis(axis);
  more_axes_.clear();
  std::vector<std::pair<std::string_view, QCPAxis*>> unit_axes{{UnitOf(channels.front()), plot_->yAxis}};
  for (std::size_t i = 1; i < channels.size(); ++i) {
    QCPGraph* line = plot_->addGraph(plot_->xAxis, UnitAxis(UnitOf(channels[i]), kChannelColors[i], unit_axes));
    line->setAntialiased(false);
    line->setPen(SeriesPen(kLineSeriesSetting, kChannelColors[i]));
    const ChannelSeries& series = more_series_.emplace_back(ChannelSeriesOf(*store_, channels[i], key));
    FillData(*line->data(), series);
    more_lines_.push_back(line);
  }
  plot_->yAxis2->setVisible(unit_axes.size() > 1);
}

// The value axis of a unit among those given out so far, or the next one,
// its labels in the colour of the channel it is given out for: on the right
// the colours tell the axes apart.
QCPAxis* HistoryChart::UnitAxis(std::string_view unit, const QColor& color,
                                std::vector<std::pair<std::string_view, QCPAxis*>>& unit_axes) {
  for (const auto& [given_unit, axis] : unit_axes) {
    if (given_unit == unit) return axis;
  }
  QCPAxis* axis = plot_->yAxis2;
  if (unit_axes.size() > 1) {
    axis = plot_->axisRect()->addAxis(QCPAxis::atRight);
    axis->grid()->setVisible(false);
    axis->setTickLabelFont(plot_->yAxis2->tickLabelFont());
    more_axes_.push_back(axis);
  }
  axis->setTickLabelColor(color);
  unit_axes.emplace_back(unit, axis);
  return axis;
}

// The legend names the channels while there are several.
void HistoryChart::ShowLegend(const std::vector<int>& channels) {
  plot_->legend->clearItems();
  plot_->legend->setVisible(channels.size() > 1);
  series_->setName(LegendName(channels.front()));
  series_->addToLegend();
  for (std::size_t i = 0; i < more_lines_.size(); ++i) {
    more_lines_[i]->setName(LegendName(channels[i + 1]));
    more_lines_[i]->addToLegend();
  }
}

// Unless the user zoomed the y axis, each y axis spans the values of the
// visible records of its channels (the first channel's from the statistics
// just taken), with a margin.
void HistoryChart::FollowVisibleData() {
  auto* plot = static_cast<RecordPlot*>(plot_);
  if (plot->YZoomed() || !statistics_) return;
  std::vector<std::pair<QCPAxis*, QCPRange>> spans{{plot_->yAxis, {statistics_->minimum, statistics_->maximum}}};
  const QCPRange shown = plot_->xAxis->range();
  for (std::size_t i = 0; i < more_lines_.size(); ++i) {
    const std::optional<RangeStatistics> stats = StatisticsBetween(more_series_[i], shown.lower, shown.upper);
    if (!stats) continue;
    const QCPRange span(stats->minimum, stats->maximum);
    QCPAxis* axis = more_lines_[i]->valueAxis();
    const auto same_axis = [axis](const auto& axis_span) { return axis_span.first == axis; };
    const auto spanned = std::find_if(spans.begin(), spans.end(), same_axis);
    if (spanned == spans.end()) {
      spans.emplace_back(axis, span);
    } else {
      spanned->second.expand(span);
    }
  }
  for (const auto& [axis, span] : spans) SpanValueAxis(axis, span);
}

// Bars grow from 0, so in bar mode the axis holds 0.
void HistoryChart::SpanValueAxis(QCPAxis* axis, QCPRange range) const {
  if (ShowsBars()) range.expand(0);
  if (range.size() == 0) range = QCPRange(range.lower - 1, range.upper + 1);
  axis->setRange(range);
  axis->scaleRange(1.05, range.center());
}

void HistoryChart::ShowStatistics() {
  statistics_ = VisibleStatistics();
  statistics_label_->setVisible(statistics_.has_value());
  if (!statistics_) return;
  for (const bool with_times : {true, false}) {
    statistics_lines_[with_times ? 0 : 1] =
        QString::fromStdString(StatisticsLine(*statistics_, *store_, decimal_separator_, with_times));
  }
  FitStatisticsLine();
}

// The statistics line within the chart's width: set smaller where it is too
// long, and without the times where even the smallest size is too long.
void HistoryChart::FitStatisticsLine() {
  const QMargins padding = statistics_label_->padding();
  const int room = plot_->axisRect()->width() - padding.left() - padding.right();
  QFont font;
  for (const QString& text : statistics_lines_) {
    font = FontToFit(statistics_font_, text, room);
    statistics_label_->setText(text);
    if (TextWidth(font, text) <= room) break;
  }
  statistics_label_->setFont(font);
}

// From the chart's own copy of the values: a range of three arrays, not of
// the records (at a million records, reading the records themselves took
// most of a zoom step).
std::optional<RangeStatistics> HistoryChart::VisibleStatistics() const {
  const QCPRange shown = plot_->xAxis->range();
  return StatisticsBetween(channel_series_, shown.lower, shown.upper);
}

void HistoryChart::ShowLimits(const ChannelLimits& limits) {
  for (QCPItemStraightLine* line : limit_lines_) plot_->removeItem(line);
  limit_lines_.clear();
  const std::pair<std::optional<double>, QColor> bounds[] = {{limits.red_low, kRedLimitLine},
                                                             {limits.yellow_low, kYellowLimitLine},
                                                             {limits.yellow_high, kYellowLimitLine},
                                                             {limits.red_high, kRedLimitLine}};
  for (const auto& [bound, color] : bounds) {
    if (!bound) continue;
    auto* line = new QCPItemStraightLine(plot_);
    line->point1->setCoords(0, *bound);
    line->point2->setCoords(1, *bound);
    line->setPen(QPen(color, 1, Qt::DashLine));
    limit_lines_.push_back(line);
  }
  plot_->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<double> HistoryChart::LimitLines() const {
  std::vector<double> values;
  for (const QCPItemStraightLine* line : limit_lines_) values.push_back(line->point1->coords().y());
  return values;
}

QCPRange HistoryChart::VisibleRange() const { return plot_->xAxis->range(); }

void HistoryChart::ShowRange(const QCPRange& range) { static_cast<RecordPlot*>(plot_)->ShowX(range); }

void HistoryChart::FillSeries(const ChannelSeries& series, bool bars) {
  bars_->setVisible(bars);
  line_->setVisible(!bars);
  if (bars) {
    line_->data()->clear();
    FillData(*bars_->data(), series);
  } else {
    bars_->data()->clear();
    FillData(*line_->data(), series);
  }
}

int HistoryChart::RowCount() const { return series_ ? series_->interface1D()->dataCount() : 0; }

double HistoryChart::RowKey(int row) const { return series_->interface1D()->dataMainKey(row - 1); }

double HistoryChart::RowValue(int row) const { return series_->interface1D()->dataMainValue(row - 1); }

bool HistoryChart::ShowsBars() const { return series_ == bars_; }

}  // namespace zk5
