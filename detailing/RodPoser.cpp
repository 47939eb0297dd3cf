/*
 * Lays out the bars of a line of members in bands of cells beside them, then slides the position
 * labels along the bars. Each engine reduces the project beams to plain members and wraps each
 * linked plan entity once, so a bar shared by several members is one item. The bar engine sizes
 * the bands for the worst case, positions them, places the bars row by row, trims empty rows and,
 * if any went, positions and places again. Bands must be sized and positioned before a bar is
 * tried in them. The label engine works on two rows of slots per member and changes only the label
 * ratios.
 */
#include "detailing/RodPoser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "beams/ConcreteBeam.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/PlanRod.h"
#include "detailing/ProjectBeam.h"
#include "detailing/StirrupSet.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "graphics/VolumeDC.h"
#include "rcsection/RodPosition.h"

namespace {

// Scaled by the metre it is the shortest member length that still gets slots; unscaled it is the
// slack at the end of the label ratio.
constexpr double kTolerance = 1.1920928955078125e-7;

double Pitch()
{
  // Serves bars and labels alike, as the row height and as the length that slots stay below.
  return 0.5 * GetProjectMetre();
}

T2DPoint Scaled(const T2DPoint& v, double s)
{
  return {v.x * s, v.y * s};
}

double Length(const T2DPoint& v)
{
  return std::hypot(v.x, v.y);
}

// A quotient as an index without casting what no int holds.
int TruncIndex(double d)
{
  // The limit fits a 32-bit int and leaves room for callers to add 1. NaN is caught first because
  // clamp would pass it on and the cast would be undefined.
  constexpr double limit = 1e9;
  if (!(d == d))
    return 0;
  return int(std::clamp(d, -limit, limit));
}

// Coordinates along and across a band whose base runs from origin along x.
struct SLocalFrame {
  // The axes are expected to be perpendicular unit vectors; only then are the two dot products
  // lengths.
  T2DPoint origin;
  T2DPoint x;
  T2DPoint y;
  T2DPoint ToLocal(const T2DPoint& p) const
  {
    const T2DPoint d = p - origin;
    return {Dot2D(d, x), Dot2D(d, y)};
  }
};

} // namespace

int PoserCellIndex(double u, double u0, double c)
{
  // The cut is toward zero. With u0 = 0 and c = 0.5, 0.98 gives 1.96 + 0.049 and falls in cell 2,
  // while -0.3 gives -0.649 and still falls in cell 0. A negative c counts the cells in the
  // opposite direction.
  const double d = (u - u0) / c;
  return d > 0 ? TruncIndex(d + 0.049) : TruncIndex(d - 0.049);
}

void PoserSlots(double length, double pitch, int& count, double& slotLength)
{
  // The comparison is negated so that a NaN length also ends without slots.
  if (!(length >= kTolerance * GetProjectMetre()) || !std::isfinite(length) || !(pitch > 0)) {
    count = 0;
    slotLength = 0;
    return;
  }
  // One more than the whole pitches that fit, so slots come out shorter than the pitch: 1.7 on a
  // pitch of 0.5 gives 4 slots of 0.425, and 2.0 gives 5 slots of 0.4.
  count = TruncIndex(length / pitch) + 1;
  slotLength = length / count;
}

