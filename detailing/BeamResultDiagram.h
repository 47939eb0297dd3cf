// The result diagram below a project beam: a result quantity of its
// concrete beam along the beam with its own grid, value axis, support and
// mark lines and value labels, in the text style of the view setting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/Units.h"

class CConcreteViewSetting;
class CFemViewSetting;
class TConcreteBeam;
class TDoubleDC;
class TProjectBeam;

struct SPrjParamStyle {
  std::uint32_t colour = 0xFF000000;
  int lineType = 0;
  int width = 1;
};

// One line of a diagram: one envelope, or the maximum [0] and minimum [1].
struct SPrjParamLine {
  enum { KIND_ENVELOPE = 1, KIND_SECOND = 2 };

  // (x along the beam, value).
  std::vector<T2DPoint> Polylines[2];
  // Lowest [0] and highest [1] point of both polylines.
  T2DPoint Extremes[2];
  // x, and the value of polyline 0 resp. 1 there.
  std::vector<T2DPoint> LabelPoints[2];
  SPrjParamStyle Styles[2];
  // Any value but -1 puts the value labels to the left.
  int LabelSide = -1;
  // 1 the outer envelope of the component, 2 the second line.
  int LineKind = 0;

  void AddLabelPosition(double x);
  // `which` -1 sets both styles.
  void SetStyle(std::uint32_t colour, int lineType, int width, int which);
  void UpdateExtremes();
  // Whether the settings' flags let this line through.
  bool IsShown(const CConcreteViewSetting& settings) const;
  void Draw(TDoubleDC* dc, int sign, const CConcreteViewSetting& settings) const;
  // Both extremes, then the label positions; values times r, heights times Y.
  void DrawLabels(TDoubleDC* dc, double r, double Y, double length) const;
  // A leader and the value r·y at p; nothing for |r·y| ≤ 0.05.
  void DrawValueLabel(TDoubleDC* dc, const T2DPoint& p, double r, double Y, double length) const;
};

// The value axis of a diagram whose largest magnitude is `f`: grid unit
// u (a power of ten), k units up and down, labelled every `step` units.
struct SDiagramGrid {
  double unit = 1;
  int count = 0;
  int step = 1;
};
SDiagramGrid ComputeDiagramGrid(double f);

class TProjBeamParam {
public:
  TProjBeamParam() = default;
  virtual ~TProjBeamParam() { Clear(); }
  TProjBeamParam(const TProjBeamParam&) = delete;
  TProjBeamParam& operator=(const TProjBeamParam&) = delete;

  void Clear();
  // Line a (0 or 1) from the shown beam result of the settings along the
  // concrete beam, evaluated at diagram scale 1 and with the evaluation
  // flag raised (both given back); the supports and length from the beam.
  // 0 without settings, beam or shown result.
  int ComputeLine(TConcreteBeam* beam, CFemViewSetting* settings, int a);
  // The same for a project beam's concrete beam; then owner, plan length
  // and index from the project beam.
  int Compute(TProjectBeam* beam, CConcreteViewSetting* settings, int a);
  // Owner, length and index from the beam, sign and lines from the other.
  void CopyFrom(TProjectBeam* beam, const TProjBeamParam& other);
  // Line i takes the source's polylines, both style colours and the kind.
  int SetLine(TProjectBeam* beam, const SPrjParamLine& source, int i, std::uint32_t colour, int kind);
  // A copy of polyline `which` (0 or 1) of line i; 0 and empty otherwise.
  int GetLinePolyline(std::vector<T2DPoint>& out, int which, int i) const;
  void SetUnits(const TUnitsType& internal, const TUnitsType& display);
  void SetSupportLengths(double start, double end);
  void SetMinimumExtent(double value) { MinimumExtent = value; }
  // Empties the label lists; lines of kind 1 get labels at their ends.
  void ResetLabels();
  // hi the largest value of polyline 0, lo the smallest of polyline 1 (of
  // polyline 0 without one); 0 for a missing or empty line.
  int GetLineRange(int i, double& hi, double& lo) const;

  // Nothing while Length is 0 or no result line is shown.
  void Draw(TDoubleDC* dc, const CConcreteViewSetting& settings);
  void DrawFrame(TDoubleDC* dc, const CConcreteViewSetting& settings);

  int Sign = 1;
  int SectionMark = 0;
  // Axis labels and the title only for index 0.
  int BeamIndex = -1;
  double Length = 0;
  std::string Title;
  TProjectBeam* Owner = nullptr;
  TUnitsType InternalUnit, DisplayUnit;
  double MinimumExtent = 0;
  double StartSupport = 0, EndSupport = 0;
  std::vector<double> MarkPositions;
  std::vector<std::unique_ptr<SPrjParamLine>> Lines;

private:
  void TakeOwner(TProjectBeam* beam);
};
