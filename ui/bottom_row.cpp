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

// A box of the row as wide as its text, ending at `end`; where the box left
// of it ends. A box without text is hidden and takes no room.
int PlaceBoxBefore(QLineEdit* box, int end) {
  const QString text = box->text();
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

void ShowInStatusBox(const StatusBoxes& row, QLineEdit* box, const QString& text) {
  box->setText(text);
  int end = row.counter->x() - kBottomRowGap;
  for (QLineEdit* placed : {row.record_time, row.live_state, row.alarm_count}) end = PlaceBoxBefore(placed, end);
  EndStatusLineAt(row.status_line, end);
}

}  // namespace zk5
