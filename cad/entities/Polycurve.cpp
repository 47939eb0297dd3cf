/*
 * Keeps a chain of curves and answers for it as one entity by asking the members and combining
 * what they return. The chain is held twice: m_members owns the curves in order, and each curve
 * may also link to its neighbours. GetMemberAtDistance and ProjectPoint walk the links, while
 * GetLength, GetTangentAtDistance and Draw walk the vector, so the two must agree; RejoinMembers
 * brings the links back in line after the order changes. Both readers, Serialize and
 * ReadTextRecord, build the new members aside and replace the old ones only when the whole set has
 * been read.
 */
#include "cad/entities/Polycurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "cad/entities/Arc.h"
#include "cad/entities/CurveGeometry.h"
#include "cad/entities/CurveRecords.h"
#include "cad/entities/Line.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"
#include "foundation/ViewMapping.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TPolycurve, TEntity1D, 1)

namespace {

// The ends of a closed polycurve lie this close.
constexpr double kClosedGap = 5.9604645e-7;
// Connect's own tolerance (relative, see PointsCoincide).
constexpr double kJoinTolerance = 1e-7;
// A member's archive: its class identifier and at least the entity part.
constexpr size_t kMemberBytesMin = 4 + 21;
// Text records of more members are refused as damaged.
constexpr double kMaxRecordMembers = 1e6;

// Null without a current document or a root part, so callers test the result before using the map.
TEntityMap* DocumentEntityMap()
{
  ICadDocument* document = GetGlobalDocument();
  TPart* root = document ? document->GetRootPart() : nullptr;
  return root ? root->GetEntityMap() : nullptr;
}

// Throws and never returns; members read so far sit in a local vector of unique_ptr and are freed
// as the stack unwinds.
[[noreturn]] void RefuseArchive(const char* what)
{
  throw CArchiveException(CArchiveException::badData, what);
}

// Consumes the rest of the current line with its newline, so that the next getline starts on a
// fresh record. Blanks, tabs and a carriage return may remain there; anything else fails the
// stream.
void ExpectBlankRest(std::istream& in)
{
  std::string rest;
  std::getline(in, rest);
  if (rest.find_first_not_of(" \t\r") != std::string::npos)
    in.setstate(std::ios::failbit);
}

} // namespace

TPolycurve::~TPolycurve()
{
  // The polycurve's own neighbour links may point at a member, and would dangle once m_members is
  // destroyed after this body.
  DropLinksToMembers();
  // Cut before any member goes: a curve outside that was linked to one
  // may have taken a member's link, leaving its neighbour's one-sided.
  for (const auto& member : m_members)
    member->Connect(nullptr, 2);
  // The map of the part that holds the polycurve comes first; the document's root part serves when
  // it has none.
  TEntityMap* map = GetPart() ? GetPart()->GetEntityMap() : DocumentEntityMap();
  if (!map)
    return;
  // An entry is erased only if it points at this very member. The id may be unassigned or mapped
  // to another entity, whose entry must stay.
  for (const auto& member : m_members) {
    const auto it = map->find(member->GetId());
    if (it != map->end() && it->second == member.get())
      map->erase(it);
  }
}

std::unique_ptr<TPolycurve> TPolycurve::ConstructFromList(std::vector<std::unique_ptr<TEntity1D>> curves,
                                                          int id)
{
  auto polycurve = std::make_unique<TPolycurve>();
  polycurve->SetId(id);
  polycurve->AppendMembers(std::move(curves));
  return polycurve;
}

