// Rod groups: the path of a bundle of bars, its end treatments, its length
// and its file form.
#include <algorithm>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "beams/SteelRod.h"
#include "foundation/Units.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"
#include "sections/Region.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteSection.h"

namespace {

// Lengths and ray distances at or below this count as zero, which avoids doubled points at a cut
// and needless length changes.
constexpr double kEpsilon = 1.1920928955078125e-7;

T3DPoint Plus(const T3DPoint& a, const T3DPoint& b)
{
  return a.Add(b);
}

T3DPoint Times(double s, const T3DPoint& p)
{
  return ScaleVector3D(s, p);
}

// A zero vector gives a zero vector instead of a division by zero, so an end piece lying on its
// neighbour is not moved by MoveEndPiece.
T3DPoint UnitOf(const T3DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? Times(1 / l, v) : T3DPoint();
}

SRodPiece NewPiece(const T3DPoint& p, int flags)
{
  SRodPiece piece;
  piece.Point = p;
  piece.Flags = flags;
  return piece;
}

// The frame moved by `by` along its own z axis.
T3DFrame MovedAlongZ(const T3DFrame& frame, double by)
{
  // The axes are kept and just the origin moves, so a point keeps its place in space if its local
  // z is lowered by the same amount.
  T3DFrame out = frame;
  SetFrameOrigin(out, Plus(frame.GetOrigin(), Times(by, frame.GetAxis(2))));
  return out;
}

double ReadFinite(CArchive& ar)
{
  return ReadFiniteValue(ar, "rod group with a value that is not a number");
}

T3DPoint ReadPoint(CArchive& ar)
{
  return ReadFinitePoint(ar, "rod group with a value that is not a number");
}

// bytesEach is the least a record takes in the file, so an impossible count can be refused before
// the lists are sized from it.
std::int32_t ReadCountOf(CArchive& ar, size_t bytesEach)
{
  return ReadRecordCount(ar, bytesEach, "rod group with a count beyond the file");
}

// A bar takes 24 bytes: two 4-byte integers and two doubles, in the order Serialize writes them.
void ReadDefs(CArchive& ar, TRodDefList& list)
{
  const std::int32_t n = ReadCountOf(ar, 24);
  list.resize(size_t(n));
  for (SRodDef& d : list) {
    std::int32_t diameter = 0, key = 0;
    ar >> diameter >> key;
    d.diameter = diameter;
    d.key = key;
    d.position.x = ReadFinite(ar);
    d.position.y = ReadFinite(ar);
  }
}

// Older files have no return leg, and reading one there would shift every value after it; zero
// stands for no leg.
void ReadEnd(CArchive& ar, SRodEnd& r, bool withReturnLeg)
{
  ar >> r.Flags;
  r.Extension = ReadFinite(ar);
  r.BendLeg = ReadFinite(ar);
  r.ReturnLeg = withReturnLeg ? ReadFinite(ar) : 0.0;
}

void WriteEnd(CArchive& ar, const SRodEnd& r)
{
  ar << r.Flags << r.Extension << r.BendLeg << r.ReturnLeg;
}

} // namespace

// Leaves exactly one bar list. The end points are taken from the outermost pieces, so a path that
// already has hooks needs them set again afterwards. With no pieces the earlier points stay, and
// the end records are not touched.
int TSRGroup::Init(const T3DFrame& frame, const TRodPieceArray& pieces, const TRodDefList& defs)
{
  Frame = frame;
  Pieces = pieces;
  BarLists.clear();
  BarLists.push_back(std::make_unique<TRodDefList>(defs));
  if (!Pieces.empty()) {
    StartPoint = Pieces.front().Point;
    EndPoint = Pieces.back().Point;
  }
  return 1;
}

// Creates an empty list when there is none, so the reference can be used at once; the call may
// therefore change the group.
TRodDefList& TSRGroup::GetDefs()
{
  if (BarLists.empty())
    BarLists.push_back(std::make_unique<TRodDefList>());
  return *BarLists.front();
}

bool TSRGroup::GetEndRecord(int end, SRodEnd& out) const
{
  out = SRodEnd();
  if (Pieces.size() < 2)
    return false;
  out = end ? EndRecord : StartRecord;
  return true;
}

