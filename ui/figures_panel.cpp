/*
 * Builds, on one page, a table of solar-cell figures (one row per panel, one column per figure)
 * and a scrolling list of derived channels. Each value sits in a read-only box tagged with its
 * channel number. Every box registers in shown_[channel - kFirstFigure], which also holds that
 * channel's unit, limit level and charted flag. Clicks reach eventFilter and go out as
 * ChannelClicked or ChannelToggled. ShowValues sets the level and ShowCharted the flag, and
 * ShowBackground repaints a box from both.
 */
#include "ui/figures_panel.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <algorithm>

#include "export/number_format.h"
#include "ui/chart_click.h"
#include "ui/colors.h"
#include "ui/control_names.h"
#include "ui/fonts.h"
#include "ui/panel_layout.h"
#include "ui/spoken_texts.h"

namespace zk5 {
namespace {

// Where the frames stand on the page (the tab strip included), and the
// pitch of their rows and columns.
constexpr QRect kFigureFrame{8, 28, 330, 146};
constexpr QRect kDerivedFrame{346, 28, 351, 300};
constexpr int kHeaderY = 20;
constexpr int kFirstFigureRowY = 42;
constexpr int kFigureRowPitch = 24;
constexpr int kPanelNameX = 10;
constexpr int kFirstFigureX = 62;
constexpr int kFigureColumnPitch = 66;
constexpr QSize kFigureBoxSize{60, 19};
// Derived rows stand 22 pixels apart inside the scrolled area, starting at y 4.
constexpr int kDerivedRowPitch = 22;
constexpr int kDerivedNameWidth = 180;
constexpr int kDerivedValueX = 186;
constexpr int kDerivedUnitX = 266;

// A string_view need not end in a null, so its length is passed explicitly.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "Isc [µA]", or "FF" for a figure without a unit.
QString FigureHeader(const IvFigureKind& kind) {
  const QString name = ToQString(kind.name);
  return kind.unit.empty() ? name : QString("%1 [%2]").arg(name, ToQString(kind.unit));
}

QGroupBox* MakeFrame(QWidget* page, const char* object_name, const QString& caption, QRect geometry) {
  auto* frame = new QGroupBox(caption, page);
  frame->setObjectName(object_name);
  frame->setGeometry(geometry);
  // The bold font is for the caption; labels and boxes set their own plain font, so they do not
  // inherit the bold one.
  frame->setFont(SansFont(8.25, true));
  return frame;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, const QString& object_name = {}) {
  auto* label = new QLabel(text, parent);
  // Header and panel-name labels pass no name and so stay unnamed.
  label->setObjectName(object_name);
  label->setFont(SansFont(8.25));
  label->setGeometry(geometry);
  return label;
}

void SetBackground(QLineEdit* box, const QColor& color) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, color);
  box->setPalette(palette);
}

}  // namespace

FiguresPanel::FiguresPanel(QWidget* page, const AnalysisChannels& channels) : QObject(page) {
  // There is one slot per channel from kFirstFigure to the last, each holding that channel's unit
  // for the spoken value.
  shown_.resize(static_cast<std::size_t>(channels.Count() - AnalysisChannels::kFirstFigure));
  for (int channel = AnalysisChannels::kFirstFigure; channel < channels.Count(); ++channel)
    shown_[static_cast<std::size_t>(channel - AnalysisChannels::kFirstFigure)].unit = ToQString(channels.Unit(channel));
  // Each box registers itself in shown_ as it is made, so shown_ must be sized first.
  BuildFigureTable(page);
  BuildDerivedList(page, channels);
}

void FiguresPanel::BuildFigureTable(QWidget* page) {
  QGroupBox* frame = MakeFrame(page, "FrameFigures", "Solar cells", kFigureFrame);
  for (int f = 0; f < kIvFigureCount; ++f) {
    MakeLabel(frame, FigureHeader(kIvFigureKinds[static_cast<std::size_t>(f)]),
              QRect(kFirstFigureX + f * kFigureColumnPitch, kHeaderY, kFigureBoxSize.width(), kLabelHeight));
  }
  for (int panel = 0; panel < kIvCurveCount; ++panel) {
    // The row y for panel 2 is 42 + 2 * 24 = 90.
    const int y = kFirstFigureRowY + panel * kFigureRowPitch;
    MakeLabel(frame, ToQString(kIvPanelNames[static_cast<std::size_t>(panel)]),
              QRect(kPanelNameX, y, kFirstFigureX - kPanelNameX, kLabelHeight));
    for (int f = 0; f < kIvFigureCount; ++f) {
      // Figures are numbered row by row, panel by panel, so box Figure_n shows channel
      // kFirstFigure + n; each box sits one pixel above its label's row.
      const int number = panel * kIvFigureCount + f;
      MakeBox(frame, ControlName("Figure", number), AnalysisChannels::kFirstFigure + number,
              ToQString(IvFigureChannelOf(number).Name()),
              QRect(QPoint(kFirstFigureX + f * kFigureColumnPitch, y - 1), kFigureBoxSize));
    }
  }
}