std::unique_ptr<TPolycurve> TPolycurve::ConstructFromPolygon(const std::vector<T3DPoint>& points, int id)
{
  auto polycurve = std::make_unique<TPolycurve>();
  polycurve->SetId(id);
  ICadDocument* document = GetGlobalDocument();
  // Each line is joined to the one before while the raw pointer is still at hand, then moved into
  // the vector. Four points with the last equal to the first give three lines, and CloseChainLinks
  // then ties the third to the first.
  for (size_t i = 1; i < points.size(); ++i) {
    auto line = std::make_unique<TLine>(points[i - 1], points[i], document ? document->AllocateNextId() : -1);
    if (!polycurve->m_members.empty())
      polycurve->m_members.back()->Connect(line.get(), 0);
    polycurve->m_members.push_back(std::move(line));
  }
  if (!polycurve->m_members.empty())
    polycurve->CloseChainLinks();
  return polycurve;
}

std::unique_ptr<TPolycurve> TPolycurve::ConstructFromPointArray(const std::vector<T2DPoint>& points,
                                                                const TTrfMatrix& matrix, int id)
{
  std::vector<T3DPoint> mapped;
  mapped.reserve(points.size());
  for (const T2DPoint& p : points)
    mapped.push_back(TransformPoint(matrix.m, T3DPoint(p.x, p.y, 0)));
  return ConstructFromPolygon(mapped, id);
}

// Null entries are skipped. The result of Connect is not looked at, so a curve that does not meet
// the one before is still appended and the chain has a gap there.
int TPolycurve::AppendMembers(std::vector<std::unique_ptr<TEntity1D>> curves)
{
  for (auto& curve : curves) {
    if (!curve)
      continue;
    if (!m_members.empty())
      m_members.back()->Connect(curve.get(), 0);
    m_members.push_back(std::move(curve));
  }
  if (!m_members.empty())
    CloseChainLinks();
  return 1;
}

// Joins at the first member's start (direction 1), where the appending code joins at the end
// (direction 0). IsClosed demands two members, so front and back are different curves and an empty
// chain returns 0 here.
int TPolycurve::CloseChainLinks()
{
  if (!IsClosed())
    return 0;
  return m_members.front()->Connect(m_members.back().get(), 1);
}

int TPolycurve::GetOutlinePoints(std::vector<T2DPoint>& points, const TTrfMatrix& matrix,
                                 int repeatFirst) const
{
  TTrfMatrix inverse;
  // A matrix without an inverse is replaced by the identity, so the points then come out in their
  // own coordinates.
  if (!matrix.GetInverse(inverse))
    inverse.SetIdentity();
  const auto add = [&](const T3DPoint& p) {
    const T3DPoint q = TransformPoint(inverse.m, p);
    points.emplace_back(q.x, q.y);
  };
  // Points are added behind whatever the vector already holds. A closed square of four lines adds
  // four points, or five with repeatFirst; an open chain of three lines adds four either way.
  for (const auto& member : m_members)
    add(member->GetEndPoint2(0));
  if (m_members.empty())
    return 1;
  if (!IsClosed())
    add(m_members.back()->GetEndPoint2(1));
  else if (repeatFirst)
    add(m_members.front()->GetEndPoint2(0));
  return 1;
}

// The curves keep their links to each other and their entries in the id map. From here on the
// destructor has no members to take out of that map, so this falls to the new owner.
std::vector<std::unique_ptr<TEntity1D>> TPolycurve::ReleaseMembers()
{
  std::vector<std::unique_ptr<TEntity1D>> members = std::move(m_members);
  m_members.clear();
  return members;
}

// All links are cut before the first join, so no stale link from an earlier order or from a reader
// survives next to the new ones.
void TPolycurve::RejoinMembers()
{
  for (const auto& member : m_members)
    member->Connect(nullptr, 2);
  for (size_t i = 1; i < m_members.size(); ++i)
    m_members[i - 1]->Connect(m_members[i].get(), 0);
  if (!m_members.empty())
    CloseChainLinks();
}

// ---- building a closed chain

