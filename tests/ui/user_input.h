#pragma once

// Mouse and keys as a person sends them: every event goes to the top-level
// window at a position in that window, so whatever lies on top at that point
// receives it, as on a screen. A control covered by another, hidden, or under
// a disabled parent does not get the click, and the test sees that.

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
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

// Presses `button` at `from`, moves to `to` in steps, and releases there
// (control coordinates), with the modifier keys held as it presses.
inline void Drag(const QWidget* control, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = {}) {
  QWindow* window = HandleOf(control);
  QTest::mousePress(window, button, modifiers, InWindow(control, from));
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    QTest::mouseMove(window, InWindow(control, from + (to - from) * i / kSteps));
  }
  QTest::mouseRelease(window, button, modifiers, InWindow(control, to));
}

// A left double click at `at` in the control's own coordinates.
inline void DoubleClick(const QWidget* control, QPoint at) {
  QTest::mouseDClick(HandleOf(control), Qt::LeftButton, {}, InWindow(control, at));
}

// Turns the mouse wheel by `notches` (away from the user when positive) with
// the pointer at `at` in the control's own coordinates.
inline void Wheel(const QWidget* control, QPoint at, int notches, Qt::KeyboardModifiers modifiers = {}) {
  QWindow* window = HandleOf(control);
  const QPoint in_window = InWindow(control, at);
  QWheelEvent wheel(in_window, window->mapToGlobal(in_window), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(window, &wheel);
}

// A key typed into the window: it reaches the widget with the focus, after
// the window's shortcuts have had their say.
inline void Key(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QTest::keyClick(window.windowHandle(), key, modifiers);
}

// Text typed key by key into the window (ASCII).
inline void Type(QWidget& window, const char* text) {
  for (; *text != '\0'; ++text) QTest::keyClick(window.windowHandle(), *text);
}

// A command of the menu bar, chosen as a person does: Alt and the menu's
// mnemonic open the menu, a click on the command chooses it. False when the
// menu did not open or did not close again.
inline bool ChooseMenuCommand(QWidget& window, Qt::Key mnemonic, QMenu* menu, QAction* command) {
  Key(window, mnemonic, Qt::AltModifier);
  if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) return false;
  Click(menu, {}, menu->actionGeometry(command).center());
  return QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000);
}

// The window's close button: the window system asks the top-level window to
// close, and the window may still refuse.
inline void CloseWindow(QWidget& window) {
  QCloseEvent close;
  QApplication::sendEvent(window.windowHandle(), &close);
}

}  // namespace zk5::user
