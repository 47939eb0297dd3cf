// The stirrup shape classes: a rectangular frame base and the closed
// rectangle, ties, omega, octagons, rhomb, circle and the multiple
// rectangular stirrup; the kind table, the zone frames of the section types
// and the hooks. Lengths are metres throughout; pages convert to display
// units.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "materials/SteelHangerProperty.h"

// Slots of the shape classes in class manager 4 (a file format).
enum {
  MATERIAL_POS_SHAPE_NULL = 4,
  MATERIAL_POS_SHAPE_RECT = 5,
  MATERIAL_POS_SHAPE_HOOK_Z = 6,
  MATERIAL_POS_SHAPE_OMEGA = 7,
  MATERIAL_POS_SHAPE_OCTAGON = 8,
  MATERIAL_POS_SHAPE_MULTIPLE = 9,
  MATERIAL_POS_SHAPE_HOOK_C = 48,
  MATERIAL_POS_SHAPE_GENERIC_RECT = 49,
  MATERIAL_POS_SHAPE_GENERIC_OCT = 50,
  MATERIAL_POS_SHAPE_RHOMB = 51,
  MATERIAL_POS_SHAPE_CIRCULAR = 56,
};

// The empty shape: no path, no legs.
class TShapeNullHanger : public TShapeHanger {
  DECLARE_SERIAL(TShapeNullHanger)
public:
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void GetLegCounts(int& horizontal, int& vertical) const override { horizontal = vertical = 0; }
  int GetKind() const override { return 0; }
  std::string GetShapeName() const override { return "Nulla"; }
};

// A shape in a rectangular frame of depth D and width B with four covers
// (bottom, right, top, left) and two arm lengths.
class TShapeBaseHanger : public TShapeHanger {
  DECLARE_DYNAMIC(TShapeBaseHanger)
public:
  void Serialize(CArchive& ar) override;
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  int PlaceOnSection(const TSection* section) override;
  void RegisterVariables(TExpression& expression) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  // Lengths in metres; a cover set under Ck lands at position
  // (rotation + k - 1) mod 4. 0 for a name the class does not take.
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  int GetOptionList(const std::string& name, std::vector<std::string>& options) override;
  void GetLegCounts(int& horizontal, int& vertical) const override { horizontal = vertical = 0; }

  double m_frameD = 0.0;
  double m_frameB = 0.0;
  double m_a1 = 0.1;
  double m_a2 = 0.1;
  std::array<double, 4> m_covers{};

protected:
  // Names of the class's variables in registration order.
  virtual std::vector<const char*> VariableNames() const;
  // Legs h and v, exchanged for an odd rotation.
  void TurnedLegs(int h, int v, int& horizontal, int& vertical) const;
  // The given names, then the base's.
  int BaseNamesAfter(std::initializer_list<const char*> first, std::vector<std::string>& names);
  int SetAlignment(std::int32_t& align, double value);
  int AlignmentOptions(const std::string& name, std::vector<std::string>& options);
  void SetCovers(double c) { m_covers.fill(c); }
  // Reads the frame part and own data, then rebuilds the formula lists.
  void FinishRead() { BuildFormulas(false); }
};

class TShapeRectHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeRectHanger)
public:
  TShapeRectHanger() { m_a2 = 0.025; }
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  void GetLegCounts(int& horizontal, int& vertical) const override { horizontal = vertical = 2; }
  int GetKind() const override { return 1; }
  std::string GetShapeName() const override { return "Rettangolare"; }

  double m_sp = 0.0;
  double m_pl = 0.0;
  double m_pr = 1.0;

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override;
};

// Straight tie at fraction P of the width with arms pointing opposite ways.
class TShapeHookZHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeHookZHanger)
public:
  TShapeHookZHanger();
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  void GetLegCounts(int& horizontal, int& vertical) const override;
  int GetKind() const override { return 3; }
  std::string GetShapeName() const override { return "Gancio Z"; }
  int GetHookType() const override { return 0; }
  void SetHookType(int) override {}

  double m_p = 0.5;

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override { SetCovers(0.025); }
};

