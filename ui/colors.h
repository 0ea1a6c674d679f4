#pragma once

#include <QColor>

namespace zk5 {

// The window's background, that of its frames and of the bottom row's boxes.
inline const QColor kWindowGrey(240, 240, 240);

}  // namespace zk5
