/*
 * Shows an AlarmTableModel in a read-only table whose selections are whole rows, with two
 * acknowledge buttons beside Close. "Acknowledge" goes straight to the model's AcknowledgeAll.
 * "Acknowledge Selected" passes the selected rows through AcknowledgeSelected. FollowSelection
 * enables that button only while rows are selected, and rechecks on every selection change and
 * model reset. SizeColumns works out the column widths and the starting window size once, in the
 * constructor.
 */
#include "ui/alarm_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/channel_table.h"
#include "ui/alarm_table_model.h"

namespace zk5 {
namespace {

// ActionRole keeps these buttons apart from Close, which rejects the dialog. Without auto-default,
// Enter does not press them. The tooltip names the shortcut in the platform's own notation.
QPushButton* AddButton(QDialogButtonBox* buttons, const char* text, const char* name, const QKeySequence& key) {
  QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
  button->setObjectName(name);
  button->setShortcut(key);
  button->setAutoDefault(false);
  button->setToolTip(QString("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
  return button;
}

}  // namespace

AlarmDialog::AlarmDialog(AlarmTableModel& model, QWidget* parent) : QDialog(parent), model_(model) {
  setObjectName("AlarmLog");
  setWindowTitle("Alarm Log");

  table_ = new QTableView(this);
  table_->setObjectName("AlarmTable");
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  // Each row is one line of the table's font plus 6 pixels high.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  SizeColumns();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* acknowledge = AddButton(buttons, "Acknowledge", "AcknowledgeAlarms", QKeySequence(Qt::CTRL | Qt::Key_K));
  acknowledge_selected_ = AddButton(buttons, "Acknowledge Selected", "AcknowledgeSelectedAlarms",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
  // No row is selected when the dialog opens.
  acknowledge_selected_->setEnabled(false);
  connect(acknowledge, &QPushButton::clicked, &model_, &AlarmTableModel::AcknowledgeAll);
  connect(acknowledge_selected_, &QPushButton::clicked, this, &AlarmDialog::AcknowledgeSelected);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AlarmDialog::FollowSelection);
  // A model reset empties the selection without emitting selectionChanged, so the button state is
  // checked here too.
  connect(&model_, &QAbstractItemModel::modelReset, this, &AlarmDialog::FollowSelection);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);
}

// Wide enough for the bold text of an unacknowledged row, measured on
// samples once (a table of tens of thousands of rows would take long to
// measure).
void AlarmDialog::SizeColumns() {
  QFont bold = table_->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  constexpr int kPadding = 16;
  const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text) + kPadding; };
  QString longest_name;
  // Names are compared by character count, not pixel width. On a tie the first one found is kept,
  // since only a strictly longer name replaces it.
  for (const Channel& channel : ChannelTable) {
    const QString name = QString::fromUtf8(channel.name.data(), static_cast<qsizetype>(channel.name.size()));
    if (name.size() > longest_name.size()) longest_name = name;
  }
  // Each fixed column is sized to a sample of the widest text expected in it, in bold.
  table_->setColumnWidth(AlarmTableModel::kTime, width("2026-12-13 00:00:00.000Z"));
  table_->setColumnWidth(AlarmTableModel::kRecord, width("10000000"));
  table_->setColumnWidth(AlarmTableModel::kChannel, width(longest_name));
  table_->setColumnWidth(AlarmTableModel::kChange, width("yellow -> within"));
  // The value column (the last) takes what is left of a dialog that shows every column.
  int columns = width("-100000.00");
  // The starting width is the value column's sample width plus every column before it (kTime to
  // kChange, as kValue is last), plus 64 pixels for the frame and scroll bar.
  for (int c = 0; c < AlarmTableModel::kValue; ++c) columns += table_->columnWidth(c);
  constexpr int kFrameAndScrollBar = 64;
  resize(columns + kFrameAndScrollBar, 360);
}

// The row indexes are those of the view; the model maps them to entries of the log.
void AlarmDialog::AcknowledgeSelected() { model_.AcknowledgeRows(table_->selectionModel()->selectedRows()); }

void AlarmDialog::FollowSelection() { acknowledge_selected_->setEnabled(table_->selectionModel()->hasSelection()); }

}  // namespace zk5
