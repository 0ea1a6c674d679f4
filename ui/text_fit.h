#pragma once

#include <QFont>
#include <QString>

namespace zk5 {

// The font in which `text` fits `width` pixels: `font` itself when the text
// fits, otherwise the same font made smaller a quarter point at a time, no
// smaller than kSmallestFittedPoints.
inline constexpr double kSmallestFittedPoints = 6.0;
QFont FontToFit(QFont font, const QString& text, int width);

// The width `text` takes in `font`, in pixels.
int TextWidth(const QFont& font, const QString& text);

}  // namespace zk5
