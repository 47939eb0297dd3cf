// A concrete member that the elevation shows cut (its section outline,
// maybe hatched) or from the side (two side lines trimmed at the beam it
// meets and closed by a break mark).
#pragma once

#include "detailing/ProjectEntity.h"

class TNode;

class TProjectSolid : public TProjectEntity {
  DECLARE_SERIAL(TProjectSolid)
public:
  TProjectSolid();
  TProjectSolid(TConcreteBeam* beam, const T3DFrame& frame, int index);

  void Serialize(CArchive& ar) override;
  // Through the current concrete view setting.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // 1 drawn, 0 when the entity drawing set-up declines.
  int Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings);
  void Reverse() override { TProjectEntity::Reverse(); }

  // Cuts the side lines at the project beams linked to the solid's node
  // and squares them on the closing line: 1, or 0 without a node.
  int TrimAtNode();
  // The five points of the zig-zag between the ends of the side lines.
  std::vector<T2DPoint> GetBreakMark() const;

  double EndLength = 0;
  double CutExtension = 0;
  double SideOffset[2] = {0, 0};
  // Metres.
  double BreakSize = 0.05;
  T2DSegment SideLines[2];
  TNode* StartNode = nullptr;
};