namespace {

// A plan entity of the drawing in the engines' terms.
class TPlanEntityItem : public IPosedRod {
public:
  // The exact type is compared: an entity of a class derived from TPlaneSteelRod keeps a null Rod,
  // is drawn through the general Draw and gets no label.
  explicit TPlanEntityItem(TPlaneReinfEntity* entity)
      : Entity(entity),
        Rod(typeid(*entity) == typeid(TPlaneSteelRod) ? static_cast<TPlaneSteelRod*>(entity) : nullptr)
  {
  }
  int GetPoserSideCode() const override { return Entity->GetSideCode(); }
  double GetPlanWidth(const CConcreteViewSetting* settings) const override
  {
    return Entity->GetPlanWidth(settings);
  }
  T2DPoint GetPlanStartPoint(const CConcreteViewSetting* settings) override
  {
    T2DPoint p;
    return Entity->GetPlanStartPoint(p, settings);
  }
  void BuildPlanGeometry(const T2DPoint& target) override { Entity->BuildPlanGeometry(&target); }
  const std::vector<T2DPoint>& GetPlanPoints() override
  {
    // The result is a reference, so the empty path has to outlive the call.
    static const std::vector<T2DPoint> none;
    const std::vector<T2DPoint>* points = Entity->GetPlanPoints();
    return points ? *points : none;
  }
  void DrawPlan(TDoubleDC* dc, const CConcreteViewSetting* settings) override
  {
    if (Rod)
      Rod->Draw(dc, -1, settings);
    else
      Entity->Draw(dc, -1);
  }
  // Only the bar drawing itself carries a position label.
  bool HasPositionLabel() const override { return Rod != nullptr; }
  double GetDevelopedLength() const override { return Rod ? Rod->GetDevelopedLength() : 0.0; }
  double GetLabelRatio() const override { return Rod ? Rod->LabelRatio : 0.0; }
  void SetLabelRatio(double t) override
  {
    if (Rod)
      Rod->LabelRatio = t;
  }
  bool GetPositionLabelFrame(TDoubleDC* dc, T2DSegment& box, const CConcreteViewSetting* settings) override
  {
    return Rod && settings && Rod->GetPositionLabelFrame(dc, box, *settings);
  }

private:
  TPlaneReinfEntity* Entity;
  TPlaneSteelRod* Rod;
};

} // namespace

TPoserItems::TPoserItems() = default;
TPoserItems::~TPoserItems() = default;

IPosedRod* TPoserItems::Find(TParameter* link)
{
  auto* entity = dynamic_cast<TPlaneReinfEntity*>(link);
  if (!entity)
    return nullptr;
  // The entry is created empty on the first lookup and filled once. Later lookups return the same
  // pointer, which lets the engines detect repeats by comparing addresses.
  std::unique_ptr<IPosedRod>& item = Items[link];
  if (!item)
    item = std::make_unique<TPlanEntityItem>(entity);
  return item.get();
}

// Links that are neither plan bar entities nor stirrup sets are passed over. The depth starts at 0
// and only grows, so a negative RowOffset has no effect.
SPoserMember MakePoserMember(TProjectBeam* beam, TPoserItems& items)
{
  SPoserMember member;
  member.start = beam->GetStartOrigin();
  member.end = beam->GetEndOrigin();
  member.pillar = beam->GetSourceBeam() && beam->GetSourceBeam()->IsPillar();
  if (beam->HasLinkList())
    for (TParameter* link : beam->GetLinks()) {
      if (IPosedRod* item = items.Find(link))
        member.items.push_back(item);
      else if (auto* stirrups = dynamic_cast<TPlaneSteelHanger*>(link))
        member.stirrupDepth = std::max(member.stirrupDepth, stirrups->RowOffset);
    }
  return member;
}

// ---- one band --------------------------------------------------------------

void TPoserZone::Position(const SPoserMember& member, double level, int ordinal, int count)
{
  Ordinal = ordinal;
  ZoneCount = count;
  // The directions come from the drawing's axes, not from the slope of the member.
  const T2DPoint u = member.pillar ? T2DPoint(0, 1) : T2DPoint(1, 0);
  // The integer division splits the bands into two groups: of 3, ordinals 1 and 2 give 0 and grow
  // toward the member, while ordinal 3 gives 4 / 3 = 1 and grows away. Of 4, two grow each way.
  GrowsTowardMember = count > 0 && (2 * ordinal - 2) / count <= 0;
  const T2DPoint n = LeftNormal2D(u);
  const T2DPoint d = GrowsTowardMember ? n : Scaled(n, -1);
  const double h = GetHeight();
  Corners[0] = member.start;
  Corners[1] = member.end;
  Corners[2] = member.end + Scaled(d, h);
  Corners[3] = member.start + Scaled(d, h);
  // Either way the band fills the strip from level - h to level, measured from the member; only
  // the base edge differs. With level -1.25 and h = 1, row 0 begins at -2.25 when growing toward
  // the member and at -1.25 when growing away.
  const T2DPoint shift = Scaled(n, GrowsTowardMember ? level - h : level);
  for (T2DPoint& c : Corners)
    c += shift;
}

