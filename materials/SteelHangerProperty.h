// Stirrup properties: catalogue elements that say which stirrup shapes lie
// in the stirrup zones of a section of one type and how many legs count in
// each direction, and their 21 catalogues, one per section type code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ExPolygon.h"
#include "foundation/Parameter.h"
#include "materials/Catalogue.h"
#include "materials/HangerDrawContext.h"
#include "materials/SteelRodProperty.h"

class TExpression;
class TRegion;
class TSection;

// The base of the objects a concrete section keeps as transverse
// reinforcement; the array that holds them deletes only those it owns.
class TTransvReinforcement : public TParameter {
public:
  virtual bool IsOwnedByArray() const { return false; }
  virtual void DrawSection(IHangerDrawContext&) {}
};

// One point of a stirrup path: two formula texts over the shape's
// variables.
struct TParametricPoint2D {
  std::string x;
  std::string y;
};

// Formula failures while shapes are placed: shown once, when the outermost
// scope ends, with the first failure's text (a damaged file would else
// raise one box per point).
class THangerFormulaFailures {
public:
  THangerFormulaFailures();
  ~THangerFormulaFailures();
  THangerFormulaFailures(const THangerFormulaFailures&) = delete;
  THangerFormulaFailures& operator=(const THangerFormulaFailures&) = delete;
  // Keeps the text when it is the first failure of the outermost scope.
  static void Note(const std::string& text);

private:
  THangerFormulaFailures* m_outer;
  std::string m_first;
};

// A stirrup shape of a property: formula points evaluated in a zone of a
// section (the path outline, whose length is the stirrup's, and the drawn
// outline with its ends set apart), with the hooks added.
class TShapeHanger : public TTransvReinforcement {
  DECLARE_DYNAMIC(TShapeHanger)
public:
  ~TShapeHanger() override = default;
  // Copies the shape into `target` (a new shape of this class when null)
  // and returns it: zone, rotation, hook type, formula lists and their
  // flags, then each class's own values. The placed outlines, their flags
  // and the label are not copied; a target of another class takes the
  // parts it shares with this one.
  virtual TShapeHanger* CopyTo(TShapeHanger* target) const;
  std::unique_ptr<TShapeHanger> Clone() const { return std::unique_ptr<TShapeHanger>(CopyTo(nullptr)); }
  // Legs parallel to the section width and to its depth.
  virtual void GetLegCounts(int& horizontal, int& vertical) const { horizontal = vertical = 0; }
  // Adds the shape to the flat list, each group closed by a null.
  virtual void CollectShapes(std::vector<TShapeHanger*>& flat)
  {
    flat.push_back(this);
    flat.push_back(nullptr);
  }
  // Zone, rotation, label and hook type; the derived class writes its own
  // data after them.
  void Serialize(CArchive& ar) override;

  // Fills the formula lists; with `withDefaults` the class's start values first.
  // 0 for a class without a path.
  virtual int BuildFormulas(bool withDefaults);
  // Evaluates both outlines in the shape's zone of the section and adds
  // the hooks; 0 (outlines unchanged) when the zone has no frame.
  virtual int PlaceOnSection(const TSection* section);
  // The shape's variables, registered in `expression` with this shape as
  // context.
  virtual void RegisterVariables(TExpression& expression);
  // A variable's value (lengths in metres) and kind (0 length, -1 number,
  // -2 count, -3 option); 0 for a name the class does not know.
  virtual double GetVariableValue(const std::string& name, int& kind) const;
  // Both formulas of the point with this shape's variables: false, and
  // `value` unchanged, unless both evaluate.
  bool EvaluatePointFormulas(const TParametricPoint2D& point, T2DPoint& value);
  int GetParameterValue(const std::string& name, double& value, int& flag) override;
  virtual void SetRotation(int k) { m_rotation = k; }
  virtual void SetFrameIndex(int zone) { m_zone = zone; }
  virtual int GetKind() const { return -1; }
  virtual std::string GetShapeName() const { return {}; }
  // Length of the path outline, arcs included (m).
  virtual double GetLength() const;
  // How many times the section must grow for the shape to fit (1 or 2).
  virtual double GetSectionFactor() const { return 1.0; }
  virtual int GetHookType() const { return m_hookType; }
  virtual void SetHookType(int type) { m_hookType = type; }
  // Bounds of the outline (or the drawn outline) turned by `angle` about the
  // origin, arcs included; 0 when the path is empty.
  virtual int GetBoundingRect(T2DRect& out, double angle, bool drawnPath) const;
  // Bounds of the path outline (0) or the drawn outline (1) times scale;
  // 0 when the outline is empty.
  int GetExtent(T2DRect& out, double scale, int which) const;
  virtual void DrawOutline(IHangerDrawContext& dc) const { dc.DrawContour(m_outline); }
  // Not detailed: the drawn outline as placed. Detailed: in the view's
  // reinforcement dimension style ("ARMATURE_1_25" without a view), the
  // drawn outline turned by `angle` (on the view's reinforcement layer when
  // given) and a dimension on each flagged segment longer than 0.03 m.
  virtual void Draw(IHangerDrawContext& dc, const IHangerViewSetting* view, bool detailed,
                    double angle) const;
  // Without a group only the drawn outline; else on the style's layer with
  // dimensions on the flagged segments longer than 0.03 m.
  virtual void DrawDetailed(IHangerDrawContext& dc, const THangerLayerStyle* style,
                            const THangerScheduleGroup* group, double scale) const;
  void DrawSection(IHangerDrawContext& dc) override { DrawOutline(dc); }

