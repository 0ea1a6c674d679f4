#include "ui/satellite_artwork.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QMatrix4x4>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QTransform>
#include <QVector3D>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>

namespace zk5 {
namespace {

// ---- The satellite, in millimetres of its body frame ----------------------
// Origin at the centre of the cube, +Z up; the antennas sit on the bottom
// deck. Each face is drawn in its own flat coordinates, 0..100 mm across and
// down as seen from outside.

constexpr float kHalfEdge = 50.0F;
constexpr qreal kFaceEdge = 100.0;
constexpr qreal kRailWidth = 8.0;   // the corner rails running along Z
constexpr qreal kPanelInset = 2.5;  // frame visible above and below a side panel
constexpr qreal kCellMargin = 3.0;  // bare circuit board around the cells
constexpr qreal kCellGap = 2.5;
constexpr qreal kCellChamfer = 6.0;      // the cut corners of a solar cell
constexpr qreal kApertureRadius = 12.0;  // camera mount, over the middle of its face
constexpr qreal kLensRadius = 6.5;

// The three-quarter view: turned about the vertical, tipped towards the viewer
// to show the top deck, and rolled a little so it does not sit square.
constexpr float kYawDegrees = 36.0F;
constexpr float kTiltDegrees = 28.0F;
constexpr float kRollDegrees = -9.0F;

// Sunlight, in view coordinates (x right, y up, z towards the viewer).
constexpr QVector3D kTowardsSun(-0.35F, 0.85F, 0.4F);
constexpr qreal kAmbientLight = 0.28;

struct CubeFace {
  QVector3D normal;
  QVector3D up;  // which way is "up" on the face as seen from outside
  bool carries_camera;
};

constexpr std::array<CubeFace, 6> kCubeFaces{{
    {{0, 0, 1}, {0, 1, 0}, false},
    {{0, 0, -1}, {0, -1, 0}, false},
    {{1, 0, 0}, {0, 0, 1}, false},
    {{-1, 0, 0}, {0, 0, 1}, false},
    {{0, 1, 0}, {0, 0, 1}, false},
    {{0, -1, 0}, {0, 0, 1}, true},
}};

// A deployed tape antenna: leaves the cube at `root` along `direction`.
struct Antenna {
  QVector3D root;
  QVector3D direction;
};

// Four whips on the bottom deck, each running out past a corner along an edge
// of the deck: a turnstile, canted slightly away from the cube.
constexpr float kWhipRootOffset = 36.0F;  // from the middle of the deck edge
constexpr float kWhipCant = -0.12F;
constexpr std::array<Antenna, 4> kAntennas{{
    {{-kWhipRootOffset, -kHalfEdge, -kHalfEdge}, {-1, 0, kWhipCant}},
    {{-kHalfEdge, kWhipRootOffset, -kHalfEdge}, {0, 1, kWhipCant}},
    {{kWhipRootOffset, kHalfEdge, -kHalfEdge}, {1, 0, kWhipCant}},
    {{kHalfEdge, -kWhipRootOffset, -kHalfEdge}, {0, -1, kWhipCant}},
}};

// How much of the satellite to draw: the picture gets everything, small icons
// only what still reads at their size.
enum class FaceDetail {
  kPlain,       // one shaded plate
  kCellLines,   // the plate divided into four cells by bright lines
  kSolarCells,  // frame, rails, circuit board and chamfered cells
};

struct CubeDetail {
  FaceDetail faces;
  bool camera;
  qreal outline_width;   // pixels of dark outline around the cube, 0 for none
  qreal antenna_length;  // mm
  qreal antenna_width;   // pixels
  qreal antenna_grey;
};

// ---- The picture, in units of its 300 x 213 design size --------------------

constexpr QSizeF kPictureDesignSize(300.0, 213.0);
constexpr QPointF kPictureCubeCentre(150.0, 92.0);
constexpr qreal kPicturePixelsPerMm = 0.62;
constexpr CubeDetail kPictureDetail{FaceDetail::kSolarCells, true, 0.0, 125.0, 0.9, 205.0};

constexpr int kStarCount = 95;
constexpr std::uint32_t kStarSeed = 0x5A4B35;
constexpr qreal kBrightStarLevel = 215.0;  // stars above this level get a glow

constexpr qreal kPlanetRadius = 420.0;
constexpr qreal kLimbHeight = 46.0;  // above the bottom edge, at its highest
constexpr QPointF kPlanetCentreFromBottomLeft(95.0, kPlanetRadius - kLimbHeight);
constexpr qreal kAtmosphereDepth = 12.0;

// ---- The icon ----------------------------------------------------------------

constexpr std::array<int, 7> kIconSizes{16, 24, 32, 48, 64, 128, 256};
constexpr int kSmallestIconWithCellLines = 32;
constexpr int kSmallestIconWithCells = 48;
constexpr int kSmallestIconWithCamera = 64;
constexpr int kSmallestIconWithAntennas = 32;
constexpr qreal kIconAntennaLength = 100.0;
constexpr qreal kIconMargin = 0.03;  // of the icon size, on every side
// A mid grey stands out from light and dark backgrounds alike.
constexpr qreal kIconAntennaGrey = 135.0;

QColor Grey(qreal level, qreal alpha = 1.0) {
  const int value = std::clamp(static_cast<int>(std::lround(level)), 0, 255);
  return QColor(value, value, value, std::clamp(static_cast<int>(std::lround(alpha * 255)), 0, 255));
}

// Uniform in [0, 1) straight from the generator's bits, so the stars land on
// the same pixels with every standard library.
qreal UnitRandom(std::mt19937& generator) { return generator() / 4294967296.0; }

// Turns the body frame into the picture: an orthographic view of the cube.
class CubeView {
 public:
  CubeView(QPointF centre, qreal pixels_per_mm) : centre_(centre), pixelsPerMm_(pixels_per_mm) {
    rotation_.rotate(kRollDegrees, 0, 0, 1);
    rotation_.rotate(kTiltDegrees, 1, 0, 0);
    rotation_.rotate(kYawDegrees, 0, 1, 0);
    // Body +Z is up the picture, body +Y into it.
    rotation_ *= QMatrix4x4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
  }