bool TPoserZone::TryPlace(IPosedRod* item, int row, const CConcreteViewSetting* settings)
{
  // The item stays moved to this row even when it conflicts; the caller tries another row or
  // commits it where it stands.
  const T2DPoint x = UnitVector2D(Corners[1] - Corners[0]);
  T2DPoint y = UnitVector2D(Corners[2] - Corners[1]);
  // A band of no height still has its growth side.
  if (y.x == 0 && y.y == 0) {
    const T2DPoint n = LeftNormal2D(x);
    y = GrowsTowardMember ? n : Scaled(n, -1);
  }
  const T2DPoint o = item->GetPlanStartPoint(settings);
  // Only the distance across counts: the start keeps its place along.
  const double y0 = Dot2D(Corners[0] - o, y);
  // y0 is the signed distance from the item's start to the base edge, and the target is the middle
  // of the row beyond it: on a pitch of 0.5, row 2 lies 1.25 from the base.
  item->BuildPlanGeometry(o + Scaled(y, y0 + RowPitch / 2 + row * RowPitch));
  bool conflict = false;
  WalkFootprint(item->GetPlanPoints(), [&](size_t cell) { return conflict = Cells[cell] != nullptr; });
  return conflict;
}

void TPoserZone::Commit(IPosedRod* item)
{
  // Takes the path as the latest TryPlace left it and overwrites whatever the cells held.
  WalkFootprint(item->GetPlanPoints(), [&](size_t cell) {
    Cells[cell] = item;
    return false;
  });
}

void SetBandHeight(T2DPoint (&corners)[4], double height)
{
  // Each far corner moves along its own side of the band, so the band needs some height beforehand
  // to give the direction. The base corners stay in place.
  corners[2] = corners[1] + Scaled(UnitVector2D(corners[2] - corners[1]), height);
  corners[3] = corners[0] + Scaled(UnitVector2D(corners[3] - corners[0]), height);
}

void TPoserZone::GetFootprint(const std::vector<T2DPoint>& polyline, std::vector<char>& cells) const
{
  cells.assign(Cells.size(), 0);
  WalkFootprint(polyline, [&](size_t cell) {
    cells[cell] = 1;
    return false;
  });
}

template <class Visit>
void TPoserZone::WalkFootprint(const std::vector<T2DPoint>& points, Visit&& visit) const
{
  if (SlotCount <= 0 || RowCount <= 0 || points.empty())
    return;
  // The path reaches 0.01 m further at both ends.
  const size_t n = points.size();
  T2DPoint first = points[0], last = points[n - 1];
  if (n >= 2) {
    const double ext = 0.01 * GetProjectMetre();
    first = points[0] + Scaled(UnitVector2D(points[0] - points[1]), ext);
    last = points[n - 1] + Scaled(UnitVector2D(points[n - 1] - points[n - 2]), ext);
  }
  // The two extended ends come in addition to the n points. A single point makes no segment and so
  // covers no cell.
  const size_t count = n >= 2 ? n + 2 : 1;
  auto point = [&](size_t k) {
    return n < 2 ? points[0] : k == 0 ? first : k == count - 1 ? last : points[k - 1];
  };

  // Local y follows the left normal of the base, so a band growing away has its rows at negative
  // ordinates. The signed row width makes both kinds count up from 0: y = -0.75 over -0.5 gives
  // 1.5, row 1. This relies on members running in the positive direction of the axis used by
  // Position.
  const double sigma = GrowsTowardMember ? 1.0 : -1.0;
  SLocalFrame frame{Corners[0], UnitVector2D(Corners[1] - Corners[0]), {}};
  frame.y = LeftNormal2D(frame.x);
  const double rowWidth = sigma * RowPitch;
  // True when the visitor asks to stop.
  auto flag = [&](int row, int slot) {
    // Cells off the grid are skipped without ending the walk, so the parts of a bar beyond the
    // member neither conflict nor get recorded.
    return slot >= 0 && slot < SlotCount && row >= 0 && row < RowCount &&
           visit(size_t(row) * SlotCount + slot);
  };
  // Only the steps that can land inside the grid are walked; the ordinate
  // of a step follows from its distance to the walk's start.
  for (size_t k = 0; k + 1 < count; ++k) {
    const T2DPoint a = frame.ToLocal(point(k));
    const T2DPoint b = frame.ToLocal(point(k + 1));
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Flat segments step by slot, and dx cannot be 0 here. With slots of 0.4 and a row width of
    // 0.5, the local path from (0.2, 0.75) to (1.2, 0.75) visits slots 0 to 3 of row 1.
    if (std::fabs(dx) > std::fabs(dy)) {
      const int s0 = PoserCellIndex(a.x, 0, SlotLength);
      const int s1 = PoserCellIndex(b.x, 0, SlotLength);
      const int lo = std::max(std::min(s0, s1), 0);
      const int hi = std::min(std::max(s0, s1), SlotCount - 1);
      for (int s = lo; s <= hi; ++s)
        if (flag(PoserCellIndex(a.y + double(s - s0) * SlotLength * dy / dx, 0, rowWidth), s))
          return;
    } else {
      // Steep segments step by row. A segment of no length also comes here; the test on dy then
      // avoids a division by zero and its single cell is visited.
      const int r0 = PoserCellIndex(a.y, 0, rowWidth);
      const int r1 = PoserCellIndex(b.y, 0, rowWidth);
      const int lo = std::max(std::min(r0, r1), 0);
      const int hi = std::min(std::max(r0, r1), RowCount - 1);
      for (int r = lo; r <= hi; ++r)
        if (flag(r, PoserCellIndex(dy != 0 ? a.x + double(r - r0) * rowWidth * dx / dy : a.x, 0, SlotLength)))
          return;
    }
  }
}

