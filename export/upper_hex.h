#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zk5 {

// The frame's bytes as two upper-case hex digits each.
std::string UpperHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace zk5