namespace {

// The loose curves' end points sorted by x, so that the curves that may
// continue a chain at a point are found without trying every curve.
class TEndPointIndex {
public:
  // Stores two entries per curve, with the curve's position in the given vector, which must keep
  // its order while the index is in use. A curve that Connect reverses swaps its ends but keeps
  // the same two points, so the entries stay valid.
  explicit TEndPointIndex(const std::vector<TEntity1D*>& curves)
  {
    for (size_t i = 0; i < curves.size(); ++i)
      for (int which = 0; which < 2; ++which)
        m_ends.push_back({curves[i]->GetEndPoint2(which).x, i});
    std::sort(m_ends.begin(), m_ends.end(), [](const End& a, const End& b) { return a.x < b.x; });
  }
  // The positions of the curves with an end that may coincide with p
  // (within Connect's tolerance), in list order.
  void Candidates(const T3DPoint& p, std::vector<size_t>& out) const
  {
    // Coincidence is relative: |q - p| < tol max(|p|, |q|), or both near
    // the origin; either bounds |q - p| by this radius.
    const double r = std::max(kJoinTolerance * p.Length() / (1 - kJoinTolerance), kJoinTolerance / 5) * 1.001;
    // For p at 1000 from the origin the radius is about 1.001e-4; close to the origin it falls to
    // about 2e-8. Only x is compared, so the result may hold curves that miss p in y or z, and
    // Connect decides.
    out.clear();
    auto it = std::lower_bound(m_ends.begin(), m_ends.end(), p.x - r,
                               [](const End& e, double x) { return e.x < x; });
    for (; it != m_ends.end() && it->x <= p.x + r; ++it)
      out.push_back(it->curve);
    // Sorting by position restores list order, which the choice of the first fitting curve depends
    // on. A curve with both ends inside the band was added twice and is reduced to one.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

private:
  struct End {
    double x;
    size_t curve;
  };
  std::vector<End> m_ends;
};

const char* const chainFailedText = "\r\nConnessione fallita:";

} // namespace

// Grows the chain from the first curve, at its end until nothing fits and then at its start.
// Curves are handled as plain pointers during the search and pass into m_members only afterwards,
// so ownership changes hands in one place.
int TPolycurve::BuildClosedChain(std::vector<TEntity*>& list, T3DPoint& openEnd)
{
  if (!m_members.empty())
    return 0;
  std::vector<TEntity1D*> curves;
  for (TEntity* e : list)
    if (auto* curve = dynamic_cast<TEntity1D*>(e); curve && curve != this)
      curves.push_back(curve);
  // The list is narrowed to its curves before anything can fail, so the other entities are gone
  // from it even when the result is 0. They are not freed here.
  list.assign(curves.begin(), curves.end());
  if (curves.empty()) {
    PrintMessage("%s%s", chainFailedText, "\r\nNessuna entità valida presente in questa parte");
    return 0;
  }
  const size_t count = curves.size();
  TEntity1D* const first = curves[0];
  std::vector<char> used(count, 0);
  used[0] = 1;
  std::vector<TEntity1D*> chain{first};
  // A single curve is accepted without a test for closure, and openEnd is left as it was.
  if (count == 1) {
    m_members.emplace_back(first);
    list.clear();
    return 1;
  }
  const TEndPointIndex index(curves);
  std::vector<size_t> candidates;
  size_t passes = 0;
  bool lastFound = false;
  // 0 grows the chain at its end, 1 at its start; the value also tells Connect which side of the
  // current curve to join.
  int direction = 0;
  TEntity1D* current = first;
  // Each pass takes the first curve in list order that continues the chain.
  for (;;) {
    ++passes;
    TEntity1D* found = nullptr;
    size_t foundAt = 0;
    index.Candidates(current->GetEndPoint2(direction == 0 ? 1 : 0), candidates);
    // Connect both tests and links, so a used curve must be ruled out before the call or its
    // existing links would be at risk.
    for (size_t i : candidates)
      if (!used[i] && current->Connect(curves[i], direction)) {
        found = curves[i];
        foundAt = i;
        break;
      }
    // For a closed square of four lines, passes 1 to 3 each find a curve and pass 4 finds none,
    // since only the used first one fits. The loop ends there and the closure is left to
    // CloseChainLinks.
    lastFound = found != nullptr;
    if (found) {
      used[foundAt] = 1;
      if (direction == 0)
        chain.push_back(found);
      else
        chain.insert(chain.begin(), found);
      current = found;
      if (passes >= count)
        break;
      continue;
    }
    // Written whenever a search fails, so also for a chain that turns out closed. If both ends
    // fail, the later value, the chain's start, remains.
    openEnd = current->GetEndPoint2(direction == 0 ? 1 : 0);
    if (passes >= count || direction == 1)
      break;
    // Nothing fits at the end any more: the search goes back to the first curve and works outward
    // from its start.
    direction = 1;
    current = first;
  }
  // The curves left unused stay in the list, in their order.
  std::vector<TEntity*> rest;
  for (size_t i = 0; i < count; ++i)
    if (!used[i])
      rest.push_back(curves[i]);
  // From here the members own curves that the caller's list still names, until the list is
  // replaced by the rest.
  for (TEntity1D* curve : chain)
    m_members.emplace_back(curve);
  if (CloseChainLinks()) {
    list = rest;
    PrintMessage("\r\nConnessione riuscita");
    return 1;
  }
  const auto giveBack = [&] {
    // The list's owner keeps every curve: the members go back to it, cut
    // from each other.
    for (auto& member : m_members) {
      // Release gives up ownership without freeing, and the vector of emptied pointers is cleared
      // after the loop. The returned curves end up behind the unused ones.
      member->Connect(nullptr, 2);
      rest.push_back(member.release());
    }
    m_members.clear();
  };
  if (!lastFound) {
    const T3DPoint s = first->GetEndPoint2(0), e = first->GetEndPoint2(1);
    giveBack();
    PrintMessage("%s%s[%.2f, %.2f], [%.2f, %.2f]", chainFailedText,
                 "Non è stato possibile connettere l'entità con estremi\r\n", s.x, s.y, e.x, e.y);
  } else if (passes != count) {
    giveBack();
    PrintMessage("Circuitazione errata:\r\nsono presenti circuiti multipli, entità sovrapposte\r\n"
                 "punti connessi con più entità");
  } else {
    PrintMessage("%s", chainFailedText);
  }
  list = rest;
  return 0;
}

// ---- archive

void TPolycurve::Serialize(CArchive& ar)
{
  // The base part comes first in both directions, so the member count follows it in the archive.
  TEntity1D::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_members.size());
    for (const auto& member : m_members)
      WriteObjectById(ar, *member);
    return;
  }
  std::int32_t count = 0;
  ar >> count;
  // The count is checked before any member is read: at 25 bytes or more for each, 100 remaining
  // bytes allow four members at most.
  if (count < 0 || size_t(count) > ar.Remaining() / kMemberBytesMin)
    RefuseArchive("a polycurve with more members than its bytes hold");
  std::vector<std::unique_ptr<TEntity1D>> members;
  for (std::int32_t i = 0; i < count; ++i) {
    auto member = ReadObjectById<TEntity1D>(ar, RUNTIME_CLASS(TEntity1D));
    // Members are simple curves: a nested polycurve is no drawing's.
    if (dynamic_cast<TPolycurve*>(member.get()))
      RefuseArchive("a polycurve member that is a polycurve");
    members.push_back(std::move(member));
  }
  // The members' ids go into the drawing's map; an id taken twice is
  // a damaged drawing.
  TEntityMap* map = DocumentEntityMap();
  if (map) {
    std::vector<int> ids;
    for (const auto& member : members)
      if (member->GetId() != -1) {
        // An id of -1 means none assigned and may occur many times; other ids must be free in the
        // map and differ from the polycurve's own, which may not be in the map yet.
        if (map->count(member->GetId()) || member->GetId() == GetId())
          RefuseArchive("a polycurve member whose id is taken");
        ids.push_back(member->GetId());
      }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
      RefuseArchive("two polycurve members with one id");
  }
  m_members.clear();
  m_members = std::move(members);
  // The map is written only after the last check, so a refused archive leaves no entry pointing at
  // a freed member.
  if (map)
    for (const auto& member : m_members)
      if (member->GetId() != -1)
        (*map)[member->GetId()] = member.get();
  // The members' stored links name each other: joined again in order.
  RejoinMembers();
}

