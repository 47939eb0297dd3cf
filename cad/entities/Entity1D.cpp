/*
 * Keeps curves in a doubly linked chain and does the trimming, extending and joining of curves in
 * terms of arc length. The links are plain pointers that are stored as entity ids, and ids read
 * from an archive become pointers again only at Notify code 5. Trim and extend gather crossings
 * through Intersect, rank them by distance along the curve and build new curves through the
 * virtual CreatePiece, so a derived curve supplies the geometry while the choice is made here.
 */
#include "cad/entities/Entity1D.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "cad/entities/Arc.h"
#include "cad/entities/Line.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TEntity1D, TEntity, 1)

namespace {

// The document's entity of that id, as a curve; null when there is none.
TEntity1D* FindCurve(ICadDocument* document, std::int32_t id)
{
  TPart* root = document ? document->GetRootPart() : nullptr;
  TEntityMap* map = root ? root->GetEntityMap() : nullptr;
  if (!map)
    return nullptr;
  const auto it = map->find(id);
  return it == map->end() ? nullptr : dynamic_cast<TEntity1D*>(it->second);
}

} // namespace

TEntity1D::~TEntity1D()
{
  // A neighbour may have been joined to another curve since, so its link is cleared only while it
  // still points here.
  if (m_previous && m_previous->m_next == this)
    m_previous->m_next = nullptr;
  if (m_next && m_next->m_previous == this)
    m_next->m_previous = nullptr;
}

void TEntity1D::Serialize(CArchive& ar)
{
  TEntity::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_next ? m_next->GetId() : kNoLink)
       << std::int32_t(m_previous ? m_previous->GetId() : kNoLink);
    return;
  }
  std::int32_t next = 0, previous = 0;
  ar >> next >> previous;
  // The neighbours may not be loaded yet, so only their ids are kept, in the order they were
  // stored: next before previous.
  m_pendingNext = next;
  m_pendingPrevious = previous;
}

int TEntity1D::Notify(int code, int a, std::intptr_t b)
{
  const int result = TEntity::Notify(code, a, b);
  if (code != 5)
    return result;
  ICadDocument* document = GetGlobalDocument();
  TPart* root = document ? document->GetRootPart() : nullptr;
  if (!root || !root->GetEntityMap())
    return 0;
  const auto resolve = [&](std::int32_t& pending, TEntity1D*& link) {
    // A live link with no pending id is left alone, so code 5 may arrive more than once; a pending
    // id that finds no curve gives null.
    if (pending != kNoLink || !link)
      link = pending == kNoLink ? nullptr : FindCurve(document, pending);
    pending = kNoLink;
  };
  resolve(m_pendingPrevious, m_previous);
  resolve(m_pendingNext, m_next);
  // A link to itself or to a freed curve would be followed for ever.
  if (m_previous == this)
    m_previous = nullptr;
  if (m_next == this)
    m_next = nullptr;
  return 0;
}

int TEntity1D::SaveLinks(TCommandJournal* journal)
{
  if (!journal)
    return 1;
  // Flag, then the id that SaveNextLink writes.
  journal->WriteInt(m_previous ? 1 : 0);
  if (m_previous)
    SaveNextLink(journal, 1);
  journal->WriteInt(m_next ? 1 : 0);
  if (m_next)
    SaveNextLink(journal, 0);
  return 1;
}

int TEntity1D::LoadLinks(TCommandJournal* journal)
{
  if (!journal)
    return 1;
  if (journal->ReadInt())
    LoadNextLink(journal, 1);
  if (journal->ReadInt())
    LoadNextLink(journal, 0);
  return 1;
}

int TEntity1D::GetPointAtDistance(double, T3DPoint&) const
{
  return 0;
}

int TEntity1D::ProjectPoint(const T3DPoint&, double&) const
{
  return 0;
}

T3DPoint TEntity1D::GetEndPoint2(int) const
{
  return {};
}

int TEntity1D::GetTangentAtDistance(double, T3DPoint&) const
{
  return 0;
}

double TEntity1D::GetRadiusAtDistance(double, int) const
{
  return -1.0;
}

