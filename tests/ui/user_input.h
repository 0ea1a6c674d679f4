#pragma once

// Mouse and keys as a person sends them: every event goes to the top-level
// window at a position in that window, so whatever lies on top at that point
// receives it, as on a screen. A control covered by another, hidden, or under
// a disabled parent does not get the click, and the test sees that.

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zk5::user {

// Shows the window (once) and waits until it can take input.
inline void ShowForInput(QWidget& window) {
  if (window.isVisible()) return;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was never shown");
}

inline QWindow* HandleOf(const QWidget* control) { return control->window()->windowHandle(); }

inline QPoint InWindow(const QWidget* control, QPoint at) { return control->mapTo(control->window(), at); }

// A left click at `at` in the control's own coordinates (its centre when not given).
inline void Click(const QWidget* control, Qt::KeyboardModifiers modifiers = {}, QPoint at = QPoint(-1, -1)) {
  if (at == QPoint(-1, -1)) at = control->rect().center();
  QTest::mouseClick(HandleOf(control), Qt::LeftButton, modifiers, InWindow(control, at));
}

// A right click at `at` in the control's own coordinates (its centre when not
// given): the way a person asks for a context menu.
inline void RightClick(const QWidget* control, QPoint at = QPoint(-1, -1)) {
  if (at == QPoint(-1, -1)) at = control->rect().center();
  QTest::mouseClick(HandleOf(control), Qt::RightButton, {}, InWindow(control, at));
}

// Presses at `from`, moves to `to` in steps, and releases there (control coordinates).
inline void Drag(const QWidget* control, QPoint from, QPoint to) {
  QWindow* window = HandleOf(control);
  QTest::mousePress(window, Qt::LeftButton, {}, InWindow(control, from));
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    QTest::mouseMove(window, InWindow(control, from + (to - from) * i / kSteps));
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(control, to));
}

// A key typed into the window: it reaches the widget with the focus, after
// the window's shortcuts have had their say.
inline void Key(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(window.windowHandle(), key, modifiers);
}

}  // namespace zk5::user
