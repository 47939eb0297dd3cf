// Changes to a bar as a whole: rebuilding it, copying it for another beam,
// splitting it into two lapped bars, dropping bars another one already
// lays, and one request handed to all of its rod groups.
#include <algorithm>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "beams/SteelRod.h"
#include "rcsection/ConcreteSection.h"

namespace {

// Tolerance that keeps SplitAtBeamSection from cutting a bar at its very start or end.
constexpr double kEpsilon = 1.1920928955078125e-7;

// The rod's own element of the bar catalogue of its section type; the
// index is kept when no catalogue holds it.
void SelectRodElement(TSteelRod& rod, int type, int index)
{
  // A negative type short-circuits the test, so the catalogue is not asked and the index is stored
  // directly.
  if (type < 0 || !rod.SetSelection(type, index, 1))
    rod.RodIndex = index;
}

} // namespace

// Orders bars by the upper 16 bits of the key, the side, and ignores the lower 16, the bar number.
// Keys 0x00020001 and 0x00020005 compare equal, while 0x00010009 sorts before both.
int CompareRodDefsByKey(const SRodDef& a, const SRodDef& b)
{
  const unsigned ka = (unsigned(a.key) >> 16) & 0xFFFF, kb = (unsigned(b.key) >> 16) & 0xFFFF;
  return ka == kb ? 0 : (ka < kb ? -1 : 1);
}

// Makes one group per distinct side half of the keys, all with the same frame and pieces. The
// caller's defs list is sorted in place, so its order may change; an empty list leaves the bar
// without groups.
int TSteelRod::BuildFromRodDefs(const T3DFrame& frame, const TRodPieceArray& pieces, TRodDefList& defs,
                                TConcreteBeam* beam, int sideCode, int index)
{
  UnlinkFromBeams();
  SetOwnerBeam(beam);
  SideCode = sideCode;
  SelectRodElement(*this, GetSectionTypeCode(), index);
  DeleteGroups();
  // Bars of one side keep their order.
  std::stable_sort(defs.begin(), defs.end(),
                   [](const SRodDef& a, const SRodDef& b) { return CompareRodDefsByKey(a, b) < 0; });
  // Each pass takes one run [i, j) of equal sides. Sides 1, 1, 3 give the runs [0, 2) and [2, 3),
  // hence two groups. The runs are complete because the list was sorted first.
  for (size_t i = 0; i < defs.size();) {
    size_t j = i + 1;
    while (j < defs.size() && CompareRodDefsByKey(defs[i], defs[j]) == 0)
      ++j;
    auto group = std::make_unique<TSRGroup>();
    group->Init(frame, pieces,
                TRodDefList(defs.begin() + std::ptrdiff_t(i), defs.begin() + std::ptrdiff_t(j)));
    Groups.push_back(std::move(group));
    i = j;
  }
  return 1;
}

// Copies the path, the first bar list and the end treatments of each source. The sources must not
// be groups of this bar, because DeleteGroups runs before they are read.
int TSteelRod::BuildFromGroups(TConcreteBeam* beam, int sideCode, int index,
                               const std::vector<TSRGroup*>& sources)
{
  UnlinkFromBeams();
  SetOwnerBeam(beam);
  SideCode = sideCode;
  SelectRodElement(*this, GetSectionTypeCode(), index);
  DeleteGroups();
  for (const TSRGroup* q : sources) {
    auto g = std::make_unique<TSRGroup>();
    g->Init(q->Frame, q->Pieces, q->GetFirstDefs() ? *q->GetFirstDefs() : TRodDefList());
    g->StartRecord = q->StartRecord;
    // Init took the outermost piece as the start, which is a hook tip when the end is treated. The
    // source's own point is the untreated end that RemoveHooks later returns to, so it has to be
    // carried over.
    if (!q->StartRecord.IsEmpty())
      g->StartPoint = q->StartPoint;
    g->EndRecord = q->EndRecord;
    if (!q->EndRecord.IsEmpty())
      g->EndPoint = q->EndPoint;
    Groups.push_back(std::move(g));
  }
  return 1;
}

