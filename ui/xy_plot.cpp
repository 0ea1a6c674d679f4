/*
 * Draws points as an X-Y scatter, each coloured by its reception time or record number, beside a
 * colour bar that serves as the scale. XyScatter holds the points and their colours and paints
 * them as small square blocks into an image it reuses. XyPlot feeds it through ShowPoints, which
 * sets the colour bar's scale and computes the colours from its gradient. ShowPoints then fits the
 * axes to every point, or keeps the view when asked and the user has zoomed or panned. Wheel zoom,
 * left-drag panning, double-click to show everything and the right-click menu are handled in the
 * plot's own event handlers.
 */
#include "ui/xy_plot.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/record_plot.h"

namespace zk5 {
namespace {

// A point covers the pixels this far either side of its own: a lone point
// is seen, and dense ones still tell their pixels apart.
constexpr int kPointReach = 1;
// The colours a gradient is looked up in.
constexpr int kColorSteps = 256;
// The share of the points' span left free around them when every point is shown.
constexpr double kMargin = 0.05;

// How an axis maps a coordinate to a pixel: pixel = scale * coordinate + offset.
struct LinearMap {
  // The axis's two range ends give the line's slope and offset, so draw maps each point with one
  // multiply and one add: for a range 0 to 10 over pixels 50 to 250, scale is 20 and offset 50.
  explicit LinearMap(const QCPAxis& axis) {
    const QCPRange range = axis.range();
    scale = (axis.coordToPixel(range.upper) - axis.coordToPixel(range.lower)) / range.size();
    offset = axis.coordToPixel(range.lower) - scale * range.lower;
  }
  double scale;
  double offset;
};

// The range of `values`, widened by kMargin on each side; a single value
// gets room of 1 either side.
QCPRange SpanWithMargin(const std::vector<double>& values) {
  // Without values the range is 0 to 1. Example: values 10 to 30 span 20, so the margin is 1 and
  // the range is 9 to 31.
  if (values.empty()) return QCPRange(0, 1);
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  if (*low == *high) return QCPRange(*low - 1, *high + 1);
  const double margin = (*high - *low) * kMargin;
  return QCPRange(*low - margin, *high + margin);
}

}  // namespace

XyScatter::XyScatter(QCPAxis* key_axis, QCPAxis* value_axis) : QCPAbstractPlottable(key_axis, value_axis) {}

void XyScatter::SetPoints(XyPoints points, std::vector<QRgb> colors) {
  points_ = std::move(points);
  colors_ = std::move(colors);
}

// Returning -1 reports that no click hits the scatter.
double XyScatter::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange XyScatter::getKeyRange(bool& found_range, QCP::SignDomain) const {
  found_range = points_.size() > 0;
  return SpanWithMargin(points_.x);
}

QCPRange XyScatter::getValueRange(bool& found_range, QCP::SignDomain, const QCPRange&) const {
  found_range = points_.size() > 0;
  return SpanWithMargin(points_.y);
}

void XyScatter::draw(QCPPainter* painter) {
  const QRect area = clipRect();
  if (area.isEmpty() || points_.size() == 0) return;
  // The image is kept from one drawing to the next: a new one of this size
  // would cost more in fresh pages than the points do.
  if (image_.size() != area.size()) image_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::transparent);
  auto* pixels = reinterpret_cast<QRgb*>(image_.bits());
  const qsizetype stride = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  const LinearMap to_x(*keyAxis());
  const LinearMap to_y(*valueAxis());
  const double left = area.left();
  const double top = area.top();
  const int width = area.width();
  const int height = area.height();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const double px = to_x.scale * points_.x[i] + to_x.offset - left;
    const double py = to_y.scale * points_.y[i] + to_y.offset - top;
    // A point up to kPointReach pixels outside the area still paints its edge pixels inside; any
    // point farther out is skipped before the int casts.
    if (px < -kPointReach || py < -kPointReach || px >= width + kPointReach || py >= height + kPointReach) continue;
    // floor, not a cast, so that -0.5 lands on pixel -1 and its reach paints only pixel 0.
    const int cx = static_cast<int>(std::floor(px));
    const int cy = static_cast<int>(std::floor(py));
    const QRgb color = colors_[i];
    // Each point paints a 3 by 3 block clipped to the image; later points overwrite earlier ones
    // where blocks overlap.
    for (int y = std::max(cy - kPointReach, 0); y <= std::min(cy + kPointReach, height - 1); ++y) {
      QRgb* row = pixels + y * stride;
      for (int x = std::max(cx - kPointReach, 0); x <= std::min(cx + kPointReach, width - 1); ++x) row[x] = color;
    }
  }
  painter->drawImage(area.topLeft(), image_);
}

