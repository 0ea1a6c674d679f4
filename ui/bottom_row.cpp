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

}  // namespace zk5
