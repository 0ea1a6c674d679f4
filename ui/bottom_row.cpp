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

void ShowRecordTime(QLineEdit* time_box, const QLineEdit* counter, QLineEdit* status_line, const QString& text) {
  time_box->setText(text);
  time_box->setVisible(!text.isEmpty());
  int status_end = counter->x() - kBottomRowGap;
  if (!text.isEmpty()) {
    const int width = TextWidth(time_box->font(), text) + kLineEditTextPadding;
    time_box->setGeometry(status_end - width, kStatusLineGeometry.top(), width, kStatusLineGeometry.height());
    status_end = time_box->x() - kBottomRowGap;
  }
  status_line->setGeometry(kStatusLineGeometry.left(), kStatusLineGeometry.top(),
                           status_end - kStatusLineGeometry.left(), kStatusLineGeometry.height());
}

}  // namespace zk5
