// The columns left of a pillar line in which its section cuts are drawn:
// every cut takes the first column where it overlaps no other cut along
// the pillars, and empty columns at the far end are dropped.
#pragma once

#include <vector>

#include "detailing/PosedSection.h"
#include "detailing/RodPoser.h"
#include "foundation/GeometryTypes.h"

class CConcreteViewSetting;
class TDoubleDC;
class TProjectBeam;

// A node bubble the columns keep clear of.
struct SPoserBubble {
  T2DPoint centre;
  double radius = 0;
};

// Index of the cell of width c holding u; a coordinate a tolerance before
// a boundary counts in the next cell, anything below the origin in -1 or
// less. Never casts a non-finite value.
int SectionCellIndex(double u, double u0, double c);

// Rows of this band are the columns beside the pillar; its slots run
// along the pillar.
class TPillarSectionZone : public TPoserCells<IPosedSection> {
public:
  void Position(const SPoserMember& member, double x);
  bool TryPlace(const T2DRect& box, int column) const;
  void Commit(IPosedSection* section, const T2DRect& box);
  void GetFootprint(const T2DRect& box, std::vector<char>& cells) const;
};

class TProjectNode;

class TPillarSectionPoser {
public:
  // The pillars and node bubbles of a build.
  int Run(const std::vector<TProjectBeam*>& members, const std::vector<TProjectNode*>& nodes,
          const std::vector<IPosedSection*>& sections, TDoubleDC* dc, CConcreteViewSetting* settings);
  // 0 when there is no section marker; nothing is changed then.
  int Run(const std::vector<SPoserMember>& members, const std::vector<SPoserBubble>& bubbles,
          const std::vector<IPosedSection*>& sections, TDoubleDC* dc, CConcreteViewSetting* settings);
  const TPillarSectionZone& GetZone(int member) const { return Zones[size_t(member)]; }
  const std::vector<T2DRect>& GetPlacedBoxes() const { return Placed; }
  double GetColumnStart() const { return ColumnStart; }

private:
  void PlaceSections(int columns);
  bool TrimEmptyRows();

  CConcreteViewSetting* Settings = nullptr;
  std::vector<SPoserMember> Members;
  std::vector<IPosedSection*> Sections;
  std::vector<T2DRect> Placed;
  std::vector<T2DRect> Drawn;
  std::vector<TPillarSectionZone> Zones;
  double ColumnStart = 0;
};
