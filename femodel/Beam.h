// The program-side two-node beam element: node and property indices into
// the current model, orientation, releases, offsets and buckling lengths,
// its local axes and direction cosines.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "cad/ObjectSnap.h"
#include "femodel/FemEntity.h"

class TBeamProperty;
class TSection;
class IBeamSolidVertices;
class TElementValue;
class TDoubleDC;
class CFemViewSetting;
class TViewState;
class IViewMapping;
struct SStationValues;

// The registered beam force quantities, "Taglio V1" to "Torsione", by
// position 0-5; the results library installs the lookup with its
// components. Beams need it for records under combinations and envelopes.
using TBeamQuantityLookup = const TElementValue* (*)(int position);
void SetBeamQuantityLookup(TBeamQuantityLookup lookup);
TBeamQuantityLookup GetBeamQuantityLookup();

// Program-wide diagram switch: the area between axis and curve filled.
// Whether the line to the curve is drawn at every station (hatched) or at
// the first and last only is the diagram line style (FemViewSetting.h).
extern int g_fillBeamDiagrams;

// Offsets are in files from 2006-10-13 on.
constexpr int kBeamOffsetsFrom = 0x061013;

class TBeam : public TFemEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TBeam)
public:
  TBeam();
  TBeam(int startNode, int endNode, int refNode, int property, int releases, double angle);

  // The entity part, five indices and flags, 0, buckling lengths, length,
  // angle, offsets. Axes and cosines are recomputed after a load.
  void Serialize(CArchive& ar) override;
  void Update() override;
  std::uint32_t GetColor(const IDoubleDC*) const override { return 0xFF000000; }
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 2; }
  int GetInfoLines(std::vector<std::string>* lines) const override;
  // DrawBeam with the view settings in use.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // Not while the settings in use hide beams.
  int IsDrawable() const override;
  // "Trave %d" (number + 1), image 4, the beam as data.
  int InsertIntoTree(ITreeControl* tree, TTreeItem parent) override;
  // The plane distance of the point from the beam's drawn line, -1 beyond
  // the tolerance.
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  using TEntity::FindSnapPoint;
  // SnapToBeam's points of the modes, the others offering crossings.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  // Not while beams are hidden or the deformed shape is shown; the point is
  // the place on the beam at the crossing's share of its projection.
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;

  // The window rectangle and the box (after the matrix) of the end points
  // in display lengths.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  // The beam's box inside the box; with `crossing`, either end inside.
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;

  // Tells the active view about this beam (message 0x600).
  virtual void NotifyActiveView();
  // The colour of the beam's property; -1 without one.
  virtual int GetPropertyField() const;
  // Drawing hook after the body, for derived beams.
  virtual void DrawExtra(TDoubleDC* dc, const CFemViewSetting* settings) { (void)dc, (void)settings; }
  virtual double GetLength() const { return m_length; }
  // The start point plus x along the direction, or along the beam.
  virtual T3DPoint PointAt(T3DPoint& out, double x, const T3DPoint* direction) const;
  // Derived beams refresh their verification data here.
  virtual int RefreshDerivedData() { return 1; }
  // Option 0 the largest value, 1 the smallest, 2 the one of larger
  // magnitude (as its magnitude; the smallest on a tie): the value in
  // `value`, its abscissa returned.
  virtual double GetMaxAbsComponent(const TElementValue& component, double& value, int option) const;
  // The six forces at x; 1.
  virtual int GetValuesAt(const TElementValue* component, double x, double values[6]) const;
  // Passed with the beam to the current filter; 0 without one.
  virtual int GetEnvelopeValuesAt(double x, std::vector<std::array<double, 6>>& values) const;
  virtual int GetCombinationValues(const TElementValue& component, double x,
                                   std::array<double, 6> out[4]) const;
  virtual int ReadResults(int quantity, int* count, double* positions, double* values, double* secondValues);
  // The section's plain drawing solid, and the one divided along the beam
  // for result values; null without a section.
  virtual const CObject* GetSectionSolid() const;
  virtual const CObject* GetResultSolid() const;
  virtual double GetRollAngle() const;
  virtual TSection* GetSection() const;
  virtual TBeamProperty* GetProperty() const;
  virtual int ComputeLocalAxes();
  virtual int GetResultsAt(double values[6], double x) const;
  virtual double GetBucklingLength(int plane) const { return plane ? m_buckling2 : m_buckling1; }
  virtual void SetBucklingLength(double length, int plane) { (plane ? m_buckling2 : m_buckling1) = length; }
  virtual double GetBucklingFactor(int plane) const { return GetBucklingLength(plane) / m_length; }
  virtual void SetBucklingFactor(double factor, int plane)
  {
    if (factor > 0)
      SetBucklingLength(factor * m_length, plane);
  }

  // 0 start, 1 end; null outside the current model's node array.
  TNode* GetEndNode(int i) const;
  TNode* GetRefNode() const;
  const T3DPoint& GetLocalAxis(int i) const { return m_axes[i]; }
  int GetPropertyNumber() const;
  // Sets the length and both buckling lengths: false for a zero length.
  bool ComputeLength();
  // Parameter links between the beam and its end nodes.
  void LinkNodes();
  void ComputeRotationMatrix();
  void GetRotationMatrix(double out[9]) const;
  int GetOrientationSign() const;
  // The six forces at x through the section: 1 when they cannot be had,
  // 256 without a section, else the section's stress at the point.
  virtual int VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value);
  // The section solid's vertices; null without a section or a solid.
  virtual const IBeamSolidVertices* GetSectionRegion() const;
  // One force component (5 "Taglio V1" .. 10 "Torsione") at x: for a load
  // case value and second are the same, for a combination or an envelope
  // value is the largest and second the smallest. 1 when given.
  virtual int GetComponentAt(const TElementValue& component, double x, double& value, double& second) const;
  // The largest (which 1) or smallest (which 0) stress of the component
  // over the section outline at x, with its point; the same codes.
  virtual int VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                                       double& value);
  // The largest (which 1) or smallest (which 0) value of a component along
  // the beam and its abscissa, from the current filter: 1 when given.
  virtual int GetComponentExtremes(const TElementValue& component, int which, double& value,
                                   double& position) const;
  // In the beam's local frame: the axis line, or with a shown component
  // its coloured axis and diagram; the local axes. Then the reference-node
  // line, labels, loads and attributes: 0 for a beam that is not drawn.
  int DrawBeam(TDoubleDC* dc, int mode, const CFemViewSetting* settings);
  // The nearest snap point of the asked kinds (1 ends, 2 mid-point, 8
  // crossings with the others, 0x10 foot of the perpendicular, 0x20 the
  // foot as the matrix shows it): its window distance, DBL_MAX for none.
  double SnapToBeam(const T3DPoint& cursor, const double* matrix, int kinds, const TEntityList* others,
                    double& best, T3DPoint& point, int& kind, IViewMapping* view) const;
  // Whether a window segment crosses the beam as the mapping shows it, and
  // the model point there.
  int CrossesWindowSegment(const T2DPoint& a, const T2DPoint& b,
                           const std::function<T2DPoint(const T3DPoint&)>& toWindow, T3DPoint* point) const;
  // The line from the middle of the end nodes to the reference node, in
  // display lengths.
  void DrawRefNodeLine(TDoubleDC* dc, const CFemViewSetting* settings) const;
  // The magnitude of the larger of the section's largest and smallest
  // stress of the component at x (the smallest on a tie); 0.
  int GetMaxAbsVerification(const std::string& component, double x, T2DPoint& point, double& out);
  // Twelve ints, 1 for a fixed freedom.
  void GetFixityFlags(int out[12]) const;
  void CopyFrom(const TBeam& other);
  // The beams of the super-beam this beam belongs to, in order; none for a
  // plain beam.
  virtual const std::vector<TBeam*>* GetSuperBeamMembers() const { return nullptr; }

  int m_startNode = -1;
  int m_endNode = -1;
  int m_refNode = -1;
  int m_releases = 0;
  int m_property = -1;
  double m_angle = 0.0;
  T2DPoint m_offsets;
  double m_buckling1 = 0.0;
  double m_buckling2 = 0.0;
  double m_length = 0.0;
  T3DPoint m_axes[3];
  double m_cosines[9] = {};