  void AddPathPoint(const std::string& x, const std::string& y) { m_path.push_back({x, y}); }
  void AddPathPoint2(const std::string& x, const std::string& y) { m_drawnPath.push_back({x, y}); }
  static void DeletePointArrays(std::vector<TParametricPoint2D>& points) { points.clear(); }
  // The drawn list becomes a copy of the path list.
  void RebuildPath() { m_drawnPath = m_path; }

  const std::vector<TParametricPoint2D>& GetPath() const { return m_path; }
  const std::vector<TParametricPoint2D>& GetDrawnPath() const { return m_drawnPath; }
  const TExPolygon2D& GetOutline() const { return m_outline; }
  const TExPolygon2D& GetDrawnOutline() const { return m_drawn; }
  const std::vector<std::uint8_t>& GetSegmentFlags() const { return m_segmentFlags; }
  const std::vector<std::uint8_t>& GetFormulaFlags() const { return m_formulaFlags; }
  TExPolygon2D& Outline() { return m_outline; }
  TExPolygon2D& DrawnOutline() { return m_drawn; }
  std::vector<std::uint8_t>& SegmentFlags() { return m_segmentFlags; }

  std::int32_t m_zone = 0;
  std::int32_t m_rotation = 0;
  std::int32_t m_hookType = 2;
  std::string m_text;

protected:
  // Own points and formula flags of a class (called by BuildFormulas after the
  // lists were emptied); false when the class has none.
  virtual bool BuildShapePath() { return false; }
  virtual void ResetValues() {}
  // Evaluates both lists with the frame's transform into the outlines.
  void PlaceInFrame(const T2DRect& frame, double angle, double bulge);
  void SetFormulaFlags(std::initializer_list<std::uint8_t> flags);
  static bool EvaluatePointFormulas(TExpression& e, const TParametricPoint2D& point, T2DPoint& value);

  std::vector<TParametricPoint2D> m_path;
  std::vector<TParametricPoint2D> m_drawnPath;
  std::vector<std::uint8_t> m_formulaFlags;
  std::vector<std::uint8_t> m_segmentFlags;
  TExPolygon2D m_outline;
  TExPolygon2D m_drawn;
};

// Union of the shapes' extents (which: 0 path, 1 drawn outline); 0 when
// a shape has none or there is no shape.
int GetShapesExtent(const std::vector<std::unique_ptr<TShapeHanger>>& shapes, T2DRect& out, double scale,
                    int which);

// Stirrup zones of a section type: 1 for types 1 and 3, 2 for 6, 7, 19 and
// 20, 3 for 5 and 10, 4 for 4, else 0.
int GetHangerZoneCount(int sectionType);
// 1 for the types whose legs are counted (1, 3, 6, 10, 19, 20); `zone`
// names the zone counted in the direction (0 horizontal, 2 vertical).
int IsHangerSectionSupported(int sectionType, int direction, int* zone);

// Makes the default shapes of a section type (code 6) once the shape
// classes exist: called with the property after its type, legs and zone
// flags are set. Without it code 6 leaves the shape list empty.
class TSteelHangerProperty;
using TDefaultHangerShapes = void (*)(TSteelHangerProperty& property, int sectionType);
void SetDefaultHangerShapes(TDefaultHangerShapes make);

class TSteelHangerProperty : public TCatElement {
  DECLARE_SERIAL(TSteelHangerProperty)
public:
  TSteelHangerProperty() = default;

