#pragma once

// What a screen reader speaks of the window's controls: their accessible
// names, and the values of boxes whose text alone says too little ("11.91"
// without its unit, "#4 / 100" for the record counter).

#include <QString>

class QLineEdit;

namespace zk5 {

// The name a channel's option button and value box are spoken by: the
// channel's name in the channel table.
QString SpokenChannelName(int channel);

// A value box's text with the channel's unit after it: "11.91 V". Empty while
// the box is.
QString SpokenChannelValue(int channel, const QString& shown);

// The record counter's value: "record 4 of 100000", or "no records".
QString SpokenRecordPosition(int record, int count);

// Gives the box the name it is spoken by, and has its value spoken as
// SetSpokenValue says instead of its text.
void MakeSpokenBox(QLineEdit* box, const QString& name);
void SetSpokenValue(QLineEdit* box, const QString& value);

}  // namespace zk5
