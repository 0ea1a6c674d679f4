#pragma once

#include <QStringList>

#include "input/telemetry_session.h"

class QFileDialog;
class QWidget;

namespace zk5 {

// The file-open dialog of the three open commands: several files may be
// chosen; the kind's filters are offered, the first selected, and the last,
// "All Files (*.*)", lists every file, with or without a dot in its name.
// The dialog is titled by the command that opened it.
QFileDialog* MakeCaptureDialog(QWidget* parent, CaptureKind kind);

// Shows the dialog and waits: the full paths chosen, in order, or none when
// the dialog was cancelled.
QStringList ChooseCaptureFiles(QWidget* parent, CaptureKind kind);

}  // namespace zk5
