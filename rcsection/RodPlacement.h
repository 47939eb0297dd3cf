// Bar placement: bar centres in the plane of a concrete section, from a bar
// layout's row (or from a side of a set of contours) and the notation
// groups that say how many bars of which diameter; and the rod definition
// group, the placed bars of one rod at one section.
#pragma once

#include <climits>
#include <vector>

#include "foundation/ExPolygon.h"
#include "foundation/GeometryTypes.h"
#include "foundation/Parameter.h"
#include "foundation/RodGroupArray.h"
#include "materials/Catalogue.h"
#include "rcsection/BeamServices.h"
#include "rcsection/RodPosition.h"

class TConcreteSection;
class TSteelRodProperty;

// The bar positions a placement fills (emptied first), with the segment,
// value and limit its users keep beside them.
struct TRodPositionSet {
  TRodPositionSet() = default;
  TRodPositionSet(const T2DSegment& s, double v) : segment(s), value(v) {}

  TRodArray positions;
  T2DSegment segment;
  double value = 0.0;
  int limit = INT_MAX;
};

// The empty set.
TRodPositionSet InitRodPositionSet();

// Places the listed bars of the row that `sideCode` names; the i-th listed
// bar takes the diameter of bar i of the groups (the last one's when the
// groups hold fewer). Codes the section expands go to PlaceMultiRowBars.
// False, with the output as it was, without a section, a layout with its
// cover and rows, groups or bar numbers. A bar number the row cannot place
// (beyond its bar count, or a bar whose position could not be had) is left
// out and listed in `skipped`; the others are placed.
bool PlaceRowBars(TConcreteSection* section, const SSectionSideMap* beamInfo, const TRodGroupArray& groups,
                  TSteelRodProperty* layout, const std::vector<unsigned>& bars, int sideCode,
                  TRodPositionSet& out, std::vector<unsigned>* skipped = nullptr);
// The bars of every code of `codes`: for the all-sides code one bar per row
// (bar 0, or the last on a side that runs backwards) when the layout has
// an odd number of rows, else the first and last bar of each code's row;
// for any other code the listed bars on each code.
bool PlaceMultiRowBars(TConcreteSection* section, const SSectionSideMap* beamInfo,
                       const std::vector<int>& codes, const TRodGroupArray& groups, TSteelRodProperty* layout,
                       const std::vector<unsigned>& bars, int sideCode, TRodPositionSet& out,
                       std::vector<unsigned>* skipped = nullptr);
// Every bar of one row with one diameter.
bool BuildSectionRowGroups(TConcreteSection* section, const SSectionSideMap* beamInfo,
                           TSteelRodProperty* layout, int row, int diameter, TRodPositionSet& out);
// The bars of the groups along side `side` of the contours (sides numbered
// over all contours in order), without a layout. Corner mode with more
// than one bar: the first and last bar in the side's corners and the rest
// evenly between, or on an arc every bar by angle; otherwise the bars
// divide the side evenly and stay clear of the corners. `normalSide` 1
// moves the bars inward of a counter-clockwise contour by their radius, 0
// leaves them on the side. False without contours or bars, or for a side
// no contour has.
bool PlaceSectionBars(const TRodGroupArray& groups, const TExArrayPolygon2D& contours, int side,
                      int cornerMode, int normalSide, TRodPositionSet& out);

// One placed bar of a rod.
struct SRodDef {
  T2DPoint position;
  int diameter = 0; // mm; placement reads its low 16 bits
  int key = -1;     // side code in the high 16 bits, bar number in the low 16
};

// The placed bars of one rod at one section, linked to the rod's bar layout
// in the bar catalogue of the section type.
class TRodDefGroup : public TParameter, public TCatalogueManager {
  DECLARE_SERIAL(TRodDefGroup)
public:
  TRodDefGroup() = default;

  void ClearDefs() { m_defs.clear(); }
  std::vector<SRodDef>& GetDefs() { return m_defs; }
  const std::vector<SRodDef>& GetDefs() const { return m_defs; }
  int GetSideCode() const { return m_sideCode; }
  void SetSideCode(int code) { m_sideCode = code; }
  int GetCatalogueIndex() const { return m_catalogueIndex; }

  // Definition count (int32), then per definition x, y, diameter, key;
  // then the side code and the catalogue element index. A count beyond the
  // bytes left or a coordinate that is not a number refuses the read and
  // leaves the group as it was.
  void Serialize(CArchive& ar) override;
  // The catalogue link's reaction first, then the base's.
  int Notify(int code, int a, std::intptr_t b) override;

  int& GetSelectionRef(int catalogue) override;
  const std::vector<CElementCatalogue*>& GetCatalogues() const override;
  const std::vector<const CRuntimeClass*>& GetElementClasses() const override;
  TParameter* GetLinkOwner() override { return this; }

private:
  std::vector<SRodDef> m_defs;
  int m_sideCode = -1;
  int m_catalogueIndex = -1;
};

// Bytes of one definition in files.
constexpr int kRodDefBytes = 24;
