// Triangles and trapezoids (solid and hollow), the cross, the C and the
// generic region given by its contours.
#pragma once

#include "sections/ILTRegions.h"

// The shapes whose shear data cut along the caller's direction.
class TCutAlongRegion : public TRegion {
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  // direction is the caller's cut line, an input here; GetCutData takes it ahead of the two
  // results.
  int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction) override
  {
    return GetCutData(axis, point, direction, moment, chord);
  }
  // No wall: nothing written.
  int GetLocalThickness(const T2DPoint&, double&, double&, T2DPoint&) override { return 0; }
  // No wall formula applies: the torsion value left by ComputeProperties is kept and multiplied
  // for the composition copies.
  int ComputeTorsionConstant() override
  {
    ScaleTorsionConstant();
    return 1;
  }
  // The dimensions define these shapes, so loading rebuilds the contours and refuses a file whose
  // dimensions fail IsValid.
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override
  {
    return BaseValid(p1, p2, p3, p4, p5, p6) && p1 > p3;
  }

protected:
  TPolygonArray* BuildFromContours(std::initializer_list<T2DPoint> outer, std::initializer_list<T2DPoint> hole);
};

// Point down, base at the top, given by depth and width alone, so places 2 to 5 have no name.
class TTriangleSolidRegion : public TCutAlongRegion {
  DECLARE_SERIAL(TTriangleSolidRegion)
public:
  int GetTypeCode() const override { return REGION_TRIANGLE_SOLID; }
  int GetShapeClass() const override { return -1; }
  std::string GetParameterName(int index) const override;
  TPolygonArray* BuildOutline() override;

protected:
  std::vector<ParameterSlot> ParameterSlots() const override { return {{"B", 1}, {"D", 0}}; }
};

// T1 is the thickness of the top wall, T2 that of the two sloping sides, measured at right angles
// to them.
class TTriangleHollowRegion : public TCutAlongRegion {
  DECLARE_SERIAL(TTriangleHollowRegion)
public:
  int GetTypeCode() const override { return REGION_TRIANGLE_HOLLOW; }
  int GetShapeClass() const override { return 0; }
  std::string GetParameterName(int index) const override;
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  // Apex height and half width of the hole's top side.
  static void HoleCorners(double d, double b, double t1, double t2, double& apex, double& xc);

protected:
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    return {{"B", 1}, {"D", 0}, {"T1", 2}, {"T2", 3}};
  }
};

// B1 is the bottom width and B2 the top width. B2 sits in place 5, so places 2 to 4 stay unnamed.
class TTrapezoidSolidRegion : public TCutAlongRegion {
  DECLARE_SERIAL(TTrapezoidSolidRegion)
public:
  int GetTypeCode() const override { return REGION_TRAPEZOID_SOLID; }
  int GetShapeClass() const override { return -1; }
  std::string GetParameterName(int index) const override;
  TPolygonArray* BuildOutline() override;
  // Unlike the direct base, which leaves the outputs untouched, this sets them to zero; both
  // return 0.
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override
  {
    return TRegion::GetLocalThickness(point, t1, t2, direction);
  }

protected:
  std::vector<ParameterSlot> ParameterSlots() const override { return {{"B1", 1}, {"B2", 5}, {"D", 0}}; }
};

// T1 is the thickness of both the bottom and the top wall, T2 that of the sloping sides. The depth
// must exceed 2 * T1 for a hole to remain.
class TTrapezoidHollowRegion : public TCutAlongRegion {
  DECLARE_SERIAL(TTrapezoidHollowRegion)
public:
  int GetTypeCode() const override { return REGION_TRAPEZOID_HOLLOW; }
  int GetShapeClass() const override { return 0; }
  std::string GetParameterName(int index) const override;
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  // Half widths of the hole at its bottom and at its top.
  static void HoleCorners(double d, double b1, double b2, double t1, double t2, double& xb, double& xt);

protected:
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    return {{"B1", 1}, {"B2", 5}, {"D", 0}, {"T1", 2}, {"T2", 3}};
  }
};

// Built around its own centre from half dimensions; T1 is the horizontal arm's thickness and T2
// the vertical one's. Its inside test relies on that symmetry and does not use RefX and RefY.
class TCruciformRegion : public TCutAlongRegion {
  DECLARE_SERIAL(TCruciformRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  int GetTypeCode() const override { return REGION_CRUCIFORM; }
  int GetShapeClass() const override { return 1; }
  TPolygonArray* BuildOutline() override;
  int IsPointInside(const T2DPoint& point) override;

protected:
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    return {{"D", 0}, {"B", 1}, {"T1", 2}, {"T2", 3}};
  }
};

// Web on the left, two flanges of equal thickness T1 running right from it. The lipped channels
// derive from it and fall back on its outline and inside test when they have no lips.
class TSimplexCRegion : public TFourDimensionRegion {
  DECLARE_SERIAL(TSimplexCRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_C; }
  int GetShapeClass() const override { return 1; }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  int ComputeTorsionConstant() override;
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
};

// Its shape is the contours themselves. Nothing can rebuild them from dimensions, so it keeps what
// it reads from a file, after dropping repeated vertices and contours with too few points.
class TGenRegion : public TRegion {
  DECLARE_SERIAL(TGenRegion)
public:
  TGenRegion() = default;
  // A deep copy of the contours; centre is the centring switch for the
  // property computation.
  TGenRegion(const TPolygonArray& contours, int centre);
  void Serialize(CArchive& ar) override;
  int GetTypeCode() const override { return REGION_GENERIC; }
  std::string GetTypeName() const override { return "Regione generica"; }
  std::string GetParameterName(int index) const override;
  // Returns the held contours without computing anything, or null when there are none.
  TPolygonArray* BuildOutline() override { return m_outline.get(); }

protected:
  void CleanLoadedContours(TPolygonArray& contours) override;
};
