/*
 * Builds a chain of collinear beams, keeps it in order from the member's start to its end, and
 * answers questions about the whole member by handing them to the beam concerned. Build checks the
 * beams against the first one, sorts them along its axis 3 and cuts the chain at breaks. The
 * queries at a member abscissa go through FindBeamAt, which turns it into a beam and a local
 * abscissa, while the extents, drawing and flags visit the beams in turn. After reading a record
 * the chain holds ids only, so ResolveBeams has to run before those queries find anything.
 */
#include "femodel/SuperBeam.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "femodel/Beam.h"
#include "femodel/MemberGrouping.h"
#include "femodel/PostBeam.h"
#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TSuperBeam, CObject, 1)

namespace {

constexpr double kFloatEpsilon = 1.1920928955078125e-07;
// Largest difference allowed in each component of axis 3, looser than the 0.0001 that CanJoinBeams
// applies.
constexpr double kAxisTolerance = 0.005;
constexpr double kAbscissaTolerance = 1e-8;
// Release bits of a beam's two ends.
constexpr int kStartReleases = 0xFC0;
constexpr int kEndReleases = 0x03F;

[[noreturn]] void Refuse(const char* what)
{
  throw CArchiveException(CArchiveException::badData, what);
}

double Dot(const T3DPoint& a, const T3DPoint& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// True only for a post-beam that already holds a super-beam; a plain TBeam gives false through the
// failed cast.
bool OwnsSuperBeam(const TBeam* beam)
{
  const auto* post = dynamic_cast<const TPostBeam*>(beam);
  return post && post->GetSuperBeam();
}

std::int32_t ReadInt(CArchive& ar)
{
  std::int32_t v = 0;
  ar >> v;
  return v;
}

// A count that the bytes left could hold at `recordSize` bytes a record.
int ReadCount(CArchive& ar, size_t recordSize)
{
  const std::int32_t n = ReadInt(ar);
  // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 50 bytes
  // left and 20-byte records a count of 2 passes and 3 is refused, before any vector is sized from
  // it.
  if (n < 0 || size_t(n) > ar.Remaining() / recordSize)
    Refuse("a super-beam count beyond the bytes left");
  return n;
}

} // namespace

// The markers are read by the framework's own version (manager 1): the
// other managers' dates are older than the marker layouts and would read
// today's records as bare indices.
void TSuperBeam::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // A chain that was read but not yet resolved writes its pending ids back, so saving again
    // before ResolveBeams loses no beam.
    ar << std::int32_t(m_beams.empty() ? m_pendingIds.size() : m_beams.size());
    if (m_beams.empty())
      for (int id : m_pendingIds)
        ar << std::int32_t(id);
    else
      for (const TBeam* beam : m_beams)
        ar << std::int32_t(beam->GetId());
    ar << std::int32_t(m_markers.size());
    for (const SInnerMarkerNode& m : m_markers)
      ar << std::int32_t(m.beamIndex) << m.lengthBefore << m.lengthAfter;
    return;
  }
  // Everything is read into locals and checked first. The members are replaced only at the end, so
  // an exception on the way leaves the object as it was.
  std::vector<int> ids(size_t(ReadCount(ar, 4)));
  for (int& id : ids)
    id = ReadInt(ar);
  // A record older than both marker layouts carries none, so the markers already held stay and are
  // checked against the new ids like freshly read ones.
  std::vector<SInnerMarkerNode> markers = m_markers;
  const int version = GetClassFileVersion(1);
  if (version >= kMarkerZonesFrom) {
    // A marker takes 20 bytes: a 4-byte index and two 8-byte lengths.
    markers.assign(size_t(ReadCount(ar, 20)), {});
    for (SInnerMarkerNode& m : markers) {
      m.beamIndex = ReadInt(ar);
      ar >> m.lengthBefore >> m.lengthAfter;
    }
  } else if (version >= kMarkerIndicesFrom) {
    markers.assign(size_t(ReadCount(ar, 4)), {});
    for (SInnerMarkerNode& m : markers)
      m.beamIndex = ReadInt(ar);
  }
  for (size_t k = 0; k < markers.size(); ++k) {
    const SInnerMarkerNode& m = markers[k];
    // Index 0 would be the member's outer start, not an inner node. The indices must also rise
    // strictly, so a chain of 4 ids can carry markers 1, 2, 3 but neither 2, 2 nor 4.
    if (m.beamIndex < 1 || size_t(m.beamIndex) >= ids.size() ||
        (k > 0 && m.beamIndex <= markers[k - 1].beamIndex))
      Refuse("a super-beam marker outside its chain or out of order");
    if (!std::isfinite(m.lengthBefore) || !std::isfinite(m.lengthAfter) || m.lengthBefore < 0 ||
        m.lengthAfter < 0)
      Refuse("a super-beam marker zone that is not a length");
  }
  m_beams.clear();
  m_pendingIds = std::move(ids);
  m_markers = std::move(markers);
}

