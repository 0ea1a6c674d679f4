#pragma once

#include <QAbstractTableModel>
#include <QModelIndexList>
#include <string>

#include "ui/alarm_history.h"

namespace zk5 {

// The window's alarm log as a table, newest change first: time (UTC),
// record, channel, "from -> to" and value. Unacknowledged changes are bold,
// on the colour of the level they went to (none for a return to within).
// The log's changes reach the table only through Added and Reset, so that
// a view sees each change once.
class AlarmTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kTime, kRecord, kChannel, kChange, kValue, kColumnCount };

  AlarmTableModel(AlarmHistory& history, std::string decimal_separator, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The log was started anew.
  void Reset();
  // The log has changes the table does not show yet.
  void Added();

  // Acknowledges every change shown, or those of the rows given.
  void AcknowledgeAll();
  void AcknowledgeRows(const QModelIndexList& rows);

 signals:
  // Changes were acknowledged.
  void Acknowledged();

 private:
  const AlarmEntry& EntryOfRow(int row) const;
  QVariant DisplayText(const AlarmEntry& entry, int column) const;
  std::size_t IndexOfRow(int row) const { return static_cast<std::size_t>(shown_ - 1 - row); }

  AlarmHistory& history_;
  std::string decimal_separator_;
  int shown_ = 0;  // the oldest changes of the log; row 0 is the newest of them
};

}  // namespace zk5
