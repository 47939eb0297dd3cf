// A fuzz input for stored solids: the first byte chooses the geometry
// version (with face tags or without) for as long as the input lives, the
// rest are the archive's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ClassManager.h"
#include "sections/GeometryClassManager.h"

class SolidArchiveInput {
public:
  SolidArchiveInput(const std::uint8_t* data, std::size_t size)
  {
    EnsureGeometryClassManager();
    if (size == 0)
      return;
    GetClassManager(kGeometryManagerNumber)->SetFileVersion((data[0] & 1) ? 0x030728 : 0x080215);
    bytes.assign(data + 1, data + size);
    valid = true;
  }
  bool valid = false;
  std::vector<std::uint8_t> bytes;

private:
  TClassFileVersionScope m_scope;
};
