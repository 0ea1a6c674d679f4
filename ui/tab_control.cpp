#include "ui/tab_control.h"

#include <QFrame>

namespace zk5 {

TabControl::TabControl(const QStringList& captions, QSize size, QWidget* parent)
    : QWidget(parent), bar_(new QTabBar(this)), stack_(new QStackedWidget(this)) {
  resize(size);
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  for (const QString& caption : captions) bar_->addTab(caption);
  bar_->adjustSize();

  // The panel under the tab strip, drawn as the frame of the page area. It
  // lies below the pages, which take the mouse events of everything on them.
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setGeometry(0, bar_->height() - 1, size.width(), size.height() - bar_->height() + 1);
  panel->lower();

  stack_->setGeometry(0, 0, size.width(), size.height());
  for (int i = 0; i < captions.size(); ++i) {
    auto* page = new QWidget(stack_);
    stack_->addWidget(page);
    pages_.push_back(page);
  }
  bar_->raise();
  connect(bar_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
}

}  // namespace zk5
