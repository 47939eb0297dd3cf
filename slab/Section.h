// The slab's cross-section: a top slab of thickness t over the domes with a
// wire mesh near each face. Its region is the outline of one dome module;
// the solver's plates take its equivalent plate thickness, and a one-metre
// strip of that plate gives the concrete and mesh stresses of a moment.
#pragma once

#include <memory>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "sections/Section.h"

class TOrvanaObject;
class TDuvraObject;
class TOrvnWireNet;

// The outline of one dome module: the top slab and the dome's top profile,
// mirrored, cut to the effective width when it is wider.
class TOrvnRegion : public TRegion {
  DECLARE_SERIAL(TOrvnRegion)
public:
  enum { kB, kS, kH, kR, kD1, kD2, kP, kN, kLimitWidth, kParameterCount };

  TOrvnRegion() = default;
  TOrvnRegion(const TOrvanaObject* dome, const TDuvraObject* duvra, double t, int flag);

  // Takes the parameters from dome model, secondary element and t and
  // builds the outline.
  void Set(const TOrvanaObject* dome, const TDuvraObject* duvra, double t, int flag = 0);
  void SetObjects(const TOrvanaObject* dome, const TDuvraObject* duvra);
  // Limits the effective width by x (0: no limit); true when an outline
  // results.
  bool SetLimitWidth(double x);

  int GetTypeCode() const override { return -1; }
  std::unique_ptr<TRegion> Clone() const override;
  std::string GetParameterName(int index) const override;
  std::string GetTypeName() const override { return "Orvana Section"; }
  int ComputeTorsionConstant() override;
  TPolygonArray* BuildOutline() override;
  // The top slab's thickness "t" beside the right edge, and with piers
  // their height and span; h is the text height (0: the default), c the
  // spacing in text heights.
  int DrawWithLabels(IDoubleDC& dc, int mode, double h, double c) override;
  // Total height, width, top-slab thickness and pier width.
  int GetSizes(double& height, double& width, double& top, double& pierWidth) const;

  double GetParameter(int index) const { return m_param[index]; }
  const std::vector<int>& GetPierIndexes() const { return m_pierIndexes; }

private:
  double m_param[kParameterCount] = {};
  const TOrvanaObject* m_dome = nullptr;
  const TDuvraObject* m_duvra = nullptr;
  std::vector<int> m_pierIndexes;
};

// One bar of a strip: position (m) and diameter (mm).
struct SOrvnStripBar {
  double x = 0;
  double y = 0;
  double diameter = 0;
};

// Finds the stress plane σ = a x + b y + c (concrete stress, Pa) of a
// rectangular strip with bars under an axial force N and a moment M about
// the horizontal axis (positive M compresses the top).
class IOrvnStrainPlaneSolver {
public:
  virtual ~IOrvnStrainPlaneSolver() = default;
  // 1 with the plane, 0 when the section has no answer.
  virtual int Solve(double width, double height, const std::vector<SOrvnStripBar>& bars, double modularRatio,
                    double axialForce, double moment, double (&plane)[3]) = 0;
};

// The elastic cracked section in pure bending: concrete takes no tension,
// every bar counts as modularRatio times its area. Answers 0 for an axial
// force, no bars or a neutral axis outside the strip.
class TOrvnCrackedStripSolver : public IOrvnStrainPlaneSolver {
public:
  int Solve(double width, double height, const std::vector<SOrvnStripBar>& bars, double modularRatio,
            double axialForce, double moment, double (&plane)[3]) override;

private:
  // The bars' depths, kept for the next strip: the envelopes ask for the
  // stresses of every point of the slab.
  std::vector<double> m_depths;
};

class TOrvnSection : public TSection {
public:
  // Thickest top slab the plate-thickness laws cover (m).
  static constexpr double kMaxLawThickness = 1.0;
  // Thinnest top slab the analysis takes (m). Slabs over domes are cast
  // 40 mm thick or more; a plate much thinner than that answers with
  // settlements of metres and a section that holds no mesh.
  static constexpr double kMinTopThickness = 0.03;
  // Bars and concrete of the strip: steel modulus over concrete modulus.
  static constexpr double kModularRatio = 15;

  explicit TOrvnSection(const TOrvanaObject* dome = nullptr, const TDuvraObject* duvra = nullptr);

  // The four dimensions only (thickness, plate thickness, covers).
  void CopyDimensions(const TOrvnSection& other);
  using TSection::Update;
  // Takes the dome model and secondary element of the area and the subgrade
  // modulus k (N/m³) of its soil; 1.
  int Update(const TOrvanaObject& dome, const TDuvraObject& duvra, double k);
  // Plate thickness = factor(t, k) × t from the tabulated laws; a top slab
  // thicker than the laws cover keeps t and answers 0.
  int SetPlateThickness(double k);
  // Stresses of a one-metre strip of the plate under the moment M (N·m/m,
  // positive compresses the top), Eurocode 2 only: s[0] and s[1] the
  // largest and smallest concrete compression (≤ 0), s[2] and s[3] the
  // largest and smallest bar stress, each with its point. 0 with all four 0
  // under another standard or without a solution.
  int ComputeStresses(int standardType, const TOrvnWireNet& top, const TOrvnWireNet& bottom, double moment,
                      double (&s)[4], T2DPoint (&points)[4], IOrvnStrainPlaneSolver& solver) const;
  TOrvnRegion* GetOrvnRegion() const { return static_cast<TOrvnRegion*>(GetRegion()); }

  double TopThickness = 0.05;   // t (m)
  double PlateThickness = 0.05; // equivalent plate thickness (m)
  double TopCover = 0.02;       // cover of the top mesh (m)
  double BottomCover = 0.01;    // cover of the bottom mesh (m)
};
