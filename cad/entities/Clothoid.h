// The transition curve of the drawing: a piece of a clothoid (curvature
// growing linearly with arc length) between a line and an arc of a chain,
// so that position, tangent and curvature run on without a jump.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "cad/entities/Entity1D.h"

// The Fresnel pair (C(t), turn·S(t)) of C(t) = ∫cos(πu²/2), S(t) = ∫sin(πu²/2)
// from 0 to t, by the fixed 22-term series; (0, 0) beyond |t| = 1.5, the
// domain of the transitions.
std::pair<double, double> ComputeFresnel(double t, int turn);

// "Parametri della curva oltre il limite consentito"
extern const char* const transitionBeyondLimitText;

// The largest |t| of a transition: beyond it the series is not used.
constexpr double kClothoidParameterLimit = 1.5;

class TClothoid;
// What opens a transition's properties (the window layer installs its
// dialog); EditProperties answers 0 without one.
using TClothoidEditor = std::function<int(TClothoid&)>;
void SetClothoidEditor(TClothoidEditor editor);

class TClothoid : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TClothoid)
public:
  TClothoid();
  ~TClothoid() override;

  // A transition at the junction of the two curves of a chain (the end of
  // `incoming` on the start of `outgoing`): linked between them, with its
  // junction and neighbours set and nothing fitted. Null when the curves do
  // not meet end to start.
  static TClothoid* InsertBetween(TEntity1D* incoming, TEntity1D* outgoing);

  void Serialize(CArchive& ar) override;
  int Notify(int code, int a, std::intptr_t b) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // 0 start, 1 end, 2 origin, any other index the junction.
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 3; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string& text) const override;
  int EditProperties(void* unused) override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // The points through the matrix; K scales with the plane's scale and a
  // mirror turns the curve the other way.
  void Transform(const TTrfMatrix& matrix, int full) override;
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  using TEntity::FindSnapPoint;
  // Ends, middle and intersections.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // The crossings with any entity a segment meets, refined on the curve;
  // at most ten.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  // After the keyword line; a damaged record fails the stream and leaves
  // the clothoid as it was.
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  double GetLength() const override;
  int GetPointAtDistance(double s, T3DPoint& point) const override;
  int ProjectPoint(const T3DPoint& point, double& s) const override;
  T3DPoint GetEndPoint2(int which) const override { return which == 0 ? m_start : m_end; }
  int GetTangentAtDistance(double s, T3DPoint& vector) const override;
  double GetRadiusAtDistance(double s, int isSigned) const override;
  int SaveNextLink(TCommandJournal* journal, int side) override;
  int LoadNextLink(TCommandJournal* journal, int side) override;
  void ReverseDirection() override;
  void MoveGripPoint(const T3DPoint& p, int index) override;

  // Fits the transition to its neighbours, a line and an arc in either
  // order or two arcs: with k non-zero K is given and the arc's radius solved, with k 0
  // the radius is given and K solved. The neighbours must be as they were
  // before the transition (RemoveTransition first on a refit). 0, with the
  // neighbours unchanged, when it cannot be fitted.
  int Fit(double k, double radius, int unused = 0);
  // Puts the neighbours back at the junction with their first radius; 0
  // when the transition was never fitted. With a journal each neighbour's
  // id and its geometry before and after go to the record.
  int RemoveTransition(TCommandJournal* journal = nullptr);
  // Reads one neighbour's geometry of such a record (undo: before, redo:
  // after) into the neighbour; 0 for a curve that is no line or arc.
  static int ReplayNeighbour(TEntity* neighbour, TCommandJournal* journal);
  // Links the transition into the chain between the two curves, whose
  // ends meet its start and end, and makes them its neighbours.
  void LinkBetween(TEntity1D* incoming, TEntity1D* outgoing);
  int BuildSamples();
  void GetSampling(double& step, int& count) const;
  T3DPoint LocalPoint(double t) const;
  T3DPoint PointAtParameter(double t) const;
  T3DPoint GetMidPoint() const { return PointAtParameter((m_t1 + m_t2) / 2); }
  void CopyFrom(const TClothoid& other);
  void CopyGeometry(const TClothoid& other) { CopyFrom(other); }
  // Sets the curve directly: used by the records and by tests.
  void SetCurve(const T3DPoint& origin, double rotation, double k, int turn, double t1, double t2);

  double GetK() const { return m_k; }
  double GetT1() const { return m_t1; }
  double GetT2() const { return m_t2; }
  int GetTurn() const { return m_turn; }
  double GetRotation() const { return m_rotation; }
  int IsKGiven() const { return m_kGiven; }
  double GetFirstRadius() const { return m_firstRadius; }
  double GetSecondRadius() const { return m_secondRadius; }
  const T3DPoint& GetOrigin() const { return m_origin; }
  const T3DPoint& GetJunction() const { return m_junction; }
  TEntity1D* GetIncoming() const { return m_incoming; }
  TEntity1D* GetOutgoing() const { return m_outgoing; }
  const std::vector<T2DPoint>& GetSamples() const { return m_samples; }

private:
  // Start, end, origin and junction (twelve values), then the radii, t1,
  // t2, K and rotation (six); the samples are built again.
  void SetState(const double* points, int turn, const double* values, int kGiven);
  int FitLineArc();
  int FitArcArc();
  template <class Curve>
  static void RestoreNeighbour(Curve& neighbour, Curve& restored, TCommandJournal* journal);
  // The curve at parameter t, and the chord crossings with another entity
  // refined on the curve.
  void RefineCrossings(const TEntity* other, double ta, double tb, std::vector<T3DPoint>& found) const;

  T3DPoint m_start;
  T3DPoint m_end;
  T3DPoint m_origin;
  T3DPoint m_junction;
  double m_firstRadius = 0.0;
  double m_secondRadius = 0.0;
  TEntity1D* m_incoming = nullptr;
  TEntity1D* m_outgoing = nullptr;
  int m_turn = 1;
  double m_t1 = 0.0;
  double m_t2 = 0.0;
  double m_k = 0.0;
  double m_rotation = 0.0;
  int m_kGiven = 1;
  double m_givenRadius = 0.0;
  std::vector<T2DPoint> m_samples;
  T2DRect m_extent;
};
