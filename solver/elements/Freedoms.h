// The kinds of degrees of freedom, each with a fixed index and bit, and the
// identifiers of the interpolated fields of the element types.
#pragma once

#include <string>

namespace Tarq {

struct FreedomDescriptor {
  int index;
  int bit;
  std::string name;
};

enum FreedomIndex { kDX = 0, kDY, kDZ, kRX, kRY, kRZ, kP, kT };

constexpr int FreedomBit(int index)
{
  return 1 << index;
}

// Field identifiers: 0 the primary field of every element type, 1 the pore
// pressure of the coupled elements, 2 to 6 the fields that beams and shells
// split their freedoms into.
enum FieldIdentifier { kPrimaryField = 0, kPressureField = 1, kFieldCount = 7 };

// Appends a descriptor: its index is its position, its bit 1 << index.
const FreedomDescriptor* RegisterFreedom(const std::string& name);
// "DX", "DY", "DZ", "RX", "RY", "RZ", "P", "T" in this order.
void RegisterStandardFreedoms();
void ClearFreedomRegistry();
int FreedomCount();
// Null outside the registry.
const FreedomDescriptor* GetFreedom(int index);
const FreedomDescriptor* FindFreedom(const std::string& name);

} // namespace Tarq
