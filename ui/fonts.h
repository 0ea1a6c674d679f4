#pragma once

#include <QFont>

namespace zk5 {

// The window's fonts by the names it was designed with. Where a machine lacks
// them, metric-compatible free fonts of the same size stand in.
QFont SansFont(double points, bool bold = false);  // MS Sans Serif
QFont ArialFont(double points);                    // Arial
QFont MonospaceFont(double points);                // Courier New

}  // namespace zk5
