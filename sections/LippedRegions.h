// The Z, the T with lips and the two lipped channels.
#pragma once

#include "sections/PolygonalRegions.h"

// Six dimensions set the Z: a bottom flange B1 by T1, a top flange B2 by T2 and a web T3 thick. B2
// takes the sixth place, where the lipped shapes keep L.
class TZRegion : public TWallRegion {
  DECLARE_SERIAL(TZRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  // Loading drops the stored contours and builds the outline again from the dimensions.
  void Serialize(CArchive& ar) override { SerializeRebuilding(ar); }
  int GetTypeCode() const override { return REGION_Z; }
  int GetShapeClass() const override { return 1; }
  std::string GetParameterName(int index) const override;
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;
  int ComputeTorsionConstant() override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;

protected:
  // The second member is the index into m_p; TRegion's lookups by name go through this table.
  std::vector<ParameterSlot> ParameterSlots() const override
  {
    return {{"D", 0}, {"B1", 1}, {"T1", 2}, {"T2", 3}, {"T3", 4}, {"B2", 5}};
  }
};

// The six names of the lipped shapes.
#define LIPPED_PARAMETER_SLOTS                                                                           \
  std::vector<ParameterSlot> ParameterSlots() const override                                             \
  {                                                                                                      \
    return {{"D", 0}, {"B", 1}, {"T1", 2}, {"T2", 3}, {"T3", 4}, {"L", 5}};                              \
  }                                                                                                      \
  bool HasLips() const { return m_p[4] != 0 && m_p[5] != 0; }

// A T whose flange ends may carry downward lips. With T3 or L at zero, the outline and the inside
// test are those of TSimplexTRegion.
class TTRegion : public TSimplexTRegion {
  DECLARE_SERIAL(TTRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  int GetTypeCode() const override { return REGION_T; }
  // Goes past the direct base to TRegion's list, which names all six dimensions, T3 and L
  // included.
  std::string GetParameterName(int index) const override { return TRegion::GetParameterName(index); }
  TPolygonArray* BuildOutline() override;
  int ComputeTorsionConstant() override;
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;

protected:
  // The T and the channels have different bases, so the macro gives each branch its own HasLips
  // along with the slots.
  LIPPED_PARAMETER_SLOTS
};

// What both lipped channels share.
class TLippedChannelRegion : public TSimplexCRegion {
public:
  std::string GetParameterName(int index) const override { return TRegion::GetParameterName(index); }
  // Adds the lips to the C's value after that has been scaled.
  int ComputeTorsionConstant() override;
  int IsPointInside(const T2DPoint& point) override;
  int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction) override;

protected:
  LIPPED_PARAMETER_SLOTS
  // Thicknesses in the lip column at the height y above the underside.
  virtual void LipThickness(double y, double& t1, double& t2, T2DPoint& direction) const = 0;
};

// Lips turn inwards from the flange tips and narrow the opening, so their length is limited by
// half the clear height.
class TLipChannelRegion : public TLippedChannelRegion {
  DECLARE_SERIAL(TLipChannelRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  int GetTypeCode() const override { return REGION_LIP_CHANNEL; }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;

protected:
  void LipThickness(double y, double& t1, double& t2, T2DPoint& direction) const override;
};

// Lips turn outwards from the flange tips, so the overall height is D + 2 L, not D.
class TTopHatChannelRegion : public TLippedChannelRegion {
  DECLARE_SERIAL(TTopHatChannelRegion)
public:
  int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing) override;
  int GetTypeCode() const override { return REGION_TOP_HAT; }
  int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const override;
  TPolygonArray* BuildOutline() override;

protected:
  void LipThickness(double y, double& t1, double& t2, T2DPoint& direction) const override;
};
