#pragma once

// Where the value panel's frames and channel rows stand. Positions are in
// pixels; a frame's position is relative to the tab control's top-left corner
// (tab strip included), a row's relative to its frame.

#include <QRect>
#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zk5 {

enum class RowStyle { kNarrow, kAwss };

struct PanelFrame {
  std::string_view control;  // the frame's object name
  std::string_view caption;
  int tab;  // 0 "Power / OBC", 1 "Radio", 2 "AWSS"
  QRect geometry;
  RowStyle row_style;
  std::vector<int> channels;  // rows from top to bottom
};

inline constexpr std::array<std::string_view, 5> kTabCaptions{"Power / OBC", "Radio", "AWSS", "IV Curves", "Figures"};
inline constexpr int kIvTab = 3;
inline constexpr int kFiguresTab = 4;  // the solar-cell figures and derived channels

inline std::vector<int> ChannelRange(int first, int last) {
  std::vector<int> channels;
  for (int c = first; c <= last; ++c) channels.push_back(c);
  return channels;
}

inline std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline const std::vector<PanelFrame>& PanelFrames() {
  static const std::vector<PanelFrame> frames{
      {"Frame4", "Satellite", 0, {16, 40, 257, 81}, RowStyle::kNarrow, {1, 0, 2}},
      {"Frame7", "Measurement / Combination Board", 0, {288, 40, 257, 81}, RowStyle::kNarrow, {11, 12, 13}},
      {"Frame5", "On-Board Computer", 0, {16, 128, 257, 97}, RowStyle::kNarrow, {3, 4, 5, 10}},
      {"Frame6", "Electrical Power Subsystem", 0, {288, 128, 257, 97}, RowStyle::kNarrow, {6, 7, 8, 9}},
      {"Frame10", "Reference Diode X", 0, {16, 232, 257, 97}, RowStyle::kNarrow, {62, 64, 63, 65}},
      {"Frame12", "Reference Diode Y", 0, {288, 232, 257, 97}, RowStyle::kNarrow, {67, 69, 66, 68}},
      {"Frame2", "Radio Platform 1", 1, {16, 40, 257, 145}, RowStyle::kNarrow, {26, 14, 15, 18, 20, 22, 24}},
      {"Frame3", "Radio Platform 2", 1, {288, 40, 257, 145}, RowStyle::kNarrow, {27, 16, 17, 19, 21, 23, 25}},
      {"Frame8", "TFSC Experiment", 1, {16, 200, 529, 105}, RowStyle::kNarrow, {70, 71, 72, 73}},
      {"Frame9",
       "AWSS frame 1",
       2,
       {16, 32, 305, 289},
       RowStyle::kAwss,
       Concat(ChannelRange(36, 43), ChannelRange(28, 35))},
      {"Frame11",
       "AWSS frame 2",
       2,
       {336, 32, 305, 289},
       RowStyle::kAwss,
       Concat(ChannelRange(53, 60), ChannelRange(45, 52))},
  };
  return frames;
}

// The two time-stamp channels have rows that lie outside the visible window,
// to its right: filled and printed like every other row, never seen.
inline constexpr std::array<int, 2> kHiddenChannels{44, 61};

// Row geometry inside a frame: the first row at y 24, then one every 16.
struct RowGeometry {
  int option_x, name_x, name_width, value_x, unit_x, unit_width;
};
inline constexpr int kFirstRowY = 24;
inline constexpr int kRowPitch = 16;
inline constexpr RowGeometry kNarrowRow{8, 32, 118, 152, 216, 35};
inline constexpr RowGeometry kAwssRow{16, 32, 177, 208, 272, 25};

inline constexpr QSize kOptionSize{17, 13};
inline constexpr int kLabelHeight = 17;
inline constexpr QSize kValueBoxSize{57, 19};

}  // namespace zk5
