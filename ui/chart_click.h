#pragma once

#include <QApplication>

namespace zk5 {

// What a click on a channel's control asks of the chart, the same on every
// tab: a plain click charts the channel alone, a Ctrl+click adds it to the
// chart or takes it off.
enum class ChartClick { kAlone, kAddOrRemove };

inline ChartClick ChartClickNow() {
  return (QApplication::keyboardModifiers() & Qt::ControlModifier) ? ChartClick::kAddOrRemove : ChartClick::kAlone;
}

}  // namespace zk5
