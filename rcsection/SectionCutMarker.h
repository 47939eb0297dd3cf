// The section mark on a plan drawing: a short line across a beam with two
// arrows and the section's letter at both ends, placed at a fraction of the
// beam's length, and the title of the cut section drawn beside it.
#pragma once

#include "foundation/GeometryTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class IDoubleDC;

// What a marker reads of the beam it cuts.
struct TProjectBeam {
  T2DPoint planStart, planEnd;     // the beam's axis on the plan
  T3DPoint beamStart, beamEnd;     // the concrete beam's end points
  double sideOffsets[2] = {0, 0};  // kept after the plan end point

  double GetSideOffset(int i) const { return sideOffsets[i == 0 ? 0 : 1]; }
};

// What a marker reads of the concrete view settings.
struct CConcreteViewSetting {
  enum { SHOW_SECTION_MARKS = 0x40 };
  int flags = SHOW_SECTION_MARKS;
  char firstSectionLetter = 'A';
  double sizeFactorA = 1;
  double sizeFactorB = 1;
  double textFactorA = 1;
  double textFactorB = 1;
  std::string fontFace = "Arial";
  std::uint32_t markColour = 0;
  std::uint32_t titleColour = 0;
};

class TPosConcreteSection {
public:
  int Place(double fraction, const TProjectBeam& beam, const CConcreteViewSetting& settings);
  // The mark: lines, arrows and letters; 1 also when the settings hide it.
  int Draw(IDoubleDC* dc, const CConcreteViewSetting& settings) const;
  // The title "SEZ.A-A" at the left of the section drawing, above its top.
  int DrawLabel(IDoubleDC* dc, const CConcreteViewSetting& settings, double left, double top, double baseSize) const;

  std::string GetLetter(const CConcreteViewSetting& settings) const;
  void GetEndPoint(T3DPoint& point, int which) const;
  int GetCurveKind() const { return 2; }
  T2DRect GetBoundingRect() const;
  int AddInfoLines(std::vector<std::string>& lines) const;
  // The distance of the nearer end within the tolerance, DBL_MAX otherwise.
  double HitTest(const T3DPoint& cursor, double tolerance) const;
  // The first crossing of the cut with the fence, as a plan point.
  int IntersectsFence(const std::vector<T2DPoint>& fence, T3DPoint* point) const;
  // Both ends (with crossing, either) inside the box after the matrix
  // (column-major 4x4, null for none).
  int IsInsideWindow(const T3DBox& window, const double* matrix, int crossing) const;

  int number = -1;
  T2DPoint drawingPlace;
  double abscissa = 0;
  T2DPoint cutStart;
  T2DPoint cutEnd;
};

// 1 / 1000 of the length unit: symbol sizes are given in thousandths.
double GetSymbolUnit();
