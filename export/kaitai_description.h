#pragma once

// The Kaitai Struct description of the satellite's frames (docs/zabrel_k5.ksy),
// written from the decoder's own tables: the AX.25 header, the housekeeping
// frame's raw fields with each channel's calibration as a value instance, and
// the experiment frame's IV curves and TFSC temperatures. Its doc holds a
// SatNOGS-style ":field <channel name>: <path>" line per channel.

#include <string>
#include <string_view>

namespace zk5 {

std::string KaitaiDescription();

// The Kaitai Struct identifier of a channel name: lower case, "+" and "-" as
// "plus" and "minus", every other run of characters that are not letters or
// digits as one "_" ("HK+ TimeStamp Z-/Z+" is "hk_plus_timestamp_z_minus_z_plus").
std::string KaitaiId(std::string_view channel_name);

}  // namespace zk5
