// What every archive reader must do with any bytes: a record that reads is
// stored again and reads back to the same bytes; a refused record leaves
// the object as it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/Archive.h"

namespace FuzzCheck {

// Stops the run (the fuzzer keeps the input) when the condition fails.
inline void Require(bool condition)
{
  if (!condition)
    std::abort();
}

template <class T, class Serialize> std::vector<std::uint8_t> Stored(T& object, Serialize serialize)
{
  CArchive out;
  serialize(object, out);
  return out.Bytes();
}

// `make` builds a fresh object; `serialize(object, archive)` stores or
// loads; `reload` reads back what was stored (the newest layout), where a
// reader of older layouts takes the input.
template <class Make, class Serialize, class Reload>
void CheckRecord(const std::uint8_t* data, std::size_t size, Make make, Serialize serialize, Reload reload)
{
  auto object = make();
  const std::vector<std::uint8_t> before = Stored(*object, serialize);
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    serialize(*object, in);
  } catch (const CArchiveException&) {
    Require(Stored(*object, serialize) == before);
    return;
  }
  const std::vector<std::uint8_t> written = Stored(*object, serialize);
  auto again = make();
  CArchive back(written);
  reload(*again, back);
  Require(back.Remaining() == 0);
  Require(Stored(*again, serialize) == written);
}

template <class Make, class Serialize>
void CheckRecord(const std::uint8_t* data, std::size_t size, Make make, Serialize serialize)
{
  CheckRecord(data, size, make, serialize, serialize);
}

} // namespace FuzzCheck
