#include "ui/record_plot.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zk5 {
namespace {

// Pixels between the end of the plot's axis and the check box beyond it.
constexpr int kAxisEndToCheck = 4;
// A mouse moving less than this many pixels while pressed has clicked, not dragged.
constexpr int kDragThreshold = 4;
// A bar covers this share of its record's room.
constexpr double kBarShare = 0.8;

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

}  // namespace

QCPRange ZoomedAround(const QCPRange& range, double center, double factor) {
  return QCPRange(center - (center - range.lower) * factor, center + (range.upper - center) * factor);
}

QCPRange PannedBy(const QCPRange& range, double share) { return range + share * range.size(); }

double WheelZoomFactor(QPoint angle_delta) {
  const double notches = (angle_delta.y() != 0 ? angle_delta.y() : angle_delta.x()) / 120.0;
  return std::pow(kZoomStep, notches);
}

RecordExtent RecordNumberExtent(int count) {
  return {QCPRange(0.5, std::max(count, 1) + 0.5), kNarrowestRecordSpan, kBarShare};
}

RecordExtent ReceptionTimeExtent(const std::vector<double>& sorted_times) {
  const double gap = SmallestGap(sorted_times);
  return {QCPRange(sorted_times.front() - gap, sorted_times.back() + gap), kNarrowestRecordSpan * gap, kBarShare * gap};
}

QCPRange KeptWithin(QCPRange wanted, const RecordExtent& extent) {
  const QCPRange& all = extent.whole;
  const double narrowest = extent.narrowest;
  // Fewer records than the narrowest zoom shows: all of them, and no room beside.
  if (wanted.size() >= all.size() || narrowest >= all.size()) return all;
  if (wanted.size() < narrowest) wanted = QCPRange(wanted.center() - narrowest / 2, wanted.center() + narrowest / 2);
  if (wanted.lower < all.lower) wanted += all.lower - wanted.lower;
  if (wanted.upper > all.upper) wanted -= wanted.upper - all.upper;
  return wanted;
}

QCPRange RangeAfterRefill(const QCPRange& shown, const QCPRange& before, const RecordExtent& now, bool same_axis) {
  const bool zoomed = shown != before;
  const bool still_there = shown.lower >= now.whole.lower && shown.upper <= now.whole.upper;
  return zoomed && same_axis && still_there ? shown : now.whole;
}

void DenseBars::draw(QCPPainter* painter) {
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

RecordPlot::RecordPlot(QWidget* parent) : QCustomPlot(parent), band_(new QRubberBand(QRubberBand::Rectangle, this)) {}

void RecordPlot::LabelRecordsClearOf(const QCheckBox* check) {
  const QRect covered(mapFromParent(check->pos()), check->size());
  QMargins margins = axisRect()->minimumMargins();
  margins.setRight(std::max(margins.right(), width() - covered.left() + kAxisEndToCheck));
  axisRect()->setMinimumMargins(margins);
  record_ticker_.reset(new RecordAxisTicker(xAxis, covered));
  time_ticker_.reset(new TimeAxisTicker(xAxis, covered));
  xAxis->setTicker(record_ticker_);
}

void RecordPlot::SpanRecords(const RecordExtent& extent, bool time_axis, bool same_axis) {
  if (time_axis) {
    xAxis->setTicker(time_ticker_);
  } else {
    xAxis->setTicker(record_ticker_);
  }
  const QCPRange shown = RangeAfterRefill(xAxis->range(), extent_.whole, extent, same_axis);
  extent_ = extent;
  y_zoomed_ = false;
  xAxis->setRange(shown);
}

void RecordPlot::ShowX(const QCPRange& wanted) {
  xAxis->setRange(KeptWithin(wanted, extent_));
  ViewChanged();
}

void RecordPlot::ZoomX(double factor, double around_pixel) {
  ShowX(ZoomedAround(xAxis->range(), xAxis->pixelToCoord(around_pixel), factor));
}

void RecordPlot::ZoomY(double factor, double around_pixel) {
  y_zoomed_ = true;
  for (QCPAxis* axis : axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
    if (axis->visible()) axis->setRange(ZoomedAround(axis->range(), axis->pixelToCoord(around_pixel), factor));
  }
  ViewChanged();
}

void RecordPlot::ShowEverything() {
  y_zoomed_ = false;
  ShowX(extent_.whole);
}

void RecordPlot::updateLayout() {
  QCustomPlot::updateLayout();
  if (xAxis->ticker() == record_ticker_ && record_ticker_->MadeFor() != xAxis->axisRect()->rect())
    QCustomPlot::updateLayout();
  if (laid_out_) laid_out_();
}

bool RecordPlot::event(QEvent* event) {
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
void RecordPlot::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void RecordPlot::keyPressEvent(QKeyEvent* event) {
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

void RecordPlot::wheelEvent(QWheelEvent* event) {
  const double factor = WheelZoomFactor(event->angleDelta());
  const QPointF at = event->position();
  if (event->modifiers() & Qt::ShiftModifier) {
    ZoomY(factor, at.y());
  } else {
    ZoomX(factor, at.x());
  }
  event->accept();
}

void RecordPlot::mousePressEvent(QMouseEvent* event) {
  const bool band = event->button() == Qt::RightButton ||
                    (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
  gesture_ = band ? Gesture::kBand : event->button() == Qt::LeftButton ? Gesture::kPan : Gesture::kNone;
  pressed_at_ = event->position().toPoint();
  pressed_range_ = xAxis->range();
  dragged_ = false;
  QCustomPlot::mousePressEvent(event);
}

void RecordPlot::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  dragged_ = dragged_ || std::abs(at.x() - pressed_at_.x()) >= kDragThreshold;
  if (gesture_ == Gesture::kPan && dragged_) {
    ShowX(PannedBy(pressed_range_, static_cast<double>(pressed_at_.x() - at.x()) / axisRect()->width()));
  } else if (gesture_ == Gesture::kBand && dragged_) {
    const QRect area = axisRect()->rect();
    band_->setGeometry(QRect(QPoint(std::min(at.x(), pressed_at_.x()), area.top()),
                             QPoint(std::max(at.x(), pressed_at_.x()), area.bottom())));
    band_->show();
  }
  QCustomPlot::mouseMoveEvent(event);
}

void RecordPlot::mouseReleaseEvent(QMouseEvent* event) {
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

void RecordPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ShowEverything();
  QCustomPlot::mouseDoubleClickEvent(event);
}

// What a key does to the chart, or nothing when the key is not the chart's.
// Shift with Up or Down zooms the y axis ("+" itself may need Shift).
std::function<void()> RecordPlot::ChartKeyAction(const QKeyEvent& key) {
  const QPoint center = axisRect()->rect().center();
  const bool arrow = key.key() == Qt::Key_Up || key.key() == Qt::Key_Down;
  const bool y = arrow && (key.modifiers() & Qt::ShiftModifier);
  const auto zoom = [this, y, center](double factor) -> std::function<void()> {
    return [this, y, center, factor] { y ? ZoomY(factor, center.y()) : ZoomX(factor, center.x()); };
  };
  const auto pan = [this](double share) -> std::function<void()> {
    return [this, share] { ShowX(PannedBy(xAxis->range(), share)); };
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

void RecordPlot::ViewChanged() {
  if (view_changed_) view_changed_();
  replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace zk5
