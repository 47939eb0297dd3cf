/*
 * Lays out section cuts in columns left of a pillar line. Beams and nodes are first reduced to
 * plain members and bubbles; each cut is then measured, and one cell grid per pillar is built and
 * filled. A grid row stands for a column and a slot for a stretch of pillar, so cuts clash when
 * their footprints share a cell. The placing step needs the measured boxes, the column start and
 * the grids set beforehand.
 */
#include "detailing/PillarPoser.h"

#include <algorithm>
#include <cmath>

#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectEntity.h"
#include "detailing/ProjectNode.h"

namespace {

constexpr double kTolerance = 1.1920928955078125e-7;

// NaN gives 0, and infinities and huge values are clamped before the cast, because converting a
// double outside int's range is undefined.
int TruncIndex(double d)
{
  constexpr double limit = 1e9;
  if (!(d == d))
    return 0;
  return int(std::clamp(d, -limit, limit));
}

} // namespace

int SectionCellIndex(double u, double u0, double c)
{
  const double d = (u - u0) / c;
  // Truncation goes toward zero, so a value below the origin is lowered by one first: -0.5 becomes
  // -1.5 and gives -1, not 0. At 1.99999999 the tolerance lifts the result to 2.
  return d >= -kTolerance ? TruncIndex(d + kTolerance) : TruncIndex(d - 1);
}

void TPillarSectionZone::Position(const SPoserMember& member, double x)
{
  const T2DPoint d(-GetHeight(), 0);
  const T2DPoint shift(x, 0);
  Corners[0] = member.start + shift;
  Corners[1] = member.end + shift;
  Corners[2] = member.end + d + shift;
  Corners[3] = member.start + d + shift;
}

// Flags cells along the box's outline, in a frame with x along the pillar and y on its left
// normal. The result is as long as Cells, so both share one index.
void TPillarSectionZone::GetFootprint(const T2DRect& box, std::vector<char>& cells) const
{
  cells.assign(Cells.size(), 0);
  if (RowCount <= 0 || SlotCount <= 0)
    return;
  const double ext = 0.01 * GetProjectMetre();
  const T2DPoint world[4] = {
      {box.x1, box.y1 - ext}, {box.x2, box.y1 - ext}, {box.x2, box.y2 + ext}, {box.x1, box.y2 + ext}};
  const T2DPoint x = UnitVector2D(Corners[1] - Corners[0]);
  const T2DPoint y = LeftNormal2D(x);
  auto local = [&](const T2DPoint& p) {
    const T2DPoint d = p - Corners[0];
    return T2DPoint(Dot2D(d, x), Dot2D(d, y));
  };
  auto flag = [&](int r, int i) { cells[size_t(r) * SlotCount + i] = 1; };
  for (int k = 0; k < 4; ++k) {
    const T2DPoint a = local(world[k]);
    const T2DPoint b = local(world[(k + 1) % 4]);
    int i = SectionCellIndex(a.x, 0, SlotLength);
    int r = SectionCellIndex(a.y, 0, RowPitch);
    if (b.y - a.y == 0) {
      // Only the steps that lie inside the grid are taken.
      if (r < 0 || r >= RowCount)
        continue;
      i = std::max(i, 0);
      // The strict comparison leaves out a slot the edge only reaches: with SlotLength 2, an edge
      // from 1 to 4 flags slots 0 and 1, not 2.
      for (double e = i * SlotLength; b.x > e && i < SlotCount; ++i, e += SlotLength)
        flag(r, i);
    } else if (b.x - a.x == 0) {
      if (i < 0 || i >= SlotCount)
        continue;
      r = std::max(r, 0);
      for (double e = r * RowPitch; b.y > e && r < RowCount; ++r, e += RowPitch)
        flag(r, i);
    }
  }
}

// Returns true when the box is blocked in that column, false when it is free. Parts outside the
// grid flag no cell and so never block.
bool TPillarSectionZone::TryPlace(const T2DRect& box, int column) const
{
  T2DRect moved = box;
  moved.OffsetByPoint(T2DPoint(-column * RowPitch, 0));
  std::vector<char> cells;
  GetFootprint(moved, cells);
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i] && Cells[i])
      return true;
  return false;
}

void TPillarSectionZone::Commit(IPosedSection* section, const T2DRect& box)
{
  std::vector<char> cells;
  GetFootprint(box, cells);
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i])
      Cells[i] = section;
}

int TPillarSectionPoser::Run(const std::vector<TProjectBeam*>& members,
                             const std::vector<TProjectNode*>& nodes,
                             const std::vector<IPosedSection*>& sections, TDoubleDC* dc,
                             CConcreteViewSetting* settings)
{
  TPoserItems items;
  std::vector<SPoserMember> pillars;
  for (TProjectBeam* beam : members)
    pillars.push_back(MakePoserMember(beam, items));
  std::vector<SPoserBubble> bubbles;
  for (TProjectNode* node : nodes)
    bubbles.push_back({node->GetBubbleCentre(settings), node->GetBubbleRadius(settings)});
  return Run(pillars, bubbles, sections, dc, settings);
}