// Strips the treatment at one end, puts the end piece back on StartPoint or EndPoint and clears
// the record. That also restores a body trimmed by a negative extension. Paths of two pieces or
// fewer are refused and keep their record.
bool TSRGroup::RemoveHooks(int end)
{
  if (Pieces.size() <= 2)
    return false;
  if (end == 0) {
    if (Pieces.front().Flags & rpHook) {
      Pieces.erase(Pieces.begin());
      // A bent start has its tip first and its knee next, so the knee goes with the tip.
      if (Pieces.size() > 1 && (Pieces.front().Flags & (rpHook | rpKnee)))
        Pieces.erase(Pieces.begin());
    }
    if (!(Pieces.front().Point == StartPoint))
      Pieces.front().Point = StartPoint;
    StartRecord = SRodEnd();
    return true;
  }
  const size_t n = Pieces.size();
  // The flags are read before anything is popped, since the positions count from the old size. The
  // size check above guarantees the third piece from the end.
  const int q = Pieces[n - 1].Flags, r = Pieces[n - 2].Flags, s = Pieces[n - 3].Flags;
  if (q & rpHook) {
    Pieces.pop_back();
    // A body end, knee and tip all carry the hook flag, so both knee and tip go. After a straight
    // extension the third piece is normally plain body, and one pop is enough.
    if ((r & rpHook) && (s & rpHook) && Pieces.size() > 1)
      Pieces.pop_back();
  }
  SRodPiece& last = Pieces.back();
  last.Flags = (last.Flags & ~rpHook) | rpLast;
  if (!(last.Point == EndPoint))
    last.Point = EndPoint;
  EndRecord = SRodEnd();
  return true;
}

// Sums the distances between consecutive pieces; without hooks, the treated ends are left out.
double TSRGroup::GetLength(bool withHooks) const
{
  double length = 0;
  for (size_t i = 0; i + 1 < Pieces.size(); ++i) {
    // A piece's flag describes the segment that starts at it. This is why the body's last piece is
    // given the hook flag when an end treatment follows it.
    if (!withHooks && (Pieces[i].Flags & rpHook))
      continue;
    length += Pieces[i + 1].Point.Subtract(Pieces[i].Point).Length();
  }
  if (!withHooks) {
    if (StartRecord.Extension < 0)
      length += -StartRecord.Extension;
    if (StartRecord.BendLeg < 0)
      length += -StartRecord.BendLeg;
  }
  return length;
}

// Moves the end piece along its own segment, outward for a positive distance and inward for a
// negative one. At least two pieces are needed. StartPoint and EndPoint stay, so RemoveHooks can
// undo the move.
void TSRGroup::MoveEndPiece(int end, double by)
{
  const size_t n = Pieces.size();
  SRodPiece& p = end ? Pieces[n - 1] : Pieces[0];
  const T3DPoint& q = end ? Pieces[n - 2].Point : Pieces[1].Point;
  p.Point = Plus(p.Point, Times(by, UnitOf(p.Point.Subtract(q))));
}

// Replaces the treatment at one end: the old one is removed, the record stored, and the new pieces
// added. Repeated calls therefore do not pile up hooks. The record must not be this group's own
// StartRecord or EndRecord, because RemoveHooks clears those before it is read; callers pass
// copies.
bool TSRGroup::ApplyEnd(TSteelRod* rod, int end, const SRodEnd& record)
{
  if (Pieces.size() < 2)
    return false;
  RemoveHooks(end);
  if (Pieces.size() < 2)
    return false;
  // A working copy: the bend and anchor steps set a used-up negative extension to zero, while the
  // stored record keeps it.
  SRodEnd r = record;
  (end ? EndRecord : StartRecord) = record;
  const size_t n = Pieces.size();
  // Unit direction pointing out of the bar at this end, in the group's coordinates. It is taken
  // before new pieces change the end segment.
  const T3DPoint d = end ? UnitOf(Pieces[n - 1].Point.Subtract(Pieces[n - 2].Point))
                         : UnitOf(Pieces[0].Point.Subtract(Pieces[1].Point));
  if (r.Flags & reStraight) {
    const T3DPoint p = end ? Pieces.back().Point : Pieces.front().Point;
    const T3DPoint q = Plus(p, Times(r.Extension, d));
    if (end) {
      Pieces.back().Flags = rpHook;
      Pieces.push_back(NewPiece(q, rpHook | rpExtension));
    } else {
      Pieces.insert(Pieces.begin(), NewPiece(q, rpHook));
    }
  }
  // The anchor flag counts only together with the bend flag.
  if (r.Flags & reBend) {
    if (r.Flags & reAnchor)
      return ApplyAnchor(rod, end, r, d);
    return ApplyBend(rod, end, r, d);
  }
  return true;
}

