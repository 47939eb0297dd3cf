// The layout engines of the plan bars on a construction drawing: bands of
// rows beside the members into which every plan rod is put where it meets
// no other, and the position labels slid along their rods until they stop
// covering each other. Both are rebuilt by every build and change only the
// plan geometry and label places of the rods and the base level.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"

class CConcreteViewSetting;
class TDoubleDC;
class TProjectBeam;
class TVolumeDC;

// What a placed plan item offers the layout engines.
class IPosedRod {
public:
  virtual ~IPosedRod() = default;
  // 0x8000 + k for side k of a section, -1 when it has none.
  virtual int GetPoserSideCode() const = 0;
  // An extent the row count allows for.
  virtual double GetPlanWidth(const CConcreteViewSetting*) const { return 0.0; }
  virtual T2DPoint GetPlanStartPoint(const CConcreteViewSetting* settings) = 0;
  // The plan path moved so that its start comes onto the line through the
  // target along the member.
  virtual void BuildPlanGeometry(const T2DPoint& target) = 0;
  virtual const std::vector<T2DPoint>& GetPlanPoints() = 0;
  virtual void DrawPlan(TDoubleDC*, const CConcreteViewSetting*) {}
  // A stirrup set's row offset below its member; 0 for bars.
  virtual double GetStirrupRowOffset() const { return 0.0; }
  // Only bars carry a position label.
  virtual bool HasPositionLabel() const { return false; }
  virtual double GetDevelopedLength() const { return 0.0; }
  virtual double GetLabelRatio() const { return 0.0; }
  virtual void SetLabelRatio(double) {}
  // The label's box at the current ratio; false where it does not fit.
  virtual bool GetPositionLabelFrame(TDoubleDC*, T2DSegment&, const CConcreteViewSetting*) { return false; }
};

// A member as the engines see it: its axis on the drawing, its kind, the
// plan items linked to it in link order, and how far its stirrup sets
// reach below it.
struct SPoserMember {
  T2DPoint start;
  T2DPoint end;
  bool pillar = false;
  std::vector<IPosedRod*> items;
  double stirrupDepth = 0;
};

class TParameter;
// The plan entities of a build as the engines see them, one each however
// many members link it.
class TPoserItems {
public:
  TPoserItems();
  ~TPoserItems();
  TPoserItems(const TPoserItems&) = delete;
  TPoserItems& operator=(const TPoserItems&) = delete;
  // Null for a link that is no plan bar entity.
  IPosedRod* Find(TParameter* link);

private:
  std::map<TParameter*, std::unique_ptr<IPosedRod>> Items;
};

// The member of a project beam: its origins, kind, linked plan entities
// and the row offset of its stirrup sets.
SPoserMember MakePoserMember(TProjectBeam* beam, TPoserItems& items);

// Index of the cell of width c holding u: a coordinate within 0.049 of a
// cell before a boundary counts in the next cell. A zero or non-finite
// quotient gives 0 or the nearest representable index, never a cast of a
// non-finite value.
int PoserCellIndex(double u, double u0, double c);

// Whether count cells from first are all free.
template <class T> bool CellsFree(const std::vector<T*>& cells, size_t first, size_t count)
{
  for (size_t i = first; i < first + count && i < cells.size(); ++i)
    if (cells[i])
      return false;
  return true;
}
// The far corners of a band brought to the height across its base.
void SetBandHeight(T2DPoint (&corners)[4], double height);

// A band of rows of cells beside a member, each cell naming the item that
// takes it, row after row; the band's far corners follow its height.
template <class Item> class TPoserCells {
public:
  void InitCells(int rows, int slots, double pitch, double slotLength)
  {
    RowCount = std::max(rows, 0);
    SlotCount = std::max(slots, 0);
    RowPitch = pitch;
    SlotLength = slotLength;
    Cells.assign(size_t(RowCount) * size_t(SlotCount), nullptr);
  }
  void ClearCells() { std::fill(Cells.begin(), Cells.end(), nullptr); }
  double GetHeight() const { return RowCount * RowPitch; }
  bool IsEmpty() const { return CellsFree(Cells, 0, Cells.size()); }
  bool IsRowEmpty(int row) const
  {
    return row < 0 || row >= RowCount || CellsFree(Cells, size_t(row) * SlotCount, size_t(SlotCount));
  }
  void RemoveLastRow()
  {
    if (RowCount <= 0)
      return;
    --RowCount;
    Cells.resize(size_t(RowCount) * size_t(SlotCount));
    SetBandHeight(Corners, RowCount * RowPitch);
  }

  T2DPoint Corners[4];
  int RowCount = 0;
  int SlotCount = 0;
  double RowPitch = 0;
  double SlotLength = 0;
  std::vector<Item*> Cells;
};