int TSuperBeam::ResolveBeams(const std::function<TBeam*(int id)>& find)
{
  // Beams gather in a local list, so one unknown id leaves both the old chain and the pending ids
  // in place for another try. With no pending ids the chain becomes empty and the answer is still
  // 1.
  std::vector<TBeam*> beams;
  for (int id : m_pendingIds) {
    TBeam* beam = find(id);
    if (!beam)
      return 0;
    beams.push_back(beam);
  }
  m_beams = std::move(beams);
  m_pendingIds.clear();
  return 1;
}

int TSuperBeam::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  for (TBeam* beam : m_beams)
    beam->Draw(dc, stateFlags, unused);
  return 1;
}

// The tests run from property to offset and the first difference decides the code. The tolerance
// tests are written as a negated "less than", so a NaN counts as a difference.
int TSuperBeam::CompareBeams(const TBeam& reference, const TBeam& beam)
{
  if (beam.m_property != reference.m_property)
    return kSuperBeamProperty;
  // Components are compared with their sign, so two beams on one line that point in opposite ways
  // do not agree.
  const T3DPoint& a = reference.GetLocalAxis(2);
  const T3DPoint& b = beam.GetLocalAxis(2);
  if (!(std::fabs(a.x - b.x) < kAxisTolerance && std::fabs(a.y - b.y) < kAxisTolerance &&
        std::fabs(a.z - b.z) < kAxisTolerance))
    return kSuperBeamAxis;
  if (beam.m_refNode != reference.m_refNode)
    return kSuperBeamRefNode;
  if (!(std::fabs(beam.m_angle - reference.m_angle) < kFloatEpsilon))
    return kSuperBeamAngle;
  const double dx = beam.m_offsets.x - reference.m_offsets.x;
  const double dy = beam.m_offsets.y - reference.m_offsets.y;
  // Compares squared distance with squared tolerance, which saves the root: the offsets may lie
  // less than kFloatEpsilon apart.
  if (!(dx * dx + dy * dy < kFloatEpsilon * kFloatEpsilon))
    return kSuperBeamOffset;
  return kSuperBeamOk;
}

