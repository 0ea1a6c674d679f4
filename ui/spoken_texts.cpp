#include "ui/spoken_texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "core/channel_table.h"

namespace zk5 {
namespace {

// The property that holds the value a box is spoken by.
constexpr char kSpokenValue[] = "spokenValue";

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A one-line box whose value is spoken from its property rather than read
// from its text; it is never edited.
class SpokenBox : public QAccessibleWidget {
 public:
  explicit SpokenBox(QWidget* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return widget()->property(kSpokenValue).toString();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
  }
};

QAccessibleInterface* SpokenBoxFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QLineEdit") || !object->property(kSpokenValue).isValid()) return nullptr;
  return new SpokenBox(static_cast<QWidget*>(object));
}

}  // namespace

QString SpokenChannelName(int channel) { return ToQString(ChannelTable[static_cast<std::size_t>(channel)].name); }

QString SpokenChannelValue(int channel, const QString& shown) {
  const std::string_view unit = ChannelTable[static_cast<std::size_t>(channel)].unit;
  if (shown.isEmpty() || unit.empty()) return shown;
  return shown + ' ' + ToQString(unit);
}

QString SpokenRecordPosition(int record, int count) {
  if (count == 0) return "no records";
  return QString("record %1 of %2").arg(record).arg(count);
}

void MakeSpokenBox(QLineEdit* box, const QString& name) {
  // Qt keeps a factory once however often it is installed.
  QAccessible::installFactory(SpokenBoxFactory);
  box->setAccessibleName(name);
  box->setProperty(kSpokenValue, QString());
  // With a screen reader listening, Qt has made the box's interface as it
  // was created, before the box was marked; that one goes, and the next one
  // asked for speaks the value.
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(box)));
}

void SetSpokenValue(QLineEdit* box, const QString& value) { box->setProperty(kSpokenValue, value); }

}  // namespace zk5
