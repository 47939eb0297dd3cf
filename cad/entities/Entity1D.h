// The base of the drawing's curves: a chain of curves joined end to start,
// and the operations of a curve measured by arc length.
#pragma once

#include <cfloat>
#include <cstdint>

#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"

class TArc;
class TLine;

// Flags of Intersect: the pair was handed back by the other entity; this
// curve counts as unbounded.
enum : int { intersectSwapped = 1, intersectExtend = 2 };

class TEntity1D : public TEntity {
  DECLARE_SERIAL(TEntity1D)
public:
  TEntity1D() = default;
  // Cuts the neighbours' links to this curve.
  ~TEntity1D() override;
  TEntity1D(const TEntity1D&) = delete;
  TEntity1D& operator=(const TEntity1D&) = delete;

  void Serialize(CArchive& ar) override;
  // Code 5 turns the link ids read from an archive back into curves.
  int Notify(int code, int a, std::intptr_t b) override;
  // Without a journal nothing. While recording: flag and id of the
  // previous curve, then of the next one (what LoadLinks reads).
  int SaveLinks(TCommandJournal* journal) override;
  int LoadLinks(TCommandJournal* journal) override;

  // -1: no length.
  virtual double GetLength() const { return -1.0; }
  virtual int GetPointAtDistance(double s, T3DPoint& point) const;
  // 1 with the arc length of the point's foot when it lies on the curve.
  virtual int ProjectPoint(const T3DPoint& point, double& s) const;
  // which: 0 start, 1 end.
  virtual T3DPoint GetEndPoint2(int which) const;
  virtual int GetTangentAtDistance(double s, T3DPoint& vector) const;
  // -1: no finite radius.
  virtual double GetRadiusAtDistance(double s, int isSigned) const;
  virtual int IsClosed() const { return 0; }
  // side 1 the previous curve (the next one when there is none), side 0
  // the next: writes its id and cuts its link back to this curve.
  virtual int SaveNextLink(TCommandJournal* journal, int side);
  // Reads an id and links that curve as previous (side 1) or next (0).
  virtual int LoadNextLink(TCommandJournal* journal, int side);
  // This curve ends at the point; the rest is a new curve. Null when the
  // point is not on the curve or is one of its ends.
  virtual TEntity1D* SplitAt(const T3DPoint& point);
  // Reverses the whole chain, walking along the former previous links.
  virtual void ReverseChain(TEntity1D* first);
  // Swaps this curve's own ends; the links stay.
  virtual void ReverseDirection() {}
  virtual TLine* CreateLineCopy(const TLine* source) const;
  virtual TArc* CreateArcCopy(const TArc* source) const;
  // A parallel (concentric) copy with id -1; null when there is none.
  virtual TEntity1D* CreateOffset(double distance, const T3DPoint* side) const
  {
    (void)distance, (void)side;
    return nullptr;
  }
  // Moves the editable point of that index (see AddGripPoints) to p.
  virtual void MoveGripPoint(const T3DPoint& p, int index) { (void)p, (void)index; }

  // Joins the two curves where their ends meet (mode 0 this end, 1 this
  // start, 2 both; above 2 as 1); with no other curve cuts links instead.
  int Connect(TEntity1D* other, int mode);
  TEntity1D* GetNextCurve() const { return m_next; }
  TEntity1D* GetPreviousCurve() const { return m_previous; }

  static constexpr std::int32_t kNoLink = 0x7FFFFFFF;

protected:
  // The crossings with the other entities (kept in `crossings`) nearest
  // before (or at) and after the pick along the curve; 0 when the pick is
  // off the curve.
  int NearestCrossings(const TEntityList* entities, const T3DPoint& pick, std::vector<T3DPoint>& crossings,
                       const T3DPoint*& before, const T3DPoint*& after) const;

  // Extending: the crossings with the other entities where this curve
  // counts unbounded; the nearest beyond the end when the pick lies in the
  // second half (atEnd 1), else the nearest before the start. Null when
  // there is none or the pick is off the curve.
  const T3DPoint* ExtendTarget(const TEntityList* entities, const T3DPoint& pick,
                               std::vector<T3DPoint>& crossings, int& atEnd) const;
  // Trim and Extend of a curve that makes its pieces with CreatePiece.
  int TrimToPieces(const TEntityList* entities, const T3DPoint& pick, TEntityList* out) const;
  int ExtendToPiece(const TEntityList* entities, const T3DPoint& pick, TEntity** out) const;
  // The curve's course from one of its points to another, without an id.
  virtual TEntity1D* CreatePiece(const T3DPoint& from, const T3DPoint& to) const
  {
    (void)from, (void)to;
    return nullptr;
  }
  // Signed arc length of a point of the unbounded curve from the start.
  virtual double UnboundedDistance(const T3DPoint& p) const
  {
    double s = 0;
    return ProjectPoint(p, s) ? s : DBL_MAX;
  }

  TEntity1D* m_next = nullptr;
  TEntity1D* m_previous = nullptr;
  // Link ids read from an archive, resolved by Notify(5).
  std::int32_t m_pendingNext = kNoLink;
  std::int32_t m_pendingPrevious = kNoLink;
};

// Relative coincidence: both within tol/10 of the origin, or their distance
// over the larger distance from the origin below tol.
int PointsCoincide(const T3DPoint& a, const T3DPoint& b, double tol);
// n! for 0 <= n <= 12; -1 for what does not fit 32 bits or a negative n.
int Factorial(int n);
// n over k, computed without factorials; -1 when it does not fit 32 bits
// or k is outside 0..n.
int BinomialCoefficient(int k, int n);
