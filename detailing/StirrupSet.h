// A stirrup group drawn along its beam's elevation on the construction
// drawing: a dimension over the group's stretch with its label under the
// measure, and a tick across the beam per stirrup (or a sine line for a
// spiral). Erasing it empties the group and merges it with its empty
// neighbours.
#pragma once

#include <string>
#include <vector>

#include "detailing/ProjectEntity.h"
#include "foundation/Entity.h"

class THangerGroup;
class TProjectBeam;
class TDoubleDC;

class TPlaneSteelHanger : public TEntity, public IPlanReinforcement {
  DECLARE_SERIAL(TPlaneSteelHanger)
public:
  TPlaneSteelHanger();
  TPlaneSteelHanger(TProjectBeam* beam, THangerGroup* group);

  int GetPlanReinforcementKind() const override { return 2; }

  // The entity part only.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  int Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings);
  // 0 and 1 the reference line's ends, others the project beam's points.
  void GetEndPoint(T3DPoint& point, int which) const override;
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string&) const override { return 1; }
  int GetInfoLines(std::vector<std::string>* lines) const override;
  // Empties the group and merges it with its empty neighbours: 1 when the
  // set itself goes away.
  int SaveLinks(TCommandJournal* journal) override;
  int LoadLinks(TCommandJournal*) override { return 1; }
  TEntity* CopyAttributesTo(TEntity* other) const override;
  void Transform(const TTrfMatrix&, int) override {}
  int GetDistance(const T3DPoint& p, double& distance, T3DPoint* nearest, int flags) const override;
  void FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view) override;
  // The reference line against the other entity.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;

  THangerGroup* GetHangerGroup() const { return Group; }
  TProjectBeam* GetProjectBeam() const { return Beam; }
  // The text under the measure: the mark, or diameter and spacing.
  std::string BuildLabel(const CConcreteViewSetting& settings) const;
  // The reference line along the plan axis, or (origins) along the axis
  // between the member's end origins.
  void GetReferenceLine(T2DPoint& s, T2DPoint& e, bool origins = false) const;
  // The ticks (or the one spiral polyline) in drawing coordinates; false
  // when none are drawn.
  bool ComputeStirrupLines(std::vector<std::vector<T2DPoint>>& lines) const;
  int EraseFromBeam();

  double RowOffset = 0.0;

private:
  void DrawContents(TDoubleDC* dc, const CConcreteViewSetting& settings);

  TProjectBeam* Beam = nullptr;
  THangerGroup* Group = nullptr;
};

// Installs the lookup of a group's plan set for the stirrup groups.
void RegisterPlanHangers();