// ---- bar layout ------------------------------------------------------------

void TSteelRodPoser::SetupZones(bool pillar)
{
  // Codes left out of the map fall to band 0 in GetZoneOf, such as 0x8004 for a beam or 0x8000 to
  // 0x8003 for a pillar. Band indices must stay below ZoneCount and follow the order of Captions.
  SideZones.clear();
  AlwaysShownZones.clear();
  if (pillar) {
    ZoneCount = 4;
    SideZones = {{0x8004, 0}, {0x8005, 1}, {0x8006, 2}, {0x8007, 3}, {0x8008, 3}};
    AlwaysShownZones = {0};
    std::string axis;
    GetDirectionName(axis);
    Captions = {"Arm.Angolo", "Arm.DirXX", "Arm.Dir" + axis, "Arm.supporto"};
  } else {
    ZoneCount = 3;
    SideZones = {{0x8000, 0}, {0x8001, 2}, {0x8002, 1}, {0x8003, 1},
                 {0x8005, 1}, {0x8006, 1}, {0x8007, 1}, {0x8008, 1}};
    AlwaysShownZones = {0, 2};
    Captions = {"Arm.Sup.", "Arm.Par.", "Arm.Inf."};
  }
}

int TSteelRodPoser::GetZoneOf(const IPosedRod* item) const
{
  const auto it = SideZones.find(item->GetPoserSideCode());
  if (it == SideZones.end() || it->second < 0 || it->second >= ZoneCount)
    return 0;
  return it->second;
}

int TSteelRodPoser::Run(const std::vector<TProjectBeam*>& members, CConcreteViewSetting* settings)
{
  std::vector<SPoserMember> own;
  own.reserve(members.size());
  for (TProjectBeam* beam : members)
    own.push_back(MakePoserMember(beam, Plan));
  return Run(own, settings);
}

