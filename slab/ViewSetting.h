// What the plan drawings show and which concentrated load is current.
#pragma once

#include "platform/core/RuntimeClass.h"

class TLabelPlacer;

class TOrvnViewSetting : public CObject {
  DECLARE_SERIAL(TOrvnViewSetting)
public:
  enum Flags {
    kDomes = 0x1,
    kSlabDimensions = 0x2,
    kLoadCells = 0x4,
    kCellCases = 0x8,
    kRacks = 0x10,
    kWheels = 0x20,
    kLoadCases = 0x40,
    kGreyLoads = 0x100,
    kAxes = 0x200,
    kAxesFromCentre = 0x400,
    // The result maps draw the lines of the finite-element mesh over their
    // colours; off unless the user asks (older projects have it off).
    kResultMesh = 0x800,
  };

  // The three fields as int32 in order; a short record changes nothing.
  void Serialize(CArchive& ar) override;

  int CurrentLoad = -1; // 0-based, -1 for none
  int SecondSelection = -1;
  int Flags = kDomes | kSlabDimensions | kRacks | kWheels;
  // The case numbers a drawing has placed so far (window pixels), set by
  // whoever draws several loads in one picture so that the numbers of one
  // load keep clear of another's; not saved.
  TLabelPlacer* PlacedLabels = nullptr;
};