// Returns a new bar of the same runtime class, which the caller takes over. With a beam that has a
// section, the bar centres are placed anew there; otherwise the copied centres stay.
TSteelRod* TSteelRod::CloneForBeam(TConcreteBeam* beam, bool scale) const
{
  auto* copy = dynamic_cast<TSteelRod*>(GetRuntimeClass()->CreateObject());
  if (!copy)
    copy = new TSteelRod;
  copy->m_colour = m_colour;
  if (HasName())
    copy->SetName(GetName());
  // The owner must be set before the groups are copied, since CopyForBeam reads the target beam
  // from the new bar.
  copy->SetOwnerBeam(beam);
  copy->SideCode = SideCode;
  SelectRodElement(*copy, GetSectionTypeCode(), RodIndex);
  for (const auto& group : Groups)
    copy->Groups.push_back(group->CopyForBeam(this, copy, scale));
  if (TConcreteSection* section = beam ? beam->GetConcreteSection() : nullptr)
    for (auto& group : copy->Groups)
      group->UpdateDefPositions(copy, section);
  return copy;
}

// Cuts every group at the same length and builds two new bars that lap by `overlap`. This bar is
// left as it is, and on failure both outputs are null. With s = 3 and overlap 0.6 the lap runs
// from 2.7 to 3.3; with `centred` the cut moves to 2.7 and the lap runs from 2.4 to 3.0.
bool TSteelRod::SplitAt(double s, TSteelRod* out[2], double overlap, bool centred) const
{
  out[0] = out[1] = nullptr;
  struct Parts {
    TRodPieceArray first, second;
    T3DFrame frame;
  };
  // All groups are cut before any bar is created, so one group that cannot be cut ends the call
  // with nothing to undo.
  std::vector<Parts> parts(Groups.size());
  for (size_t i = 0; i < Groups.size(); ++i)
    if (!Groups[i]->SplitAt(s, parts[i].first, parts[i].second, overlap, centred, parts[i].frame))
      return false;
  std::vector<std::unique_ptr<TSRGroup>> firsts, seconds;
  for (size_t i = 0; i < Groups.size(); ++i) {
    const TSRGroup& g = *Groups[i];
    const TRodDefList defs = g.GetFirstDefs() ? *g.GetFirstDefs() : TRodDefList();
    auto a = std::make_unique<TSRGroup>();
    a->Init(g.Frame, parts[i].first, defs);
    a->StartPoint = g.StartPoint;
    a->StartRecord = g.StartRecord;
    auto b = std::make_unique<TSRGroup>();
    b->Init(parts[i].frame, parts[i].second, defs);
    // The end point is in the old group's coordinates, while the second half has a frame moved to
    // the cut. It goes out through the old frame and back in through the new one.
    b->EndPoint = TransformPoint(parts[i].frame.m, TransformPointRowMajor(g.Frame.m, g.EndPoint));
    b->EndRecord = g.EndRecord;
    firsts.push_back(std::move(a));
    seconds.push_back(std::move(b));
  }
  // Borrowed pointers: firsts and seconds keep ownership while BuildFromGroups copies from them.
  const auto raw = [](const std::vector<std::unique_ptr<TSRGroup>>& v) {
    std::vector<TSRGroup*> r;
    for (const auto& g : v)
      r.push_back(g.get());
    return r;
  };
  auto* first = new TSteelRod;
  auto* second = new TSteelRod;
  first->BuildFromGroups(m_ownerBeam, SideCode, RodIndex, raw(firsts));
  second->BuildFromGroups(m_ownerBeam, SideCode, RodIndex, raw(seconds));
  // Each half gets a straight extension of half the overlap at its cut end, end 1 of the first and
  // end 0 of the second, so the two together cover the whole lap.
  SRodEnd lap;
  lap.Flags = reStraight;
  lap.Extension = overlap / 2;
  for (auto& g : first->Groups)
    g->ApplyEnd(first, 1, lap);
  for (auto& g : second->Groups)
    g->ApplyEnd(second, 0, lap);
  if (HasName()) {
    first->SetName(GetName());
    second->SetName(GetName());
  }
  out[0] = first;
  out[1] = second;
  std::vector<TEntity*> beams;
  CollectLinkedBeams(beams);
  for (TEntity* beam : beams) {
    beam->AddLink(first, 1);
    beam->AddLink(second, 1);
  }
  return true;
}

