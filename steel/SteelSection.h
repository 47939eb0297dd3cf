// Steel cross-sections: a post-processing section on one parametric region
// with stress points, the shear centre with its polar moment and warping
// constant, a thin-walled mid-line model and torsion stresses. The shapes
// give these in closed form; where a closed form ignores part of the
// outline the section marks itself for a numerical integration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "materials/Catalogue.h"
#include "rcsection/ConcreteSection.h"

class TSectionStressHelper;

// One end of a plate of the mid-line model.
struct TMidlinePlateEnd {
  T2DPoint point;
  double thickness = 0;
  double junctionOffset = 0;
  double junctionValue = 0;
  int kind = -1; // 0 internal, 1 outstand, 2 lip
  int joined = 0;
};

struct TMidlinePlate {
  TMidlinePlateEnd ends[2];
  TMidlinePlate() = default;
  // joinedMask: bit 0 the start, bit 1 the end.
  TMidlinePlate(const T2DPoint& start, const T2DPoint& end, double thickness, int kind, int joinedMask,
                double offset1, double offset2, double value1, double value2);
};

// What a shape tells of the torsion shear stress at a point.
struct TTorsionStress {
  int kind = -1; // 0 open thin-walled, 1 closed
  double thickness = 0;
  double j = 0;
  double am = 0; // enclosed mid-line area (closed shapes)
  double tau = 0;
  T2DPoint direction{0, 0};
};

// Stress component names of the beam results.
namespace SteelStress {
inline constexpr const char* kTauV1 = "Tau V1";
inline constexpr const char* kTauV2 = "Tau V2";
inline constexpr const char* kSigmaM1 = "Sigma fles.1";
inline constexpr const char* kSigmaM2 = "Sigma fles.2";
inline constexpr const char* kSigmaN = "Sigma ass.";
inline constexpr const char* kSigmaNM = "Sigma p.f.";
inline constexpr const char* kTau1MT = "Tau1 (MT)";
inline constexpr const char* kTau2MT = "Tau2 (MT)";
inline constexpr const char* kVonMises = "Sigma VM";
inline constexpr const char* kTauMT = "Tau (MT)";
} // namespace SteelStress

// The record of a shear-stress cache entry: the point and the unit stresses.
struct TShearCacheEntry {
  double x, y, tauV1, tauV2;
};

class TSteelSection : public TPostSection {
  DECLARE_SERIAL(TSteelSection)
public:
  // Set while a closed form is approximate and an integration is pending.
  static constexpr int kIntegrationFlag = 0x80000;
  // Files from this geometry version on keep the flag as saved.
  static constexpr int kFlagKeptFrom = 0x071210;
  // Circles rebuild their stress points when read from older files.
  static constexpr int kCirclePointsFrom = 0x080102;
  // A governing wall thicker than this (metres) makes a section thick.
  static constexpr double kThickWall = 0.04;
  static constexpr double kEps = 1.1920928955078125e-7; // 2^-23

  TSteelSection();
  explicit TSteelSection(std::unique_ptr<TRegion> region);
  ~TSteelSection() override;

  void Serialize(CArchive& ar) override;
  void CopyValues(const TCatElement& other, int withLinks) override;
  const CRuntimeClass* GetPageClass(int index) const override;
  int GetPageCount() const override { return 1; }
  std::string GetKindName() const override { return "Sezione Acciaio"; }
  std::unique_ptr<TSection> Clone(TSection* target = nullptr) const override;
  void SetRegion(std::unique_ptr<TRegion> region) override;
  int SetArea(double v) override;
  int SetI11(double v) override;
  int SetI22(double v) override;
  int SetTorsionConstant(double v) override;
  int GetStressAtPoint(const std::string& quantity, const double* forces, const T2DPoint& point,
                       double& value) override;
  int GetExtremeStress(const std::string& quantity, const double* forces, bool largest, T2DPoint& point,
                       double& value) override;
  using TSection::Draw;
  void Draw(IDoubleDC& dc, double textHeight, double angle, int flags, const std::string& quantity = {},
            const double* forces = nullptr) override;
  // The stress diagram of the component under the forces.
  int DrawCheckResults(IDoubleDC& dc, const std::string& quantity, const double* forces, int flags) override;

  // The shapes' operations; the base answers for a generic outline.
  virtual int IsThick() const { return 0; }
  virtual int GetCategory() const { return 3; }
  virtual int SetDimensions(double d1, double d2, double d3, double d4, double d5, double d6);
  virtual int GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const;
  virtual int GetPerimeterStations(std::vector<T2DPoint>& points, std::vector<unsigned>& ends) const;
  virtual int GetMidlinePlates(std::vector<TMidlinePlate>& plates, double junctionValue) const;
  virtual double GetWebThickness() const { return 0.0; }
  virtual int NeedsIntegration() const { return 0; }
  virtual void BuildStressPoints();
  virtual int ComputeShearCentre();
  virtual void ComputePlasticModuli();
  // 0 done, 2 not handled here, 3 not a torsion component, 1 a point the
  // shape does not handle.
  virtual int GetTorsionStress(const std::string& quantity, double mt, const T2DPoint& point,
                               TTorsionStress& out, double j) const;

  // Asks (when told to) whether to integrate a flagged section numerically.
  int AskAndIntegrate(bool ask);
  // Replaces J and the shear-centre record by the solver's; 0 when the
  // analysis failed, leaving everything as it was.
  int IntegrateNumerically();
  double GetRadiusOfGyration(bool second) const;
  double GetSlenderness(int plane, double length, const double* factors) const;
  // Coefficients of every stress point prepared for the von Mises scan.
  int PrepareFastStress();
  TSectionStressHelper* GetStressHelper() const { return m_helper.get(); }
  // Stress diagram of a component: extremes marked, then the diagram.
  int DrawStressDiagram(IDoubleDC& dc, const std::string& quantity, const double* forces);