// Adds a hook that runs on along d, turns by the bend leg towards the bar's side, then comes back
// against d by the return leg. From (0, 0, 5) with d = (0, 0, 1), extension 0.2, mapped side 0,
// bend leg 0.3 and return leg 0.1, it passes (0, 0, 5.2) and (0, -0.3, 5.2) and stops at (0, -0.3,
// 5.1).
bool TSRGroup::ApplyBend(TSteelRod* rod, int end, SRodEnd& r, const T3DPoint& d)
{
  static const T2DPoint directions[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  const TRodDefList* defs = GetFirstDefs();
  const int key = defs && !defs->empty() ? defs->front().key : 0;
  const int side = (key >> 16) & 0x7FFF;
  const TConcreteBeam* beam = rod ? rod->GetOwnerBeam() : nullptr;
  int mapped = beam ? beam->MapSectionSide(side) : side;
  // A mapped side outside 0 to 3 falls back to the low two bits of the unmapped side, so side 6
  // uses entry 2 and the index stays within the table.
  const T2DPoint g2 = directions[mapped >= 0 && mapped < 4 ? mapped : (side & 3)];
  const T3DPoint g(g2.x, g2.y, 0);
  // A negative extension shortens the bar itself. It is then zeroed so that the knee falls on the
  // trimmed end and is not shifted a second time.
  if (r.Extension < 0) {
    MoveEndPiece(end, r.Extension);
    r.Extension = 0;
  }
  const T3DPoint p = end ? Pieces.back().Point : Pieces.front().Point;
  const T3DPoint knee = Plus(p, Times(r.Extension, d));
  const T3DPoint tip = Plus(knee, Times(r.BendLeg, g));
  const T3DPoint back = tip.Subtract(Times(r.ReturnLeg, d));
  if (end == 0) {
    if (r.BendLeg == 0)
      return true;
    // Without an extension the knee would lie on the existing end piece, so no second point is
    // added. Pieces go in at the front from the body outwards, which leaves the outermost first.
    if (r.Extension != 0)
      Pieces.insert(Pieces.begin(), NewPiece(knee, rpHook | rpKnee));
    Pieces.insert(Pieces.begin(), NewPiece(tip, rpHook));
    if (r.ReturnLeg != 0)
      Pieces.insert(Pieces.begin(), NewPiece(back, rpHook));
    return true;
  }
  Pieces.back().Flags |= rpHook;
  const int tipFlags = r.ReturnLeg != 0 ? rpHook : (rpHook | rpLast);
  if (r.Extension == 0)
    Pieces.back().Flags |= rpKnee;
  else
    Pieces.push_back(NewPiece(knee, rpHook | rpKnee));
  if (r.BendLeg != 0)
    Pieces.push_back(NewPiece(tip, tipFlags));
  if (r.ReturnLeg != 0)
    Pieces.push_back(NewPiece(back, rpHook | rpLast));
  return true;
}

// Lengthens the bar to the next multiple of step by growing its straight extensions. A length of
// 5.43 with step 0.05 leaves a remainder of 0.03, so 0.02 is added, or 0.01 at each end if both
// are straight. A step that is not positive changes nothing, nor does a bar without a straight
// end.
int TSRGroup::RoundLength(TSteelRod* rod, double step)
{
  if (!(step > 0))
    return 1;
  const double L = GetLength(true);
  const double q = std::trunc(L / step);
  const double r = L - q * step;
  const double x = r > kEpsilon ? step - r : r;
  SRodEnd a = StartRecord, b = EndRecord;
  const bool startAdjustable = a.Flags & reStraight, endAdjustable = b.Flags & reStraight;
  if (startAdjustable && endAdjustable) {
    a.Extension += x / 2;
    b.Extension += x / 2;
    ApplyEnd(rod, 0, a);
    ApplyEnd(rod, 1, b);
  } else if (startAdjustable) {
    a.Extension += x;
    ApplyEnd(rod, 0, a);
  } else if (endAdjustable) {
    b.Extension += x;
    ApplyEnd(rod, 1, b);
  }
  return 1;
}

// Stretches the body to the first listed length that is long enough, so the list should ascend.
// With L = 5.4 and lengths 4, 6, 12 the target is 6, and two straight ends take 0.3 each. False
// means nothing changed: no length fits, the bar already matches, or no end is straight.
bool TSRGroup::FitLength(TSteelRod* rod, const double* lengths, int count)
{
  if (Pieces.size() < 2)
    return false;
  const double L = GetLength(true);
  double target = L;
  for (int i = 0; i < count; ++i)
    if (L - 0.001 * GetBaseUnitInverse(0) <= lengths[i]) {
      target = lengths[i];
      break;
    }
  const double x = target - L;
  if (!(x > kEpsilon))
    return false;
  // Copies are needed because RemoveHooks clears the stored records before they are applied again.
  const SRodEnd a = StartRecord, b = EndRecord;
  const bool startAdjustable = a.Flags & reStraight, endAdjustable = b.Flags & reStraight;
  if (!startAdjustable && !endAdjustable)
    return false;
  const double share = startAdjustable && endAdjustable ? x / 2 : x;
  // The hook comes off first so that the body's end is what moves. The new end must then be saved
  // in StartPoint, as ApplyEnd calls RemoveHooks, which would otherwise snap the body back to its
  // old length.
  if (startAdjustable) {
    RemoveHooks(0);
    MoveEndPiece(0, share);
    StartPoint = Pieces.front().Point;
  }
  if (endAdjustable) {
    RemoveHooks(1);
    MoveEndPiece(1, share);
    EndPoint = Pieces.back().Point;
  }
  if (startAdjustable)
    ApplyEnd(rod, 0, a);
  if (endAdjustable)
    ApplyEnd(rod, 1, b);
  return true;
}

std::unique_ptr<TSRGroup> TSRGroup::CopyForBeam(const TSteelRod* rod, const TSteelRod* target,
                                                bool scale) const
{
  auto copy = std::make_unique<TSRGroup>();
  copy->BarLists.push_back(std::make_unique<TRodDefList>(GetFirstDefs() ? *GetFirstDefs() : TRodDefList()));
  const TConcreteBeam* source = rod ? rod->GetOwnerBeam() : nullptr;
  const TConcreteBeam* beam = target ? target->GetOwnerBeam() : nullptr;
  if (source && beam) {
    const T3DFrame f1 = source->GetStartFaceFrame();
    const double ls = source->GetLength();
    // The group's place along the source beam as a signed fraction. Inverse origins run against
    // the axis, hence the minus when the frame is moved: 1.5 along a beam of 6 gives -0.25, which
    // on a beam of 8 means 2 when scaled and 1.5 when not.
    const double h = ls > 0 ? (Frame.GetInverseOrigin().z - f1.GetInverseOrigin().z) / ls : 0.0;
    // The same relative place when scaled, else the same distance.
    const double dz = scale ? h * beam->GetLength() : h * ls;
    copy->Frame = MovedAlongZ(beam->GetStartFaceFrame(), -dz);
  } else {
    copy->Frame = Frame;
  }
  if (scale) {
    for (const SRodPiece& p : Pieces)
      copy->Pieces.push_back(NewPiece(p.Point, p.Flags));
  } else {
    copy->Pieces = Pieces;
    copy->StartPoint = StartPoint;
    copy->EndPoint = EndPoint;
  }
  copy->StartRecord = StartRecord;
  copy->EndRecord = EndRecord;
  return copy;
}

// Cuts the path at a length measured over all pieces, hooks included. It fails when the cut is not
// past the start, not short of the end, or inside a hook, and then leaves the outputs untouched.
bool TSRGroup::SplitAt(double length, TRodPieceArray& first, TRodPieceArray& second, double overlap,
                       bool centred, T3DFrame& frame) const
{
  const double c = centred ? length - overlap / 2 : length;
  if (!(c > 0))
    return false;
  double sum = 0;
  for (size_t i = 0; i + 1 < Pieces.size(); ++i) {
    const T3DPoint v = Pieces[i + 1].Point.Subtract(Pieces[i].Point);
    const double l = v.Length();
    // A cut exactly on a piece passes to the next segment. With segments of 2 and 3 and c = 2, the
    // cut is the middle piece itself, which the distance checks below keep from being doubled in
    // the first part.
    if (sum + l <= c) {
      sum += l;
      continue;
    }
    if (Pieces[i].Flags & rpHook)
      return false;
    const T3DPoint x = Plus(Pieces[i].Point, Times(c - sum, UnitOf(v)));
    // The second part's frame moves along z to the cut, and its points are lowered by the same z
    // below, so they keep their place in space. Their x and y need no change.
    frame = MovedAlongZ(Frame, x.z);
    first.assign(Pieces.begin(), Pieces.begin() + std::ptrdiff_t(i) + 1);
    if (Pieces[i].Point.Subtract(x).Length() > kEpsilon)
      first.push_back(NewPiece(x, rpSection));
    second.clear();
    if (Pieces[i + 1].Point.Subtract(x).Length() > kEpsilon)
      second.push_back(NewPiece(x, rpSection));
    second.insert(second.end(), Pieces.begin() + std::ptrdiff_t(i) + 1, Pieces.end());
    for (SRodPiece& p : second)
      p.Point.z -= x.z;
    return true;
  }
  return false;
}

// An index outside the first bar list is ignored; the bar's key is kept.
void TSRGroup::SetDefPosition(int i, const T2DPoint& centre, int diameter)
{
  TRodDefList& defs = GetDefs();
  if (i < 0 || size_t(i) >= defs.size())
    return;
  defs[size_t(i)].position = centre;
  defs[size_t(i)].diameter = diameter;
}

void TSRGroup::AddDef(const T2DPoint& centre, int diameter)
{
  SRodDef def;
  def.position = centre;
  def.diameter = diameter;
  // Both halves of this key read as 0xFFFF, so CompareRodDefsByKey sorts the bar behind those of
  // lower sides.
  def.key = -1;
  GetDefs().push_back(def);
}

// Writes the current layout, but reads older ones by file version. The two branches must keep the
// same order of fields, and a new field needs its own version test.
void TSRGroup::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(Pieces.size());
    for (const SRodPiece& p : Pieces) {
      WritePoint(ar, p.Point);
      ar << p.Flags << p.Value << p.Index;
    }
    ar.Write(Frame.m, sizeof Frame.m);
    ar << std::int32_t(BarLists.size());
    for (const auto& list : BarLists) {
      ar << std::int32_t(list->size());
      for (const SRodDef& d : *list)
        ar << std::int32_t(d.diameter) << std::int32_t(d.key) << d.position.x << d.position.y;
    }
    WritePoint(ar, StartPoint);
    WritePoint(ar, EndPoint);
    WriteEnd(ar, StartRecord);
    WriteEnd(ar, EndRecord);
    ar << Value;
    return;
  }
  const int version = BeamFileVersion();
  const bool extras = version >= kRodPieceExtrasFrom;
  // Everything is read into a local group and handed over at the end, so a read that throws
  // halfway leaves this group as it was.
  TSRGroup g;
  // Smallest piece size in the file: 24 bytes of point and 4 of flags, plus 8 for the value and 4
  // for the index in newer files.
  const std::int32_t pieces = ReadCountOf(ar, extras ? 40 : 28);
  g.Pieces.resize(size_t(pieces));
  for (SRodPiece& p : g.Pieces) {
    p.Point = ReadPoint(ar);
    ar >> p.Flags;
    if (extras) {
      p.Value = ReadFinite(ar);
      ar >> p.Index;
    }
  }
  for (double& v : g.Frame.m)
    v = ReadFinite(ar);
  // Older files hold a single bar list with no count of lists in front. In newer ones each list
  // takes at least the 4 bytes of its own count.
  if (!extras) {
    g.BarLists.push_back(std::make_unique<TRodDefList>());
    ReadDefs(ar, *g.BarLists.back());
  } else {
    const std::int32_t lists = ReadCountOf(ar, 4);
    for (std::int32_t i = 0; i < lists; ++i) {
      g.BarLists.push_back(std::make_unique<TRodDefList>());
      ReadDefs(ar, *g.BarLists.back());
    }
  }
  g.StartPoint = ReadPoint(ar);
  g.EndPoint = ReadPoint(ar);
  ReadEnd(ar, g.StartRecord, version >= kRodReturnLegFrom);
  ReadEnd(ar, g.EndRecord, version >= kRodReturnLegFrom);
  if (version >= kRodGroupValueFrom)
    g.Value = ReadFinite(ar);
  StartPoint = g.StartPoint;
  EndPoint = g.EndPoint;
  Pieces = std::move(g.Pieces);
  Frame = g.Frame;
  BarLists = std::move(g.BarLists);
  StartRecord = g.StartRecord;
  EndRecord = g.EndRecord;
  Value = g.Value;
}

