// "Policurva": a polycurve drawn segment by segment, straight, as arcs
// tangent to the way the chain arrived, or as a spline through several
// points; one journal step when it is done.
#pragma once

#include <memory>
#include <vector>

#include "cad/actions/CurveActions.h"

class TArc;
class TEntity1D;

class TPolycurveAction : public TChainAction {
  DECLARE_COMMAND_CLASS(TPolycurveAction)
public:
  enum : int { segmentLine = 0, segmentArc = 1, segmentSpline = 2 };
  // F4 turns the points given in the spline kind into a member and goes
  // on to the next kind.
  static constexpr int kKeySegmentKind = 115;

  TPolycurveAction();
  ~TPolycurveAction() override;

  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "Policurva"; }
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnTrack(int flags, const TInputValue& value) override;
  int OnPointAccepted(int flags, const TInputValue& value) override;
  // Enter or a right click: the members so far become the polycurve.
  int OnInputEvent(int flags, const TInputValue& value) override;
  int OnKeyDown(int key) override;
  // Takes the last spline point given, else the last member, off; the
  // next segment starts where it started.
  int StepBack() override;
  // Repaints the view first: the members shown go with the action.
  int Cancel(int key) override;
  static constexpr int kStartMarkerPixels = 4;
  // The members built so far and, while tracking, the segment to the
  // cursor (a line, or the arc about the centre of the last move) and the
  // chain's first point marked.
  void DrawTracking(IDoubleDC* dc) override;

  // "Chiudi": the closing member back to the first point, then the
  // polycurve; before two segments a message and the chain goes on.
  int Complete(int event);
  // "Tangente": straight segments go on in the arriving direction.
  int ToggleTangent(int event);
  // The centre and turning sense of the arc from the start point, tangent
  // to the current direction, through p: 0 when found, 1 when p lies on
  // the tangent line.
  int TangentArcCentre(const T3DPoint& p);

  int GetSegmentKind() const { return m_segmentKind; }
  int GetTangentFlag() const { return m_tangent; }
  const T3DPoint& GetArcCentre() const { return m_centre; }
  int GetArcSense() const { return m_sense; }
  const T3DPoint& GetTrackedEnd() const { return m_end; }
  size_t GetMemberCount() const { return m_members.size(); }
  // The points given in the spline kind, its start first.
  const std::vector<T3DPoint>& GetSplinePoints() const { return m_splinePoints; }
  // The member through the points: a cubic starting along the current
  // direction, its start tangent scaled by the length of the first (up to
  // four) chords; a line for two points; null when none can be made.
  static std::unique_ptr<TEntity1D> SplineThrough(const std::vector<T3DPoint>& points);
  TEntity1D* GetMember(size_t i) const { return m_members[i].get(); }
  // The way the last chain arrived at its end, shared by every polycurve
  // action of the program: (1, 0, 0) at first.
  static T3DPoint& CurrentDirection();

private:
  const char* StatusName() const override { return "Policurva"; }
  void OfferChainOptions();
  // The member from the start point to p of the segment kind, or null.
  std::unique_ptr<TEntity1D> BuildMember(const T3DPoint& p);
  // The arc from the start point to p about the arc centre, in the turning
  // sense found with it.
  std::unique_ptr<TArc> ArcTo(const T3DPoint& p) const;
  // The spline points given so far become a member (from two of them).
  void FinishSpline();
  void Commit();

  int m_segmentKind = segmentLine;
  int m_sense = 0;
  int m_tangent = 0;
  T3DPoint m_first;
  T3DPoint m_start;
  T3DPoint m_end;
  T3DPoint m_centre;
  std::vector<std::unique_ptr<TEntity1D>> m_members;
  std::vector<T3DPoint> m_splinePoints;
};

void RegisterPolycurveCommand();
