/*
 * Builds the value panel's rows and keeps them in step with records, limit levels and the chart's
 * selection. The constructor makes a group box for each layout frame on its tab page and a row for
 * each of the frame's channels inside it. It puts the time-stamp rows on the hidden parent and
 * then sets names and units from the channel table. rows_ is indexed by channel number, so
 * ShowValues, Highlight and the limit colours all find a row by its channel. A box's background
 * comes from BackgroundOf, which ranks a limit colour above the highlight and the highlight above
 * white.
 */
#include "ui/value_panel.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <utility>

#include "export/number_format.h"
#include "ui/chart_click.h"
#include "ui/colors.h"
#include "ui/control_names.h"
#include "ui/fonts.h"
#include "ui/panel_layout.h"
#include "ui/spoken_texts.h"
#include "ui/text_fit.h"

namespace zk5 {
namespace {

const QColor kFrameGrey(128, 128, 128);

// Where the rows of the two time-stamp channels stand: right of the client
// area, so they are never seen.
constexpr QPoint kHiddenRowsOrigin{760, 24};
// Blank pixels kept between a channel's name and its value box.
constexpr int kNameGap = 3;

void SetBackground(QLineEdit* box, const QColor& color) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, color);
  box->setPalette(palette);
}

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ValuePanel::ValuePanel(const std::function<QWidget*(int)>& page, QWidget* hidden_parent) : QObject(hidden_parent) {
  for (const PanelFrame& frame : PanelFrames()) {
    QGroupBox* box = MakeFrame(frame, page(frame.tab));
    const RowGeometry& geometry = frame.row_style == RowStyle::kAwss ? kAwssRow : kNarrowRow;
    for (std::size_t r = 0; r < frame.channels.size(); ++r) {
      MakeRow(frame.channels[r], box, {0, kFirstRowY + kRowPitch * static_cast<int>(r)}, geometry);
    }
  }
  for (std::size_t r = 0; r < kHiddenChannels.size(); ++r) {
    // The hidden rows are stacked the same way from kHiddenRowsOrigin, with the narrow row
    // geometry.
    MakeRow(kHiddenChannels[r], hidden_parent, kHiddenRowsOrigin + QPoint(0, kRowPitch * static_cast<int>(r)),
            kNarrowRow);
  }
  ApplyChannelTable();
}

QGroupBox* ValuePanel::MakeFrame(const PanelFrame& frame, QWidget* page) {
  auto* box = new QGroupBox(ToQString(frame.caption), page);
  box->setObjectName(ToQString(frame.control));
  box->setGeometry(frame.geometry);
  box->setFont(SansFont(8.25, true));
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, kWindowGrey);
  // Only frames of the AWSS style keep the default caption colour; all the others have a grey
  // caption.
  if (frame.row_style != RowStyle::kAwss) palette.setColor(QPalette::WindowText, kFrameGrey);
  box->setPalette(palette);
  return box;
}

void ValuePanel::MakeRow(int channel, QWidget* parent, QPoint origin, const RowGeometry& g) {
  const QFont font = SansFont(8.25);
  // The rows keep the default text colour where their frame's caption is grey.
  QPalette text_palette = parent->palette();
  text_palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
  Row& row = rows_[static_cast<std::size_t>(channel)];

  row.option = new QRadioButton(parent);
  row.option->setObjectName(ControlName("Option1", channel));
  // Qt does not keep these buttons exclusive; Highlight unchecks the others, so an add-or-remove
  // click can toggle one button alone.
  row.option->setAutoExclusive(false);
  row.option->setStyleSheet("QRadioButton::indicator { width: 11px; height: 11px; }");
  row.option->setGeometry(QRect(origin + QPoint(g.option_x, 2), kOptionSize));
  row.option->setAccessibleName(SpokenChannelName(channel));
  // In add-or-remove mode the click only reports the toggle, and the button keeps the state the
  // click gave it. Otherwise the button is checked again, since a click on a checked button
  // unchecks it, and the plain click is reported.
  connect(row.option, &QRadioButton::clicked, this, [this, channel] {
    if (ChartClickNow() == ChartClick::kAddOrRemove) {
      emit ChannelToggled(channel);
      return;
    }
    rows_[static_cast<std::size_t>(channel)].option->setChecked(true);
    emit ChannelClicked(channel);
  });

  row.name = new QLabel(parent);
  row.name->setObjectName(ControlName("Label1", channel));
  row.name->setFont(font);
  row.name->setPalette(text_palette);
  row.name->setGeometry(origin.x() + g.name_x, origin.y(), g.name_width, kLabelHeight);
  // The name may reach no closer than kNameGap pixels to the value box, and be no wider than its
  // label: with name_x 20, value_x 120 and name_width 110 the room is min(110, 97) = 97.
  row.name_room = std::min(g.name_width, g.value_x - g.name_x - kNameGap);

  row.value = new QLineEdit(parent);
  row.value->setObjectName(ControlName("Text1", channel));
  row.value->setFont(font);
  row.value->setGeometry(QRect(origin + QPoint(g.value_x, -1), kValueBoxSize));
  row.value->setTextMargins(0, 0, 0, 0);
  // The box shows the record's value: it can be selected and copied, not changed.
  row.value->setReadOnly(true);
  SetBackground(row.value, kValueWhite);
  MakeSpokenBox(row.value, SpokenChannelName(channel));

  row.unit = new QLabel(parent);
  row.unit->setObjectName(ControlName("Label2", channel));
  row.unit->setFont(font);
  row.unit->setPalette(text_palette);
  row.unit->setGeometry(origin.x() + g.unit_x, origin.y(), g.unit_width, kLabelHeight);
}

