#include "ui/bottom_row.h"

#include <QLineEdit>
#include <algorithm>

#include "ui/text_fit.h"

namespace zk5 {

void ShowRecordCounter(QLineEdit* counter, QLineEdit* status_line, const QString& text) {
  counter->setText(text);
  const int needed = TextWidth(counter->font(), text) + kLineEditTextPadding;
  const int width = std::max(kRecordCounterGeometry.width(), needed);
  if (width == counter->width()) return;
  counter->setGeometry(kRecordCounterGeometry.right() + 1 - width, kRecordCounterGeometry.top(), width,
                       kRecordCounterGeometry.height());
  status_line->setGeometry(kStatusLineGeometry.adjusted(0, 0, -(width - kRecordCounterGeometry.width()), 0));
}

namespace {

// A box of the row as wide as its text, ending `gap` left of `end`; where the
// box left of it ends. A box without text is hidden and takes no room.
int PlaceBoxBefore(QLineEdit* box, int end, const QString& text) {
  box->setText(text);
  box->setVisible(!text.isEmpty());
  if (text.isEmpty()) return end;
  const int width = TextWidth(box->font(), text) + kLineEditTextPadding;
  box->setGeometry(end - width, kStatusLineGeometry.top(), width, kStatusLineGeometry.height());
  return box->x() - kBottomRowGap;
}

void EndStatusLineAt(QLineEdit* status_line, int end) {
  status_line->setGeometry(kStatusLineGeometry.left(), kStatusLineGeometry.top(), end - kStatusLineGeometry.left(),
                           kStatusLineGeometry.height());
}

}  // namespace

void ShowRecordTime(QLineEdit* time_box, const QLineEdit* counter, QLineEdit* live_box, QLineEdit* status_line,
                    const QString& text) {
  const int time_end = counter->x() - kBottomRowGap;
  EndStatusLineAt(status_line, PlaceBoxBefore(live_box, PlaceBoxBefore(time_box, time_end, text), live_box->text()));
}

void ShowLiveState(QLineEdit* live_box, const QLineEdit* time_box, const QLineEdit* counter, QLineEdit* status_line,
                   const QString& text) {
  const int live_end = (time_box->text().isEmpty() ? counter->x() : time_box->x()) - kBottomRowGap;
  EndStatusLineAt(status_line, PlaceBoxBefore(live_box, live_end, text));
}

}  // namespace zk5
