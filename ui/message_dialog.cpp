/*
 * Builds a read-only, unwrapped message list above a Close button; each ShowMessages call replaces
 * the whole text and scrolls to the bottom.
 */
#include "ui/message_dialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zk5 {

MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("MessageHistory");
  setWindowTitle("Messages");
  resize(640, 320);
  list_ = new QPlainTextEdit(this);
  list_->setObjectName("MessageList");
  list_->setReadOnly(true);
  list_->setLineWrapMode(QPlainTextEdit::NoWrap);
  list_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close emits rejected, which here just closes the dialog.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
}

void MessageDialog::ShowMessages(const QString& text) {
  list_->setPlainText(text);
  // The maximum is read after the new text is set, so it is the new text's end.
  list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->maximum());
}

}  // namespace zk5
