/*
 * ClickableBox emits Clicked on a left release inside its own rectangle, and StatusLine keeps the
 * whole message and refits its shortened text to the width on each new message and each resize.
 */
#include "ui/status_line.h"

#include <QMouseEvent>

#include "ui/bottom_row.h"
#include "ui/text_fit.h"

namespace zk5 {

void ClickableBox::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

StatusLine::StatusLine(QWidget* parent) : ClickableBox(parent) {}

void StatusLine::ShowMessage(const QString& message) {
  message_ = message;
  setToolTip(message);
  FitMessage();
}

void StatusLine::FitMessage() {
  setText(ShortenToFit(font(), message_, width() - kLineEditTextPadding));
  // Puts the view back at the start of the fitted text.
  setCursorPosition(0);
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  FitMessage();
}

}  // namespace zk5
