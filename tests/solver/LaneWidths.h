// The vector lane widths this processor offers, asked of the processor
// itself (cpuid, and xgetbv for the registers the system saves), apart
// from the solver's own detection, which the lane tests hold to it: 128
// bits on every x86-64 (SSE2), 256 with AVX, 512 with AVX-512F.
#pragma once

#include "MachineSkips.h"

#include <cpuid.h>

#include <cstdint>
#include <string>
#include <vector>

namespace LaneWidthsDetail {

// Whether the system saves every register state of `mask` (XCR0) across
// a switch of task: without it the wide registers cannot be used.
inline bool SystemSaves(std::uint64_t mask)
{
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0)
    return false;
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  const std::uint64_t xcr0 = (static_cast<std::uint64_t>(high) << 32) | low;
  return (xcr0 & mask) == mask;
}

inline bool HasWidth(int bits)
{
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    return false;
  if (bits == 128)
    return (edx & bit_SSE2) != 0;
  if (bits == 256)
    return (ecx & bit_AVX) != 0 && SystemSaves(0x6); // SSE and AVX state
  if (bits == 512)
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_AVX512F) != 0 &&
           SystemSaves(0xE6); // and the opmask and both halves of the 512-bit registers
  return false;
}

inline const char* FeatureOfWidth(int bits)
{
  return bits == 512 ? "AVX-512F" : bits == 256 ? "AVX" : "SSE2";
}

} // namespace LaneWidthsDetail

// Those of `widths` (each 128, 256 or 512) that the processor has.
inline std::vector<int> LaneWidthsOfThisProcessor(const std::vector<int>& widths)
{
  std::vector<int> have;
  for (const int bits : widths)
    if (LaneWidthsDetail::HasWidth(bits))
      have.push_back(bits);
  return have;
}

// Lists, for the end of the test program, at which of `widths` the tests
// of `what` ran and at which the processor let them not run.
inline void NoteLaneWidths(const std::string& what, const std::vector<int>& widths)
{
  std::string ran;
  for (const int bits : widths) {
    if (LaneWidthsDetail::HasWidth(bits))
      ran += (ran.empty() ? "" : ", ") + std::to_string(bits);
    else
      TestSupport::NoteNotRunOnThisMachine(what + " on " + std::to_string(bits) +
                                           "-bit lanes: the processor has no " +
                                           LaneWidthsDetail::FeatureOfWidth(bits));
  }
  TestSupport::NoteRanOnThisMachine(what + " on lanes of " + ran + " bits");
}