int TPolycurve::Notify(int code, int a, std::intptr_t b)
{
  // The base class acts first, so a link it sets to a member is caught by the cut below.
  const int result = TEntity1D::Notify(code, a, b);
  // Its members are in the drawing's map too, but never its neighbours.
  if (code == 5)
    DropLinksToMembers();
  return result;
}

// Clears only this polycurve's side of a link; links to curves that are not members stay.
void TPolycurve::DropLinksToMembers()
{
  for (const auto& member : m_members) {
    if (m_next == member.get())
      m_next = nullptr;
    if (m_previous == member.get())
      m_previous = nullptr;
  }
}

// On a failure the stream is left failed and the present members are kept, because the new ones
// replace them only after the last record.
void TPolycurve::ReadTextRecord(std::istream& in)
{
  double count = 0;
  if (!ReadRecordNumbers(in, &count, 1))
    return;
  // The count is read as a floating number, so 2.5 can be told from 2 and refused, and the range
  // is checked before the conversion to int.
  if (count < 0 || count > kMaxRecordMembers || count != std::floor(count)) {
    in.setstate(std::ios::failbit);
    return;
  }
  std::vector<std::unique_ptr<TEntity1D>> members;
  for (int i = 0; i < int(count); ++i) {
    // The line before ends here; the member's keyword follows.
    ExpectBlankRest(in);
    std::string keyword;
    if (in.fail() || !std::getline(in, keyword)) {
      in.setstate(std::ios::failbit);
      return;
    }
    std::unique_ptr<TEntity1D> member = CreateMemberForKeyword(keyword);
    if (!member) {
      in.setstate(std::ios::failbit);
      return;
    }
    member->ReadTextRecord(in);
    if (in.fail())
      return;
    members.push_back(std::move(member));
  }
  m_members.clear();
  m_members = std::move(members);
  RejoinMembers();
}

