#pragma once

// Housekeeping frames that each carry a distinct number, and the counting of
// what came out of a run against what was sent, frame by frame. The number
// is a frame's first two channels: its high 16 bits the bootcounter attempt,
// its low 16 bits the packet counter, so it can be read back from the frame's
// bytes (the recording, the SIDS server's requests) and from decoded records
// (JSON Lines, InfluxDB points) alike.

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace zk5::reliability {

using Sequence = std::uint32_t;
using Frame = std::vector<std::uint8_t>;

// The AX.25 housekeeping frame numbered `sequence`; its other information
// bytes are fixed by the number, so a frame is the same in every run.
Frame SequencedFrame(Sequence sequence);
// The frame as one KISS data frame.
QByteArray SequencedKissFrame(Sequence sequence);
// The number a frame carries.
Sequence SequenceOf(const std::uint8_t* frame, std::size_t size);
Sequence SequenceOf(const QByteArray& hex);

// The numbers in the order they came out of a KISS capture (the live
// recording), of JSON Lines (the last line of each record number, as a
// reader keeps them) and of the SIDS form bodies.
std::vector<Sequence> SequencesInRecording(const std::string& path);
std::vector<Sequence> SequencesInJsonLines(const QByteArray& json_lines);
std::vector<Sequence> SequencesInSidsBodies(const std::vector<QByteArray>& bodies);

// What came out of a run against what it was sent.
struct Tally {
  long promised = 0;      // frames the program promises to keep
  long kept = 0;          // of those, the ones that came out
  long lost = 0;          // of those, the ones that did not
  long duplicated = 0;    // frames that came out more than once (each further time)
  long extra = 0;         // numbers that came out but were never sent whole
  long out_of_order = 0;  // frames that came out (first time) after a later one
};

// `promised`: the frames that must come out; `sent`: every frame sent whole
// (a frame sent after the promise's moment may or may not come out).
Tally Count(const std::vector<Sequence>& promised, const std::vector<Sequence>& sent,
            const std::vector<Sequence>& came_out);
// Tallies of several trials added up.
Tally& operator+=(Tally& sum, const Tally& more);

}  // namespace zk5::reliability