namespace {

// The first crossing ahead of `from` of the ray along `dir` with the sides
// of the contours, as a distance; false when none.
bool RayHitsContours(const TExArrayPolygon2D& contours, const T2DPoint& from, const T2DPoint& dir, double& at)
{
  bool found = false;
  for (int c = 0; c < contours.GetSize(); ++c) {
    const TExPolygon2D* contour = contours.GetAt(c);
    if (!contour)
      continue;
    const int n = contour->GetSize();
    for (int i = 0; i < n; ++i) {
      const T2DPoint a{(*contour)[i].x, (*contour)[i].y};
      const T2DPoint b{(*contour)[(i + 1) % n].x, (*contour)[(i + 1) % n].y};
      const T2DPoint e = b - a;
      // Solves from + t * dir = a + u * e by cross products; a zero denominator means the side is
      // parallel to the ray. From (0, 0) along (1, 0), the side (2, -1) to (2, 1) gives den = 2, t
      // = 2 and u = 0.5. For t to be a distance, dir must have unit length.
      const double den = dir.x * e.y - dir.y * e.x;
      if (den == 0)
        continue;
      const T2DPoint w = a - from;
      const double t = (w.x * e.y - w.y * e.x) / den;
      const double u = (w.x * dir.y - w.y * dir.x) / den;
      // A contour through the starting point is not a hit, while the margin on u keeps a ray
      // through a corner from slipping between two sides. Of several hits the nearest stays.
      if (t > kEpsilon && u >= -kEpsilon && u <= 1 + kEpsilon && (!found || t < at)) {
        at = t;
        found = true;
      }
    }
  }
  return found;
}

} // namespace