// Beams may come in any order, but the first is the reference for all comparisons. A refusal in
// the loop leaves the beams accepted so far in the chain, which is why the object is of no use
// after a non-zero answer.
int TSuperBeam::Build(const std::vector<TBeam*>& beams, int flags)
{
  if (beams.size() < 2)
    return kSuperBeamSingle;
  if (std::any_of(beams.begin(), beams.end(), OwnsSuperBeam))
    return kSuperBeamOwned;
  const TBeam& reference = *beams[0];
  m_beams.assign(1, beams[0]);
  for (size_t i = 1; i < beams.size(); ++i) {
    if (const int code = CompareBeams(reference, *beams[i]))
      return code;
    m_beams.push_back(beams[i]);
  }
  T3DPoint origin;
  reference.GetEndPoint(origin, 0);
  const T3DPoint direction = reference.GetLocalAxis(2);
  // Sort key: the signed distance of a beam's start from the reference's start, along the
  // reference's axis 3. A beam starting 3 before the reference gets -3 and moves ahead of it.
  auto key = [&](const TBeam* beam) {
    T3DPoint p;
    beam->GetEndPoint(p, 0);
    return Dot(T3DPoint(p.x - origin.x, p.y - origin.y, p.z - origin.z), direction);
  };
  std::vector<std::pair<double, TBeam*>> keyed;
  for (TBeam* beam : m_beams)
    keyed.emplace_back(key(beam), beam);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i)
    m_beams[i] = keyed[i].second;
  SplitAtBreaks(flags);
  // Splitting can leave one beam, so the size is tested again.
  return m_beams.size() < 2 ? kSuperBeamSingle : kSuperBeamOk;
}

// A joint breaks at a release on either side of it: the end of the beam
// before or the start of the beam after. Releases at the member's outer
// ends leave it whole.
bool TSuperBeam::IsBreak(size_t i, int flags) const
{
  TBeam* prev = m_beams[i - 1];
  TBeam* cur = m_beams[i];
  TNode* node = prev->GetEndNode(1);
  // Beams that do not share the node end to start are a gap, and a gap breaks the chain whatever
  // the flags say.
  if (!node || cur->GetEndNode(0) != node)
    return true;
  if ((flags & kBreakAtSupports) && node->m_restraints != 0)
    return true;
  if ((flags & kBreakAtReleases) && ((prev->m_releases & kEndReleases) || (cur->m_releases & kStartReleases)))
    return true;
  if (!(flags & kBreakAtFramingIn) || !node->HasLinkList())
    return false;
  for (TParameter* linked : node->GetLinks()) {
    // The joint's own two beams are told apart before asking a link's
    // class, which is dear.
    if (linked == prev || linked == cur)
      continue;
    auto* other = dynamic_cast<TBeam*>(linked);
    if (!other)
      continue;
    if (!(flags & kBreakAtColumnsOnly))
      return true;
    // Only prev is tested for being near vertical, as the chain's beams agree in axis. If either
    // cast fails, this link causes no break and the next one is looked at.
    auto* a = dynamic_cast<TPostBeam*>(other);
    auto* b = dynamic_cast<TPostBeam*>(prev);
    if (a && b && (IsNearVertical(*a) || IsNearVertical(*b)))
      return true;
  }
  return false;
}

// Keeps one unbroken run. A break at the first joint drops the leading beam and tests the new
// first joint; a later break cuts off the rest. With A B C D E and breaks at A-B and D-E, A goes
// first, then i reaches 3 and B C D remain.
void TSuperBeam::SplitAtBreaks(int flags)
{
  size_t i = 1;
  while (i < m_beams.size()) {
    if (!IsBreak(i, flags)) {
      ++i;
      continue;
    }
    if (i == 1) {
      m_beams.erase(m_beams.begin());
      continue;
    }
    m_beams.resize(i);
    break;
  }
}

// Compares later beams with the first, passing over those that hold a super-beam. Unlike Build, it
// does not look at joints or order.
int TSuperBeam::CheckConsistency() const
{
  if (m_beams.size() < 2)
    return kSuperBeamSingle;
  for (size_t i = 1; i < m_beams.size(); ++i)
    if (!OwnsSuperBeam(m_beams[i]))
      if (const int code = CompareBeams(*m_beams[0], *m_beams[i]))
        return code;
  return kSuperBeamOk;
}

double TSuperBeam::GetLength() const
{
  double total = 0;
  for (const TBeam* beam : m_beams)
    total += beam->GetLength();
  return total;
}

