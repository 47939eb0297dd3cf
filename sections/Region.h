// Parametric cross-section regions: up to six named dimensions, an optional
// composition that doubles or quadruples the profile, the outline as plane
// contours, and the 19-entry section-property record computed from it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ExPolygon.h"
#include "foundation/Parameter.h"
#include "foundation/Polygon.h"
#include "foundation/SectionProps.h"

class IDoubleDC;
class TDoubleDC;

// Region type codes.
enum {
  REGION_NONSTANDARD = -1,
  REGION_CIRCULAR_SOLID = 1,
  REGION_CIRCULAR_HOLLOW = 2,
  REGION_RECT_SOLID = 3,
  REGION_RECT_HOLLOW = 4,
  REGION_C = 5,
  REGION_SIMPLE_T = 6,
  REGION_L = 7,
  REGION_LIP_CHANNEL = 8,
  REGION_TOP_HAT = 9,
  REGION_I = 10,
  REGION_T = 11,
  REGION_Z = 12,
  REGION_CRUCIFORM = 13,
  REGION_GENERIC = 14,
  REGION_TRAPEZOID_SOLID = 15,
  REGION_TRAPEZOID_HOLLOW = 16,
  REGION_TRIANGLE_SOLID = 17,
  REGION_TRIANGLE_HOLLOW = 18,
  REGION_RECT_L_LEFT = 19,
  REGION_RECT_L_RIGHT = 20,
};

// Draws one linear dimension for the region drawings. By default the
// drawing helpers' dimension on a window context, the plain dimension line
// and value text on any other; null: always the plain form.
class IRegionDimensionDrawer {
public:
  enum Orientation { kHorizontal = 1, kVertical = 2, kAligned = 4 };
  virtual ~IRegionDimensionDrawer() = default;
  // through: the point the dimension line passes through (horizontal and
  // vertical); for aligned dimensions offset is the signed distance of the
  // line, positive to the left of p1 -> p2. text empty: the measured length
  // printed with format.
  virtual void DrawLinearDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                                   const T2DPoint& through, double offset, double textHeight,
                                   const std::string& text, const std::string& format) = 0;
};

class TQuoteStyle;

// A planar frame mapping shape points into a drawing:
// (x, y) -> (m0 x + m1 y + m2, m3 x + m4 y + m5).
struct TRegionQuoteFrame {
  double m[6] = {1, 0, 0, 0, 1, 0};
  T2DPoint Map(const T2DPoint& p) const
  {
    return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
  }
};

class TRegion : public TParameter {
  DECLARE_SERIAL(TRegion)
public:
  TRegion();
  ~TRegion() override;

  // Class-wide switches of the property computation.
  static int s_centreOnCentroid;
  static int s_alignToPrincipalAxes;
  static int s_rebuildOnLoad;
  static int s_circleSegments;
  static double s_axisLabelSize;
  // When not -1, the number of decimals of every region label.
  static int s_dimensionDecimals;
  // Text height of dimensions when a caller passes 0 and the context has
  // no view to size them by.
  static double s_defaultDimensionTextHeight;
  // Text height of labels asked with height 0: the drawings' default
  // dimension text size, in pixels of the context's view.
  static double DefaultLabelHeight(IDoubleDC& dc);
  static IRegionDimensionDrawer* s_dimensionDrawer;

  void Serialize(CArchive& ar) override;

  int GetParameterNames(std::vector<std::string>& names) override;
  int GetParameterValue(const std::string& name, double& value, int& flag) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;

  // Accessors.
  TPolygonArray* GetOutline();
  const TSectionProps& GetPropertyBlock() const { return m_props; }
  // The principal-axis angle of the record, for an outline turned by its
  // owner.
  void SetPrincipalAxisAngle(double angle) { m_props[TSectionProps::Angle] = angle; }
  // Plastic moduli that an owner knows in closed form (circles).
  void SetPlasticModuli(double w1, double w2)
  {
    m_props[TSectionProps::Extra1] = w1;
    m_props[TSectionProps::Extra2] = w2;
  }
  double GetDimension(int index) const;
  const T2DPoint& GetOutlineVertex(int i, int j) const;
  T2DPoint GetScaledVertex(int i, int j) const;
  double GetArea() const { return m_props[TSectionProps::Area]; }
  double GetI11() const { return m_props[TSectionProps::I1]; }
  double GetI22() const { return m_props[TSectionProps::I2]; }
  double GetTorsionConstant() const { return m_props[TSectionProps::Torsion]; }
  double GetPrincipalAngle() const { return m_props[TSectionProps::Rotation]; }
  int GetCompositionType() const { return m_composition; }
  double GetCompositionD1() const { return m_d1; }
  double GetCompositionD2() const { return m_d2; }
  const TExArrayPolygon2D& GetContourSet() const { return m_contourSet; }
  int SetComposition(int type, double d1, double d2);
  int GetCutData(int axis, const T2DPoint& point, const T2DPoint& direction, double& moment, double& chord);

