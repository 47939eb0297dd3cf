// Concrete cross-sections: a section with its bars, stirrup data and cover;
// the post-processing section that first offers stress queries to the
// checker of the active design code; the checker base and its scope.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "materials/SteelCover.h"
#include "rcsection/BeamServices.h"
#include "rcsection/RodPosition.h"
#include "sections/Section.h"

class CArchive;
class TConcreteSection;
class TExpression;
class TRodPoserType;

// One stirrup group's data: 24 bytes in files (bytes 6-7 unused, written 0).
struct SStirrupData {
  std::int32_t defined = 0;
  std::int16_t groupCode = 0;
  double groupValue = 0.0;
  std::int32_t regionType = -1;
  std::int32_t catalogueIndex = -1;
};
static constexpr int kStirrupDataBytes = 24;

// A local cover (SLocalCover, with the cover polygons that read it): 12
// bytes in files.
static constexpr int kLocalCoverBytes = 12;

// Count (the class library's count form), then the records field by field.
// A count larger than the bytes left, or a short record, refuses the read
// and leaves the array as it was.
void SerializeStirrupData(CArchive& ar, std::vector<SStirrupData>& data);
void SerializeLocalCovers(CArchive& ar, std::vector<SLocalCover>& covers);

// The base of the section checkers that design codes supply.
class TExtSectionData : public CObject {
public:
  ~TExtSectionData() override = default;
  // Stores the object and data when given, the section always.
  virtual void Init(void* object, TConcreteSection* section, void* data);
  virtual void Reset();
  void Attach(void* object, TConcreteSection* section, void* data) { Init(object, section, data); }
  void Detach() { Reset(); }
  virtual void Notify(int) {}
  virtual void DrawResults(IDoubleDC&, const std::string&, int, int) {}
  // 2: not handled, the section answers itself.
  virtual int GetStressAtPoint(const std::string&, const double*, const T2DPoint&, double&) { return 2; }
  virtual int GetExtremeStress(const std::string&, const double*, bool, T2DPoint&, double&) { return 2; }
  // The section's two resisting moments about the design axis (mode -1:
  // the beam's section angle), and its two shear resistances; 0 when the
  // checker cannot give them.
  virtual int GetResistingMoments(double* positive, double* negative, int mode)
  {
    *positive = *negative = 0;
    (void)mode;
    return 0;
  }
  virtual int CombineShearPairs(double* p, double* q)
  {
    *p = *q = 0;
    return 0;
  }
  // The check of one force record (six doubles): two tested values and the
  // limits they are measured against; 0 when the record cannot be checked.
  virtual int GetExtremeValues(const double* forces, double* s1, double* s2, double* l1, double* l2)
  {
    (void)forces;
    *s1 = *s2 = *l1 = *l2 = 0;
    return 0;
  }

  void* GetObject() const { return m_object; }
  TConcreteSection* GetSection() const { return m_section; }
  void* GetData() const { return m_data; }

protected:
  void* m_object = nullptr;
  void* m_data = nullptr;
  TConcreteSection* m_section = nullptr;
  int m_index = -1;
};

// Where a post-processing section finds the checker of the active design
// code; none set (the slab program has no model): no checker.
using TSectionCheckerSource = TExtSectionData* (*)(TConcreteSection& section);
void SetSectionCheckerSource(TSectionCheckerSource source);

void SetCurrentChecker(TExtSectionData* checker);
// 1 when the nesting count reached 0.
int ReleaseCurrentChecker();
TExtSectionData* GetCurrentChecker();
int GetCheckerNesting();

// Makes the section's checker current for its lifetime. Without a checker
// it does nothing and the section answers its queries itself.
class TDesignCodeScope {
public:
  TDesignCodeScope(TConcreteSection* section, void* beam, void* data);
  ~TDesignCodeScope();
  TDesignCodeScope(const TDesignCodeScope&) = delete;
  TDesignCodeScope& operator=(const TDesignCodeScope&) = delete;
  TExtSectionData* GetChecker() const { return m_checker; }

private:
  TExtSectionData* m_checker = nullptr;
};

class TPostSection : public TSection {
  DECLARE_SERIAL(TPostSection)
public:
  TPostSection() = default;
  explicit TPostSection(std::unique_ptr<TRegion> region) : TSection(std::move(region)) {}

  int GetStressAtPoint(const std::string& quantity, const double* forces, const T2DPoint& point,
                       double& value) override;
  int GetExtremeStress(const std::string& quantity, const double* forces, bool largest, T2DPoint& point,
                       double& value) override;
  virtual TExtSectionData* GetSectionChecker();
  // The current checker's resisting moments and shear resistances; 0 with
  // both values 0 without one.
  int QueryChecker(double* a, double* b, int mode);
  int QueryCheckerPair(double* a, double* b);
};