private:
  // The view's matrix takes on the frame: X axis 1, Y axis 2, the beam
  // from z 0 to its display length.
  void ApplyLocalFrame(TViewState* view) const;
  void DrawColouredAxis(TDoubleDC* dc, const SStationValues& values) const;
  void DrawDiagram(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                   int flags) const;
  // The axis coloured by the legend at each station.
  void DrawGradedLine(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                      const CFemViewSetting& settings) const;
  // One band per station from the axis out to its value, in the legend's
  // colour of the value.
  void DrawStationBands(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                        const CFemViewSetting& settings) const;
  void DrawSectionAtMid(TDoubleDC* dc, double z) const;
  // The section solid along the beam in the body's colour, or in two
  // halves of its two colours; the feature edges when the style asks.
  void DrawColouredSolid(TDoubleDC* dc, const SStationValues& values, const CFemViewSetting& settings) const;
  // The result solid coloured by the station values through the legend.
  void DrawResultSolid(TDoubleDC* dc, const TElementValue& component, const SStationValues& values,
                       const CFemViewSetting& settings) const;
  // Both solids there, drawable, and the style's solid mode.
  bool IsSolidMode(const CFemViewSetting* settings) const;
  // A force's largest and smallest value written where its diagram
  // reaches them.
  void DrawExtremeLabels(TDoubleDC* dc, const TElementValue& component, int flags,
                         const CFemViewSetting& settings) const;
  void DrawLocalAxes(TDoubleDC* dc, double z, const CFemViewSetting& settings) const;
  // The forces at x and the section: 1 without forces, 256 without a
  // section, else 0.
  int GetSectionAndForces(double x, double forces[6], TSection** section) const;
  // The end points in display lengths.
  void GetDisplayEndPoints(T3DPoint& p0, T3DPoint& p1) const;
};

// Removes every later record equal (exactly) to an earlier one, keeping
// order; the survivors go to `out` (which may be `records`). Their count.
int RemoveDuplicateRecords(TVector6* records, int count, TVector6* out);
// The same, the survivors in `out`, which is sized to them.
int RemoveDuplicateRecordsInto(TVector6* records, int count, std::vector<TVector6>& out);