  virtual TPolygonArray* GetPolygonArray();
  virtual int GetDimensionArray(double* values, int size) const;
  virtual int GetTypeCode() const { return REGION_NONSTANDARD; }
  virtual int GetShapeClass() const { return -1; }
  virtual std::unique_ptr<TRegion> Clone() const;
  virtual T2DPoint GetReferencePoint() const;
  virtual int IsPointInside(const T2DPoint& point);
  virtual int GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction);
  virtual int GetShearData(int axis, const T2DPoint& point, double& moment, double& chord,
                           T2DPoint& direction);
  virtual std::string GetParameterName(int index) const;
  virtual std::string GetTypeName() const;
  std::string GetDimensionCaption(int index) const;
  virtual int ComputeProperties();
  virtual int ComputeTorsionConstant() { return 0; }
  virtual TPolygonArray* BuildOutline() { return nullptr; }
  int ScaleTorsionConstant();
  virtual int SetDimensions(double p1, double p2, double p3, double p4, double p5, double p6);
  virtual int IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const;

  // Drawing.
  T2DRect GetBoundingRect();
  static int GetLabelDecimals();
  void DrawOutline(IDoubleDC& dc);
  void Draw(IDoubleDC& dc) { DrawOutline(dc); }
  // Dimension rows left and below the box (the unset box: the region's
  // bounding rectangle). The base draws the automatic chains of the
  // outline mapped by the frame and ignores the box, mode and style; the
  // shapes' rows need a TDoubleDC and a quote style (null: the context's
  // current one).
  virtual int DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int mode, TQuoteStyle* style,
                             const TRegionQuoteFrame* frame);
  int DrawWithQuotes(IDoubleDC& dc);
  virtual int DrawWithLabels(IDoubleDC& dc, int mode, double textHeight, double spacing);
  void DrawInertiaEllipse(IDoubleDC& dc, const TSectionProps* record = nullptr) const;
  void DrawPrincipalAxes(IDoubleDC& dc, const std::string& label1, const std::string& label2,
                         double sizeFactor, const TSectionProps* record = nullptr) const;
  // One dimension through the dimension drawer (see IRegionDimensionDrawer).
  void DrawDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, int orientation,
                     const T2DPoint& through, double offset, double textHeight, const std::string& text,
                     const std::string& format) const;
  // One dimension of an automatic chain, aligned with its points.
  void DrawChainDimension(IDoubleDC& dc, const T2DPoint& p1, const T2DPoint& p2, double offset,
                          double textHeight, const std::string& format) const;

protected:
  // The context, style, row step and box of the shapes' dimension rows;
  // false when the context or the style is missing.
  struct QuoteRows {
    TDoubleDC* dc = nullptr;
    TQuoteStyle* style = nullptr;
    T2DRect box;
    double step = 0;
    TRegionQuoteFrame frame;
    // The dimension p1-p2 (shape points) on row 1 or 2.
    void Quote(const T2DPoint& p1, const T2DPoint& p2, int row) const;
  };
  bool BeginQuoteRows(IDoubleDC& dc, const T2DRect& box, TQuoteStyle* style, const TRegionQuoteFrame* frame,
                      QuoteRows& rows);
  // Name of a dimension and its position p1..p6 (0..5).
  struct ParameterSlot {
    const char* name;
    int index;
  };
  // The shape's names in the order GetParameterNames lists them.
  virtual std::vector<ParameterSlot> ParameterSlots() const { return {}; }

  // Replaces the outline by the contours given, then computes the
  // properties and the torsion constant.
  TPolygonArray* SetOutline(TPolygonArray contours);
  // The region form with the outline rebuilt from the dimensions on load.
  void SerializeRebuilding(CArchive& ar);
  // Applies what the region form read: rebuilds from the dimensions or
  // keeps the contours read (after CleanLoadedContours).
  void LoadRead(TPolygonArray contours, const double* p, int composition, double d1, double d2);
  virtual void CleanLoadedContours(TPolygonArray&) {}
  // Where two walls meet: the first wall's thickness and direction when
  // firstGoverns, else the second's; the other thickness goes second.
  static void Junction(bool firstGoverns, double ta, const T2DPoint& da, double tb, const T2DPoint& db,
                       double& t1, double& t2, T2DPoint& direction)
  {
    t1 = firstGoverns ? ta : tb;
    t2 = firstGoverns ? tb : ta;
    direction = firstGoverns ? da : db;
  }
  // names[index]; an index outside 0..5 is a programming error.
  static std::string NameFromList(const char* const (&names)[6], int index);
  // Base validity: p1 > 0, the others >= 0, all finite.
  static bool BaseValid(double p1, double p2, double p3, double p4, double p5, double p6);
  // Copies the region's own data into a fresh object of the same class.
  void CopyInto(TRegion& target) const;
  // Construction coordinates of a local point.
  T2DPoint ToConstruction(const T2DPoint& local) const;

  double m_p[6] = {};
  int m_composition = 0;
  double m_d1 = 0.0;
  double m_d2 = 0.0;
  std::unique_ptr<TPolygonArray> m_outline;
  TSectionProps m_props;
  TExArrayPolygon2D m_contourSet;
  // The outline already holds the copies of its composition.
  bool m_composed = false;
  // The composition changed since the outline was built.
  bool m_outlineStale = false;

private:
  void AddCompositionCopies();
};

// Shape type names and dimension captions per language.
class TRegionNames {
public:
  static TRegionNames& Instance();
  std::string GetTypeName(int code) const;
  std::string GetCaption(int code, int index) const;
  int GetLanguage() const { return m_language; }
  int GetLanguageIndex(const std::string& name) const;

private:
  TRegionNames();
  std::map<std::string, int> m_languages;
  int m_language = 0;
  std::vector<std::map<int, std::string>> m_names;
  std::vector<std::map<int, std::vector<std::string>>> m_captions;
};

// The chains of automatic dimensions along the four sides of an outline.
class TRegionQuoteChains {
public:
  void Init(const TPolygonArray* outline) { m_source = outline; }
  int Build(const T2DPoint& d);
  void Draw(IDoubleDC& dc, const TRegion& region) const;
  // 0 bottom, 1 right, 2 top, 3 left; world coordinates after Build.
  const std::vector<T2DPoint>& Chain(int side) const { return m_chains[side]; }

private:
  T2DPoint ToWorld(const T2DPoint& p) const;
  const TPolygonArray* m_source = nullptr;
  T2DPoint m_d{1, 0};
  T2DRect m_box;
  std::vector<T2DPoint> m_chains[4];
};
