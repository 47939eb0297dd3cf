// Little-endian byte builders for the hand-written record fixtures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Appends to one buffer; the builders return the object itself, so a record is written as a chain
// of calls in field order.
struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& i32(std::int32_t v)
  {
    // Shifting fixes the order whatever the host's own: 7 becomes 07 00 00 00.
    for (int k = 0; k < 4; ++k)
      b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * k)));
    return *this;
  }
  Bytes& f64(double v)
  {
    // Shifts need an integer, so the double's bits are copied unchanged.
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k)
      b.push_back(std::uint8_t(u >> (8 * k)));
    return *this;
  }
  Bytes& u8(std::uint8_t v)
  {
    b.push_back(v);
    return *this;
  }
  // Short strings: a one-byte length, then the bytes.
  Bytes& str(const std::string& s)
  {
    b.push_back(std::uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& zeros(size_t n)
  {
    b.insert(b.end(), n, 0);
    return *this;
  }
  size_t size() const { return b.size(); }
};
