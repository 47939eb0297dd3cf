// The section base: a catalogue element that owns one region, keeps its own
// property record whose positive entries override the region's, answers
// stress queries and draws itself.
#pragma once

#include <memory>
#include <string>

#include "foundation/CatElement.h"
#include "sections/Region.h"

class TViewState;

class TSection;

// Stresses at points of a section (the steel sections' stress helper).
class ISectionStressEvaluator {
public:
  virtual ~ISectionStressEvaluator() = default;
  // 0 with the value, or a non-zero result code.
  virtual int GetStress(const TSection& section, const std::string& quantity, const double* forces,
                        const T2DPoint& point, double& value) = 0;
};

// The vertices of a beam solid built over length 1: x and y lie in the
// section plane, z is the relative abscissa (0 start, 1 end). Beam solids
// give them to the readers that mark a beam's verification over its solid.
class IBeamSolidVertices {
public:
  virtual ~IBeamSolidVertices() = default;
  virtual int GetVertexCount() const = 0;
  virtual T3DPoint GetVertex(int i) const = 0;
};

// Builds the beam solid of a region extruded over a length (the finite-
// element model's beam solid).
using TBeamSolidBuilder = std::unique_ptr<CObject> (*)(const TRegion& region, double length, int segments,
                                                       bool refine);

enum {
  SECTION_DRAW_ELLIPSE = 0x1,
  SECTION_DRAW_LABELS = 0x2,
  SECTION_DRAW_NAMES_VALUES = 0x4,
  SECTION_DRAW_NAMES = 0x8,
  SECTION_DRAW_CHECK_RESULTS = 0x10,
  SECTION_DRAW_AXES = 0x200,
};

class TSection : public TCatElement {
  DECLARE_SERIAL(TSection)
public:
  static constexpr const char* kVonMises = "Sigma VM";
  static constexpr const char* kAxialStress = "Sigma ass.";
  static constexpr int kRefinedSegments = 4;
  static ISectionStressEvaluator* s_stressEvaluator;
  static TBeamSolidBuilder s_solidBuilder;

  TSection();
  explicit TSection(std::unique_ptr<TRegion> region);
  ~TSection() override;

  void Serialize(CArchive& ar) override;
  void CopyValues(const TCatElement& other, int withLinks) override;
  std::string GetKindName() const override { return "Sezione"; }
  int GetPageCount() const override { return 1; }
  // The plain sections' page; classes derived from this one name their
  // own pages.
  const CRuntimeClass* GetPageClass(int index) const override;

  virtual std::unique_ptr<TSection> Clone(TSection* target = nullptr) const;
  virtual void SetRegion(std::unique_ptr<TRegion> region);
  TRegion* GetRegion() const { return m_region.get(); }
  const TSectionProps& GetStoredRecord() const { return m_record; }

  virtual int SetArea(double v) { return SetEntry(TSectionProps::Area, v); }
  virtual int SetI11(double v) { return SetEntry(TSectionProps::I1, v); }
  virtual int SetI22(double v) { return SetEntry(TSectionProps::I2, v); }
  virtual int SetTorsionConstant(double v) { return SetEntry(TSectionProps::Torsion, v); }
  virtual int SetEntry15(double v) { return SetEntry(TSectionProps::Extra1, v); }
  virtual int SetEntry16(double v) { return SetEntry(TSectionProps::Extra2, v); }
  // Any sign: the angle is not a size.
  void SetPrincipalAxisAngle(double angle) { m_record[TSectionProps::Angle] = angle; }

  double GetArea() const { return GetOverridden(TSectionProps::Area, -1); }
  double GetI11() const { return GetOverridden(TSectionProps::I1, -1); }
  double GetI22() const { return GetOverridden(TSectionProps::I2, -1); }
  double GetTorsionConstant() const { return GetOverridden(TSectionProps::Torsion, -1); }
  double GetEntry15() const { return GetOverridden(TSectionProps::Extra1, 0); }
  double GetEntry16() const { return GetOverridden(TSectionProps::Extra2, 0); }
  double GetPrincipalAngle() const { return m_region->GetPropertyBlock()[TSectionProps::Rotation]; }

  double GetElasticModulus1(double* top = nullptr, double* bottom = nullptr) const;
  double GetElasticModulus2(double* top = nullptr, double* bottom = nullptr) const;

  virtual int GetShearDataX(const T2DPoint& point, double& moment, double& chord, T2DPoint& direction);
  virtual int GetShearDataY(const T2DPoint& point, double& moment, double& chord, T2DPoint& direction);
  virtual int GetStressAtPoint(const std::string& quantity, const double* forces, const T2DPoint& point,
                               double& value);
  virtual int GetExtremeStress(const std::string& quantity, const double* forces, bool largest, T2DPoint& point,
                               double& value);
  virtual int HandleQuery(int, int, int, int, int, int, int) { return 2; }
  // The box of the first contour's vertices in the frame of the line
  // (start, direction); corners in world coordinates when asked for.
  virtual T2DRect GetBoundsAlong(const T2DPoint& start = {0, 0}, const T2DPoint& direction = {1, 0},
                                 T2DPoint* first = nullptr, T2DPoint* second = nullptr) const;
  // The angle (radians) turns the drawing about the section's origin; it
  // needs a window context, whose matrix carries the turn.
  virtual void Draw(IDoubleDC& dc, double textHeight, double angle, int flags, const std::string& quantity = {},
                    const double* forces = nullptr);
  void Draw(IDoubleDC& dc, double textHeight, int flags) { Draw(dc, textHeight, 0.0, flags); }
  // Sections with design data draw their verification over the outline.
  virtual int DrawCheckResults(IDoubleDC&, const std::string&, const double*, int) { return 0; }
  virtual void DrawRegion(IDoubleDC& dc);
  int BuildSolids();
  const CObject* GetSolid(bool refined) const { return refined ? m_refinedSolid.get() : m_plainSolid.get(); }

private:
  int SetEntry(int entry, double v);
  double GetOverridden(int entry, double none) const;
  double GetElasticModulus(bool first, double* top, double* bottom) const;
  void DrawParts(IDoubleDC& dc, double textHeight, int flags, const std::string& quantity, const double* forces);

protected:
  // Turns a window context's view by an angle (radians) about z for as long
  // as it lives; on other contexts it does nothing.
  class TViewTurn {
  public:
    TViewTurn(IDoubleDC& dc, double angle);
    ~TViewTurn();
    TViewTurn(const TViewTurn&) = delete;
    TViewTurn& operator=(const TViewTurn&) = delete;

  private:
    TViewState* m_view = nullptr;
  };

  TSectionProps m_record;
  std::unique_ptr<TRegion> m_region;
  std::unique_ptr<CObject> m_refinedSolid;
  std::unique_ptr<CObject> m_plainSolid;
};

// The page class of plain sections (the section property page), set by
// the window library; none until then.
void SetSectionPageClass(const CRuntimeClass* page);

// Enlarges a section's bounding rectangle for the section pages' views.
void InflateSectionViewRect(T2DRect& rect);
