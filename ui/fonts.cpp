#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace zk5 {
namespace {

// The first of the families that this machine has, so that a font the
// system would only substitute does not win over a metric-compatible one.
QFont FontOf(const QStringList& families, QFont::StyleHint hint, double points, bool bold = false) {
  QFont font;
  const QStringList installed = QFontDatabase::families();
  for (const QString& family : families) {
    if (installed.contains(family)) {
      font.setFamily(family);
      break;
    }
  }
  font.setStyleHint(hint);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace

QFont SansFont(double points, bool bold) {
  return FontOf({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"}, QFont::SansSerif, points, bold);
}

QFont ArialFont(double points) { return FontOf({"Arial", "Liberation Sans"}, QFont::SansSerif, points); }

QFont MonospaceFont(double points) { return FontOf({"Courier New", "Liberation Mono"}, QFont::Monospace, points); }

}  // namespace zk5