// The newline goes before each member's record, and none is added after the last one. This matches
// the reader, which finishes the pending line before it looks for the next keyword.
void TPolycurve::WriteTextRecord(std::ostream& out) const
{
  out << "polycurve\n  " << m_members.size();
  for (const auto& member : m_members) {
    out << '\n';
    member->WriteTextRecord(out);
  }
}

// ---- drawing and attributes

int TPolycurve::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  // A 0 from the base class ends the drawing before any member is reached.
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  // Members are drawn with these flags, so the polycurve's state applies to them when the caller
  // gives none.
  const int flags = stateFlags ? stateFlags : m_flags;
  // A DXF writer takes the polycurve as one polyline when its members are
  // lines and arcs of the XY plane.
  if (auto* writer = dynamic_cast<TDoubleDC*>(dc); writer && !m_members.empty()) {
    std::vector<T3DPoint> points;
    std::vector<double> bulges;
    bool plain = true;
    for (const auto& member : m_members) {
      double bulge = 0;
      if (const auto* arc = dynamic_cast<const TArc*>(member.get())) {
        const T3DPoint& n = arc->GetNormalVector();
        plain = plain && std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12;
        bulge = GetArcBulge(*arc);
      } else {
        plain = plain && dynamic_cast<const TLine*>(member.get());
      }
      // Each vertex is a member's start, and the bulge at the same index shapes the way to the
      // next vertex; 0 is straight.
      points.push_back(member->GetEndPoint2(0));
      bulges.push_back(bulge);
    }
    const int closed = IsClosed();
    // An open chain needs its final end as an extra vertex: three lines give four points and three
    // bulges, while a closed triangle gives three of each.
    if (!closed)
      points.push_back(m_members.back()->GetEndPoint2(1));
    // If a member is unsuitable or the writer declines, the members are drawn one by one below.
    if (plain && writer->WritePolycurve(points, bulges, closed))
      return 1;
  }
  for (const auto& member : m_members)
    member->Draw(dc, flags, unused);
  return 1;
}