  QVector3D ToView(QVector3D body_vector) const { return rotation_.mapVector(body_vector); }

  QPointF Project(QVector3D body_point) const {
    const QVector3D v = ToView(body_point);
    return centre_ + QPointF(v.x(), -v.y()) * pixelsPerMm_;
  }

  bool FacesViewer(const CubeFace& face) const { return ToView(face.normal).z() > 0; }

  // Maps a face's flat 0..100 mm coordinates onto the picture.
  QTransform FaceTransform(const CubeFace& face) const {
    const QVector3D right = QVector3D::crossProduct(face.up, face.normal);
    const QVector3D topLeft = (face.normal - right + face.up) * kHalfEdge;
    const QPointF origin = Project(topLeft);
    const QPointF across = Project(topLeft + right) - origin;
    const QPointF down = Project(topLeft - face.up) - origin;
    return QTransform(across.x(), across.y(), down.x(), down.y(), origin.x(), origin.y());
  }

  QPolygonF FaceOutline(const CubeFace& face) const {
    return FaceTransform(face).map(QPolygonF(QRectF(0, 0, kFaceEdge, kFaceEdge)));
  }

 private:
  QMatrix4x4 rotation_;
  QPointF centre_;
  qreal pixelsPerMm_;
};

// 0 (in shadow, ambient only) .. 1 (square to the sun).
qreal Illumination(const CubeView& view, const CubeFace& face) {
  const qreal direct = QVector3D::dotProduct(view.ToView(face.normal), kTowardsSun.normalized());
  return kAmbientLight + (1.0 - kAmbientLight) * std::max(0.0, direct);
}

// A triple-junction cell: dark glass with two cut corners, a thin bright edge
// and a faint sheen from the light.
void DrawSolarCell(QPainter& painter, const QRectF& cell, qreal light) {
  const qreal c = kCellChamfer;
  const QPolygonF outline{{cell.left() + c, cell.top()},     cell.topRight(),   {cell.right(), cell.bottom() - c},
                          {cell.right() - c, cell.bottom()}, cell.bottomLeft(), {cell.left(), cell.top() + c}};
  QLinearGradient sheen(cell.topLeft(), cell.bottomRight());
  sheen.setColorAt(0.0, Grey(20 + 110 * light));
  sheen.setColorAt(0.5, Grey(14 + 56 * light));
  sheen.setColorAt(1.0, Grey(10 + 36 * light));
  painter.setBrush(sheen);
  QPen edge(Grey(95 + 115 * light), 0.9);
  edge.setJoinStyle(Qt::MiterJoin);
  painter.setPen(edge);
  painter.drawPolygon(outline);
}

// The panel between the rails: bare board carrying a 2 x 2 grid of cells.
void DrawSolarPanel(QPainter& painter, const QRectF& board, qreal light) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(Grey(30 + 45 * light));
  painter.drawRect(board);
  const QRectF cell_area = board.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
  const QSizeF cell_size((cell_area.width() - kCellGap) / 2, (cell_area.height() - kCellGap) / 2);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const QPointF corner =
          cell_area.topLeft() + QPointF(column * (cell_size.width() + kCellGap), row * (cell_size.height() + kCellGap));
      DrawSolarCell(painter, QRectF(corner, cell_size), light);
    }
  }
}