// C-shaped tie aligned left (0), right (1) or in the centre (2).
class TShapeHookCHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeHookCHanger)
public:
  TShapeHookCHanger();
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  int GetOptionList(const std::string& name, std::vector<std::string>& options) override;
  void GetLegCounts(int& horizontal, int& vertical) const override;
  int GetKind() const override { return 4; }
  std::string GetShapeName() const override { return "Gancio C"; }
  int GetHookType() const override { return 0; }
  void SetHookType(int) override {}

  double m_p = 0.5;
  double m_offset = 0.0;
  std::int32_t m_align = 2;

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override { SetCovers(0.025); }
};

// Open U with outward arms at the top.
class TShapeOmegaHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeOmegaHanger)
public:
  TShapeOmegaHanger() { m_hookType = 0; }
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  void GetLegCounts(int& horizontal, int& vertical) const override;
  int GetKind() const override { return 5; }
  std::string GetShapeName() const override { return "Omega"; }
  int GetHookType() const override { return 0; }
  void SetHookType(int) override {}

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override { SetCovers(0.025); }
};

// Regular octagon between the covers.
class TShapeOctagonHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeOctagonHanger)
public:
  TShapeOctagonHanger() { m_a2 = 0.0125; }
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetKind() const override { return 7; }
  std::string GetShapeName() const override { return "Ottagono"; }

  double m_sp = 0.0;

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override;
};

// Octagon with cut corners of side A3, centred between the covers.
class TShapeRhombHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeRhombHanger)
public:
  TShapeRhombHanger() { m_a2 = 0.0125; }
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  int GetKind() const override { return 6; }
  std::string GetShapeName() const override { return "Rombo"; }

  double m_sp = 0.0;
  double m_a3 = 0.01;

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override;
};

// Rectangle of width X1 aligned left (0), right (1) or in the centre (2).
class TShapeGenericRectHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeGenericRectHanger)
public:
  TShapeGenericRectHanger() { m_a2 = 0.025; }
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  int GetOptionList(const std::string& name, std::vector<std::string>& options) override;
  void GetLegCounts(int& horizontal, int& vertical) const override;
  int GetKind() const override { return 2; }
  std::string GetShapeName() const override { return "Rett.generica"; }
  // 2 when X1 takes more than half the frame's width, else 1.
  double GetSectionFactor() const override;

  double m_x1 = 0.3;
  std::int32_t m_align = 2;

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override { SetCovers(0.025); }
};

// Octagon with sides X1 bottom, X2 right, X3 top, X4 left.
class TShapeGenericOctHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeGenericOctHanger)
public:
  TShapeGenericOctHanger() { m_a2 = 0.01; }
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  int GetKind() const override { return 8; }
  std::string GetShapeName() const override { return "Ott.generica"; }
  double GetSectionFactor() const override;

  std::array<double, 4> m_x{0.2, 0.2, 0.2, 0.2};

protected:
  std::vector<const char*> VariableNames() const override;
  bool BuildShapePath() override;
  void ResetValues() override { SetCovers(0.025); }
};

// Circle of diameter D less the cover; TIPO 0 normal, 1 spiral (kept only).
class TShapeCircularHanger : public TShapeHanger {
  DECLARE_SERIAL(TShapeCircularHanger)
public:
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  int PlaceOnSection(const TSection* section) override;
  void RegisterVariables(TExpression& expression) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  int GetOptionList(const std::string& name, std::vector<std::string>& options) override;
  void GetLegCounts(int& horizontal, int& vertical) const override { horizontal = vertical = 0; }
  int GetKind() const override { return 10; }

  double m_d = 0.0;
  double m_a1 = 0.1;
  double m_a2 = 0.01;
  double m_c1 = 0.0;
  std::int32_t m_type = 1;

protected:
  bool BuildShapePath() override;
  void ResetValues() override { m_c1 = 0.025; }
};