void TPolycurve::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  if (m_members.empty()) {
    rect.SetEmpty();
    return;
  }
  m_members.front()->GetBoundingRect(rect, view);
  for (size_t i = 1; i < m_members.size(); ++i) {
    T2DRect r;
    m_members[i]->GetBoundingRect(r, view);
    rect.x1 = std::min(rect.x1, r.x1);
    rect.y1 = std::min(rect.y1, r.y1);
    rect.x2 = std::max(rect.x2, r.x2);
    rect.y2 = std::max(rect.y2, r.y2);
  }
}

void TPolycurve::GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const
{
  box.SetEmpty();
  for (const auto& member : m_members) {
    T3DBox b;
    member->GetBoundingBox(b, transform, flags);
    // A member with an empty box adds nothing to the union.
    if (IsBoxEmpty(b))
      continue;
    box.min =
        T3DPoint(std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z));
    box.max =
        T3DPoint(std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z));
  }
}

int TPolycurve::GetInfoText(std::string& text) const
{
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tPOLICURVA\t#%d\r\n\tNumero entità:\t %d\r\n\tLunghezza:\t %.2lf\r\n", GetId(),
                int(m_members.size()), GetLength());
  text = buffer;
  PrintMessage("%s", buffer);
  return 1;
}

// The return value is the polycurve's own former colour; the members' former colours, which may
// differ, are not reported.
std::uint32_t TPolycurve::SetColor(std::uint32_t colour)
{
  const std::uint32_t previous = TEntity::SetColor(colour);
  for (const auto& member : m_members)
    member->SetColor(colour);
  return previous;
}

int TPolycurve::SetLineType(int lineType)
{
  const int previous = TEntity::SetLineType(lineType);
  for (const auto& member : m_members)
    member->SetLineType(lineType);
  return previous;
}

// With null a new polycurve is made, which the caller owns; an entity of another type gives null.
// Copies are appended, so members the target already has stay in front.
TEntity* TPolycurve::CopyAttributesTo(TEntity* other) const
{
  TPolycurve* target = other ? dynamic_cast<TPolycurve*>(other) : new TPolycurve;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  for (const auto& member : m_members)
    if (auto* copy = dynamic_cast<TEntity1D*>(member->CopyAttributesTo(nullptr)))
      target->m_members.emplace_back(copy);
  return target;
}

// The geometry lies wholly in the members. The dragged flag is cleared only by the translation
// form, full equal to 0.
void TPolycurve::Transform(const TTrfMatrix& matrix, int full)
{
  for (const auto& member : m_members)
    member->Transform(matrix, full);
  if (!full)
    m_flags &= ~efDragged;
}

void TPolycurve::AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int)
{
  for (const auto& member : m_members)
    member->AddGripPoints(grips, 3);
}

double TPolycurve::FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor,
                                 const T3DPoint& reference, IViewMapping* view, int modes, T3DPoint& out,
                                 int& outKind, const std::vector<SSnapEntity>& others)
{
  double best = DBL_MAX;
  for (const auto& member : m_members) {
    auto* snap = dynamic_cast<ICadSnapEntity*>(member.get());
    if (!snap)
      continue;
    // Each member gets a copy of the candidate that names the member itself, so it does not see
    // the polycurve as the entity being snapped to.
    SSnapEntity own = candidate;
    own.entity = member.get();
    T3DPoint p;
    int kind = 0;
    const double d = snap->FindSnapPoint(own, cursor, reference, view, modes, p, kind, others);
    // A negative distance means no snap point. On equal distances the earlier member wins, and out
    // and outKind change only for a better hit.
    if (d >= 0 && d < best) {
      best = d;
      out = p;
      outKind = kind;
    }
  }
  return best == DBL_MAX ? -1.0 : best;
}

