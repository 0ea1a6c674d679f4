#pragma once

// The program's artwork, drawn in code: nothing here reads an image file.

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSize>

namespace zk5 {

// A greyscale picture of a small cube satellite in orbit, for the about box (300 x 213).
QPixmap CubeSatellitePicture(QSize size = QSize(300, 213));

// The program's icon: a small cube satellite, readable at 16, 32, 48 and 256 pixels.
QIcon ProgramIcon();

// Paints the icon into a square of `size` pixels (for the icon files a
// desktop installs: PNGs and a scalable SVG).
void PaintProgramIcon(QPainter& painter, int size);

}  // namespace zk5
