#include "ui/record_plot.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/column_bands.h"

namespace zk5 {
namespace {

// Pixels between the end of the plot's axis and the check box beyond it.
constexpr int kAxisEndToCheck = 4;
// A bar covers this share of its record's room.
constexpr double kBarShare = 0.8;
// How opaque a column's band is: the line of means over it stands out.
constexpr int kBandAlpha = 110;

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

// The pixel columns of the key axis's visible range (the last one partial).
int ColumnCount(const QCPAxis& key_axis) {
  const QCPRange range = key_axis.range();
  return static_cast<int>(std::abs(key_axis.coordToPixel(range.upper) - key_axis.coordToPixel(range.lower))) + 1;
}

// Paints rows `top` to `bottom` (plot pixels, the end left out) of the
// image's column `x` with `pixel`; the image covers the plot from `image_top`
// down. A span that falls short of a row still paints one.
void PaintColumn(QImage& image, int x, double image_top, double top, double bottom, QRgb pixel) {
  if (x < 0 || x >= image.width()) return;
  const double height = image.height();
  const double from = std::clamp(std::round(top - image_top), 0.0, height);
  const double to = std::clamp(std::max(std::round(bottom - image_top), from + 1), 0.0, height);
  auto* column = reinterpret_cast<QRgb*>(image.bits()) + x;
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (auto y = static_cast<qsizetype>(from); y < static_cast<qsizetype>(to); ++y) column[y * stride] = pixel;
}

// Each column's band from its lowest to its highest reading (at least a
// pixel tall), in `color` made see-through, and the means as a line in
// `color`, broken where a column has no reading. Bars also fill, in `color`,
// from 0 to the band where it lies on one side of 0: what every record of the
// column reaches looks as a bar does.
//
// Bands and bars are painted into `canvas`, an image of the plot area, and
// drawn at once: Qt hands each tall fill to its fill threads, and a
// rectangle per column paid that hand-off hundreds of times per drawing.
void DrawColumnBands(QCPPainter* painter, const std::vector<ColumnBand>& bands, double left, const QCPAxis& value_axis,
                     const QColor& color, bool bars, QImage& canvas, const QRect& area) {
  if (canvas.size() != area.size()) canvas = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QColor band_color = color;
  band_color.setAlpha(kBandAlpha);
  const QRgb band_pixel = qPremultiply(band_color.rgba());
  const QRgb bar_pixel = qPremultiply(color.rgba());
  const double zero = value_axis.coordToPixel(0);
  const int first_x = static_cast<int>(std::floor(left)) - area.left();
  for (std::size_t c = 0; c < bands.size(); ++c) {
    if (bands[c].count == 0) continue;
    const int x = first_x + static_cast<int>(c);
    const double top = value_axis.coordToPixel(bands[c].maximum);
    const double bottom = value_axis.coordToPixel(bands[c].minimum);
    PaintColumn(canvas, x, area.top(), std::min(top, bottom), std::max(top, bottom), band_pixel);
    const bool one_side_of_zero = bands[c].minimum >= 0 || bands[c].maximum <= 0;
    if (!bars || !one_side_of_zero) continue;
    const double nearest_zero = bands[c].minimum >= 0 ? bottom : top;
    if (nearest_zero != zero)
      PaintColumn(canvas, x, area.top(), std::min(zero, nearest_zero), std::max(zero, nearest_zero), bar_pixel);
  }
  painter->drawImage(area.topLeft(), canvas);
  painter->setAntialiasing(false);
  painter->setPen(QPen(color, 1));
  QPolygonF means;
  const auto draw_means = [&] {
    if (means.size() == 1) painter->drawPoint(means.front());
    if (means.size() > 1) painter->drawPolyline(means);
    means.clear();
  };
  for (std::size_t c = 0; c < bands.size(); ++c) {
    if (bands[c].count == 0) {
      draw_means();
      continue;
    }
    means.append(QPointF(left + static_cast<double>(c) + 0.5, value_axis.coordToPixel(bands[c].mean)));
  }
  draw_means();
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

bool RecordsOutnumberColumns(int records, const QCPAxis& key_axis) { return records > ColumnCount(key_axis); }

template <class Plottable>
void ColumnBandSeries<Plottable>::draw(QCPPainter* painter) {
  const QCPAxis& key_axis = *this->keyAxis();
  const QCPRange keys = key_axis.range();
  const auto begin = this->data()->findBegin(keys.lower);
  const auto end = this->data()->findEnd(keys.upper);
  drew_bands_ = RecordsOutnumberColumns(static_cast<int>(end - begin), key_axis);
  if (!drew_bands_) {
    Plottable::draw(painter);
    return;
  }
  // Only the records in the visible range are visited: a zoomed chart costs
  // what it shows.
  const double left = key_axis.coordToPixel(keys.lower);
  ColumnBands bands(keys.lower, std::abs(key_axis.coordToPixel(keys.upper) - left) / keys.size(), ColumnCount(key_axis),
                    leave_out_zeros_);
  bands.AddAll(begin, end);
  DrawColumnBands(painter, bands.Bands(), left, *this->valueAxis(), SeriesColor(), std::is_same_v<Plottable, QCPBars>,
                  canvas_, this->clipRect());
}

template class ColumnBandSeries<QCPBars>;
template class ColumnBandSeries<QCPGraph>;

RecordPlot::RecordPlot(QWidget* parent) : QCustomPlot(parent), band_(new QRubberBand(QRubberBand::Rectangle, this)) {}

void RecordPlot::LabelRecordsClearOf(const QCheckBox* check) {
  const QRect covered(mapFromParent(check->pos()), check->size());
  QMargins margins = axisRect()->minimumMargins();
  margins.setRight(std::max(margins.right(), width() - covered.left() + kAxisEndToCheck));
  axisRect()->setMinimumMargins(margins);
  MakeTickers(covered);
}

void RecordPlot::LabelRecords() { MakeTickers(QRect()); }

void RecordPlot::MakeTickers(QRect covered) {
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
