/*
 * Shows a self-deleting input dialog prefilled with the current record number and returns at once;
 * confirmed text reaches go_to as a std::string.
 */
#include "ui/go_to_record_dialog.h"

#include <QInputDialog>

namespace zk5 {

void OpenGoToRecordDialog(QWidget* window, int current_record, std::function<void(const std::string&)> go_to) {
  auto* dialog = new QInputDialog(window);
  dialog->setObjectName("GoToRecord");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle("Go to record");
  dialog->setLabelText("Record number or UTC time (2026-12-13 07:19:14Z):");
  dialog->setTextValue(QString::number(current_record));
  // With the window as context, the connection ends if the window is destroyed.
  QObject::connect(dialog, &QInputDialog::textValueSelected, window,
                   [go_to = std::move(go_to)](const QString& text) { go_to(text.toStdString()); });
  dialog->open();
}

}  // namespace zk5