int TEntity1D::SaveNextLink(TCommandJournal* journal, int side)
{
  if (side == 1 && !m_previous)
    side = 0;
  TEntity1D* linked = side == 1 ? m_previous : m_next;
  if (!linked)
    return 1;
  if (journal)
    journal->WriteInt(linked->GetId());
  if (side == 1) {
    // Only the neighbour's link is cut, this curve keeps its own; a neighbour already linked
    // elsewhere stays untouched.
    if (linked->m_next == this)
      linked->m_next = nullptr;
  } else if (linked->m_previous == this) {
    linked->m_previous = nullptr;
  }
  return 1;
}

int TEntity1D::LoadNextLink(TCommandJournal* journal, int side)
{
  if (!journal)
    return 1;
  // The id is read before anything is checked, which keeps the journal in step even when the curve
  // is gone.
  TEntity1D* linked = FindCurve(journal->GetDocument(), journal->ReadInt());
  // An id that names no curve of the drawing leaves the link as it was.
  if (!linked || linked == this)
    return 1;
  if (side == 1) {
    m_previous = linked;
    linked->m_next = this;
  } else {
    m_next = linked;
    linked->m_previous = this;
  }
  return 1;
}

TEntity1D* TEntity1D::SplitAt(const T3DPoint&)
{
  return nullptr;
}

void TEntity1D::ReverseChain(TEntity1D* first)
{
  if (!first)
    first = this;
  ReverseDirection();
  std::swap(m_next, m_previous);
  // After the swap m_next is the former previous curve. Called on C of a chain A, B, C, the walk
  // goes C, B, A and leaves them linked in that order. In a closed chain it stops on coming back
  // to first.
  if (m_next && m_next != first)
    m_next->ReverseChain(first);
}

TLine* TEntity1D::CreateLineCopy(const TLine* source) const
{
  return source ? new TLine(*source) : nullptr;
}

int TEntity1D::NearestCrossings(const TEntityList* entities, const T3DPoint& pick,
                                std::vector<T3DPoint>& crossings, const T3DPoint*& before,
                                const T3DPoint*& after) const
{
  before = after = nullptr;
  double s0 = 0;
  if (!entities || !ProjectPoint(pick, s0))
    return 0;
  for (const TEntity* e : *entities)
    if (e != this)
      Intersect(e, crossings, 0);
  double dBefore = -DBL_MAX, dAfter = DBL_MAX;
  // The results point into crossings, so they are taken only after the last Intersect has added to
  // it, and the caller must leave the vector unchanged while using them. With the pick at 4 and
  // crossings at 1, 3 and 9, before is the one at 3 and after the one at 9.
  for (const T3DPoint& x : crossings) {
    double s = 0;
    ProjectPoint(x, s);
    const double d = s - s0;
    if (d <= 0 && d > dBefore) {
      dBefore = d;
      before = &x;
    } else if (d > 0 && d < dAfter) {
      dAfter = d;
      after = &x;
    }
  }
  return 1;
}

const T3DPoint* TEntity1D::ExtendTarget(const TEntityList* entities, const T3DPoint& pick,
                                        std::vector<T3DPoint>& crossings, int& atEnd) const
{
  double s0 = 0;
  if (!entities || !ProjectPoint(pick, s0))
    return nullptr;
  const double length = GetLength();
  for (const TEntity* e : *entities)
    if (e != this)
      Intersect(e, crossings, intersectExtend);
  const T3DPoint* before = nullptr;
  const T3DPoint* beyond = nullptr;
  double sBefore = -DBL_MAX, sBeyond = DBL_MAX;
  for (const T3DPoint& x : crossings) {
    const double s = UnboundedDistance(x);
    // Crossings within the curve, its ends included, match neither test. With length 10 and
    // crossings at -2, 5, 12 and 15, before is at -2 and beyond at 12.
    if (s < 0 && s > sBefore) {
      sBefore = s;
      before = &x;
    } else if (s > length && s < sBeyond) {
      sBeyond = s;
      beyond = &x;
    }
  }
  atEnd = s0 > length / 2 ? 1 : 0;
  // A pick at exactly half the length belongs to neither end and gives null.
  if (s0 > length / 2)
    return beyond;
  return s0 < length / 2 ? before : nullptr;
}

