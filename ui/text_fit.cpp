#include "ui/text_fit.h"

#include <QFontMetrics>

namespace zk5 {

int TextWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

QFont FontToFit(QFont font, const QString& text, int width) {
  constexpr double kStep = 0.25;
  while (TextWidth(font, text) > width && font.pointSizeF() - kStep >= kSmallestFittedPoints) {
    font.setPointSizeF(font.pointSizeF() - kStep);
  }
  return font;
}

}  // namespace zk5
