// The solid circle and the solid rectangle, both centred on the origin.
#pragma once

#include "sections/Region.h"

// Has no fields of its own: the diameter D sits in the inherited m_p[0], and the methods halve it
// to get the radius.
class TCircularSolidRegion : public TRegion {
  DECLARE_SERIAL(TCircularSolidRegion)
public:
  using TRegion::DrawWithQuotes;
  // The using declaration keeps the base class's overloads visible, which this override would
  // otherwise hide.
  int DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int mode, TQuoteStyle* style,
                     const TRegionQuoteFrame* frame) override;
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_CIRCULAR_SOLID; }
  int GetShapeClass() const override { return 1; }
  // Half the width and half the height, both equal to the radius here.
  T2DPoint GetReferencePoint() const override { return {m_p[0] / 2, m_p[0] / 2}; }
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
  int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction) override;
  std::string GetParameterName(int index) const override;
  int ComputeProperties() override;
  int ComputeTorsionConstant() override;
  TPolygonArray* BuildOutline() override;

protected:
  // Ties the name D to index 0 of m_p, in step with GetParameterName.
  std::vector<ParameterSlot> ParameterSlots() const override { return {{"D", 0}}; }
  // The 24-gon of radius r, counterclockwise from (r, 0), or clockwise.
  static std::unique_ptr<TPolygon2D> CirclePolygon(double r, bool clockwise);
};

// Four corners describe this shape exactly, so unlike the circle it keeps the inherited
// ComputeProperties.
class TRectSolidRegion : public TRegion {
  DECLARE_SERIAL(TRectSolidRegion)
public:
  using TRegion::DrawWithQuotes;
  int DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int mode, TQuoteStyle* style,
                     const TRegionQuoteFrame* frame) override;
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_RECT_SOLID; }
  int GetShapeClass() const override { return 2; }
  // The indices are crossed: x is half of B, which is slot 1, and y is half of D, which is slot 0.
  // D = 4 and B = 2 give (1, 2).
  T2DPoint GetReferencePoint() const override { return {m_p[1] / 2, m_p[0] / 2}; }
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
  int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction) override;
  std::string GetParameterName(int index) const override;
  int ComputeTorsionConstant() override;
  TPolygonArray* BuildOutline() override;
  // Asks for a positive B, passed as p2, on top of the checks in BaseValid.
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;

protected:
  // The numbers are indices into m_p as BuildOutline reads them, so swapping them would exchange
  // height and width.
  std::vector<ParameterSlot> ParameterSlots() const override { return {{"D", 0}, {"B", 1}}; }
};
