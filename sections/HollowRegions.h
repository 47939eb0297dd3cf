// The closed thin-walled shapes: rectangular and circular tubes.
#pragma once

#include "sections/SolidRegions.h"

// A rectangular tube with side walls T2 thick and top and bottom walls T1 thick. Thickness, shear
// and torsion come from closed formulas that rely on the outline being centred on the origin.
class TRectHollowRegion : public TRegion {
  DECLARE_SERIAL(TRectHollowRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_RECT_HOLLOW; }
  int GetShapeClass() const override { return 0; }
  // Half of B and half of D: the distance from the lower left corner to the centre.
  T2DPoint GetReferencePoint() const override { return {m_p[1] / 2, m_p[0] / 2}; }
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
  int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction) override;
  std::string GetParameterName(int index) const override;
  int ComputeTorsionConstant() override;
  TPolygonArray* BuildOutline() override;
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;

protected:
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    // Pairs each label with its index in m_p; the order matches GetParameterName.
    return {{"D", 0}, {"B", 1}, {"T1", 2}, {"T2", 3}};
  }
};

// A circular tube built on the solid circle: the diameter stays in slot 0 and the wall thickness
// takes slot 2. What is not overridden here, the torsion constant and serialization included, is
// inherited.
class TCircularHollowRegion : public TCircularSolidRegion {
  DECLARE_SERIAL(TCircularHollowRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  int GetTypeCode() const override { return REGION_CIRCULAR_HOLLOW; }
  int GetShapeClass() const override { return 0; }
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
  int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction) override;
  std::string GetParameterName(int index) const override;
  TPolygonArray* BuildOutline() override;
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;

protected:
  // The thickness is labelled T here but T1 in GetParameterName; both refer to index 2.
  std::vector<ParameterSlot> ParameterSlots() const override { return {{"D", 0}, {"T", 2}}; }
};
