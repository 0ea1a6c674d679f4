// make-icons: writes the program's icon as the files a Linux desktop takes,
// in the hicolor theme's layout:
//
//   make-icons NAME OUTDIR
//     OUTDIR/scalable/apps/NAME.svg
//     OUTDIR/<size>x<size>/apps/NAME.png    for 16, 24, 32, 48, 64, 128, 256

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "ui/satellite_artwork.h"

namespace {

// Each size gets its own SIZExSIZE/apps folder.
constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The SVG's nominal size and view box: PaintProgramIcon draws in a 256-unit square.
constexpr int kSvgSize = 256;

bool WritePng(const QString& folder, const QString& name, int size) {
  // For size 32, this gives OUTDIR/32x32/apps.
  const QString dir = QString("%1/%2x%2/apps").arg(folder).arg(size);
  if (!QDir().mkpath(dir)) return false;
  // Filled transparent first, so only the painted artwork is opaque.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  zk5::PaintProgramIcon(painter, size);
  // Painting must end before the image is saved.
  painter.end();
  return image.save(dir + "/" + name + ".png");
}

bool WriteSvg(const QString& folder, const QString& name) {
  const QString dir = folder + "/scalable/apps";
  if (!QDir().mkpath(dir)) return false;
  QSvgGenerator svg;
  svg.setFileName(dir + "/" + name + ".svg");
  svg.setSize(QSize(kSvgSize, kSvgSize));
  svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
  svg.setTitle("Zabrel-K5 Telemetry Decoder");
  QPainter painter(&svg);
  zk5::PaintProgramIcon(painter, kSvgSize);
  // The SVG file is finished when the painter ends, so its result reports whether it was written.
  return painter.end();
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  // Wrong argument counts exit with status 2, apart from the write-failure status 1.
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-icons NAME OUTDIR\n");
    return 2;
  }
  const QString name = QString::fromLocal8Bit(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  bool written = WriteSvg(folder, name);
  // WritePng runs before the `&&`, so every size is still attempted after an earlier failure.
  for (const int size : kPngSizes) written = WritePng(folder, name, size) && written;
  if (!written) std::fprintf(stderr, "make-icons: %s could not be written\n", argv[2]);
  return written ? 0 : 1;
}