void XyScatter::drawLegendIcon(QCPPainter*, const QRectF&) const {}

QCPColorGradient TimeGradient() {
  QCPColorGradient gradient;
  gradient.setColorStopAt(0.0, QColor(68, 1, 84));
  gradient.setColorStopAt(0.25, QColor(59, 82, 139));
  gradient.setColorStopAt(0.5, QColor(33, 145, 140));
  gradient.setColorStopAt(0.75, QColor(94, 201, 98));
  gradient.setColorStopAt(1.0, QColor(253, 231, 37));
  gradient.setLevelCount(kColorSteps);
  return gradient;
}

std::vector<QRgb> TimeColors(const XyPoints& points, QCPColorGradient gradient) {
  std::vector<QRgb> steps(kColorSteps);
  // The gradient is sampled once into a table of kColorSteps colours, step s taken at position s
  // of the range 0 to kColorSteps - 1.
  for (int s = 0; s < kColorSteps; ++s) steps[s] = gradient.color(s, QCPRange(0, kColorSteps - 1));
  std::vector<QRgb> colors(points.size(), steps.front());
  // With fewer than two points, or equal first and last times, every point takes the first colour,
  // which also avoids dividing by a zero span.
  if (points.size() < 2 || points.when.back() == points.when.front()) return colors;
  const double first = points.when.front();
  const double span = points.when.back() - first;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Example: times 100 to 300 and a point at 200 give 0.5 * 255 = 127.5, rounded to step 128.
    colors[i] = steps[static_cast<std::size_t>(std::lround((points.when[i] - first) / span * (kColorSteps - 1)))];
  }
  return colors;
}

XyPlot::XyPlot(QWidget* parent)
    : QCustomPlot(parent), scatter_(new XyScatter(xAxis, yAxis)), color_bar_(new QCPColorScale(this)) {
  setObjectName("XyPlot");
  setFocusPolicy(Qt::StrongFocus);
  setNoAntialiasingOnDrag(true);
  // The colour bar takes the cell right of the axis rect, and the shared margin group keeps the
  // tops and bottoms of the two level.
  plotLayout()->addElement(0, 1, color_bar_);
  color_bar_->setGradient(TimeGradient());
  color_bar_->setRangeDrag(false);
  color_bar_->setRangeZoom(false);
  color_bar_->setBarWidth(12);
  time_ticker_->setDateTimeSpec(Qt::UTC);
  time_ticker_->setDateTimeFormat("yyyy-MM-dd\nhh:mm:ss");
  auto* margins = new QCPMarginGroup(this);
  axisRect()->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
  color_bar_->setMarginGroup(QCP::msTop | QCP::msBottom, margins);
}

void XyPlot::ShowPoints(XyPoints points, bool keep_zoom) {
  ShowTimeScale(points);
  std::vector<QRgb> colors = TimeColors(points, color_bar_->gradient());
  scatter_->SetPoints(std::move(points), std::move(colors));
  if (!keep_zoom || !zoomed_) {
    ShowEverything();
    return;
  }
  replot(rpQueuedReplot);
}