// The camera: a round aluminium mount with a black lens and one reflection.
void DrawCameraAperture(QPainter& painter, qreal light) {
  const QPointF centre(kFaceEdge / 2, kFaceEdge / 2);
  painter.setPen(QPen(Grey(40 + 40 * light), 0.8));
  painter.setBrush(Grey(95 + 130 * light));
  painter.drawEllipse(centre, kApertureRadius, kApertureRadius);
  QRadialGradient glass(centre + QPointF(-2.0, -2.0), kLensRadius);
  glass.setColorAt(0.0, Grey(45));
  glass.setColorAt(1.0, Grey(6));
  painter.setPen(QPen(Grey(20), 1.2));
  painter.setBrush(glass);
  painter.drawEllipse(centre, kLensRadius, kLensRadius);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Grey(235, 0.85));
  painter.drawEllipse(centre + QPointF(-2.4, -2.4), 1.4, 1.4);
}

// A face for small icons. Plain: a shaded plate, the three visible faces
// telling the cube's shape by their tone alone. With cell lines: a darker
// plate split into four cells by one-pixel bright lines, edged the same.
void DrawPlainFace(QPainter& painter, qreal light, bool cell_lines) {
  const QRectF whole(0, 0, kFaceEdge, kFaceEdge);
  if (!cell_lines) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Grey(20 + 200 * light));
    painter.drawRect(whole);
    return;
  }
  painter.setPen(QPen(Grey(105 + 120 * light), 0));  // width 0: one pixel at any scale
  painter.setBrush(Grey(12 + 75 * light));
  painter.drawRect(whole);
  painter.drawLine(QPointF(kFaceEdge / 2, 0), QPointF(kFaceEdge / 2, kFaceEdge));
  painter.drawLine(QPointF(0, kFaceEdge / 2), QPointF(kFaceEdge, kFaceEdge / 2));
}

