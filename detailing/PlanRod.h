// A longitudinal bar drawn again beside its member on the construction
// drawing: its axis path, a line per bar, the bar's label, a chain of
// reinforcement dimensions split at the ends of the beams it crosses, the
// formwork dimensions to the faces and the position label. Everything is
// derived from the bar and its project beam; only the entity part is
// stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "detailing/PlanReinforcement.h"
#include "detailing/ProjectEntity.h"

class TSteelRod;
class TProjectBeam;
class TDoubleDC;

// One dimension to be drawn: the measured points, a point of the dimension
// line and whether it measures formwork (1) or reinforcement (0).
struct SPlaneSteelRodQuote {
  T2DPoint first;
  T2DPoint second;
  T2DPoint linePoint;
  int formwork = 0;
};

class TPlaneSteelRod : public TPlaneReinfEntity, public IPlanReinforcement {
  DECLARE_SERIAL(TPlaneSteelRod)
public:
  TPlaneSteelRod();
  ~TPlaneSteelRod() override;

  int GetPlanReinforcementKind() const override { return 1; }

  // The entity part only: the geometry comes from the bar.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  int Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings);
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetPointCount() const { return int(PlanPoints.size()); }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string&) const override { return 1; }
  int GetInfoLines(std::vector<std::string>* lines) const override;
  // Takes the bar out of the design.
  int SaveLinks(TCommandJournal* journal) override;
  int LoadLinks(TCommandJournal*) override { return 1; }
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view) override;
  // The first plan segment against the other entity.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;
  // Whether the bar runs beyond the project beam at both ends of its path.
  bool LiesBeyondBeam(const TProjectBeam& beam) const;
  // Plan rods are rebuilt, never moved.
  void Transform(const TTrfMatrix&, int) override {}

  T2DPoint& GetPlanStartPoint(T2DPoint& out, const CConcreteViewSetting* settings) override;
  int BuildPlanGeometry(const T2DPoint* target) override;

  virtual int DrawRubberBand(TDoubleDC* dc);
  // Length of the first group's path in its axial and vertical coordinates.
  virtual double GetDevelopedLength() const;
  // 0 before the path's start; beyond its end 1 with `out` unchanged.
  virtual int GetPointAtLength(double s, T3DPoint& out) const;
  // The segment's vector (not normalised); 0 outside the path.
  virtual int GetDirectionAtLength(double s, T3DPoint& out) const;
  virtual void GetPathEnd(T3DPoint& out, int last) const;

  void AttachRod(TSteelRod* rod, int sideCode);
  TSteelRod* GetRod() const { return Rod; }
  TProjectBeam* FindProjectBeam() const;
  // Cut where the segment A-B crosses the project beam's start and end.
  static void ClipSegmentToBeam(const TProjectBeam& beam, const T2DPoint& a, const T2DPoint& b, double t[4],
                                T2DPoint q[4]);
  void BuildQuotePoints(int repeatAll);
  const std::vector<T2DPoint>& GetQuotePoints() const { return QuotePoints; }
  // The dimensions to draw in the frame of the bar's label.
  void BuildQuotes(TDoubleDC* dc, const CConcreteViewSetting& settings, const T2DFrame& labelFrame,
                   std::vector<SPlaneSteelRodQuote>& out);
  const std::vector<std::vector<T3DPoint>>& GetBarLines() const { return BarLines; }
  int GetLabelAnchor(T2DPoint& point, int a, double ratio, T2DPoint& direction, int& flags) const;
  // The leader's far end M and the text's extent -W u; 0 on a hook or knee.
  int GetPositionLabelFrame(TDoubleDC* dc, T2DSegment& out, const CConcreteViewSetting& settings) const;
  void GetMidPointData(T3DPoint& mid, int& segment, int& after) const;
  bool GetPieceFlags(int a, int b, int& flags) const;
  std::string GetPositionLabel() const;

  // Where the position label sits along the first bar line.
  double LabelRatio = 0.1;

private:
  // The plan segment where the length s falls and the length before it;
  // -1 beyond the path.
  int FindSegmentAtLength(double s, double& before) const;
  // Nothing may be drawn while the path has fewer points than the pieces.
  int GetDrawnSegmentCount() const;
  void DrawPositionLabel(TDoubleDC* dc, const CConcreteViewSetting& settings);
  const std::string& SelectSideLayer(const CConcreteViewSetting& settings) const;
  double TextHeight(const CConcreteViewSetting& settings) const;
  T2DPoint LabelLeaderEnd(const T2DPoint& e, const T2DPoint& u, const CConcreteViewSetting& settings) const;

  TSteelRod* Rod = nullptr;
  std::vector<std::vector<T3DPoint>> BarLines;
  std::vector<T2DPoint> QuotePoints;
  T3DPoint MidPoint;
  int MidSegment = 0;
  int SegmentsAfter = 0;
};

// Installs the plan rods as the bars' factory of plan entities.
void RegisterPlanRods();