// Turns a distance along the beam axis into a length along this bar, then splits there. The first
// position found for this bar in that section decides the cut for all its groups.
bool TSteelRod::SplitAtBeamSection(TConcreteBeam* beam, double a, TSteelRod* out[2], double overlap,
                                   bool flag) const
{
  out[0] = out[1] = nullptr;
  if (!beam)
    return false;
  T3DPoint p, q;
  beam->GetEndPoint(p, 0);
  beam->GetEndPoint(q, 1);
  if (beam->GetAxisSign() < 0)
    std::swap(p, q);
  const T2DPoint o = beam->m_offsets + beam->GetGeometricOffset();
  const T3DPoint& axis1 = beam->GetLocalAxis(0);
  const T3DPoint& axis2 = beam->GetLocalAxis(1);
  const T3DPoint e = p.Add(ScaleVector3D(o.x, axis1)).Add(ScaleVector3D(o.y, axis2));
  const T3DPoint d = q.Subtract(p);
  const double l = d.Length();
  // d spans the whole beam, so a / l is the fraction to travel: a = 1.5 on a length of 6 gives
  // 0.25. A beam of zero length stays at its start.
  const T3DPoint r = e.Add(ScaleVector3D(l > 0 ? a / l : 0, d));
  T3DFrame section;
  section.SetFromThreePoints(r, r.Add(axis1), r.Add(axis2));
  if (!beam->GetRodPositionsAt(a, true, false))
    return false;
  const TRodArray& positions = beam->GetConcreteSection()->GetRodPositionArray();
  // The cast picks this bar's link base, so the comparison is made on the same kind of pointer as
  // the one stored in the record.
  const auto it = std::find_if(positions.begin(), positions.end(), [this](const SRodPosition& rec) {
    return rec.barLink == static_cast<const ISteelRodLink*>(this);
  });
  if (it == positions.end())
    return false;
  const T3DPoint x = TransformPointRowMajor(section.m, T3DPoint(it->x, it->y, 0));
  double s = 0;
  // With `flag` the cut must also lie more than half the overlap from the start, so that the
  // second bar's lap does not reach past it.
  if (GetAbscissaOfPoint(x, s) && std::fabs(s) > kEpsilon && std::fabs(s - GetLength(true)) > kEpsilon &&
      (!flag || s > overlap / 2 + kEpsilon))
    return SplitAt(s, out, overlap, false);
  return false;
}

