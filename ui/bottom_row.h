#pragma once

// The bottom row of the window, left to right: the snapshot button, the status
// line, the count of unacknowledged alarms, the live state and the record's
// reception time (each only while it has something to say), the record
// counter and the navigation scroll bar.

#include <QRect>
#include <QString>

class QLineEdit;

namespace zk5 {

inline constexpr QRect kSnapshotButtonGeometry{8, 664, 33, 21};
inline constexpr QRect kStatusLineGeometry{48, 664, 497, 19};
inline constexpr QRect kRecordCounterGeometry{552, 664, 65, 19};
inline constexpr QRect kNavigationGeometry{624, 664, 89, 25};

// Writes the record counter. A text longer than the counter's usual width
// (from about "#100000 / 100000" on) widens the counter to the left, into the
// status line, which gives up as much of its width; the counter's right edge
// stays put and it never gets narrower than usual.
void ShowRecordCounter(QLineEdit* counter, QLineEdit* status_line, const QString& text);

// Pixels between neighbouring boxes of the row.
inline constexpr int kBottomRowGap = kRecordCounterGeometry.left() - kStatusLineGeometry.right() - 1;

// The boxes that share the status line's room, right to left from the
// record counter: the record's reception time (only while the record has
// one), the state of a live run (only during one) and the count of
// unacknowledged alarms (only while there are any). Each is as wide as its
// text and takes its room from the status line; one without text is hidden
// and gives the room back.
struct StatusBoxes {
  QLineEdit* status_line;
  QLineEdit* alarm_count;
  QLineEdit* live_state;
  QLineEdit* record_time;
  const QLineEdit* counter;
};

// Writes `text` into `box`, one of the row's boxes, and places the boxes and
// the status line anew. Called after ShowRecordCounter, whose place the
// boxes keep to. The status line keeps its own text, so a message never
// hides a box.
void ShowInStatusBox(const StatusBoxes& row, QLineEdit* box, const QString& text);

// The pixels a one-line box needs around its text: QLineEdit keeps a margin
// of 2 pixels on either side of the text, and one more keeps a glyph's
// overhang off the edge.
inline constexpr int kLineEditTextPadding = 2 * 2 + 1;

}  // namespace zk5