// Overlapping rectangles (and a middle tie for an odd count) that give N1
// legs across the depth and N2 across the width.
class TShapeMultipleRectHanger : public TShapeBaseHanger {
  DECLARE_SERIAL(TShapeMultipleRectHanger)
public:
  TShapeMultipleRectHanger() : TShapeMultipleRectHanger(2, 2) {}
  TShapeMultipleRectHanger(int n1, int n2);
  TShapeHanger* CopyTo(TShapeHanger* target) const override;
  void Serialize(CArchive& ar) override;
  int BuildFormulas(bool withDefaults) override;
  int PlaceOnSection(const TSection* section) override;
  double GetVariableValue(const std::string& name, int& kind) const override;
  int GetParameterNames(std::vector<std::string>& names) override;
  int SetParameterValue(const std::string& name, double value, int flag = 0) override;
  void CollectShapes(std::vector<TShapeHanger*>& flat) override;
  void SetRotation(int k) override;
  void SetFrameIndex(int zone) override;
  void GetLegCounts(int& horizontal, int& vertical) const override;
  int GetKind() const override { return 9; }
  std::string GetShapeName() const override { return "Multipla"; }
  double GetLength() const override;
  // The union of the parts' bounds with `out` as given (not emptied), then
  // turned by `angle`.
  int GetBoundingRect(T2DRect& out, double angle, bool drawnPath) const override;
  void DrawOutline(IHangerDrawContext& dc) const override;
  void Draw(IHangerDrawContext& dc, const IHangerViewSetting* view, bool detailed,
            double angle) const override;
  void DrawDetailed(IHangerDrawContext& dc, const THangerLayerStyle* style, const THangerScheduleGroup* group,
                    double scale) const override;

  void RebuildSubStirrups(int n1, int n2);
  const std::vector<std::unique_ptr<TShapeHanger>>& GetSubStirrups() const { return m_subs; }

  std::int32_t m_n1 = 2;
  std::int32_t m_n2 = 2;
  double m_sp = 0.02;

protected:
  std::vector<const char*> VariableNames() const override;

private:
  void HandOn(TShapeBaseHanger& sub) const;
  std::vector<std::unique_ptr<TShapeHanger>> m_subs;
};

// The kind table: class and name of kinds 0-10, the kind of a name.
const CRuntimeClass* GetHangerShapeClass(int kind);
std::string GetHangerShapeName(int kind);
// -1 for a null name or a name of no kind.
int FindHangerShapeKind(const char* name);

// The frame of a stirrup zone in a region and the angle it is turned by
// (radians); 0 when the type has no such zone.
int GetHangerFrameInRegion(const TRegion* region, int zone, T2DRect& frame, double& angle);

// Opens both outlines at the start corner and adds the ends of the hook
// type (0 none, 1 straight, 2 bent, 3 closed); marks the arm segment.
// The hook builder's working values: the shape's hook type and arm lengths
// as the build reads them.
struct SHookBuilder {
  std::int32_t type = 2;
  double a1 = 0.0;
  double a2 = 0.0;
};
// Hook type 2, both lengths 0.
void InitHookBuilder(SHookBuilder& builder);
void BuildStirrupHooks(SHookBuilder& builder, TShapeHanger& shape);
// The hooks of a start corner one of whose sides (the closing one or the
// first) is no longer than 0.02 m: the laps run over the short side.
// Expects both outlines opened and the builder's type and lengths set, as
// BuildStirrupHooks leaves them.
void BuildShortSideHooks(SHookBuilder& builder, TShapeHanger& shape, bool closingSideShort);
// The same with a builder of its own.
void BuildStirrupHooks(TShapeHanger& shape);

// Sets the property's default-shape and multiple-stirrup hooks to these
// classes (class manager 4 does so when it is made).
void InstallStirrupShapeHooks();
// Puts the shape classes into class manager 4 (they are there from its
// creation on) and sets the hooks again. Safe to call again.
void RegisterStirrupShapes();
