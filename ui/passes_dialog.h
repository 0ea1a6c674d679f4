#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "archive/pass_choice.h"

class QLineEdit;
class QTableWidget;

namespace zk5 {

// Archive > Passes...: the archive's passes as a table the user sorts by a
// click on a column's header, and a time range. "Load Passes" loads the
// passes chosen (one, or several with Ctrl or Shift), "Load Range" the
// frames from one time to the other; both as one batch, through `load`. The
// dialog does not block: the window's event loop runs on while it is open.
class PassesDialog : public QDialog {
  Q_OBJECT
 public:
  using Load = std::function<void(const ArchiveChoice&)>;

  PassesDialog(std::vector<Pass> passes, Load load, QWidget* parent);

  QTableWidget* Table() const { return table_; }

 private:
  void FillTable();
  void LoadChosenPasses();
  void LoadRange();
  void Finish(const ArchiveChoice& choice);

  std::vector<Pass> passes_;
  Load load_;
  QTableWidget* table_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLineEdit* problem_ = nullptr;
};

// Opens the dialog over the window, deleted when it closes.
PassesDialog* OpenPassesDialog(QWidget* window, std::vector<Pass> passes, PassesDialog::Load load);

}  // namespace zk5
