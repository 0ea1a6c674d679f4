/*
 * Builds the modeless, fixed-size "Info" dialog on a white background: a title, a framed version
 * line, the satellite picture and a word-wrapped grey disclaimer. Every widget is placed at
 * absolute pixel positions rather than by a layout, and each is parented to the dialog or its
 * group box, so Qt deletes them with it.
 */
#include "ui/about_box.h"

#include <QGroupBox>
#include <QLabel>

#include "ui/fonts.h"
#include "ui/satellite_artwork.h"

namespace zk5 {
namespace {

constexpr char kVersion[] = "2.2";
constexpr char kVersionDate[] = "14 February, 2015";
constexpr char kDisclaimer[] =
    "THIS SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
    "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
    "EVENT SHALL THE AUTHORS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY ARISING FROM, OUT OF OR IN "
    "CONNECTION WITH THE SOFTWARE OR ITS USE, INCLUDING THE USE OF THE TELEMETRY IT DECODES.";

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("Info");
  setWindowTitle("Info");
  // Only the title and close hints are given, so the dialog has no minimise or maximise buttons;
  // the fixed-size hint and setFixedSize keep it from being resized.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(569, 312);
  setModal(false);
  // Without autoFillBackground the white Window colour set below would not be painted.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);

  auto* title = new QLabel("Zabrel-K5 Telemetry Decoder", this);
  title->setFont(SansFont(13.5));
  title->setGeometry(8, 8, 249, 25);

  auto* version_frame = new QGroupBox(this);
  version_frame->setGeometry(8, 96, 225, 41);
  auto* version = new QLabel(QString("Version %1    (%2)").arg(kVersion, kVersionDate), version_frame);
  version->setAlignment(Qt::AlignCenter);
  // This geometry is relative to the group box, not the dialog.
  version->setGeometry(8, 16, 209, 17);

  auto* picture = new QLabel(this);
  picture->setObjectName("Image1");
  picture->setGeometry(264, 8, 300, 213);
  // The picture is drawn at the label's size (300 by 213), so the geometry must be set before this
  // call.
  picture->setPixmap(CubeSatellitePicture(picture->size()));

  auto* disclaimer = new QLabel(kDisclaimer, this);
  disclaimer->setObjectName("Label11");
  disclaimer->setGeometry(8, 224, 553, 81);
  disclaimer->setWordWrap(true);
  disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  disclaimer->setFont(ArialFont(8.25));
  QPalette grey = disclaimer->palette();
  grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
  disclaimer->setPalette(grey);
}

}  // namespace zk5
