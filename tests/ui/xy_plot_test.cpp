// The X-Y plot's points, drawn per pixel.

#include "ui/xy_plot.h"

#include <gtest/gtest.h>

#include <QImage>

namespace zk5 {
namespace {

// Record numbers and times run 1, 2, 3 by index, and the loop sizes them by `x`, so `y` is given
// the same length.
XyPoints PointsOf(std::vector<double> x, std::vector<double> y) {
  XyPoints points;
  points.x = std::move(x);
  points.y = std::move(y);
  for (std::size_t i = 0; i < points.x.size(); ++i) {
    points.records.push_back(static_cast<int>(i) + 1);
    points.when.push_back(static_cast<double>(i) + 1);
  }
  return points;
}

// Renders the whole plot and reads the pixel that the axes map the data point to, truncating the
// pixel coordinates to whole numbers.
QRgb PixelAt(XyPlot& plot, double x, double y) {
  const QImage image = plot.toPixmap().toImage();
  return image.pixel(static_cast<int>(plot.xAxis->coordToPixel(x)), static_cast<int>(plot.yAxis->coordToPixel(y)));
}

TEST(XyPlot, TheNewestPointOnAPixelGivesItsColour) {
  XyPlot plot(nullptr);
  plot.resize(400, 300);
  // The first and the last point lie on one spot; the middle one elsewhere.
  plot.ShowPoints(PointsOf({1, 5, 1}, {1, 5, 1}), false);
  const std::vector<QRgb>& colors = plot.Scatter().Colors();
  ASSERT_EQ(colors.size(), 3u);
  // The two colours must differ, or the pixel could not tell which of the coinciding points was
  // drawn last.
  EXPECT_NE(colors[0], colors[2]);
  EXPECT_EQ(PixelAt(plot, 1, 1), colors[2]);
  EXPECT_EQ(PixelAt(plot, 5, 5), colors[1]);
}

TEST(XyPlot, TimeColoursRunFromTheFirstToTheLastTime) {
  XyPoints points = PointsOf({0, 0, 0}, {0, 0, 0});
  points.when = {10, 15, 20};
  QCPColorGradient gradient = TimeGradient();
  const std::vector<QRgb> colors = TimeColors(points, gradient);
  // The first time, 10, takes the gradient's start and the last, 20, its end; 15 lies between, so
  // its colour matches neither end.
  EXPECT_EQ(colors[0], gradient.color(0, QCPRange(0, 1)));
  EXPECT_EQ(colors[2], gradient.color(1, QCPRange(0, 1)));
  EXPECT_NE(colors[1], colors[0]);
  EXPECT_NE(colors[1], colors[2]);
  // All times equal leave no span to spread over, and every point gets the start colour.
  points.when = {7, 7, 7};  // one time: all the oldest colour
  EXPECT_EQ(TimeColors(points, gradient), std::vector<QRgb>(3, colors[0]));
}

TEST(XyPlot, ZoomedViewStaysWhenPointsArriveAndAnUnzoomedOneTakesThemIn) {
  XyPlot plot(nullptr);
  plot.resize(400, 300);
  plot.ShowPoints(PointsOf({1, 2}, {1, 2}), true);
  // Zooms by 0.5 around the centre pixel; after that, a later point at 10 must not widen the view
  // until ShowEverything is called.
  plot.ZoomAround(QPointF(200, 150), 0.5, false);
  const QCPRange zoomed = plot.xAxis->range();
  plot.ShowPoints(PointsOf({1, 2, 10}, {1, 2, 10}), true);
  EXPECT_EQ(plot.xAxis->range(), zoomed);
  plot.ShowEverything();
  plot.ShowPoints(PointsOf({1, 2, 10, 20}, {1, 2, 10, 20}), true);
  EXPECT_GE(plot.xAxis->range().upper, 20);
}

}  // namespace
}  // namespace zk5