int TPillarSectionPoser::Run(const std::vector<SPoserMember>& members,
                             const std::vector<SPoserBubble>& bubbles,
                             const std::vector<IPosedSection*>& sections, TDoubleDC* dc,
                             CConcreteViewSetting* settings)
{
  if (sections.empty())
    return 0;
  Settings = settings;
  Members = members;
  Sections = sections;
  Zones.assign(Members.size(), TPillarSectionZone());

  // The columns start at the beam rectangle's right edge or further left at a bubble's left side:
  // an edge at 3 and a bubble at 1 of radius 0.5 give 0.5.
  double x0 = Settings ? Settings->BeamRect.x2 : 0;
  for (const SPoserBubble& b : bubbles)
    x0 = std::min(x0, b.centre.x - b.radius);
  ColumnStart = x0;
  if (Settings)
    Settings->SectionRect.Union(T2DRect(x0, 0, x0, 0));

  const size_t n = Sections.size();
  Placed.assign(n, T2DRect());
  Drawn.assign(n, T2DRect());
  double widest = 0;
  for (size_t j = 0; j < n; ++j) {
    IPosedSection* s = Sections[j];
    const double h = (s->GetMarkerPoint(0).y + s->GetMarkerPoint(1).y) / 2;
    const T2DPoint position(x0, h);
    s->SetDrawPosition(position);
    T2DRect drawn;
    if (!s->MeasureSectionCut(dc, drawn, Settings))
      drawn = T2DRect();
    Drawn[j] = drawn;
    T2DRect placed = drawn;
    // Puts the right edge on the column start and the middle at the marker height. Drawn keeps the
    // unmoved box, from which PlaceSections works out the shift.
    placed.OffsetByPoint(T2DPoint(position.x - drawn.x2, position.y - drawn.GetCenter().y));
    Placed[j] = placed;
    widest = std::max(widest, drawn.GetWidth());
  }
  const double w = widest + 0.2 * GetProjectMetre();
  for (size_t k = 0; k < Members.size(); ++k) {
    const T2DPoint axis = Members[k].end - Members[k].start;
    const double length = std::hypot(axis.x, axis.y);
    int slots = 0;
    double slotLength = 0;
    if (length >= kTolerance * GetProjectMetre() && std::isfinite(length)) {
      // One slot more than the whole pitches keeps slots shorter than w: length 10 and w 3 give 4
      // slots of 2.5. A pillar without length keeps zero slots and blocks nothing.
      slots = TruncIndex(length / w) + 1;
      slotLength = length / slots;
    }
    Zones[k].InitCells(int(n), slots, w, slotLength);
    Zones[k].Position(Members[k], x0);
  }
  PlaceSections(int(n));
  if (TrimEmptyRows())
    PlaceSections(int(n));
  return 1;
}

void TPillarSectionPoser::PlaceSections(int columns)
{
  for (TPillarSectionZone& z : Zones)
    z.ClearCells();
  const double w = Zones.empty() ? 0 : Zones.front().RowPitch;
  for (size_t j = 0; j < Sections.size(); ++j) {
    int k = 0;
    for (; k < columns; ++k) {
      bool conflict = false;
      // A column must be free beside all pillars, and earlier sections in the list have first
      // choice.
      for (const TPillarSectionZone& z : Zones)
        conflict = conflict || z.TryPlace(Placed[j], k);
      if (!conflict)
        break;
    }
    T2DRect box = Placed[j];
    box.OffsetByPoint(T2DPoint(-k * w, 0));
    for (TPillarSectionZone& z : Zones)
      z.Commit(Sections[j], box);
    // The cut was measured at the column start: move it by what its box moved.
    const T2DPoint position = Sections[j]->GetDrawPosition();
    // Computed from the column start rather than added to the last x, so the second pass after
    // trimming does not shift a cut twice.
    Sections[j]->SetDrawPosition(
        T2DPoint(ColumnStart + box.GetCenter().x - Drawn[j].GetCenter().x, position.y));
  }
}

// A row goes only when it is empty in all zones, which keeps their row counts equal. Four cuts
// that fill columns 0 and 1 leave two rows; one row is kept in any case.
bool TPillarSectionPoser::TrimEmptyRows()
{
  bool changed = false;
  while (!Zones.empty() && Zones.front().RowCount > 1) {
    const int last = Zones.front().RowCount - 1;
    if (std::any_of(Zones.begin(), Zones.end(),
                    [&](const TPillarSectionZone& z) { return !z.IsRowEmpty(last); }))
      break;
    for (TPillarSectionZone& z : Zones)
      z.RemoveLastRow();
    changed = true;
  }
  return changed;
}