int TSteelRodPoser::Run(const std::vector<SPoserMember>& members, CConcreteViewSetting* settings)
{
  Settings = settings;
  Members = members;
  Rods.clear();
  Zones.clear();
  if (Members.empty()) {
    ZoneCount = 0;
    if (Settings)
      Settings->BaseLevel = 0;
    return 1;
  }
  // The first member decides the band set for the whole line. The bands are then stored member
  // after member, ZoneCount for each.
  SetupZones(Members.front().pillar);
  Zones.assign(Members.size() * size_t(ZoneCount), TPoserZone());
  const double p = Pitch();

  int demand = 0;
  double stirrupDepth = 0;
  for (size_t b = 0; b < Members.size(); ++b) {
    for (int z : AlwaysShownZones)
      if (z < ZoneCount)
        Zone(int(b), z).AlwaysShown = true;
    int sum = 0;
    stirrupDepth = std::max(stirrupDepth, Members[b].stirrupDepth);
    for (IPosedRod* item : Members[b].items) {
      Rods.push_back(item);
      // The worst case is all items of a member in one band, each on rows of its own. Widths of
      // 0.3 and 1.2 on a pitch of 0.5 ask for 1 + 3 = 4 rows, and the spare row added later makes
      // 5.
      sum += TruncIndex(item->GetPlanWidth(Settings) / p) + 1;
      stirrupDepth = std::max(stirrupDepth, item->GetStirrupRowOffset());
    }
    demand = std::max(demand, sum);
  }
  // Collection order with repeats dropped: the same in both passes.
  std::vector<IPosedRod*> unique;
  // A bar listed twice would meet its own cells on the second round and be pushed to another row.
  for (IPosedRod* r : Rods)
    if (std::find(unique.begin(), unique.end(), r) == unique.end())
      unique.push_back(r);
  Rods.swap(unique);
  if (demand > 0)
    ++demand;

  for (size_t b = 0; b < Members.size(); ++b) {
    int slots = 0;
    double slotLength = 0;
    PoserSlots(Length(Members[b].end - Members[b].start), p, slots, slotLength);
    for (int z = 0; z < ZoneCount; ++z)
      Zone(int(b), z).InitCells(demand, slots, p, slotLength);
  }

  const double u = GetProjectMetre();
  const double gap = (Settings ? Settings->BuilderData.RodZoneSpacing : 0.5) * u;
  const double bottom = Settings ? Settings->BottomLevel : 0;
  // The bands begin a metre below the bottom level or at the deepest stirrup row, whichever is
  // lower. With a metre of 1, bottom -0.3 and stirrups to 2.0, top is -2.0; a gap of 0.5 puts the
  // first band at -2.25, and if it is 2.5 high the next starts at -5.25.
  const double top = std::min(bottom - u, -stirrupDepth);

  for (size_t b = 0; b < Members.size(); ++b) {
    double level = top - gap / 2;
    for (int z = 0; z < ZoneCount; ++z) {
      Zone(int(b), z).Position(Members[b], level, z + 1, ZoneCount);
      level -= Zone(int(b), z).GetHeight() + gap;
    }
  }
  PlaceRods(demand);

  // Shorter bands make the first levels obsolete, and the bars must follow the moved base edges,
  // so both steps are repeated.
  if (TrimEmptyRows()) {
    double level = top - gap / 2;
    for (int z = 0; z < ZoneCount; ++z) {
      bool shown = false;
      for (size_t b = 0; b < Members.size() && !shown; ++b)
        shown = !Zone(int(b), z).IsEmpty() || Zone(int(b), z).AlwaysShown;
      // A band with no bars that need not be shown takes up no level, and the next one closes the
      // space.
      if (!shown)
        continue;
      for (size_t b = 0; b < Members.size(); ++b)
        Zone(int(b), z).Position(Members[b], level, z + 1, ZoneCount);
      // Member 0 can stand for all, because trimming removes a row from every member's band
      // together.
      level -= Zone(0, z).GetHeight() + gap;
    }
    PlaceRods(demand);
  }

  double base = std::numeric_limits<double>::max();
  for (size_t b = 0; b < Members.size(); ++b) {
    const TPoserZone& last = Zone(int(b), ZoneCount - 1);
    const bool pillar = Members[b].pillar;
    // The last band grows away from its member, so corners 2 and 3 form its outer edge. The
    // smallest value over all members counts, in x for pillars and in y for beams.
    base = std::min({base, pillar ? last.Corners[2].x : last.Corners[2].y,
                     pillar ? last.Corners[3].x : last.Corners[3].y});
  }
  if (Settings)
    Settings->BaseLevel = base;
  return 1;
}

void TSteelRodPoser::PlaceRods(int rowLimit)
{
  for (TPoserZone& z : Zones)
    z.ClearCells();
  const int members = int(Members.size());
  for (IPosedRod* rod : Rods) {
    const int z = GetZoneOf(rod);
    // Rows are tried from the base outwards until one is free beside all members at once. If none
    // is, the bar stays on the last row tried and shares cells there.
    for (int l = 0; l < rowLimit; ++l) {
      bool conflict = false;
      for (int b = 0; b < members; ++b)
        conflict = Zone(b, z).TryPlace(rod, l, Settings) || conflict;
      if (!conflict)
        break;
    }
    for (int b = 0; b < members; ++b)
      Zone(b, z).Commit(rod);
  }
}

