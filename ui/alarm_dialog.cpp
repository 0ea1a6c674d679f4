#include "ui/alarm_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/alarm_table_model.h"

namespace zk5 {
namespace {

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
  resize(640, 360);

  table_ = new QTableView(this);
  table_->setObjectName("AlarmTable");
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setColumnWidth(AlarmTableModel::kTime, 170);
  table_->setColumnWidth(AlarmTableModel::kRecord, 70);
  table_->setColumnWidth(AlarmTableModel::kChannel, 150);
  table_->setColumnWidth(AlarmTableModel::kChange, 120);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* acknowledge = AddButton(buttons, "Acknowledge", "AcknowledgeAlarms", QKeySequence(Qt::CTRL | Qt::Key_K));
  acknowledge_selected_ = AddButton(buttons, "Acknowledge Selected", "AcknowledgeSelectedAlarms",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
  acknowledge_selected_->setEnabled(false);
  connect(acknowledge, &QPushButton::clicked, &model_, &AlarmTableModel::AcknowledgeAll);
  connect(acknowledge_selected_, &QPushButton::clicked, this, &AlarmDialog::AcknowledgeSelected);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AlarmDialog::FollowSelection);
  connect(&model_, &QAbstractItemModel::modelReset, this, &AlarmDialog::FollowSelection);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);
}

void AlarmDialog::AcknowledgeSelected() { model_.AcknowledgeRows(table_->selectionModel()->selectedRows()); }

void AlarmDialog::FollowSelection() { acknowledge_selected_->setEnabled(table_->selectionModel()->hasSelection()); }

}  // namespace zk5