  int Notify(int code, int a, std::intptr_t b) override;
  void Update() override {}
  void CopyValues(const TCatElement& other, int withLinks) override;
  int GetPageCount() const override { return 1; }
  std::string GetKindName() const override { return "Staffe"; }
  void Serialize(CArchive& ar) override;

  // Fills `out` with the zone's shapes in list order; the total count.
  int GetZoneShapes(int zone, std::vector<TShapeHanger*>& out) const;
  TShapeHanger* GetZoneShape(int zone, int i) const;
  // Replaces the zone's i-th shape (taking its zone and rotation) or
  // appends the shape to the zone; then recounts the legs.
  void ReplaceZoneShape(int zone, int i, std::unique_ptr<TShapeHanger> shape);
  // A zone switched to simple keeps only its first shape.
  void SetZoneComposite(int zone, std::uint8_t value);
  // Only a composite zone loses a shape.
  void RemoveZoneShape(int zone, TShapeHanger* shape);
  int CountLegs(int& horizontal, int& vertical, bool store);
  // Every shape lays itself out in the section: 1.
  int PlaceShapes(const TSection* section);
  // Places the shapes; when a shape needs a larger section, all the
  // region's dimensions grow by the rounded factor: 1, else 0.
  int EnlargeSectionToFit(TSection* section);
  // Union of the shapes' path extents; 0 when a shape has none.
  int GetBounds(T2DRect& out, double scale) const;
  // The schedule drawn into the measuring context; 0 without one.
  int GetScheduleExtent(THangerExtentContext* measuring, const THangerScheduleGroup* group, T2DRect& out,
                        const THangerLayerStyle* style, double scale,
                        const IHangerViewSetting* view = nullptr) const;
  // The shapes group by group with the mark and one line per group,
  // "1ø8/20 L=120" (spacing and length in centimetres). With a view the
  // shapes' dimensions take its reinforcement dimension style; without one
  // they keep the context's current style.
  void DrawSchedule(IHangerDrawContext& dc, const THangerScheduleGroup* group, const THangerLayerStyle* style,
                    double scale, const IHangerViewSetting* view = nullptr) const;
  const CRuntimeClass* GetPageClass(int index) const override;
  void AppendShape(std::unique_ptr<TShapeHanger> shape);
  void RebuildFlatList();

  const std::vector<std::unique_ptr<TShapeHanger>>& GetShapes() const { return m_shapes; }
  const std::vector<TShapeHanger*>& GetFlatList() const { return m_flat; }

  std::int16_t m_horizontalLegs = 0;
  std::int16_t m_verticalLegs = 0;
  std::int32_t m_sectionType = 0;
  std::vector<std::uint8_t> m_zoneFlags;

private:
  std::vector<std::unique_ptr<TShapeHanger>> m_shapes;
  std::vector<TShapeHanger*> m_flat;
};

CATALOGUE_ELEMENT_CLASS(TSteelHangerProperty)
using THangerPropertyCatalogue = CCatalogue<TSteelHangerProperty, 0>;

// Makes a multiple rectangular stirrup from its two numbers with its
// default path, once that class exists; without it the "_Multipla"
// default has no shape.
using TMultipleRectHangerMaker = std::unique_ptr<TShapeHanger> (*)(int first, int second);
void SetMultipleRectHangerMaker(TMultipleRectHangerMaker make);

// The stirrup page's class, which the windows register; GetPageClass(0)
// answers it (null until then).
void SetHangerPageClass(const CRuntimeClass* page);

// Fills the catalogues of the standard stirrups (section types 3, 6, 7,
// 19, 20, 1, 10). Flag 0 first empties all 21 catalogues; otherwise only
// empty catalogues of the table are filled. 1.
int BuildDefaultHangerCatalogues(int keepFilled);

// One line of the stirrup schedule, "1ø8/20 L=120": count, bar diameter,
// spacing and length in centimetres (lengths given in display units,
// `unitsPerMetre` of them to the metre). UTF-8.
std::string FormatHangerScheduleLine(int count, int diameter, double spacing, double length,
                                     double unitsPerMetre = 1.0);

// The catalogue of a section type (0-20), all 21 created on first use with
// their index as id; null for any other index.
THangerPropertyCatalogue* GetHangerPropertyCatalogue(int index);
// Count (21), then per catalogue its id and its data. Reading checks every
// id and reads into fresh catalogues: a damaged array changes nothing.
void SerializeHangerPropertyCatalogues(CArchive& ar);
void FreeHangerPropertyCatalogues();
// Whether the catalogue is one of the program's per section type (those
// freed by FreeHangerPropertyCatalogues are not); none is created.
bool IsHangerPropertyCatalogue(const void* catalogue);
