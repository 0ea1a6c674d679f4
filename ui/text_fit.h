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

// `text` within `width` pixels in `font`, for a one-line box that has no
// room for the whole. A text that fits is returned as it is. Otherwise the
// paths in it (words holding a "/" or "\") are shortened in their middle,
// one after the other from the last: each keeps its start (at least its
// first folder) and its file name whole, and an ellipsis stands for the
// folders left out. Where even that is too wide, or the text holds no path,
// the text is cut at its end, behind an ellipsis, so that it still reads
// from its start.
QString ShortenToFit(const QFont& font, const QString& text, int width);

}  // namespace zk5
