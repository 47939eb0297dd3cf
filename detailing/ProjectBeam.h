// The elevation picture of one concrete beam or pillar of a structural
// part: its edges and axis in drawing coordinates, the marks of its
// supports, and the picking, snapping and intersection answers of the
// drawing window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "detailing/BeamResultDiagram.h"
#include "detailing/ProjectEntity.h"
#include "rcsection/SectionCutBeam.h"

class TExtBeamData;
class TPosConcreteSection;
class TZoneDiagramArea;

class TProjectBeam : public TProjectEntity, public ISectionCutBeam {
  DECLARE_SERIAL(TProjectBeam)
public:
  TProjectBeam();
  TProjectBeam(TConcreteBeam* beam, const T3DFrame& frame, int index);
  ~TProjectBeam() override;

  void Serialize(CArchive& ar) override;
  // Through the current concrete view setting.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // 1 drawn, 0 when the entity drawing set-up declines.
  int Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings);
  int GetInfoLines(std::vector<std::string>* lines) const override;
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  void FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view) override;
  void Reverse() override { TProjectEntity::Reverse(); }

  // The section marker reads the plan axis and the section's extent.
  T2DPoint GetCutPlanStart() const override { return PlanStart; }
  T2DPoint GetCutPlanEnd() const override { return PlanEnd; }
  double GetCutBeamLength() const override;
  double GetSideOffset(int i) const override { return SectionExtent[i == 0 ? 0 : 1]; }

  T2DPoint GetPlanStart() const { return PlanStart; }
  T2DPoint GetPlanEnd() const { return PlanEnd; }
  double GetPlanLength() const { return Distance2D(PlanStart, PlanEnd); }
  int GetIndex() const { return Index; }
  void SetIndex(int index) { Index = index; }

  // Pick segments: 0 the axis, i the outline edge from vertex i-1 to i.
  int GetSegmentCount() const { return Outline.GetSize() + 1; }
  bool GetSegment(int i, T3DPoint& p, T3DPoint& q) const;
  // Intersect with the intersection's own flag word: 1 asks the other
  // entity no further.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int reverse, int extra) const;
  // The snap candidates of the axis and outline edges.
  using TEntity::GetDistance;
  double GetDistance(const T3DPoint& cursor, const T3DPoint& previous, IViewMapping* view, int kinds,
                     T3DPoint& out, int& outKind, const TEntityList* entities) const;

  // Relative abscissas of the axis at two drawing points: 1 when both found.
  int GetSpanAbscissas(T2DPoint a, T2DPoint b, double& r0, double& r1, int& side, int clamp) const;
  int GetPointAtAbscissa(double x, T3DPoint& out) const;
  int GetAbscissaOfPoint(const T2DPoint& p, double& x) const;
  int GetSectionMarkerCount();
  TPosConcreteSection* GetSectionMarker(int i);
  // Flag 1 erases the plan rods, 2 the stirrup sets of the beam's part.
  int RemovePlanReinforcement(int flags);

  // The beam's result diagram.
  TProjBeamParam Param;
  int Index = -1;
  T2DPoint PlanStart;
  T2DPoint PlanEnd;
  // The top [0] and bottom [1] of the section across the axis.
  double SectionExtent[2] = {0, 0};
  TExtBeamData* BeamData = nullptr;

  // The bands of the view's AreaMode (0 bar areas, 1 stirrups), each
  // measured on a measuring context built on the dc's view to place the
  // next: a pillar's go leftwards from the sections, each band raising the
  // running band height to its width; a beam's above the title (and, for
  // bars, below the drawing), the upper raising it to its height.
  void CreateZoneDiagramAreas(TDoubleDC* dc, std::vector<std::unique_ptr<TZoneDiagramArea>>& out,
                              const CConcreteViewSetting& settings);

  // Asks the active design code, for every envelope and abscissa, for the
  // bars and stirrups the beam needs and stores them in its data; the
  // combination manager is left as found, a failed check warns once. 1.
  int Predimension();

  // The result view of the beam, with results open and a result shown:
  // the concrete beam's own drawing turned into the drawing at its start
  // (DrawFlags 8), and a grey dashed mark across the axis at MarkPosition
  // (8 or 0x10).
  void DrawResultView(TDoubleDC* dc, const CConcreteViewSetting* settings);

  // The result diagram above the title and the bands, when results are
  // open (on an exchange file only when the drawing asks for it).
  void DrawParameters(TDoubleDC* dc, const CConcreteViewSetting* settings);

private:
  void DrawSupportMarks(TDoubleDC* dc) const;
  void DrawSupportLengthMarks(TDoubleDC* dc) const;
};

// The first project beam linked to the parameter (a concrete beam) that
// belongs to the drawing part; null when none.
TProjectBeam* FindProjectBeamFor(TParameter& parameter, const TPart* part);
