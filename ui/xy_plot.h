#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <functional>
#include <utility>
#include <vector>

#include "core/xy_points.h"

namespace zk5 {

// The points of an X-Y plot, each a small square in the colour of its time,
// rasterized per pixel: the points are written into an image of the axis
// rect, oldest first, so the newest point on a pixel gives it its colour. A
// redraw costs one pass over the points and no painter call per point,
// which keeps a million points responsive.
class XyScatter : public QCPAbstractPlottable {
 public:
  XyScatter(QCPAxis* key_axis, QCPAxis* value_axis);

  // The points and their colours: `colors[i]` is point i's.
  void SetPoints(XyPoints points, std::vector<QRgb> colors);
  const XyPoints& Points() const { return points_; }
  // The points to change in place; their colours are then SetPoints' to set.
  XyPoints& PointsToChange() { return points_; }
  const std::vector<QRgb>& Colors() const { return colors_; }

  double selectTest(const QPointF& pos, bool only_selectable, QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& found_range, QCP::SignDomain in_sign_domain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& found_range, QCP::SignDomain in_sign_domain = QCP::sdBoth,
                         const QCPRange& in_key_range = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  XyPoints points_;
  std::vector<QRgb> colors_;
  QImage image_;  // the points as last drawn
};

// The colours of time in an X-Y plot, from the oldest to the newest point.
QCPColorGradient TimeGradient();
// Each point's colour on `gradient`, by where its time lies between the
// first point's and the last point's (all the oldest colour when they are
// one time).
std::vector<QRgb> TimeColors(const XyPoints& points, QCPColorGradient gradient);

// A plot of points of one channel against another, with a colour bar at the
// right saying which colour is which time. The wheel zooms both axes around
// the pointer (with Shift, the y axis alone), a left drag pans, a double
// click shows every point; the context menu opens on a right click.
class XyPlot : public QCustomPlot {
 public:
  explicit XyPlot(QWidget* parent);

  // Shows the points; a zoomed view stays while `keep_zoom` and the user
  // has zoomed or panned, else every point is shown.
  void ShowPoints(XyPoints points, bool keep_zoom);
  // Shows the points of records before `first_record` with `more` (those
  // from `first_record` on) after them, the view as ShowPoints keeps it; false,
  // with the points unchanged, where ReplacePointsFrom refuses them.
  bool ShowPointsFrom(int first_record, XyPoints more);
  XyScatter& Scatter() const { return *scatter_; }
  QCPColorScale& ColorBar() const { return *color_bar_; }
  bool Zoomed() const { return zoomed_; }
  void ShowEverything();
  void ZoomAround(QPointF at, double factor, bool y_only);

  void OnMenuRequested(std::function<void(QPoint)> open_menu) { open_menu_ = std::move(open_menu); }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ShowTimeScale(const XyPoints& points);

  XyScatter* scatter_;
  QCPColorScale* color_bar_;
  QSharedPointer<QCPAxisTickerDateTime> time_ticker_{new QCPAxisTickerDateTime};
  QSharedPointer<QCPAxisTicker> number_ticker_{new QCPAxisTicker};
  std::function<void(QPoint)> open_menu_;
  bool zoomed_ = false;
  bool panning_ = false;
  QPoint pressed_at_;
  QCPRange pressed_x_;
  QCPRange pressed_y_;
};

}  // namespace zk5
