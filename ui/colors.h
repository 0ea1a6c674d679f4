#pragma once

#include <QColor>
#include <optional>

#include "core/channel_limits.h"

namespace zk5 {

// The window's background, that of its frames and of the bottom row's boxes.
inline const QColor kWindowGrey(240, 240, 240);

// Values out of limits, and alarms: the yellow and red levels.
inline const QColor kYellowLimit(255, 230, 120);
inline const QColor kRedLimit(255, 150, 150);

// The background of a value box: white, or pale yellow while its channel is charted.
inline const QColor kValueWhite(255, 255, 255);
inline const QColor kChartedHighlight(255, 255, 192);

// The colour of a value or an alarm at the level; none within limits.
inline std::optional<QColor> LimitColor(LimitLevel level) {
  switch (level) {
    case LimitLevel::kRed:
      return kRedLimit;
    case LimitLevel::kYellow:
      return kYellowLimit;
    case LimitLevel::kWithin:
      break;
  }
  return std::nullopt;
}

}  // namespace zk5