int TEntity1D::TrimToPieces(const TEntityList* entities, const T3DPoint& pick, TEntityList* out) const
{
  if (!out)
    return 0;
  std::vector<T3DPoint> crossings;
  const T3DPoint *before = nullptr, *after = nullptr;
  if (NearestCrossings(entities, pick, crossings, before, after)) {
    // The stretch around the pick disappears: length 10 with before at 3 and after at 9 leaves 0
    // to 3 and 9 to 10. A side without a crossing leaves no piece.
    if (before)
      out->push_back(CreatePiece(GetEndPoint2(0), *before));
    if (after)
      out->push_back(CreatePiece(*after, GetEndPoint2(1)));
  }
  return out->empty() ? 0 : 1;
}

int TEntity1D::ExtendToPiece(const TEntityList* entities, const T3DPoint& pick, TEntity** out) const
{
  if (!out)
    return 0;
  *out = nullptr;
  std::vector<T3DPoint> crossings;
  int atEnd = 0;
  if (const T3DPoint* target = ExtendTarget(entities, pick, crossings, atEnd))
    *out = atEnd ? CreatePiece(GetEndPoint2(0), *target) : CreatePiece(*target, GetEndPoint2(1));
  return *out ? 1 : 0;
}

TArc* TEntity1D::CreateArcCopy(const TArc* source) const
{
  return source ? new TArc(*source) : nullptr;
}

int TEntity1D::Connect(TEntity1D* other, int mode)
{
  if (mode > 2)
    mode = 1;
  const bool atEnd = mode == 0 || mode == 2;
  const bool atStart = mode == 1 || mode == 2;
  if (!other) {
    if (atEnd && m_next) {
      m_next->m_previous = nullptr;
      m_next = nullptr;
    }
    if (mode >= 1 && m_previous) {
      m_previous->m_next = nullptr;
      m_previous = nullptr;
    }
    return 1;
  }
  if (other == this)
    return 0;
  constexpr double tol = 1e-7;
  const auto linkBefore = [&] {
    other->m_next = this;
    m_previous = other;
  };
  const auto linkAfter = [&] {
    m_next = other;
    other->m_previous = this;
  };
  const T3DPoint S = GetEndPoint2(0), E = GetEndPoint2(1);
  const T3DPoint s = other->GetEndPoint2(0), e = other->GetEndPoint2(1);
  if (atStart && PointsCoincide(S, e, tol)) {
    linkBefore();
    return 1;
  }
  if (atEnd && PointsCoincide(E, s, tol)) {
    linkAfter();
    return 1;
  }
  if (atEnd && PointsCoincide(E, e, tol)) {
    // The reversal comes before the linking, because ReverseChain swaps links and would move one
    // just made. With this curve from (0,0) to (10,0) and other from (20,0) to (10,0), other is
    // turned to start at (10,0) and follows this curve.
    other->ReverseChain(nullptr);
    linkAfter();
    return 1;
  }
  if (atStart && PointsCoincide(S, s, tol)) {
    other->ReverseChain(nullptr);
    linkBefore();
    return 1;
  }
  return 0;
}

int PointsCoincide(const T3DPoint& a, const T3DPoint& b, double tol)
{
  const double m = std::max(a.Length(), b.Length());
  // Two points at the origin would otherwise divide by zero. Elsewhere the tolerance grows with
  // the coordinates: with tol 1e-7, points 1000 from the origin coincide when less than 1e-4
  // apart.
  if (m < tol / 10)
    return 1;
  return b.Subtract(a).Length() / m < tol ? 1 : 0;
}

int Factorial(int n)
{
  if (n < 0 || n > 12)
    return -1;
  int f = 1;
  for (int i = 2; i <= n; ++i)
    f *= i;
  return f;
}

int BinomialCoefficient(int k, int n)
{
  if (k < 0 || n < 0 || k > n)
    return -1;
  // The smaller of the two equal cases needs fewer steps: 8 of 10 becomes 2 of 10, and c goes 1,
  // 9, 45. The values rise with i, so the loop may give up at the first one above INT_MAX.
  k = std::min(k, n - k);
  // c(i) = c(i-1) * (n - k + i) / i is exact at every step.
  std::int64_t c = 1;
  for (int i = 1; i <= k; ++i) {
    c = c * (n - k + i) / i;
    if (c > INT_MAX)
      return -1;
  }
  return int(c);
}