// Adds the lengths of the beams ahead to x, without checking x against the beam. In a chain of
// lengths 4 and 3, x = 1 on the second beam gives 5.
int TSuperBeam::GetAbscissa(double x, const TBeam* beam, double& abscissa) const
{
  double before = 0;
  for (const TBeam* b : m_beams) {
    if (b == beam) {
      abscissa = before + x;
      return 1;
    }
    before += b->GetLength();
  }
  abscissa = before;
  return 0;
}

TBeam* TSuperBeam::FindBeamAt(double x, double& local) const
{
  double acc = 0;
  for (TBeam* beam : m_beams) {
    const double length = beam->GetLength();
    // The strict comparison gives a joint to the beam after it: with lengths 4 and 3, abscissa 4
    // is local 0 of the second beam.
    if (x < acc + length) {
      local = x - acc;
      return beam;
    }
    acc += length;
  }
  // The far end fails the loop's test, so it is caught here, with a small margin for rounding in
  // the summed lengths. Local is set to the full length, never beyond it.
  if (!m_beams.empty() && std::fabs(x - GetLength()) < kAbscissaTolerance) {
    local = m_beams.back()->GetLength();
    return m_beams.back();
  }
  local = 0;
  return nullptr;
}

int TSuperBeam::ReadResults(int capacity, int* count, double* positions, double* a, double* b) const
{
  *count = 0;
  if (m_beams.empty())
    return 1;
  // The longer the chain, the fewer stations asked of each beam: 6 for two beams, 4 for three, 2
  // from nine on.
  const int asked = 8 / int(m_beams.size()) + 2;
  std::vector<double> at(kSuperBeamStationBuffer), ra(6 * kSuperBeamStationBuffer),
      rb(6 * kSuperBeamStationBuffer);
  int k = 0;
  int total = 0;
  double offset = 0;
  for (TBeam* beam : m_beams) {
    int m = 0;
    // The qualified call runs TBeam's own version and bypasses any override in a derived class;
    // the other queries here do the same.
    beam->TBeam::ReadResults(asked, &m, at.data(), ra.data(), rb.data());
    if (m < 0 || m > kSuperBeamStationBuffer)
      return 0;
    // The extra 1 reserves room for the repeated first station while none is stored yet. On a
    // refusal the count still covers the beams already written.
    if (m > 0 && total + m + (k == 0 ? 1 : 0) > capacity)
      return 0;
    auto put = [&](int to, int from, double position) {
      positions[to] = position;
      std::copy_n(&ra[size_t(6 * from)], 6, a + 6 * to);
      std::copy_n(&rb[size_t(6 * from)], 6, b + 6 * to);
    };
    if (m > 0 && total == 0) {
      put(0, 0, at[0]);
      total = 1;
    }
    // k runs on across beams, and joint stations are not merged. Lengths 4 and 3 with stations 0,
    // 4 and 0, 3 give positions 0, 0, 4, 4, 7 and a count of 5.
    for (int j = 0; j < m; ++j)
      put(++k, j, offset + at[size_t(j)]);
    total += m;
    offset += beam->GetLength();
    *count = total;
  }
  return 1;
}

int TSuperBeam::GetComponentAt(const TElementValue& component, double x, double& value, double& second) const
{
  double local = 0;
  TBeam* beam = FindBeamAt(x, local);
  return beam ? beam->TBeam::GetComponentAt(component, local, value, second) : 0;
}

int TSuperBeam::GetComponentExtremes(const TElementValue& component, int which, double& value,
                                     double& position) const
{
  double best = which ? -DBL_MAX : DBL_MAX;
  int bestBeam = -1;
  double bestLocal = 0;
  for (size_t i = 0; i < m_beams.size(); ++i) {
    double v = 0, at = 0;
    if (!m_beams[i]->TBeam::GetComponentExtremes(component, which, v, at))
      continue;
    // The strict comparison keeps the earlier beam on a tie. When no beam answers, value and
    // position stay untouched.
    if (which ? v > best : v < best) {
      best = v;
      bestBeam = int(i);
      bestLocal = at;
    }
  }
  if (bestBeam < 0)
    return 0;
  GetAbscissa(bestLocal, m_beams[size_t(bestBeam)], position);
  value = best;
  return 1;
}

