// Little-endian byte builder for hand-written archive fixtures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds a byte sequence in call order: every method appends to the same vector and returns the
// writer, so a record is one chain. Shifting fixes the byte order whatever the host's.
struct ByteWriter {
  std::vector<std::uint8_t> bytes;

  ByteWriter& I32(std::int64_t v)
  {
    // Only the low 32 bits survive, so -1 becomes four FF bytes.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  // IEEE 754 binary64, little-endian.
  ByteWriter& F64(double v)
  {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
      bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  // Short string: one length byte, then the characters.
  ByteWriter& Str(const std::string& s)
  {
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  ByteWriter& Raw(const std::vector<std::uint8_t>& more)
  {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};
