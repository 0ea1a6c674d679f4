#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QWidget>

namespace zk5 {

// A drawing surface that keeps what is drawn on it (a pixmap behind the
// widget) and has a text position: where the next text starts. Setting a
// pixel moves the text position to it; writing text moves it to the start of
// the next text line. Coordinates are pixels of the drawing area, which lies
// inside an optional sunken border.
class Canvas : public QWidget {
  Q_OBJECT
 public:
  Canvas(QSize outer_size, int border, QColor background, QColor text, QWidget* parent);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  QImage Image() const { return image_.toImage(); }

  // Fills the drawing area with the background; the text position goes to 0, 0.
  void Clear();
  void SetPixel(int x, int y, QColor color);
  void Line(int x1, int y1, int x2, int y2, QColor color);
  // A circle of radius r around (x, y), filled with its outline colour; the
  // text position moves to the centre.
  void FilledCircle(int x, int y, int r, QColor color);
  // A number as digits with one blank before them (where a minus sign would
  // stand) and one after: " 100 ".
  void WriteNumber(long long number);
  void WriteText(const QString& text);
  // Where WriteNumber(number) inks when it writes from `at`: from the left of
  // the sign or first digit to the right of the last digit (the blanks around
  // them ink nothing), one text line high.
  QRectF NumberBox(long long number, QPoint at) const;

  QPoint TextPosition() const { return text_position_; }
  void SetTextPosition(QPoint position) { text_position_ = position; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap image_;
  int border_;
  QColor background_;
  QColor text_color_;
  QPoint text_position_;
};

}  // namespace zk5