// Draw flags of a concrete section beyond those of the section base.
enum {
  CONCRETE_DRAW_OUTLINE = 0x1,
  CONCRETE_DRAW_CHECK = 0x10,
  CONCRETE_DRAW_BARS = 0x10000,
  CONCRETE_DRAW_FILLED_BARS = 0x100000,
  CONCRETE_DRAW_STIRRUPS = 0x1000000,
};

// Position codes.
enum {
  ROD_POS_FLAG = 0x8000,
  ROD_POS_TOP = 0x8000,
  ROD_POS_BOTTOM = 0x8001,
  ROD_POS_RIGHT = 0x8002,
  ROD_POS_LEFT = 0x8003,
  ROD_POS_CORNER = 0x8004,
  ROD_POS_DIR_X = 0x8005,
  ROD_POS_DIR_OTHER = 0x8006,
  ROD_POS_WALL = 0x8007,
  ROD_POS_BOTTOM_EDGE = 0x8008,
};

class TConcreteSection : public TPostSection {
  DECLARE_SERIAL(TConcreteSection)
public:
  static constexpr const char* kCheckQuantity = "Sigma p.f.";
  // Shows every section's stirrups.
  static bool s_showStirrups;

  TConcreteSection();
  explicit TConcreteSection(std::unique_ptr<TRegion> region);
  ~TConcreteSection() override;

  void CopyValues(const TCatElement&, int) override {}
  // Copies the section part only: bars, stirrups and cover stay behind.
  std::unique_ptr<TSection> Clone(TSection* target = nullptr) const override;
  using TSection::Draw;
  // The last argument enables the verification drawing when it is given.
  void Draw(IDoubleDC& dc, double textHeight, double rotation, int flags, const std::string& quantity = {},
            const double* enable = nullptr) override;
  virtual void DrawOutline(IDoubleDC& dc) { DrawRegion(dc); }
  int DrawCheckResults(IDoubleDC& dc, const std::string& quantity, const double* enable, int flags) override;

  virtual int GetLayoutOption(int, int, int, int) { return 0; }
  virtual int SetRegionDimensions(double p1, double p2, double p3, double p4, double p5, double p6);

  // Side-aware bar positions (the shapes answer for their outline).
  virtual int GetSpecialRows(std::vector<int>& list, const IConcreteSectionBeam* beam = nullptr);
  virtual int GetRowEdge(int row, const SSectionSideMap* map);
  virtual int GetRowOfPosition(int position, const IConcreteSectionBeam* beam);
  virtual int RedirectRow(int row, int& out);
  virtual int IsSymmetricLayout(const TRodPoserType& layout);
  virtual int GetRowGuides(const TPolygon2D& outline, std::vector<T2DSegment>& segments,
                           std::vector<int>& flags);
  virtual int GetSubRows(int row, std::vector<int>& list);
  virtual int RegisterShapeVariables(TExpression& expression, TSteelCover& cover);

  // Names the shapes' callers use.
  int GetPositionCodes(std::vector<int>& list, const IConcreteSectionBeam* beam = nullptr)
  {
    return GetSpecialRows(list, beam);
  }
  int GetPositionRow(int code, const SSectionSideMap* map) { return GetRowEdge(code, map); }
  int GetRowFace(int row, const IConcreteSectionBeam* beam) { return GetRowOfPosition(row, beam); }
  int GetAliasRow(int row, int& out) { return RedirectRow(row, out); }
  int GetMainBarLines(const TPolygon2D& outline, std::vector<T2DSegment>& segments, std::vector<int>& faces)
  {
    return GetRowGuides(outline, segments, faces);
  }
  int ExpandPosition(int code, std::vector<int>& list) { return GetSubRows(code, list); }
  int DefineLayoutVariables(TExpression& expression, TSteelCover& cover)
  {
    return RegisterShapeVariables(expression, cover);
  }
  // The names the bar placement uses: the row of a side code (codes below
  // 0x8000 are rows already), a special row answered by another, the codes
  // a code stands for, and the formula variables of the layout.
  int GetPoserRow(int code, const SSectionSideMap* map) { return GetPositionRow(code, map); }
  bool RedirectPoserRow(int row, int& out) { return GetAliasRow(row, out) != 0; }
  bool ExpandPoserRow(int code, std::vector<int>& list) { return ExpandPosition(code, list) != 0; }
  int FillPoserVariables(TExpression& expression, TSteelCover& cover)
  {
    return DefineLayoutVariables(expression, cover);
  }

