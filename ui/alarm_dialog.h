#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace zk5 {

class AlarmTableModel;

// The window's alarm log, newest change first, with the commands that
// acknowledge changes: "Acknowledge" (Ctrl+K) all of them, "Acknowledge
// Selected" (Ctrl+Shift+K) the rows selected. It shows the window's model,
// so it follows the log while it is open.
class AlarmDialog : public QDialog {
  Q_OBJECT
 public:
  AlarmDialog(AlarmTableModel& model, QWidget* parent);

 private:
  void SizeColumns();
  void AcknowledgeSelected();
  void FollowSelection();

  AlarmTableModel& model_;
  QTableView* table_ = nullptr;
  QPushButton* acknowledge_selected_ = nullptr;
};

}  // namespace zk5
