// Builds expected archive bytes by hand: little-endian ints and doubles and
// short strings as a length byte and the characters.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct SlabBytes {
  std::vector<std::uint8_t> bytes;

  SlabBytes& Int(std::int32_t v)
  {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  SlabBytes& Double(double v)
  {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
      bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    return *this;
  }
  SlabBytes& Text(const std::string& s)
  {
    bytes.push_back(static_cast<std::uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
};
