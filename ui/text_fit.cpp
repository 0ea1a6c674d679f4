#include "ui/text_fit.h"

#include <QFontMetrics>
#include <vector>

namespace zk5 {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

bool IsSeparator(QChar c) { return c == '/' || c == '\\'; }

// A path within a text: where it starts and how many characters it has.
struct PathSpan {
  qsizetype start = 0;
  qsizetype length = 0;
};

// The words of `text` that hold a path separator.
std::vector<PathSpan> PathSpans(const QString& text) {
  std::vector<PathSpan> spans;
  qsizetype i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i].isSpace()) ++i;
    const qsizetype start = i;
    bool has_separator = false;
    for (; i < text.size() && !text[i].isSpace(); ++i) has_separator = has_separator || IsSeparator(text[i]);
    if (has_separator) spans.push_back({start, i - start});
  }
  return spans;
}

// The part of a path that is never shortened at its start: up to and with the
// first separator after a letter or digit ("/home/", "C:\\", "data/").
qsizetype KeptStartLength(const QString& path) {
  bool seen_name = false;
  for (qsizetype i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i]) && seen_name) return i + 1;
    seen_name = seen_name || path[i].isLetterOrNumber();
  }
  return path.size();  // one folder at most: nothing to leave out
}

qsizetype FileNameStartOf(const QString& path) {
  for (qsizetype i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

// The path in `text` at `span` shortened in its middle until the text fits,
// or as far as it goes; `span` then covers the shortened path.
QString ShortenPath(const QFont& font, QString text, PathSpan& span, int width) {
  const QString path = text.mid(span.start, span.length);
  const qsizetype kept_start = KeptStartLength(path);
  const qsizetype name_start = FileNameStartOf(path);
  if (name_start <= kept_start) return text;
  const QString middle = path.mid(kept_start, name_start - kept_start);
  QString shortened = path;
  for (qsizetype kept = middle.size() - 1; kept >= 0; --kept) {
    shortened = path.left(kept_start) + middle.left(kept - kept / 2) + kEllipsis + middle.right(kept / 2) +
                path.mid(name_start);
    if (TextWidth(font, QString(text).replace(span.start, span.length, shortened)) <= width) break;
  }
  text.replace(span.start, span.length, shortened);
  span.length = shortened.size();
  return text;
}

}  // namespace

int TextWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

QFont FontToFit(QFont font, const QString& text, int width) {
  constexpr double kStep = 0.25;
  while (TextWidth(font, text) > width && font.pointSizeF() - kStep >= kSmallestFittedPoints) {
    font.setPointSizeF(font.pointSizeF() - kStep);
  }
  return font;
}

QString ShortenToFit(const QFont& font, const QString& text, int width) {
  if (TextWidth(font, text) <= width) return text;
  QString fitted = text;
  std::vector<PathSpan> spans = PathSpans(text);
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    fitted = ShortenPath(font, fitted, *span, width);
    if (TextWidth(font, fitted) <= width) return fitted;
  }
  return QFontMetrics(font).elidedText(fitted, Qt::ElideRight, width);
}

}  // namespace zk5
