// Band colours of an 8-band colour scale as the program documents them:
// entries 1, 5, 10, 14, 19, 23, 28 and 32 of its colour table (0x00BBGGRR).
#pragma once

#include <array>
#include <cstdint>

constexpr std::array<std::uint32_t, 8> kBandColours = {0xBF0000, 0xFF3F00, 0xFFDF00, 0x5FFF00,
                                                       0x00FF5F, 0x00FFDF, 0x007FFF, 0x0000FF};
