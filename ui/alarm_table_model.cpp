/*
 * Presents AlarmHistory entries as rows, newest first. shown_ counts how many of the oldest
 * entries the view knows, and IndexOfRow maps row r to entry shown_-1-r. Only Added and Reset
 * change shown_, each inside the begin and end calls Qt views rely on. Acknowledging goes through
 * the history, then emits dataChanged for the font and background roles and Acknowledged.
 */
#include "ui/alarm_table_model.h"

#include <QFont>
#include <algorithm>

#include "ui/colors.h"

namespace zk5 {
namespace {

QString LevelText(LimitLevel level) {
  const std::string_view name = LevelName(level);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QVariant LevelBackground(LimitLevel level) {
  const std::optional<QColor> color = LimitColor(level);
  return color ? QVariant(*color) : QVariant();
}

QFont BoldFont() {
  QFont font;
  font.setBold(true);
  return font;
}

}  // namespace

AlarmTableModel::AlarmTableModel(AlarmHistory& history, std::string decimal_separator, QObject* parent)
    : QAbstractTableModel(parent), history_(history), decimal_separator_(std::move(decimal_separator)) {}

// A flat table: an item has no child rows.
int AlarmTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int AlarmTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

const AlarmEntry& AlarmTableModel::EntryOfRow(int row) const { return history_.Entries()[IndexOfRow(row)]; }

QVariant AlarmTableModel::data(const QModelIndex& index, int role) const {
  // Entries the log holds but Added has not yet announced have no row.
  if (!index.isValid() || index.row() >= shown_) return {};
  const AlarmEntry& entry = EntryOfRow(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return DisplayText(entry, index.column());
    case Qt::FontRole:
      return entry.acknowledged ? QVariant() : QVariant(BoldFont());
    case Qt::BackgroundRole:
      // LimitLevel's colour may be absent, and then the row keeps its default background.
      return entry.acknowledged ? QVariant() : LevelBackground(entry.to);
    case Qt::TextAlignmentRole:
      // The record number and value are right-aligned.
      return index.column() == kRecord || index.column() == kValue ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant AlarmTableModel::DisplayText(const AlarmEntry& entry, int column) const {
  switch (column) {
    case kTime:
      return entry.received_ms == kUnknownTime ? QString()
                                               : QString::fromStdString(FormatUtcTime(entry.received_ms, ' '));
    case kRecord:
      return entry.record;
    case kChannel:
      return QString::fromStdString(history_.ChannelName(entry.channel));
    case kChange:
      return LevelText(entry.from) + " -> " + LevelText(entry.to);
    case kValue:
      return QString::fromStdString(history_.ValueText(entry, decimal_separator_));
    default:
      return {};
  }
}

QVariant AlarmTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const kHeaders[kColumnCount] = {"time (UTC)", "record", "channel", "from -> to", "value"};
  // A section outside the five columns gets no header.
  return section >= 0 && section < kColumnCount ? QString(kHeaders[section]) : QVariant();
}

void AlarmTableModel::Reset() {
  beginResetModel();
  shown_ = static_cast<int>(history_.Entries().size());
  endResetModel();
}

// The new changes are the newest: they go in at the top.
void AlarmTableModel::Added() {
  const int count = static_cast<int>(history_.Entries().size());
  if (count == shown_) return;
  // With shown_ 5 and 8 entries, rows 0 to 2 are inserted. Old row 0 (entry 4) becomes row 3,
  // since 8-1-3 is 4.
  beginInsertRows({}, 0, count - shown_ - 1);
  shown_ = count;
  endInsertRows();
}

void AlarmTableModel::AcknowledgeAll() {
  // With no rows shown, nothing is acknowledged and no signal is sent.
  if (shown_ == 0) return;
  history_.AcknowledgeAll();
  emit dataChanged(index(0, 0), index(shown_ - 1, kColumnCount - 1), {Qt::FontRole, Qt::BackgroundRole});
  emit Acknowledged();
}

void AlarmTableModel::AcknowledgeRows(const QModelIndexList& rows) {
  if (rows.isEmpty()) return;
  for (const QModelIndex& row : rows) {
    // A row given twice is harmless, since Acknowledge skips entries already acknowledged.
    history_.Acknowledge(IndexOfRow(row.row()));
    emit dataChanged(index(row.row(), 0), index(row.row(), kColumnCount - 1), {Qt::FontRole, Qt::BackgroundRole});
  }
  emit Acknowledged();
}

}  // namespace zk5