bool TSteelRodPoser::TrimEmptyRows()
{
  bool changed = false;
  const int members = int(Members.size());
  for (int z = 0; z < ZoneCount; ++z) {
    // Row 0 stays even when empty. A higher row goes only if it is empty beside every member,
    // which keeps the band equally high along the line: 5 rows with bars on 0 and 1 lose 3.
    while (Zone(0, z).RowCount > 1) {
      const int last = Zone(0, z).RowCount - 1;
      bool taken = false;
      for (int b = 0; b < members && !taken; ++b)
        taken = !Zone(b, z).IsRowEmpty(last);
      if (taken)
        break;
      for (int b = 0; b < members; ++b)
        Zone(b, z).RemoveLastRow();
      changed = true;
    }
  }
  return changed;
}

T2DRect TSteelRodPoser::GetZoneRect(int zone) const
{
  T2DRect rect;
  // The first corner must replace the default rectangle; a union with it would stretch the result
  // to wherever that one lies.
  bool any = false;
  for (size_t b = 0; b < Members.size(); ++b)
    for (int z = 0; z < ZoneCount; ++z) {
      if (zone != -1 && z != zone)
        continue;
      for (const T2DPoint& c : GetZone(int(b), z).Corners) {
        if (!any)
          rect = T2DRect(c.x, c.y, c.x, c.y);
        else
          rect.Union(T2DRect(c.x, c.y, c.x, c.y));
        any = true;
      }
    }
  return rect;
}

T2DRect TSteelRodPoser::GetZoneDrawnExtent(TVolumeDC* dc, int zone,
                                           const CConcreteViewSetting* settings) const
{
  // The context serves as a measure: the bars are drawn into it and their reach is read back from
  // its extents.
  dc->BeginDraw();
  for (IPosedRod* rod : Rods)
    if (GetZoneOf(rod) == zone)
      rod->DrawPlan(dc, settings);
  const T3DBox& box = dc->GetExtents();
  T2DRect extent;
  // Nothing drawn reaches nowhere: a zero rectangle would be a place.
  if (box.min.x > box.max.x)
    extent.SetEmpty();
  else
    extent = T2DRect(box.min.x, box.min.y, box.max.x, box.max.y);
  return extent;
}

void TSteelRodPoser::DrawZoneCaptions(TDoubleDC* dc, const CConcreteViewSetting* settings) const
{
  if (!dc || Members.empty() || !Members.front().pillar || !settings)
    return;
  dc->SetColor(1, 0x808080);
  // A text height of 3 at scale 50 with a metre of 1 gives 0.075.
  const double h =
      settings->BuilderData.RodTextHeight * settings->BuilderData.DrawingScale * GetProjectMetre() / 1000 / 2;
  for (int z = 0; z < ZoneCount; ++z) {
    bool used = false;
    // Only bars count here, so a band present merely through AlwaysShown gets no caption.
    for (size_t b = 0; b < Members.size() && !used; ++b)
      used = !GetZone(int(b), z).IsEmpty();
    if (!used)
      continue;
    TTextFont font;
    font.Create(settings->BuilderData.FontName, TTextFont::kindVector, h, 0, 0, 0x30000);
    TTextFont* previousFont = dc->GetSelectedFont();
    dc->SelectFont(&font);
    dc->SetCurrentLayerByName("_ARMATURA_SUP", 0, 0);
    const int previousAlign = dc->SetTextAlign(6);
    const TPoserZone& zone = GetZone(0, z);
    const T2DPoint at = Scaled(zone.Corners[0] + zone.Corners[3], 0.5);
    dc->DrawText(T3DPoint(at.x, at.y - h, 0), Captions[size_t(z)]);
    dc->SetTextAlign(previousAlign);
    // The selected font is local to this pass of the loop, so the previous one must be back before
    // it is destroyed.
    dc->SelectFont(previousFont);
  }
}

// ---- labels ----------------------------------------------------------------