bool XyPlot::ShowPointsFrom(int first_record, XyPoints more) {
  // The scatter's own points are changed in place and then moved back into it through ShowPoints,
  // which recolours them all and keeps a zoomed view.
  XyPoints& points = scatter_->PointsToChange();
  if (!ReplacePointsFrom(points, first_record, std::move(more))) return false;
  ShowPoints(std::move(points), true);
  return true;
}

// The colour bar runs from the first point's time (at the bottom) to the
// last point's, in reception times or in record numbers.
void XyPlot::ShowTimeScale(const XyPoints& points) {
  QCPAxis* axis = color_bar_->axis();
  axis->setTicker(points.by_time ? QSharedPointer<QCPAxisTicker>(time_ticker_) : number_ticker_);
  axis->setLabel(points.by_time ? "received (UTC), newest at the top" : "record, newest at the top");
  if (points.size() == 0) {
    color_bar_->setDataRange(QCPRange(0, 1));
  } else if (points.when.front() == points.when.back()) {
    // A single time gets one unit either side, so the bar's range is never empty.
    color_bar_->setDataRange(QCPRange(points.when.front() - 1, points.when.front() + 1));
  } else {
    color_bar_->setDataRange(QCPRange(points.when.front(), points.when.back()));
  }
}

void XyPlot::ShowEverything() {
  zoomed_ = false;
  bool found = false;
  xAxis->setRange(scatter_->getKeyRange(found));
  yAxis->setRange(scatter_->getValueRange(found));
  replot(rpQueuedReplot);
}

void XyPlot::ZoomAround(QPointF at, double factor, bool y_only) {
  zoomed_ = true;
  if (!y_only) xAxis->setRange(ZoomedAround(xAxis->range(), xAxis->pixelToCoord(at.x()), factor));
  yAxis->setRange(ZoomedAround(yAxis->range(), yAxis->pixelToCoord(at.y()), factor));
  replot(rpQueuedReplot);
}

// The menu opens on the release of a right click, as the history chart's does.
void XyPlot::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void XyPlot::wheelEvent(QWheelEvent* event) {
  ZoomAround(event->position(), WheelZoomFactor(event->angleDelta()), event->modifiers() & Qt::ShiftModifier);
  event->accept();
}

void XyPlot::mousePressEvent(QMouseEvent* event) {
  panning_ = event->button() == Qt::LeftButton;
  pressed_at_ = event->position().toPoint();
  // The ranges at the press are kept so that each move pans from them by the whole distance, not
  // step by step.
  pressed_x_ = xAxis->range();
  pressed_y_ = yAxis->range();
  event->accept();
}

void XyPlot::mouseMoveEvent(QMouseEvent* event) {
  const QPoint moved = event->position().toPoint() - pressed_at_;
  // Moves shorter than kDragThreshold in Manhattan length do not pan, so a click does not shift
  // the view.
  if (!panning_ || moved.manhattanLength() < kDragThreshold) return;
  zoomed_ = true;
  // The pixel distance becomes a coordinate distance as the difference of two pixelToCoord values;
  // subtracting it makes the points follow the mouse.
  xAxis->setRange(pressed_x_ - (xAxis->pixelToCoord(moved.x()) - xAxis->pixelToCoord(0)));
  yAxis->setRange(pressed_y_ - (yAxis->pixelToCoord(moved.y()) - yAxis->pixelToCoord(0)));
  replot(rpQueuedReplot);
}

void XyPlot::mouseReleaseEvent(QMouseEvent* event) {
  panning_ = false;
  const bool clicked = (event->position().toPoint() - pressed_at_).manhattanLength() < kDragThreshold;
  // The menu opens only for a right release close to its press, and only when open_menu_ is set.
  if (event->button() == Qt::RightButton && clicked && open_menu_) open_menu_(event->position().toPoint());
  event->accept();
}

void XyPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ShowEverything();
  event->accept();
}

}  // namespace zk5