// The rows scroll where there are more than the frame holds.
void FiguresPanel::BuildDerivedList(QWidget* page, const AnalysisChannels& channels) {
  QGroupBox* frame = MakeFrame(page, "FrameDerived", "Derived channels", kDerivedFrame);
  auto* scroll = new QScrollArea(frame);
  scroll->setObjectName("DerivedRows");
  // The view is inset 4 pixels at the sides and 18 at the top, below the caption, which leaves 343
  // x 278 pixels.
  scroll->setGeometry(4, 18, kDerivedFrame.width() - 8, kDerivedFrame.height() - 22);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget();
  const std::vector<DerivedChannel>& derived = channels.Derived().Channels();
  // There is room for at least one row, so the "none" label fits. 10 derived channels give 10 * 22
  // + 4 = 224 pixels, which fit the view; 13 give 290 and scroll. The width is 20 pixels less than
  // the view's, which leaves room for the vertical scroll bar.
  rows->resize(kDerivedFrame.width() - 28, std::max<int>(1, static_cast<int>(derived.size())) * kDerivedRowPitch + 4);
  if (derived.empty()) {
    MakeLabel(rows, "none: derived.ini beside conf.ini defines them", QRect(4, 4, rows->width() - 8, kLabelHeight),
              "DerivedNone");
  }
  for (std::size_t i = 0; i < derived.size(); ++i) {
    const int y = 4 + static_cast<int>(i) * kDerivedRowPitch;
    const int index = static_cast<int>(i);
    const QString name = QString::fromStdString(derived[i].name);
    MakeLabel(rows, name, QRect(4, y, kDerivedNameWidth - 8, kLabelHeight), ControlName("DerivedName", index));
    MakeBox(rows, ControlName("Derived", index), AnalysisChannels::kFirstDerived + index, name,
            QRect(QPoint(kDerivedValueX, y - 1), kFigureBoxSize));
    MakeLabel(rows, QString::fromStdString(derived[i].unit), QRect(kDerivedUnitX, y, 60, kLabelHeight),
              ControlName("DerivedUnit", index));
  }
  // The widget is set after the rows are filled, so the children made here show along with the
  // scroll area.
  scroll->setWidget(rows);
}

QLineEdit* FiguresPanel::MakeBox(QWidget* parent, const QString& object_name, int channel, const QString& spoken_name,
                                 QRect geometry) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(object_name);
  box->setFont(SansFont(8.25));
  box->setGeometry(geometry);
  // With no text margins, the value has the box's full 60 pixels.
  box->setTextMargins(0, 0, 0, 0);
  box->setReadOnly(true);
  // eventFilter reads this back to know which channel a click is for.
  box->setProperty("channel", channel);
  // The panel watches the box's events, since a read-only box offers no click signal of its own.
  box->installEventFilter(this);
  box->setToolTip("Click: chart it; Ctrl+click: add it to the chart or take it off");
  SetBackground(box, kValueWhite);
  MakeSpokenBox(box, spoken_name);
  // The channel must be kFirstFigure or above, because its slot is channel - kFirstFigure.
  shown_[static_cast<std::size_t>(channel - AnalysisChannels::kFirstFigure)].box = box;
  return box;
}

bool FiguresPanel::eventFilter(QObject* watched, QEvent* event) {
  // Only a left-button release counts. The event then goes on to the base filter, which does not
  // consume it, so the box still handles it.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const int channel = watched->property("channel").toInt();
    // The Ctrl key is read at the moment the button is released.
    if (ChartClickNow() == ChartClick::kAddOrRemove) {
      emit ChannelToggled(channel);
    } else {
      emit ChannelClicked(channel);
    }
  }
  return QObject::eventFilter(watched, event);
}

void FiguresPanel::ShowValues(const std::vector<std::optional<double>>* values, const LimitsTable& limits,
                              const std::string& decimal_separator) {
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    Shown& shown = shown_[i];
    const int channel = AnalysisChannels::kFirstFigure + static_cast<int>(i);
    // Slot i takes values[i]; a null list, or one shorter than shown_, leaves the box empty.
    const std::optional<double> value = values != nullptr && i < values->size() ? (*values)[i] : std::nullopt;
    const QString text = value ? QString::fromStdString(FormatFixed2(*value, decimal_separator)) : QString();
    shown.box->setText(text);
    // The spoken value is the text, a blank and the unit, or the text alone when there is no value
    // or the channel has no unit.
    SetSpokenValue(shown.box, text.isEmpty() || shown.unit.isEmpty() ? text : text + ' ' + shown.unit);
    // Without a value, the level drops to within limits, so an old limit colour does not stay.
    shown.level = value ? limits.LevelOf(channel, *value) : LimitLevel::kWithin;
    ShowBackground(i);
  }
}

void FiguresPanel::ShowCharted(const std::vector<int>& charted) {
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const int channel = AnalysisChannels::kFirstFigure + static_cast<int>(i);
    // A channel counts as charted when it appears anywhere in the list.
    shown_[i].charted = std::find(charted.begin(), charted.end(), channel) != charted.end();
    ShowBackground(i);
  }
}

QLineEdit* FiguresPanel::Box(int channel) const {
  return shown_[static_cast<std::size_t>(channel - AnalysisChannels::kFirstFigure)].box;
}

QColor FiguresPanel::BackgroundOf(int channel) const {
  const Shown& shown = shown_[static_cast<std::size_t>(channel - AnalysisChannels::kFirstFigure)];
  // The limit colour wins over the charted highlight: a charted red value shows red, a charted
  // value within limits shows pale yellow, and any other shows white.
  return LimitColor(shown.level).value_or(shown.charted ? kChartedHighlight : kValueWhite);
}

void FiguresPanel::ShowBackground(std::size_t place) {
  SetBackground(shown_[place].box, BackgroundOf(AnalysisChannels::kFirstFigure + static_cast<int>(place)));
}

}  // namespace zk5