  bool IsIntegrationPending() const { return (m_attribute & kIntegrationFlag) != 0; }
  void SetIntegrationFlag(bool on);
  double GetXc() const { return m_xc; }
  double GetYc() const { return m_yc; }
  double GetIp() const { return m_ip; }
  double GetIw() const { return m_iw; }
  const std::vector<T2DPoint>& GetStressPoints() const { return m_stressPoints; }
  const std::vector<TShearCacheEntry>& GetShearCache() const { return m_shearCache; }

  // Drawing flag: 0 while a stress diagram draws.
  static int s_drawing;

protected:
  // Region dimension i (0..5) and the centroid in the shape's own frame.
  double P(int i) const;
  T2DPoint Ref() const;
  // Own-frame point to centroidal coordinates.
  T2DPoint Centroidal(double x, double y) const { return T2DPoint(x, y) - Ref(); }
  // Own frame of a turned outline (angle of the principal axes).
  T2DPoint ToOwn(const T2DPoint& p) const;
  // The region is of the shape's own type with at least this many vertices
  // in its first contour: else the shape answers as the base (a section
  // read from a damaged file, or made before its region is set).
  bool HasShape(int typeCode, int vertices) const;
  bool ThickerThanLimit(std::initializer_list<double> walls) const;
  void ClearShearCentre() { m_xc = m_yc = m_ip = m_iw = 0; }
  void SetShearCentre(double xc, double yc, double iw);
  void ClearStressPoints();
  // The vertices of the first outline contour as stress points.
  void AddFirstContourPoints();
  void AddPoint(double x, double y) { m_stressPoints.push_back(Centroidal(x, y)); }
  void AddLine(std::vector<T2DSegment>& lines, const T2DPoint& a, const T2DPoint& b, double minLength) const;
  void DropHelper();

  std::vector<T2DPoint> m_stressPoints;
  std::vector<TShearCacheEntry> m_shearCache;
  std::unique_ptr<TSectionStressHelper> m_helper;
  double m_xc = 0, m_yc = 0, m_ip = 0, m_iw = 0;
};

// What every shape answers itself.
#define STEEL_SHAPE_COMMON(name)                                                                             \
  DECLARE_SERIAL(name)                                                                                       \
public:                                                                                                      \
  name() = default;                                                                                          \
  explicit name(std::unique_ptr<TRegion> region) : TSteelSection(std::move(region)) {}                       \
  int IsThick() const override;                                                                              \
  int GetCategory() const override;                                                                          \
  void BuildStressPoints() override;                                                                         \
  int GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const override;             \
  int GetTorsionStress(const std::string& quantity, double mt, const T2DPoint& point, TTorsionStress& out,   \
                       double j) const override;

// And what the thin-walled shapes add.
#define STEEL_THIN_WALLED                                                                                    \
  double GetWebThickness() const override;                                                                   \
  int NeedsIntegration() const override;                                                                     \
  int GetMidlinePlates(std::vector<TMidlinePlate>& plates, double junctionValue) const override;

class TSteelCircularSolid : public TSteelSection {
  STEEL_SHAPE_COMMON(TSteelCircularSolid)
  int ComputeShearCentre() override;
};

class TSteelCircularHollow : public TSteelSection {
  STEEL_SHAPE_COMMON(TSteelCircularHollow)
  int ComputeShearCentre() override;
};

class TSteelRectSolid : public TSteelSection {
  STEEL_SHAPE_COMMON(TSteelRectSolid)
};

class TSteelRectHollow : public TSteelSection {
  STEEL_SHAPE_COMMON(TSteelRectHollow)
  STEEL_THIN_WALLED
};

#define STEEL_OPEN_SHAPE(name)                                                                               \
  class name : public TSteelSection {                                                                        \
    STEEL_SHAPE_COMMON(name)                                                                                 \
    STEEL_THIN_WALLED                                                                                        \
    int ComputeShearCentre() override;                                                                       \
  };

STEEL_OPEN_SHAPE(TSteelLSection)
STEEL_OPEN_SHAPE(TSteelLipChannel)
STEEL_OPEN_SHAPE(TSteelTopHatChannel)
STEEL_OPEN_SHAPE(TSteelISection)
STEEL_OPEN_SHAPE(TSteelTSection)
STEEL_OPEN_SHAPE(TSteelZSection)
#undef STEEL_OPEN_SHAPE
#undef STEEL_THIN_WALLED
#undef STEEL_SHAPE_COMMON

CATALOGUE_ELEMENT_CLASS(TSteelSection)

// A region of a steel shape type code with its default dimensions; null for
// any other code.
std::unique_ptr<TRegion> CreateDefaultSteelRegion(int code);
// A steel section of the class that serves the region's type code.
std::unique_ptr<TSteelSection> CreateSteelSection(std::unique_ptr<TRegion> region);

// The page class of the steel sections (the steel-section catalogue page),
// set by the window library; none until then.
void SetSteelSectionPageClass(const CRuntimeClass* page);

CATALOGUE_ELEMENT_CLASS(TSection)

// The program's catalogue of plain sections.
CCatalogue<TSection>& GetPlainSectionCatalogue();

// The program's steel-section catalogue.
CCatalogue<TSteelSection>& GetSteelSectionCatalogue();

// Puts the steel classes in class manager 4 and the steel map of the
// section-class registry, and installs the stress evaluator.
void RegisterSteelSectionClasses();
