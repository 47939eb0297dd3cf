// The I, the L-shaped beam, the angle and the T.
#pragma once

#include "sections/Region.h"

// Shared by the shapes whose outline is one contour built from a vertex
// table: builds it and answers the shear data through the wall direction.
class TWallRegion : public TRegion {
public:
  // Calls the shape's own GetLocalThickness, so a subclass that changes its wall directions
  // changes its shear data too.
  int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord, T2DPoint& direction) override;

protected:
  // Replaces the outline with a single contour; the order of the vertices becomes their index.
  TPolygonArray* BuildFromVertices(std::initializer_list<T2DPoint> vertices);
};

class TIRegion : public TWallRegion {
  DECLARE_SERIAL(TIRegion)
public:
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_I; }
  int GetShapeClass() const override { return 1; }
  std::string GetParameterName(int index) const override;
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  int ComputeTorsionConstant() override;
  T2DPoint GetReferencePoint() const override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;

protected:
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    // Labels and indices follow the order of GetParameterName; B2 comes last, after the
    // thicknesses.
    return {{"D", 0}, {"B1", 1}, {"T1", 2}, {"T2", 3}, {"T3", 4}, {"B2", 5}};
  }
};

// D, B, T1, T2 as the angle, the T and the L-shaped beam name them.
class TFourDimensionRegion : public TWallRegion {
public:
  std::string GetParameterName(int index) const override;

protected:
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    // Subclasses read the same four indices in their outlines and formulas, so the order must stay
    // in step with them.
    return {{"D", 0}, {"B", 1}, {"T1", 2}, {"T2", 3}};
  }
  // (B T1^3 + (D - T1) T2^3) / 3, scaled for the composition.
  int FlangeAndWebTorsion();
};

// A T with its flange on top, T1 thick, and a centred stem T2 thick. The L-shaped beam also
// creates one as a temporary to obtain its properties.
class TSimplexTRegion : public TFourDimensionRegion {
  DECLARE_SERIAL(TSimplexTRegion)
public:
  using TRegion::DrawWithQuotes;
  int DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int mode, TQuoteStyle* style,
                     const TRegionQuoteFrame* frame) override;
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_SIMPLE_T; }
  int GetShapeClass() const override { return 1; }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  // One flange and one web, the same sum as for the angle and the L-shaped beam.
  int ComputeTorsionConstant() override { return FlangeAndWebTorsion(); }
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
};

// An angle with a bottom leg T1 thick and an upright leg T2 thick. Its outline may be rotated, so
// point queries go through ToConstruction and wall directions are read from the outline's edges.
class TSimplexLRegion : public TFourDimensionRegion {
  DECLARE_SERIAL(TSimplexLRegion)
public:
  using TRegion::DrawWithQuotes;
  // The angle has no dimension rows.
  int DrawWithQuotes(IDoubleDC&, const T2DRect&, int, TQuoteStyle*, const TRegionQuoteFrame*) override { return 1; }
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_L; }
  int GetShapeClass() const override { return 1; }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  int ComputeTorsionConstant() override { return FlangeAndWebTorsion(); }
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;
};

// An L-shaped beam: a leg with one top flange, carrying the properties of
// the T section of the same dimensions.
class TRectLRegion : public TFourDimensionRegion {
  DECLARE_SERIAL(TRectLRegion)
public:
  using TRegion::DrawWithQuotes;
  int DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int mode, TQuoteStyle* style,
                     const TRegionQuoteFrame* frame) override;
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  // The side decides the outline and the type code; the default 0 puts the leg on the left.
  explicit TRectLRegion(int side = 0) : m_side(side) {}
  void Serialize(CArchive& ar) override;
  // Left and right beams share one class but report different codes, so the code depends on the
  // object.
  int GetTypeCode() const override { return m_side ? REGION_RECT_L_RIGHT : REGION_RECT_L_LEFT; }
  int GetShapeClass() const override { return 1; }
  int GetSide() const { return m_side; }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  int ComputeProperties() override;
  int ComputeTorsionConstant() override { return FlangeAndWebTorsion(); }
  int IsPointInside(const T2DPoint& point) override;
  // Uses the general answer of TRegion, with no wall rule of its own.
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override
  {
    return TRegion::GetLocalThickness(point, t1, t2, direction);
  }
  // Switches off the shear data inherited from TWallRegion: the result is 0 and the outputs stay
  // unwritten.
  int GetShearData(int, const T2DPoint&, double&, double&, T2DPoint&) override { return 0; }
  // Hands out the T's contours, not the drawn L. The pointer is not null, but the array stays
  // empty until ComputeProperties or Clone fills it, and the region keeps ownership.
  TPolygonArray* GetPolygonArray() override { return &m_integration; }
  std::unique_ptr<TRegion> Clone() const override;

private:
  // 0 for a leg on the left, otherwise on the right; loading reduces other values to 1.
  int m_side = 0;
  // Copies of the T's contours on which the properties are integrated, kept apart from the outline
  // that is drawn.
  TPolygonArray m_integration;
};
