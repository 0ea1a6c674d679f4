/*
 * Draws into a pixmap kept behind the widget and shows it inside an optional sunken frame. Each
 * drawing call paints into the pixmap and asks for a repaint with update(), so what is drawn stays
 * until Clear fills it again. SetPixel, FilledCircle and WriteText share text_position_: the first
 * two move it to the point drawn, and WriteText draws at it and then steps it down one line.
 * NumberBox measures the very text that WriteNumber writes.
 */
#include "ui/canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/fonts.h"

namespace zk5 {
namespace {

// A number as WriteNumber writes it.
QString NumberText(long long number) {
  // The sign slot is always filled, with a blank when the number is not negative: 100 gives " 100
  // ", -42 gives "-42 ".
  const QString sign = number < 0 ? "-" : " ";
  return sign + QString::number(number < 0 ? -number : number) + " ";
}

}  // namespace

// The drawing area is the outer size less the border on each side: 200 x 100 with border 2 gives a
// 196 x 96 pixmap.
Canvas::Canvas(QSize outer_size, int border, QColor background, QColor text, QWidget* parent)
    : QWidget(parent),
      image_(outer_size - QSize(2 * border, 2 * border)),
      border_(border),
      background_(background),
      text_color_(text) {
  resize(outer_size);
  setFont(SansFont(8.25));
  // A new pixmap's pixels are undefined, so it is filled before anything is shown.
  Clear();
}

void Canvas::Clear() {
  image_.fill(background_);
  text_position_ = {0, 0};
  update();
}

void Canvas::SetPixel(int x, int y, QColor color) {
  QPainter painter(&image_);
  painter.setPen(color);
  painter.drawPoint(x, y);
  text_position_ = {x, y};
  update();
}

void Canvas::Line(int x1, int y1, int x2, int y2, QColor color) {
  QPainter painter(&image_);
  painter.setPen(color);
  painter.drawLine(x1, y1, x2, y2);
  update();
}

void Canvas::FilledCircle(int x, int y, int r, QColor color) {
  QPainter painter(&image_);
  painter.setPen(color);
  painter.setBrush(color);
  painter.drawEllipse(QPoint(x, y), r, r);
  text_position_ = {x, y};
  update();
}

void Canvas::WriteNumber(long long number) { WriteText(NumberText(number)); }

QRectF Canvas::NumberBox(long long number, QPoint at) const {
  const QString text = NumberText(number);
  const QString shown = text.trimmed();
  const QFontMetricsF metrics(font());
  const QRectF ink = metrics.boundingRect(shown);
  // The ink starts after the advance of the leading blank (nothing when a minus sign leads) plus
  // the first glyph's own left bearing; for " 100 " that is the width of one blank.
  const double left = at.x() + metrics.horizontalAdvance(text.left(text.indexOf(shown))) + ink.left();
  return QRectF(left, at.y(), ink.width(), QFontMetrics(font()).height());
}

void Canvas::WriteText(const QString& text) {
  QPainter painter(&image_);
  painter.setFont(font());
  painter.setPen(text_color_);
  const QFontMetrics metrics(font());
  // drawText takes the baseline, so the ascent is added to put the top of the text at the text
  // position.
  painter.drawText(text_position_.x(), text_position_.y() + metrics.ascent(), text);
  text_position_ = {0, text_position_.y() + metrics.height()};
  update();
}

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (border_ > 0) {
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = border_;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
  }
  // The pixmap is drawn at the border offset, so it lies inside the frame.
  painter.drawPixmap(border_, border_, image_);
}

}  // namespace zk5