// One face: the anodised frame, the rails at its corners and its solar panel.
void DrawCubeFace(QPainter& painter, const CubeView& view, const CubeFace& face, const CubeDetail& detail) {
  const qreal light = Illumination(view, face);
  painter.save();
  painter.setTransform(view.FaceTransform(face), true);
  if (detail.faces != FaceDetail::kSolarCells) {
    DrawPlainFace(painter, light, detail.faces == FaceDetail::kCellLines);
    painter.restore();
    return;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(Grey(85 + 150 * light));
  painter.drawRect(QRectF(0, 0, kFaceEdge, kFaceEdge));

  // A deck sees the rails end-on, a side face sees them full length.
  const bool is_deck = face.normal.z() != 0;
  const qreal top = is_deck ? kRailWidth : kPanelInset;
  const QRectF board(kRailWidth, top, kFaceEdge - 2 * kRailWidth, kFaceEdge - 2 * top);
  DrawSolarPanel(painter, board, light);
  if (face.carries_camera && detail.camera) DrawCameraAperture(painter, light);
  painter.restore();
}

QVector3D AntennaTip(const Antenna& antenna, qreal length) {
  return antenna.root + antenna.direction.normalized() * length;
}

// The whips on the near side of the cube or those behind it.
void DrawAntennas(QPainter& painter, const CubeView& view, const CubeDetail& detail, bool near_side) {
  QPen whip(Grey(detail.antenna_grey), detail.antenna_width, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(whip);
  for (const Antenna& antenna : kAntennas) {
    const QVector3D tip = AntennaTip(antenna, detail.antenna_length);
    const bool in_front = view.ToView((antenna.root + tip) / 2).z() > 0;
    if (in_front == near_side) painter.drawLine(view.Project(antenna.root), view.Project(tip));
  }
}

// A dark rim around the cube's silhouette: each visible face stroked twice as
// wide as the rim, so that the faces drawn over it leave only the outer half.
void DrawOutlineBacking(QPainter& painter, const CubeView& view, const CubeDetail& detail) {
  painter.setPen(QPen(Grey(25), 2 * detail.outline_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Grey(25));
  for (const CubeFace& face : kCubeFaces) {
    if (view.FacesViewer(face)) painter.drawPolygon(view.FaceOutline(face));
  }
}

// The visible faces of the cube, with a dark rim if asked.
void DrawCube(QPainter& painter, const CubeView& view, const CubeDetail& detail) {
  if (detail.outline_width > 0) DrawOutlineBacking(painter, view, detail);
  for (const CubeFace& face : kCubeFaces) {
    if (view.FacesViewer(face)) DrawCubeFace(painter, view, face, detail);
  }
}

// The satellite with its whips; those behind the cube are drawn first.
void DrawSatellite(QPainter& painter, const CubeView& view, const CubeDetail& detail) {
  DrawAntennas(painter, view, detail, false);
  DrawCube(painter, view, detail);
  DrawAntennas(painter, view, detail, true);
}

// Deep space, a shade lighter towards the planet.
void DrawSpace(QPainter& painter, const QRectF& area) {
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0.0, Grey(4));
  sky.setColorAt(1.0, Grey(20));
  painter.fillRect(area, sky);
}

// Scattered stars, mostly faint; the brightest with a small glow.
void DrawStars(QPainter& painter, const QRectF& area) {
  std::mt19937 generator(kStarSeed);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < kStarCount; ++i) {
    const QPointF where(area.left() + UnitRandom(generator) * area.width(),
                        area.top() + UnitRandom(generator) * area.height());
    const qreal strength = std::pow(UnitRandom(generator), 3.0);
    const qreal level = 70 + 185 * strength;
    if (level > kBrightStarLevel) {
      QRadialGradient glow(where, 2.6);
      glow.setColorAt(0.0, Grey(level, 0.55));
      glow.setColorAt(1.0, Grey(level, 0.0));
      painter.setBrush(glow);
      painter.drawEllipse(where, 2.6, 2.6);
    }
    const qreal radius = 0.35 + 0.55 * strength;
    painter.setBrush(Grey(level));
    painter.drawEllipse(where, radius, radius);
  }
}

// The curve of the planet along the bottom: a dark night side, a thin glowing
// rim of atmosphere, brightest where the sun stands (upper left).
void DrawPlanetLimb(QPainter& painter, const QRectF& area) {
  const QPointF centre = area.bottomLeft() + kPlanetCentreFromBottomLeft;
  const qreal outer = kPlanetRadius + kAtmosphereDepth;
  const qreal surface = kPlanetRadius / outer;

  QRadialGradient planet(centre, outer);
  planet.setColorAt(0.0, Grey(8));
  planet.setColorAt(surface - 0.06, Grey(16));
  planet.setColorAt(surface - 0.012, Grey(62));
  planet.setColorAt(surface - 0.002, Grey(150));
  planet.setColorAt(surface, Grey(205));
  planet.setColorAt(surface + 0.004, Grey(150, 0.55));
  planet.setColorAt(1.0, Grey(60, 0.0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(planet);
  painter.drawEllipse(centre, outer, outer);

  // Turns the limb away from the sun into shadow.
  QLinearGradient shade(area.left(), 0, area.right(), 0);
  shade.setColorAt(0.0, Grey(0, 0.0));
  shade.setColorAt(0.45, Grey(0, 0.15));
  shade.setColorAt(1.0, Grey(0, 0.75));
  painter.setBrush(shade);
  painter.drawEllipse(centre, outer, outer);
}

// Where the cube's corners and the antenna tips land at one pixel per mm,
// around the cube's centre.
QRectF SatelliteBounds(const CubeDetail& detail) {
  const CubeView view(QPointF(0, 0), 1.0);
  QPolygonF points;
  for (const float x : {-kHalfEdge, kHalfEdge}) {
    for (const float y : {-kHalfEdge, kHalfEdge}) {
      for (const float z : {-kHalfEdge, kHalfEdge}) points << view.Project(QVector3D(x, y, z));
    }
  }
  if (detail.antenna_length > 0) {
    for (const Antenna& antenna : kAntennas) {
      points << view.Project(AntennaTip(antenna, detail.antenna_length));
    }
  }
  return points.boundingRect();
}

// The icon at one size, on a transparent square.
QPixmap RenderIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintProgramIcon(painter, size);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

// The satellite scaled to fill the square, with as much detail as the size shows.
void PaintProgramIcon(QPainter& painter, int size) {
  const bool antennas = size >= kSmallestIconWithAntennas;
  const qreal outline_width = std::max(1.0, size / 64.0);
  const qreal antenna_width = std::max(1.0, size / 110.0);
  const FaceDetail faces = size >= kSmallestIconWithCells       ? FaceDetail::kSolarCells
                           : size >= kSmallestIconWithCellLines ? FaceDetail::kCellLines
                                                                : FaceDetail::kPlain;
  const CubeDetail detail{faces,         size >= kSmallestIconWithCamera,
                          outline_width, antennas ? kIconAntennaLength : 0.0,
                          antenna_width, kIconAntennaGrey};
  const QRectF bounds = SatelliteBounds(detail);
  const qreal room = size * (1 - 2 * kIconMargin) - outline_width;
  const qreal pixels_per_mm = room / std::max(bounds.width(), bounds.height());
  const QPointF centre = QPointF(size / 2.0, size / 2.0) - bounds.center() * pixels_per_mm;
  painter.setRenderHint(QPainter::Antialiasing);
  DrawSatellite(painter, CubeView(centre, pixels_per_mm), detail);
}

QPixmap CubeSatellitePicture(QSize size) {
  if (size.isEmpty()) return QPixmap();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Keep the design's proportions and centre it; the sky fills any margin.
  const qreal scale = std::min(size.width() / kPictureDesignSize.width(), size.height() / kPictureDesignSize.height());
  painter.translate((size.width() - kPictureDesignSize.width() * scale) / 2,
                    (size.height() - kPictureDesignSize.height() * scale) / 2);
  painter.scale(scale, scale);
  const QRectF area = painter.transform().inverted().mapRect(QRectF(QPointF(0, 0), size));

  DrawSpace(painter, area);
  DrawStars(painter, area);
  DrawPlanetLimb(painter, area);
  DrawSatellite(painter, CubeView(kPictureCubeCentre, kPicturePixelsPerMm), kPictureDetail);
  painter.end();
  return QPixmap::fromImage(image);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : kIconSizes) icon.addPixmap(RenderIcon(size));
  return icon;
}

}  // namespace zk5