int TPolycurve::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this)
    return 0;
  const auto* otherPolycurve = dynamic_cast<const TPolycurve*>(other);
  for (const auto& member : m_members) {
    if (otherPolycurve) {
      // Every pair of members is tried, so chains of three and four members make twelve calls.
      for (const auto& theirs : otherPolycurve->m_members)
        member->Intersect(theirs.get(), points, flags);
    } else if (dynamic_cast<const TLine*>(member.get()) || dynamic_cast<const TArc*>(member.get())) {
      member->Intersect(other, points, flags);
    } else if (!(flags & intersectSwapped)) {
      // Another kind of member leaves the work to the other entity. The swapped flag marks that
      // call, so that it is not handed back again without end.
      return other->Intersect(this, points, intersectSwapped | (flags & intersectExtend));
    }
  }
  // The vector is not cleared here, and points present on entry count too; pass an empty one to
  // learn about this call alone.
  return points.empty() ? 0 : 1;
}

int TPolycurve::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const
{
  if (fence.empty())
    return 0;
  T2DRect bounds(fence[0], fence[0]);
  for (const T2DPoint& p : fence)
    bounds.Inflate(p);
  const T2DPoint centre = bounds.GetCenter();
  double nearest = DBL_MAX;
  for (const auto& member : m_members) {
    T3DPoint p;
    if (!member->IntersectsFence(fence, view, &p))
      continue;
    // Distances are compared in the coordinates of the fence: through the view if there is one,
    // else in plain x and y. The point handed back stays in space.
    const T2DPoint q = view ? view->SnapToPixelGrid(p) : Flat(p);
    const double d = Distance2D(q, centre);
    if (d < nearest) {
      nearest = d;
      if (point)
        *point = p;
    }
  }
  return nearest == DBL_MAX ? 0 : 1;
}

// True for a polycurve without members, as no member contradicts it.
int TPolycurve::LiesInPlane(const TTrfMatrix& plane) const
{
  for (const auto& member : m_members)
    if (!member->LiesInPlane(plane))
      return 0;
  return 1;
}

double TPolycurve::HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const
{
  double best = -1.0;
  for (const auto& member : m_members) {
    const double d = member->HitTest(p, tolerance, view);
    if (d >= 0 && (best < 0 || d < best))
      best = d;
  }
  return best;
}

int TPolycurve::IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const
{
  // Without this an empty polycurve would count as fully inside.
  if (m_members.empty())
    return 0;
  int inside = 1;
  for (const auto& member : m_members) {
    // A crossing box is satisfied by one member that is inside or touched; otherwise every member
    // must be inside.
    const int in = member->IsInSelectionBox(box, matrix, 0);
    if (crossing && (in || member->IsInSelectionBox(box, matrix, 1)))
      return 1;
    inside = inside && in;
  }
  return inside;
}

// ---- arc length

double TPolycurve::GetLength() const
{
  double length = 0;
  for (const auto& member : m_members)
    length += member->GetLength();
  return length;
}