  TRodArray& GetRodPositionArray() { return m_rods; }
  const TRodArray& GetRodPositionArray() const { return m_rods; }
  std::vector<SStirrupData>& GetStirrupData() { return m_stirrupData; }
  const std::vector<IStirrupGroup*>& GetStirrupGroups() const { return m_groups; }
  TArrayTransvReinf& GetTransverseReinforcement() { return m_transverse; }
  TSteelCover* GetCover() const { return m_cover.get(); }
  void SetCover(std::unique_ptr<TSteelCover> cover);

  int BuildTransverseReinforcement(const std::vector<IStirrupGroup*>& groups);
  int RebuildTransverseReinforcement();
  // The bars of a row (or the corner bars for ROD_POS_CORNER); always 1.
  int GetRodPositions(int row, TRodArray& out, int flag, const IConcreteSectionBeam* beam);
  TSteelRodProperty* GetCatalogueItem(int i) const;
  // Bounding box of the bars in the frame of the line (origin, direction);
  // 0 without bars.
  int GetRodBounds(const T2DSegment* line, T2DPoint* corner1, T2DPoint* corner2, T2DRect& rect) const;
  int GetBarFrameBounds(const T2DSegment* line, T2DPoint* corner1, T2DPoint* corner2, T2DRect& rect) const
  {
    return GetRodBounds(line, corner1, corner2, rect);
  }
  int GetRodCover(const SRodPosition& rod, const T2DPoint& direction, int flag,
                  const IConcreteSectionBeam* beam, double& out);
  double GetSlenderness(int flag, const IConcreteSectionBeam& beam) const;

  int GetRegionType() const { return GetRegion() ? GetRegion()->GetTypeCode() : -1; }

protected:
  // The row of a bar record (high 16 bits) and its index in the row.
  static int RodRow(const SRodPosition& rod) { return rod.rowCode < 0 ? -1 : (rod.rowCode >> 16) & 0xFFFF; }
  static int RodIndex(const SRodPosition& rod) { return rod.rowCode < 0 ? -1 : rod.rowCode & 0xFFFF; }
  template <class T> std::unique_ptr<TSection> CloneAs(TSection* target) const
  {
    std::unique_ptr<TSection> made;
    if (!target) {
      made = std::make_unique<T>();
      target = made.get();
    }
    TSection::Clone(target);
    return made;
  }

private:
  TSectionProps m_extra1;
  TSectionProps m_extra2;
  std::unique_ptr<TSteelCover> m_cover;
  TRodArray m_rods;
  std::vector<IStirrupGroup*> m_groups;
  std::vector<SStirrupData> m_stirrupData;
  TArrayTransvReinf m_transverse;
};

class TConcreteCircularSolid : public TConcreteSection {
  DECLARE_SERIAL(TConcreteCircularSolid)
public:
  TConcreteCircularSolid() = default;
  explicit TConcreteCircularSolid(std::unique_ptr<TRegion> region) : TConcreteSection(std::move(region)) {}

  std::unique_ptr<TSection> Clone(TSection* target = nullptr) const override
  {
    return CloneAs<TConcreteCircularSolid>(target);
  }
  int GetSpecialRows(std::vector<int>& list, const IConcreteSectionBeam* beam = nullptr) override;
  int GetRowEdge(int row, const SSectionSideMap* map) override;
  int GetRowOfPosition(int position, const IConcreteSectionBeam* beam) override;
  int IsSymmetricLayout(const TRodPoserType&) override { return 1; }
  int GetRowGuides(const TPolygon2D& outline, std::vector<T2DSegment>& segments,
                   std::vector<int>& flags) override;
  int GetSubRows(int row, std::vector<int>& list) override;

  // Even rows with flag 0x100 on a layout; 0 without one.
  static int InitRodRows(TRodPoserType* layout, int a, int b);
};

// Region of a section type for a new concrete section (null for a type
// without one): 1 circle, 3 rectangle, 6 T, 7 L, 10 I, 19 left and 20 right
// L-rectangle.
std::unique_ptr<TRegion> CreateDefaultConcreteRegion(int type);

// The program-wide owned object slot.
void SetGlobalSectionObject(std::unique_ptr<CObject> object);
CObject* GetGlobalSectionObject();
void FreeGlobalSectionObject();
// At exit: design-code registry, stirrup and bar-layout catalogues, the
// global object, the verification messages, in this order.
void FreeSectionGlobals();

// Puts the concrete section classes into class manager 4 and binds the
// layout hooks of the bar-layout catalogues. Call once at start-up.
void RegisterConcreteSectionClasses();
