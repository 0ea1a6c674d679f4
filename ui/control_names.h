#pragma once

#include <QString>

namespace zk5 {

// Controls that form an array (one per channel, one per panel) are named
// after the array with the index behind an underscore: "Text1_5" is value
// box 5, "Option2_0" the first panel button.
inline QString ControlName(const char* array, int index) {
  return QString("%1_%2").arg(QLatin1String(array)).arg(index);
}

}  // namespace zk5
