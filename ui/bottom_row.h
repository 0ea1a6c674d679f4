#pragma once

// The bottom row of the window, left to right: the snapshot button, the status
// line, the record's reception time (only while the record has one), the
// record counter and the navigation scroll bar.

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

// Writes the record's reception time into the time box, which stands left of
// the record counter, as wide as its text, and takes its room from the
// status line; an empty text hides it and gives the status line its room
// back. Called after ShowRecordCounter, whose place it keeps to; the
// live-state box, while shown, stays between the status line and the time.
void ShowRecordTime(QLineEdit* time_box, const QLineEdit* counter, QLineEdit* live_box, QLineEdit* status_line,
                    const QString& text);

// Writes the state of a live run into the live-state box, which stands right
// of the status line, as wide as its text, and takes its room from the
// status line; an empty text hides it. The status line keeps its own text,
// so a message never hides the live state.
void ShowLiveState(QLineEdit* live_box, const QLineEdit* time_box, const QLineEdit* counter, QLineEdit* status_line,
                   const QString& text);

// The pixels a one-line box needs around its text: QLineEdit keeps a margin
// of 2 pixels on either side of the text, and one more keeps a glyph's
// overhang off the edge.
inline constexpr int kLineEditTextPadding = 2 * 2 + 1;

}  // namespace zk5