int TSuperBeam::GetResultsAt(double values[6], double x) const
{
  double local = 0;
  if (TBeam* beam = FindBeamAt(x, local))
    return beam->TBeam::GetResultsAt(values, local);
  std::fill_n(values, 6, 0.0);
  return 0;
}

int TSuperBeam::GetEnvelopeValuesAt(double x, std::vector<std::array<double, 6>>& values) const
{
  double local = 0;
  TBeam* beam = FindBeamAt(x, local);
  return beam ? beam->TBeam::GetEnvelopeValuesAt(local, values) : 0;
}

int TSuperBeam::GetCombinationValues(const TElementValue& component, double x,
                                     std::array<double, 6> out[4]) const
{
  double local = 0;
  TBeam* beam = FindBeamAt(x, local);
  return beam ? beam->TBeam::GetCombinationValues(component, local, out) : 0;
}

int TSuperBeam::VerifySectionAt(const std::string& component, double x, const T2DPoint& point,
                                double& value) const
{
  double local = 0;
  TBeam* beam = FindBeamAt(x, local);
  return beam ? beam->TBeam::VerifySectionAt(component, local, point, value) : 1;
}

int TSuperBeam::VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                                         double& value) const
{
  double local = 0;
  TBeam* beam = FindBeamAt(x, local);
  return beam ? beam->TBeam::VerifySectionComponentAt(component, which, local, point, value) : 1;
}

T2DRect TSuperBeam::GetScreenRect(IViewMapping* view) const
{
  // Set field by field: the four-value constructor normalizes its corners
  // and would turn the empty start into the whole plane.
  T2DRect out;
  out.x1 = out.y1 = DBL_MAX;
  out.x2 = out.y2 = -DBL_MAX;
  for (const TBeam* beam : m_beams) {
    T2DRect r;
    beam->GetBoundingRect(r, view);
    // Both corners enter each minimum and maximum, so a beam's rectangle need not have its corners
    // in order.
    out.x1 = std::min({out.x1, r.x1, r.x2});
    out.y1 = std::min({out.y1, r.y1, r.y2});
    out.x2 = std::max({out.x2, r.x1, r.x2});
    out.y2 = std::max({out.y2, r.y1, r.y2});
  }
  return out;
}

T3DBox TSuperBeam::GetExtents(const TTrfMatrix* transform, int flags) const
{
  T3DBox out;
  out.Reset();
  for (const TBeam* beam : m_beams) {
    T3DBox box;
    beam->GetBoundingBox(box, transform, flags);
    out.Extend(box.min);
    out.Extend(box.max);
  }
  return out;
}

double TSuperBeam::GetDistance(const T3DPoint& p, double tolerance, IViewMapping* view) const
{
  double best = DBL_MAX;
  for (const TBeam* beam : m_beams) {
    const double d = beam->HitTest(p, tolerance, view);
    // A negative distance means no hit and must not win as the smallest.
    if (d >= 0 && d < best)
      best = d;
  }
  return best;
}

int TSuperBeam::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  // Stops at the first beam in chain order that meets the fence, so the point comes from that
  // beam, not necessarily the nearest.
  for (const TBeam* beam : m_beams)
    if (beam->IntersectsFence(fence, view, point))
      return 1;
  return 0;
}

void TSuperBeam::SetSelected(bool on)
{
  // Changes this one bit on each beam and keeps its other flags.
  for (TBeam* beam : m_beams)
    beam->SetFlags(on ? beam->GetFlags() | efSelected : beam->GetFlags() & ~efSelected);
}

void TSuperBeam::SetVisible(bool on)
{
  for (TBeam* beam : m_beams)
    beam->SetFlags(on ? beam->GetFlags() | efVisible : beam->GetFlags() & ~efVisible);
}
