// Dome formwork models and the secondary formwork element of the slab section.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class IDoubleDC;

// One dome model. Lengths in metres, weights in newtons.
class TOrvanaObject : public CObject {
  DECLARE_SERIAL(TOrvanaObject)
public:
  TOrvanaObject();
  TOrvanaObject(const std::string& name, double moduleX, double moduleY, double height, double sectionP,
                double sectionR, double bearingWidth, double fillWeight, int isLunetta,
                const std::vector<T2DPoint>& profile);

  // The record of a project file; files older than 264 carry no name.
  void Serialize(CArchive& ar) override;

  T2DPoint GetModuleSize() const { return {ModuleX, ModuleY}; }
  double GetBearingWidth() const { return BearingWidth; }
  double GetFillWeight() const { return FillWeight; }
  // Concrete filling one module up to the dome top, per plan area (N/m²).
  double GetFillWeightPerArea() const;
  // The name older project records imply: "Lunetta", or "Orvana" and the
  // height in centimetres.
  std::string BuildLegacyName() const;
  // One dome of the plan at `centre`: a square of 0.95 module and four
  // corner strokes, in grey dashes, clipped to `clip` (the slab).
  void DrawPlanSymbol(IDoubleDC& dc, const T2DPoint& centre, const T2DRect& clip) const;
  // The same figure at full module size about the origin, unclipped, in
  // the base length unit.
  void DrawSymbol(IDoubleDC& dc) const;

  std::string Name;
  double ModuleX;
  double ModuleY;
  double Height;
  double SectionP;
  double SectionR;
  double BearingWidth;
  double FillWeight;
  int IsLunetta;
  // Displacement vectors tracing half of the dome's top from its edge.
  std::vector<T2DPoint> Profile;
};

// Secondary formwork element: entries 1, 2 and 3 of Values are the section's
// D1, D2 and H; 0, 4 and 5 are only carried.
class TDuvraObject : public CObject {
  DECLARE_SERIAL(TDuvraObject)
public:
  TDuvraObject();
  TDuvraObject(const std::array<double, 6>& values, const std::vector<T2DPoint>& profile);

  void Serialize(CArchive& ar) override;

  std::array<double, 6> Values;
  std::vector<T2DPoint> Profile;
};
