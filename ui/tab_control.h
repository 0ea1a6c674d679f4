#pragma once

#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <vector>

namespace zk5 {

// A tab control whose pages span the whole control, tab strip included, so
// that what stands on a page is placed relative to the control's top-left
// corner. The tab strip lies on top of the pages; nothing on a page reaches
// up into it.
class TabControl : public QWidget {
  Q_OBJECT
 public:
  TabControl(const QStringList& captions, QSize size, QWidget* parent);

  QWidget* Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
  QTabBar* Bar() const { return bar_; }

 private:
  QTabBar* bar_;
  QStackedWidget* stack_;
  std::vector<QWidget*> pages_;
};

}  // namespace zk5