TEntity1D* TPolycurve::GetMemberAtDistance(double s, T3DPoint* point) const
{
  if (m_members.empty())
    return nullptr;
  // A negative distance counts back from the start of a closed chain: with length 10, -2 becomes
  // 8. One length is added, no more.
  if (s < 0) {
    if (!IsClosed())
      return nullptr;
    s += GetLength();
  }
  TEntity1D* const first = m_members.front().get();
  TEntity1D* member = first;
  double before = 0;
  // Along the links, at most once round.
  for (size_t step = 0; member && step < m_members.size(); ++step) {
    // With members of length 3 and 4, s = 5 gives the second member at its own distance 2. A
    // distance on a joint, s = 3, belongs to the earlier member, and one beyond the total gives
    // null even on a closed chain.
    const double length = member->GetLength();
    if (before + length >= s) {
      if (point)
        member->GetPointAtDistance(s - before, *point);
      return member;
    }
    before += length;
    member = member->GetNextCurve();
    if (member == first)
      break;
  }
  return nullptr;
}

int TPolycurve::GetPointAtDistance(double s, T3DPoint& point) const
{
  // A local point is used so that the caller's stays unchanged when no member holds s.
  T3DPoint p;
  if (!GetMemberAtDistance(s, &p))
    return 0;
  point = p;
  return 1;
}

int TPolycurve::GetTangentAtDistance(double s, T3DPoint& vector) const
{
  double before = 0;
  for (const auto& member : m_members) {
    const double length = member->GetLength();
    // The slack of 1e-8 keeps a distance that rounding has pushed just past the chain's end on the
    // last member.
    if (s - 1e-8 <= before + length)
      return member->GetTangentAtDistance(s - before, vector);
    before += length;
  }
  return 0;
}

int TPolycurve::ProjectPoint(const T3DPoint& point, double& s) const
{
  if (m_members.empty())
    return 0;
  TEntity1D* const first = m_members.front().get();
  TEntity1D* member = first;
  double before = 0;
  for (size_t step = 0; member && step < m_members.size(); ++step) {
    double own = 0;
    // The first member along the chain that accepts the point decides, not the nearest. With
    // lengths 3 and 4, a hit at 1 on the second gives s = 4.
    if (member->ProjectPoint(point, own)) {
      s = before + own;
      return 1;
    }
    before += member->GetLength();
    member = member->GetNextCurve();
    if (member == first)
      break;
  }
  return 0;
}

T3DPoint TPolycurve::GetEndPoint2(int which) const
{
  if (m_members.empty())
    return {};
  return which == 0 ? m_members.front()->GetEndPoint2(0) : m_members.back()->GetEndPoint2(1);
}

// A lone member never counts as closed, even if its own ends meet. The gap is an absolute
// distance, unlike the relative tolerance used for joining.
int TPolycurve::IsClosed() const
{
  if (m_members.size() < 2)
    return 0;
  return m_members.back()->GetEndPoint2(1).Subtract(m_members.front()->GetEndPoint2(0)).Length() <= kClosedGap
             ? 1
             : 0;
}

void TPolycurve::ReverseChain(TEntity1D*)
{
  // Cut first, so that no member walks its neighbours while it turns.
  for (const auto& member : m_members)
    member->Connect(nullptr, 2);
  // Turning each member and then the order reverses the whole path: A from 0 to 1 and B from 1 to
  // 2 become B from 2 to 1 and A from 1 to 0. The argument is not used.
  for (const auto& member : m_members)
    member->ReverseChain(nullptr);
  std::reverse(m_members.begin(), m_members.end());
  RejoinMembers();
}

double GetArcBulge(const TArc& arc)
{
  double start = 0, end = 0;
  arc.GetAngles(start, end);
  // Counter-clockwise seen from +Z when the arc runs from its start angle
  // and its normal points up.
  const double sense = (arc.GetDirection() != 0) == (arc.GetNormalVector().z >= 0) ? 1.0 : -1.0;
  // A half circle has sweep pi and gives tan(pi/4) = 1; a quarter circle gives about 0.414.
  // Reversing either the direction or the normal flips the sign, and doing both restores it.
  return sense * std::tan((end - start) / 4);
}

// Ownership passes to the caller as a plain pointer.
TEntity* NewSectionPolycurve(const std::vector<T3DPoint>& points)
{
  return TPolycurve::ConstructFromPolygon(points, -1).release();
}
