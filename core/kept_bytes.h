#pragma once

// Where the frame bytes a record keeps lie in memory: kept byte k at
// data[k * stride]. The record store keeps each byte of its records in a
// column of its own, so that a channel read down many records touches little
// more than the bytes of that channel; the records of a block of the store
// follow one another at data + 1, data + 2, ...

#include <cstddef>
#include <cstdint>

namespace zk5 {

struct KeptBytes {
  const std::uint8_t* data;
  std::size_t stride;

  constexpr int operator[](int k) const { return data[static_cast<std::size_t>(k) * stride]; }
  // The same bytes of the record `records` further on.
  constexpr KeptBytes Next(int records) const { return {data + records, stride}; }
};

struct KeptBytesOut {
  std::uint8_t* data;
  std::size_t stride;

  constexpr std::uint8_t& operator[](int k) const { return data[static_cast<std::size_t>(k) * stride]; }
};

}  // namespace zk5