// Bends the end into the supporting beam, working out the extension from its end face and the leg
// from the cover contour. Without a rod, a bar or a support it adds no pieces and still returns
// true.
bool TSRGroup::ApplyAnchor(TSteelRod* rod, int end, SRodEnd& r, const T3DPoint& d)
{
  const TRodDefList* defs = GetFirstDefs();
  if (!rod || !defs || defs->empty())
    return true;
  const SRodDef& first = defs->front();
  SRodPiece& endPiece = end ? Pieces.back() : Pieces.front();
  const T3DPoint w = TransformPointRowMajor(Frame.m, endPiece.Point);
  // The end point in space, shifted to the centre of the first bar; the leg is measured from
  // there, the extension from the unshifted point w.
  const T3DPoint v = w.Add(RotatePointRowMajor(Frame.m, T3DPoint(first.position.x, first.position.y, 0)));
  double x = 0;
  TConcreteBeam* support = nullptr;
  if (!rod->FindBeamAbscissa(w, x, support) || !support)
    return true;
  T3DPoint p0, p1;
  support->GetEndPoint(p0, 0);
  support->GetEndPoint(p1, 1);
  const T3DPoint o = end ? p1 : p0;
  T3DFrame q;
  q.SetFromThreePoints(o, o.Add(support->GetLocalAxis(0)), o.Add(support->GetLocalAxis(1)));
  // The inward normal of the supporting section's side that faces the row.
  T2DPoint n{0, 0};
  const TConcreteBeam* beam = rod->GetOwnerBeam();
  TConcreteSection* own = beam ? beam->GetConcreteSection() : nullptr;
  TConcreteSection* section = support->GetConcreteSection();
  TRegion* region = section ? section->GetRegion() : nullptr;
  TPolygonArray* outline = region ? region->GetOutline() : nullptr;
  if (own && outline && !outline->empty() && outline->front() && outline->front()->GetSize() > 1) {
    const SSectionSideMap map = beam->GetSectionSideMap();
    const int row = own->GetPoserRow((first.key >> 16) & 0xFFFF, &map);
    const auto& poly = *outline->front();
    const int m = poly.GetSize();
    // Wraps any row onto a side of the outline, negative ones included: row -1 of 4 sides becomes
    // 3.
    const int i = ((row % m) + m) % m;
    const T2DPoint e = poly[(i + 1) % m] - poly[i];
    const double l = std::sqrt(e.x * e.x + e.y * e.y);
    if (l > 0)
      n = {-e.y / l, e.x / l};
  }
  const TSteelRodProperty* layout = rod->GetRodProperty();
  if (layout && layout->m_cover && (n.x != 0 || n.y != 0)) {
    const T3DPoint local = TransformPoint(q.m, v);
    double at = 0;
    // The leg reaches from the bar's centre to the contour, less half the diameter after unit
    // conversion. If the ray meets no contour, the leg from the record stays.
    if (RayHitsContours(layout->m_cover->GetCoverPolygons(), {local.x, local.y}, n, at))
      r.BendLeg = at - first.diameter * GetBaseUnitInverse(0) / 2000;
  }
  const SEndZone& zone = support->GetEndZone(end);
  const double z = GetBaseUnitInverse(0) * zone.DefaultOffset + zone.Setback;
  // The face is set in from the beam's end, so the shift along z is positive at end 0 and negative
  // at end 1.
  const T3DFrame face = MovedAlongZ(q, end ? -z : z);
  const T3DPoint axis = face.GetAxis(2);
  const T3DPoint dm = RotatePointRowMajor(Frame.m, d);
  const double den = dm.Dot(axis);
  // Distance along the bar to the plane of the face. With the end at z = 0.3 pointing down and the
  // face at 0.05, it is (0.05 - 0.3) / -1 = 0.25. A bar parallel to the face keeps its given
  // extension.
  if (den != 0) {
    const double t = face.GetOrigin().Subtract(w).Dot(axis) / den;
    r.Extension = t;
  }
  (end ? EndRecord : StartRecord).Extension = r.Extension;
  (end ? EndRecord : StartRecord).BendLeg = r.BendLeg;
  // A negative distance means the bar already passes the face and is cut back. The records were
  // filled just before, so they keep the negative value.
  if (r.Extension < 0) {
    MoveEndPiece(end, r.Extension);
    r.Extension = 0;
  }
  const T3DPoint p = end ? Pieces.back().Point : Pieces.front().Point;
  const T3DPoint knee = p.Add(Times(r.Extension, d));
  const T3DPoint tip = knee.Add(Times(r.BendLeg, T3DPoint(n.x, n.y, 0)));
  if (end == 0) {
    if (r.BendLeg != 0) {
      Pieces.insert(Pieces.begin(), NewPiece(tip, rpHook));
      if (r.Extension != 0)
        Pieces.insert(Pieces.begin() + 1, NewPiece(knee, rpHook | rpKnee));
    }
    return true;
  }
  // The body's end is no longer the last piece, so that flag moves on to the tip.
  if (r.Extension != 0 || r.BendLeg != 0)
    Pieces.back().Flags = (Pieces.back().Flags & ~rpLast) | rpHook;
  if (r.Extension == 0)
    Pieces.back().Flags |= rpKnee;
  else
    Pieces.push_back(NewPiece(knee, rpHook | rpKnee));
  if (r.BendLeg != 0)
    Pieces.push_back(NewPiece(tip, rpHook | rpLast));
  return true;
}

