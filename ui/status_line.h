#pragma once

#include <QLineEdit>
#include <QString>

namespace zk5 {

// A read-only box of the bottom row that tells of a left click on it.
class ClickableBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit ClickableBox(QWidget* parent) : QLineEdit(parent) {}

 signals:
  void Clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The window's status line. A message too long for its width is shortened
// to fit (paths in their middle, see ShortenToFit), again whenever the line
// is resized; the whole message is its tooltip. A click on it asks for the
// message history.
class StatusLine : public ClickableBox {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent);

  void ShowMessage(const QString& message);
  const QString& Message() const { return message_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitMessage();

  QString message_;
};

}  // namespace zk5