// One band of rows beside one member.
class TPoserZone : public TPoserCells<IPosedRod> {
public:
  TPoserZone() = default;

  void Position(const SPoserMember& member, double level, int ordinal, int count);
  // Moves the item onto row l and answers whether it meets a taken cell.
  bool TryPlace(IPosedRod* item, int row, const CConcreteViewSetting* settings);
  void Commit(IPosedRod* item);
  // One flag per cell, row after row.
  void GetFootprint(const std::vector<T2DPoint>& polyline, std::vector<char>& cells) const;
  // Calls visit(cell index) for each cell of the footprint until it
  // answers true.
  template <class Visit> void WalkFootprint(const std::vector<T2DPoint>& polyline, Visit&& visit) const;

  int Ordinal = -1;
  int ZoneCount = 0;
  bool GrowsTowardMember = false;
  bool AlwaysShown = false;
};

class TSteelRodPoser {
public:
  int Run(const std::vector<TProjectBeam*>& members, CConcreteViewSetting* settings);
  int Run(const std::vector<SPoserMember>& members, CConcreteViewSetting* settings);
  // The union of that zone of every member; -1 takes every zone.
  T2DRect GetZoneRect(int zone) const;
  // How far the drawn items of that zone reach; empty when it has none.
  T2DRect GetZoneDrawnExtent(TVolumeDC* dc, int zone, const CConcreteViewSetting* settings) const;
  int GetZoneCount() const { return ZoneCount; }
  // The pillar bands' captions beside the first member.
  void DrawZoneCaptions(TDoubleDC* dc, const CConcreteViewSetting* settings) const;
  const TPoserZone& GetZone(int member, int zone) const { return Zones[member * ZoneCount + zone]; }
  int GetZoneOf(const IPosedRod* item) const;
  // The captions by zone index.
  const std::vector<std::string>& GetCaptions() const { return Captions; }

private:
  void SetupZones(bool pillar);
  void PlaceRods(int rowLimit);
  bool TrimEmptyRows();
  TPoserZone& Zone(int member, int zone) { return Zones[member * ZoneCount + zone]; }

  CConcreteViewSetting* Settings = nullptr;
  std::map<int, int> SideZones;
  std::vector<int> AlwaysShownZones;
  std::vector<std::string> Captions;
  int ZoneCount = 0;
  std::vector<SPoserMember> Members;
  std::vector<IPosedRod*> Rods;
  std::vector<TPoserZone> Zones;
  TPoserItems Plan;
};

// The label places along one member, above (even) or below (odd) it.
class TPosLabelRow {
public:
  bool TryPlaceLabel(IPosedRod* rod, TDoubleDC* dc, const CConcreteViewSetting* settings);
  // The slots the box covers; the walk stops at the first index outside.
  std::vector<int> GetFootprint(const T2DSegment& box) const;

  T2DSegment Axis;
  std::vector<IPosedRod*> Slots;
  double SlotLength = 0;
};

class TPosRodPoser {
public:
  // 0 when no member carries a labelled rod.
  int Run(const std::vector<TProjectBeam*>& members, TDoubleDC* dc, CConcreteViewSetting* settings);
  int Run(const std::vector<SPoserMember>& members, TDoubleDC* dc, CConcreteViewSetting* settings);
  const std::vector<IPosedRod*>& GetRods() const { return Rods; }
  const TPosLabelRow& GetRow(int index) const { return Rows[index]; }

private:
  void PlaceLabels();

  std::vector<SPoserMember> Members;
  std::vector<IPosedRod*> Rods;
  std::vector<TPosLabelRow> Rows;
  CConcreteViewSetting* Settings = nullptr;
  TDoubleDC* Context = nullptr;
  TPoserItems Plan;
};

// Slot count and length of a member of length L on a pitch: none for a
// member shorter than the geometric tolerance.
void PoserSlots(double length, double pitch, int& count, double& slotLength);