// Drops the bars whose numbers the given beams report along this bar's line. True means bars
// remain; false means none do, or that there was no group or path to begin with.
bool TSteelRod::RemoveCoincidentBars(const std::vector<TConcreteBeam*>& beams)
{
  if (Groups.empty() || Groups.front()->Pieces.empty())
    return false;
  const TSRGroup& g = *Groups.front();
  TSteelRodProperty* property = GetRodProperty();
  T3DPoint r;
  int d = 0;
  if (g.GetFirstDefs() && !g.GetFirstDefs()->empty()) {
    // The first bar of the first group stands for the whole bar: its offset and diameter are what
    // the beams are searched with.
    r = {g.GetFirstDefs()->front().position.x, g.GetFirstDefs()->front().position.y, 0};
    d = g.GetFirstDefs()->front().diameter;
  }
  const T3DPoint a = TransformPointRowMajor(g.Frame.m, g.StartPoint.Add(r));
  const T3DPoint b = TransformPointRowMajor(g.Frame.m, g.EndPoint.Add(r));
  std::vector<unsigned> numbers;
  for (TConcreteBeam* beam : beams) {
    T3DPoint local;
    double ta = 0, tb = 0;
    beam->ToLocalFrame(a, local, ta);
    beam->ToLocalFrame(b, local, tb);
    // The range is clipped to the beam: parameters -0.2 and 0.7 search from 0 to 0.7.
    beam->GetRodPositionsInRange(std::max(ta, 0.0), std::min(tb, 1.0), property, SideCode, d, numbers);
  }
  if (numbers.empty())
    return true;
  const auto taken = [&numbers](const SRodDef& def) {
    return std::find(numbers.begin(), numbers.end(), unsigned(def.key) & 0xFFFF) != numbers.end();
  };
  // Bars go first, then emptied lists, then groups without lists. Each test relies on the step
  // before it.
  for (auto& group : Groups) {
    for (auto& list : group->BarLists)
      list->erase(std::remove_if(list->begin(), list->end(), taken), list->end());
    group->BarLists.erase(std::remove_if(group->BarLists.begin(), group->BarLists.end(),
                                         [](const auto& list) { return list->empty(); }),
                          group->BarLists.end());
  }
  Groups.erase(
      std::remove_if(Groups.begin(), Groups.end(), [](const auto& group) { return group->BarLists.empty(); }),
      Groups.end());
  return !Groups.empty();
}

int TSteelRod::SetEndRecords(int end, const SRodEnd& record)
{
  for (auto& g : Groups)
    g->ApplyEnd(this, end, record);
  return 1;
}

int TSteelRod::RoundGroupLengths(double step)
{
  for (auto& g : Groups)
    g->RoundLength(this, step);
  return 1;
}

int TSteelRod::FitGroupLengths(const double* lengths, int count)
{
  for (auto& g : Groups)
    g->FitLength(this, lengths, count);
  // Set after the fitting, because ApplyEnd replaces hook pieces with new ones that lack this
  // flag.
  SetPieceFlag256(1);
  return 1;
}

int TSteelRod::SetGroupsValue(double value)
{
  for (auto& g : Groups)
    g->Value = value;
  return int(Groups.size());
}

// The first group answers for the whole bar. The side code and a blank record are written even
// when the result is false.
bool TSteelRod::GetGroupEndRecord(int end, SRodEnd& record, int& sideCode) const
{
  sideCode = SideCode;
  record = SRodEnd();
  return !Groups.empty() && Groups.front()->GetEndRecord(end, record);
}

int TSteelRod::RemoveGroupHooks(int end)
{
  for (auto& g : Groups)
    g->RemoveHooks(end);
  return 1;
}

// Switching on leaves hook pieces alone; switching off clears the flag on hooks as well.
int TSteelRod::SetPieceFlag1(int on)
{
  for (auto& g : Groups)
    for (SRodPiece& p : g->Pieces)
      if (!on)
        p.Flags &= ~rpSection;
      else if (!(p.Flags & rpHook))
        p.Flags |= rpSection;
  return int(Groups.size());
}

int TSteelRod::SetPieceFlag256(int on)
{
  for (auto& g : Groups)
    for (SRodPiece& p : g->Pieces)
      p.Flags = on ? (p.Flags | rpFitted) : (p.Flags & ~rpFitted);
  return int(Groups.size());
}

bool TSteelRod::TestPieceFlag(int index, int flag) const
{
  if (index < 0 || size_t(index) >= Groups.size() || Groups.front()->Pieces.empty())
    return false;
  for (const SRodPiece& p : Groups.front()->Pieces)
    if (p.Flags & flag)
      return true;
  return false;
}

bool TSteelRod::TestPieceFlag1(int index) const
{
  return TestPieceFlag(index, rpSection);
}

bool TSteelRod::TestPieceFlag256(int index) const
{
  return TestPieceFlag(index, rpFitted);
}