std::vector<int> TPosLabelRow::GetFootprint(const T2DSegment& box) const
{
  std::vector<int> slots;
  const int count = int(Slots.size());
  if (count == 0)
    return slots;
  SLocalFrame frame{Axis.start, UnitVector2D(Axis.vector), {}};
  frame.y = LeftNormal2D(frame.x);
  double lo = frame.ToLocal(box.start).x;
  double hi = frame.ToLocal(box.start + box.vector).x;
  if (lo > hi)
    std::swap(lo, hi);
  // With slots of 0.4, a box from 0.5 to 1.3 starts in slot 1 and takes 1, 2 and 3, since 1.3
  // still exceeds 1.2. A box whose first index is negative or past the end covers nothing.
  int i = PoserCellIndex(lo, 0, SlotLength);
  double e = i * SlotLength;
  while (hi > e && i >= 0 && i < count) {
    slots.push_back(i);
    ++i;
    e += SlotLength;
  }
  return slots;
}

bool TPosLabelRow::TryPlaceLabel(IPosedRod* rod, TDoubleDC* dc, const CConcreteViewSetting* settings)
{
  // From 0.1 the tries are 0.1, 0.3, 0.5, 0.7 and 0.9. The ratio is set before the box is asked
  // for, because the box depends on it.
  for (double t = rod->GetLabelRatio(); t <= 1 + kTolerance; t += 0.2) {
    rod->SetLabelRatio(t);
    T2DSegment box;
    if (!rod->GetPositionLabelFrame(dc, box, settings))
      continue;
    // A box off this row covers no slot and is accepted at once, claiming nothing.
    const std::vector<int> covered = GetFootprint(box);
    if (std::any_of(covered.begin(), covered.end(), [&](int s) { return Slots[size_t(s)] != nullptr; }))
      continue;
    for (int s : covered)
      Slots[size_t(s)] = rod;
    return true;
  }
  // No slot is taken on failure, and the ratio stays at the last value tried.
  return false;
}

int TPosRodPoser::Run(const std::vector<TProjectBeam*>& members, TDoubleDC* dc,
                      CConcreteViewSetting* settings)
{
  std::vector<SPoserMember> own;
  own.reserve(members.size());
  for (TProjectBeam* beam : members)
    own.push_back(MakePoserMember(beam, Plan));
  return Run(own, dc, settings);
}

int TPosRodPoser::Run(const std::vector<SPoserMember>& members, TDoubleDC* dc, CConcreteViewSetting* settings)
{
  Members = members;
  Context = dc;
  Settings = settings;
  Rows.assign(2 * Members.size(), TPosLabelRow());
  Rods.clear();
  size_t busiest = 0;
  for (const SPoserMember& m : Members) {
    size_t count = 0;
    for (IPosedRod* item : m.items) {
      if (!item->HasPositionLabel())
        continue;
      ++count;
      if (std::find(Rods.begin(), Rods.end(), item) == Rods.end())
        Rods.push_back(item);
    }
    busiest = std::max(busiest, count);
  }
  if (busiest == 0)
    return 0;
  // Shorter bars choose their places first and longer ones slide past them. The stable sort keeps
  // bars of equal length in link order, so the result is repeatable.
  std::stable_sort(Rods.begin(), Rods.end(), [](IPosedRod* a, IPosedRod* b) {
    return a->GetDevelopedLength() < b->GetDevelopedLength();
  });
  const double p = Pitch();
  for (size_t j = 0; j < Members.size(); ++j) {
    int slots = 0;
    double slotLength = 0;
    PoserSlots(Length(Members[j].end - Members[j].start), p, slots, slotLength);
    for (size_t k = 2 * j; k < 2 * j + 2; ++k) {
      Rows[k].Axis = T2DSegment{Members[j].start, Members[j].end - Members[j].start};
      Rows[k].Slots.assign(size_t(slots), nullptr);
      Rows[k].SlotLength = slotLength;
    }
  }
  PlaceLabels();
  return 1;
}

void TPosRodPoser::PlaceLabels()
{
  for (TPosLabelRow& row : Rows)
    std::fill(row.Slots.begin(), row.Slots.end(), nullptr);
  for (IPosedRod* rod : Rods) {
    // The restart makes a run independent of earlier ratios. Each further member continues from
    // the ratio reached at the one before, so the label only moves forward along its bar.
    rod->SetLabelRatio(0.1);
    const size_t side = rod->GetPoserSideCode() == 0x8001 ? 1 : 0;
    for (size_t j = 0; j < Members.size(); ++j)
      Rows[2 * j + side].TryPlaceLabel(rod, Context, Settings);
  }
}