void ValuePanel::ApplyChannelTable() {
  for (const Channel& channel : ChannelTable) {
    // Rows are found by channel.index, so the order of the table does not matter.
    const Row& row = rows_[static_cast<std::size_t>(channel.index)];
    row.name->setText(ToQString(channel.name));
    // A name too long for its room is set a little smaller rather than run
    // into the value box.
    row.name->setFont(FontToFit(SansFont(8.25), row.name->text(), row.name_room));
    row.unit->setText(ToQString(channel.unit));
  }
}

void ValuePanel::ClearValues() {
  for (const Row& row : rows_) {
    row.value->clear();
    // The spoken value is cleared too; otherwise a screen reader would still give the last
    // record's value.
    SetSpokenValue(row.value, {});
  }
}

void ValuePanel::ShowValues(const TelemetryRecord& record, const std::string& decimal_separator) {
  for (int c = 0; c < kChannelCount; ++c) {
    const QString text =
        QString::fromStdString(FormatPanelValue(c, record.values[static_cast<std::size_t>(c)], decimal_separator));
    QLineEdit* box = rows_[static_cast<std::size_t>(c)].value;
    box->setText(text);
    SetSpokenValue(box, SpokenChannelValue(c, text));
  }
}

void ValuePanel::Highlight(int channel) {
  // The box highlighted before gets its own background back first; a before of -1 (none yet) or
  // one beyond the table is skipped.
  const int before = std::exchange(highlighted_, channel);
  if (before >= 0 && before < kChannelCount) ShowBackground(before);
  // A channel beyond the table still becomes highlighted_, but no row matches it, so no box shows
  // the highlight.
  if (channel < kChannelCount) ShowBackground(channel);
  for (int c = 0; c < kChannelCount; ++c) {
    if (c != channel) rows_[static_cast<std::size_t>(c)].option->setChecked(false);
  }
}

void ValuePanel::ShowLimitLevels(const std::array<LimitLevel, kChannelCount>& levels) {
  levels_ = levels;
  // Every box is repainted, since any level may have changed.
  for (int c = 0; c < kChannelCount; ++c) ShowBackground(c);
}

QColor ValuePanel::BackgroundOf(int channel) const {
  // Example: a level that LimitColor gives a colour shows that colour even on the highlighted box;
  // otherwise the highlighted channel gets kChartedHighlight and the rest kValueWhite.
  return LimitColor(levels_[static_cast<std::size_t>(channel)])
      .value_or(channel == highlighted_ ? kChartedHighlight : kValueWhite);
}

void ValuePanel::ShowBackground(int channel) {
  SetBackground(rows_[static_cast<std::size_t>(channel)].value, BackgroundOf(channel));
}

void ValuePanel::SetOptionChecked(int channel, bool checked) {
  // Channels beyond the table have no option button.
  if (channel >= kChannelCount) return;
  rows_[static_cast<std::size_t>(channel)].option->setChecked(checked);
}

std::array<PanelRow, kChannelCount> ValuePanel::Rows() const {
  std::array<PanelRow, kChannelCount> texts;
  for (std::size_t c = 0; c < rows_.size(); ++c) {
    texts[c] = {rows_[c].name->text().toStdString(), rows_[c].value->text().toStdString(),
                rows_[c].unit->text().toStdString()};
  }
  return texts;
}

std::array<std::string, kChannelCount> ValuePanel::Names() const {
  std::array<std::string, kChannelCount> names;
  for (std::size_t c = 0; c < rows_.size(); ++c) names[c] = rows_[c].name->text().toStdString();
  return names;
}

}  // namespace zk5