// Places the first list's bars anew in the section's row for their side. They are laid out as one
// group with the first bar's side and diameter, so the list should be uniform. If the placing
// fails, the old centres stay.
bool TSRGroup::UpdateDefPositions(const TSteelRod* rod, TConcreteSection* section)
{
  if (!section)
    return false;
  TRodDefList& defs = GetDefs();
  if (defs.empty())
    return true;
  const int side = (defs.front().key >> 16) & 0xFFFF;
  TRodGroupArray groups;
  SRodGroup g;
  g.Count = std::int16_t(defs.size());
  g.Diameter = std::int16_t(defs.front().diameter);
  groups.Add(g);
  std::vector<unsigned> bars;
  // The lower half of each key is the bar's number in the row; the placed positions are matched
  // back to the bars by it below.
  for (const SRodDef& d : defs)
    bars.push_back(unsigned(d.key) & 0xFFFF);
  const TConcreteBeam* beam = rod ? rod->GetOwnerBeam() : nullptr;
  SSectionSideMap map;
  if (beam)
    map = beam->GetSectionSideMap();
  const int row = section->GetPoserRow(side, &map);
  TRodPositionSet out;
  if (!PlaceRowBars(section, &map, groups, rod ? rod->GetRodProperty() : nullptr, bars, row, out))
    return false;
  // A bar the row could not place keeps its old centre.
  for (const SRodPosition& placed : out.positions)
    for (SRodDef& d : defs)
      if ((unsigned(d.key) & 0xFFFF) == (unsigned(placed.rowCode) & 0xFFFF)) {
        d.position = {placed.x, placed.y};
        break;
      }
  return true;
}
