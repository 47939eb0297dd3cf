// Steel members: the post-processing beam with buckling-length factors in
// three planes, the end conditions of its two bending planes, an option
// word, and the steel attributes on its attribute chain (holes that reduce
// the net area, built-up members, fillets).
#pragma once

#include <memory>

#include "femodel/FemAttribute.h"
#include "femodel/MaterialParts.h"
#include "femodel/PostBeam.h"

class TRegion;

// Manager-4 file versions from which the steel beam carries its option
// word, its end conditions, its attributes and its buckling factors.
constexpr int kSteelOptionFrom = 0x070927;
constexpr int kSteelEndsFrom = 0x071005;
constexpr int kSteelAttributesFrom = 0x071018;
constexpr int kSteelFactorsFrom = 0x080221;
// The hole record's last value, the built-up options and plates, and the
// built-up component count.
constexpr int kHoleLastValueFrom = 0x070925;
constexpr int kBuildUpOptionsFrom = 0x080620;
constexpr int kBuildUpComponentsFrom = 0x091215;

// Positions of manager 4 (the beam's with the other beam classes') and
// beam attribute kinds.
enum : int {
  kHoleSectionAttrPosition = 57,
  kUniformBuildUpAttrPosition = 58,
  kSteelRayAttrPosition = 59,
  kHoleSectionKind = 4,
  kUniformBuildUpKind = 5,
  kSteelRayKind = 6,
};

class TSteelBeam : public TPostBeam {
  DECLARE_SERIAL(TSteelBeam)
public:
  TSteelBeam() = default;
  TSteelBeam(int startNode, int endNode, int refNode, int property, int releases, double angle)
      : TPostBeam(startNode, endNode, refNode, property, releases, angle)
  {
  }

  // TPostBeam's record, the option word, the end conditions, the steel
  // attributes by class identifier and the three factors, each from its
  // file version on. A record that cannot be read whole changes nothing.
  void Serialize(CArchive& ar) override;
  // "Trave %d" (number + 1), image 9, the beam as data.
  int InsertIntoTree(ITreeControl* tree, TTreeItem parent) override;
  // Within the design code's scope of the beam's section.
  int VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value) override;
  int VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                               double& value) override;

  // Factor of the plane times the length.
  double GetBucklingLength(int plane) const override { return GetBucklingFactor(plane) * m_length; }
  // Only a positive length on a beam with a length.
  void SetBucklingLength(double length, int plane) override;
  // Planes 0-2; any other plane reads 1 and is never written.
  double GetBucklingFactor(int plane) const override;
  void SetBucklingFactor(double factor, int plane) override;

  // 0 both ends pinned, 1 both fixed, 2 one of each, 3 an end free.
  int GetEndCondition(int plane) const { return m_endConditions[plane ? 1 : 0]; }
  void RefreshEndConditions() override;
  int GetOption() const { return m_option; }
  // Its steel records are told.
  void SetOption(int option);

private:
  void ReadRecord(CArchive& ar);

  int m_option = 1;
  int m_endConditions[2] = {0, 0};
  double m_factors[3] = {1.0, 1.0, 1.0};
};

// The steel attributes: one value of their own, written without the chain
// data of TFemAttribute.
class TSteelBeamAttribute : public TFemBeamAttribute {
  DECLARE_SERIAL(TSteelBeamAttribute)
public:
  void Serialize(CArchive& ar) override;
  virtual void CopyFrom(const TSteelBeamAttribute& other) { m_value = other.m_value; }
  double m_value = 0.0;
};

// Holes reducing the net area ("Area netta").
struct SHoleRecord {
  int first = 0;
  double area = 0.0;
  int second = 1;
  int third = 12;
  double last = 0.01;
  // The area in display lengths squared.
  double GetArea() const;
};

class THoleSectionAttr : public TSteelBeamAttribute {
  DECLARE_SERIAL(THoleSectionAttr)
public:
  void Serialize(CArchive& ar) override;
  TFemAttrManager* GetAttrManager() const override { return GetFemAttrManager(1, kHoleSectionKind); }
  void CopyFrom(const TSteelBeamAttribute& other) override;
  SHoleRecord m_record;
};

// A laced or battened member ("Asta composta").
struct SBuildUpRecord {
  double spacing = 0.0;
  double second = 0.0;
  double third = 0.0;
  int first = -1;
  int fourth = 0;
  // Bit 0: spacing from the connection count; bit 1: connection inertia
  // from the plate.
  int options = 0;
  int connections = 0;
  double connectionInertia = 0.0;
  double plateDepth = 0.0;
  double plateWidth = 0.0;
  // 0: from the section.
  int components = 0;

  // The stored spacing, or the member length x over connections + 1.
  double GetSpacing(double x) const;
  int GetComponentCount(const TRegion* region) const;
  double GetConnectionInertia() const;
  // The distance of the centroids of the first two profiles of a composed
  // region across axis a (0 along x, 1 along y) and the length of a lacing
  // bar between them: 1, or 0 for a region that is not composed, has no
  // closed contour or no area.
  int GetComponentDistance(TRegion* region, double x, int a, double& distance, double& result) const;
};

// -1 single profile, 0 for compositions 1 and 2, 1 for the others.
int GetBuildUpAxisKind(const TRegion* region);

class TUniformBuildUpAttr : public TSteelBeamAttribute {
  DECLARE_SERIAL(TUniformBuildUpAttr)
public:
  void Serialize(CArchive& ar) override;
  TFemAttrManager* GetAttrManager() const override { return GetFemAttrManager(1, kUniformBuildUpKind); }
  void CopyFrom(const TSteelBeamAttribute& other) override;
  SBuildUpRecord m_record;
};

// Fillets ("Raccordi").
struct SRayRecord {
  int kind = -1;
  double length = 0.0;
  double ratio = 0.0;
  // Kind 0 half the section's characteristic dimension, 1 that dimension
  // times the ratio, 2 the length in display units, else 0.
  double GetLength(double characteristicDimension) const;
};

class TSteelRayAttr : public TSteelBeamAttribute {
  DECLARE_SERIAL(TSteelRayAttr)
public:
  // Only the fillet record, not the base value.
  void Serialize(CArchive& ar) override;
  TFemAttrManager* GetAttrManager() const override { return GetFemAttrManager(1, kSteelRayKind); }
  void CopyFrom(const TSteelBeamAttribute& other) override;
  SRayRecord m_record;
};

// The first attribute of the class on the entity's chain, and removing
// (deleting) every one of them.
THoleSectionAttr* FindHoleSectionAttr(const TFemEntity& entity);
TUniformBuildUpAttr* FindUniformBuildUpAttr(const TFemEntity& entity);
TSteelRayAttr* FindSteelRayAttr(const TFemEntity& entity);
int RemoveHoleSectionAttrs(TFemEntity& entity);
int RemoveUniformBuildUpAttrs(TFemEntity& entity);
int RemoveSteelRayAttrs(TFemEntity& entity);

// The symbols of the attribute kinds, in the kind's colour and size along
// the beam: hole markers near both ends, the built-up ladder and the
// fillet mark at mid-span.
void DrawHoleSymbols(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type,
                     const CFemViewSetting* settings);
void DrawBuildUpSymbol(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type,
                       const CFemViewSetting* settings);
void DrawFilletSymbol(IDoubleDC* dc, TFemEntity* owner, TFemAttrManager* type,
                      const CFemViewSetting* settings);

// The steel beam and its attributes at their positions of manager 4.
void RegisterSteelBeamClasses();
