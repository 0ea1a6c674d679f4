#pragma once

#include <QColor>

namespace zk5 {

// The window's background, that of its frames and of the bottom row's boxes.
inline const QColor kWindowGrey(240, 240, 240);

// Values out of limits, and alarms: the yellow and red levels.
inline const QColor kYellowLimit(255, 230, 120);
inline const QColor kRedLimit(255, 150, 150);

}  // namespace zk5
