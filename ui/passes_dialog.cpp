/*
 * Lists the archive's passes in a sortable table and offers two ways to choose what to load: the
 * selected rows, or a From/To range typed in UTC. Each row's Start cell keeps the pass's index
 * into passes_, so a row still finds its pass after the user sorts the table. Both choices end in
 * Finish, which closes the dialog and posts the Load callback to the parent window.
 * OpenPassesDialog shows the dialog window-modal, returns at once, and lets it delete itself when
 * it closes.
 */
#include "ui/passes_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace zk5 {
namespace {

// The role under which the Start cell holds the row's index into passes_.
constexpr int kPassIndexRole = Qt::UserRole;

QTableWidgetItem* TextItem(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  // Without ItemIsEditable, cells can be selected and copied but not edited.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

// A number sorts by its value, not its digits.
QTableWidgetItem* NumberItem(long number) {
  auto* item = new QTableWidgetItem;
  item->setData(Qt::DisplayRole, static_cast<qlonglong>(number));
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QLineEdit* TimeField(const QString& name, const QString& spoken) {
  auto* field = new QLineEdit;
  field->setObjectName(name);
  // Only a hint; the text is parsed by TimeRangeOf when Load Range is clicked.
  field->setPlaceholderText("2026-12-13 01:00:00Z");
  field->setAccessibleName(spoken);
  return field;
}

}  // namespace

PassesDialog::PassesDialog(std::vector<Pass> passes, Load load, QWidget* parent)
    : QDialog(parent), passes_(std::move(passes)), load_(std::move(load)) {
  setObjectName("PassesDialog");
  setWindowTitle("Passes");
  table_ = new QTableWidget(this);
  table_->setObjectName("PassTable");
  table_->setAccessibleName("passes");
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setColumnCount(7);
  table_->setHorizontalHeaderLabels(
      {"Start (UTC)", "End (UTC)", "Duration (s)", "Frames", "Records", "Stations", "Sources"});
  table_->verticalHeader()->setVisible(false);
  FillTable();

  from_ = TimeField("RangeFrom", "range from");
  to_ = TimeField("RangeTo", "range to");
  auto* range = new QFormLayout;
  range->addRow("&From (UTC):", from_);
  range->addRow("&To (UTC):", to_);
  problem_ = new QLineEdit(this);
  problem_->setObjectName("RangeProblem");
  problem_->setReadOnly(true);
  problem_->setFrame(false);
  // Frameless and never focused, so it reads as a message line rather than an input field.
  problem_->setFocusPolicy(Qt::NoFocus);
  problem_->setAccessibleName("range problem");

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* load_passes = buttons->addButton("&Load Passes", QDialogButtonBox::AcceptRole);
  load_passes->setObjectName("LoadPasses");
  QPushButton* load_range = buttons->addButton("Load &Range", QDialogButtonBox::ActionRole);
  load_range->setObjectName("LoadRange");
  // Cancel has RejectRole, so it fires rejected and the dialog closes without loading.
  buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelPasses");
  connect(load_passes, &QPushButton::clicked, this, &PassesDialog::LoadChosenPasses);
  connect(load_range, &QPushButton::clicked, this, &PassesDialog::LoadRange);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Load Passes is enabled exactly while at least one whole row is selected; it starts disabled
  // because nothing is selected yet.
  connect(table_, &QTableWidget::itemSelectionChanged, this,
          [this, load_passes] { load_passes->setEnabled(!table_->selectionModel()->selectedRows().isEmpty()); });
  load_passes->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(range);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  resize(880, 420);
}

void PassesDialog::FillTable() {
  table_->setRowCount(static_cast<int>(passes_.size()));
  for (std::size_t i = 0; i < passes_.size(); ++i) {
    const PassRow row = PassRowOf(passes_[i]);
    const int r = static_cast<int>(i);
    QTableWidgetItem* start = TextItem(row.start);
    start->setData(kPassIndexRole, static_cast<qulonglong>(i));
    table_->setItem(r, 0, start);
    table_->setItem(r, 1, TextItem(row.end));
    // A pass with no duration gets an empty text cell instead of a number.
    table_->setItem(r, 2, row.duration_s ? NumberItem(*row.duration_s) : TextItem(""));
    table_->setItem(r, 3, NumberItem(row.frames));
    table_->setItem(r, 4, NumberItem(row.records));
    table_->setItem(r, 5, TextItem(row.stations));
    table_->setItem(r, 6, TextItem(row.sources));
    // For a pass that isn't Timed, the Sources cell's tooltip shows its capture_name.
    if (!passes_[i].Timed()) table_->item(r, 6)->setToolTip(QString::fromStdString(passes_[i].capture_name));
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  // In the archive's order until the user sorts by a column.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Enabled only after every cell is set: with sorting on, setItem can move a row while it is
  // being filled, putting its later cells in another row.
  table_->setSortingEnabled(true);
}

// The chosen passes are read in the archive's order, however the table is sorted.
void PassesDialog::LoadChosenPasses() {
  // The set sorts indices and drops repeats; e.g. with the table sorted by duration, selecting the
  // rows of passes 7 and 2 gives {2, 7}, so passes_[2] loads first.
  std::set<std::size_t> chosen;
  for (const QModelIndex& row : table_->selectionModel()->selectedRows())
    chosen.insert(table_->item(row.row(), 0)->data(kPassIndexRole).toULongLong());
  // Nothing selected: no load, and the dialog stays open.
  if (chosen.empty()) return;
  std::vector<Pass> passes;
  for (const std::size_t i : chosen) passes.push_back(passes_[i]);
  Finish(ArchiveChoice::Passes(std::move(passes)));
}

void PassesDialog::LoadRange() {
  std::string problem;
  // On failure TimeRangeOf leaves its reason in problem, which is shown under the fields while the
  // dialog stays open.
  const std::optional<TimeRange> range = TimeRangeOf(from_->text().toStdString(), to_->text().toStdString(), problem);
  if (!range) {
    problem_->setText(QString::fromStdString(problem));
    return;
  }
  Finish(ArchiveChoice::Range(*range));
}

// The dialog closes, and the load begins once the click that chose it has
// been handled: the load lets events pass, among them the dialog's deletion.
void PassesDialog::Finish(const ArchiveChoice& choice) {
  // load_ is copied into the lambda because the dialog, and load_ with it, may be deleted before
  // the timer fires; with the parent as context, the call is dropped if that window is gone first.
  QTimer::singleShot(0, parentWidget(), [load = load_, choice] { load(choice); });
  accept();
}

PassesDialog* OpenPassesDialog(QWidget* window, std::vector<Pass> passes, PassesDialog::Load load) {
  auto* dialog = new PassesDialog(std::move(passes), std::move(load), window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

}  // namespace zk5
