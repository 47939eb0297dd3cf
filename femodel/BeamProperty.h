// The property of a group of beams: element type, cross-section type with
// its dimensions and section values, material values, and the section built
// from them on first use.
#pragma once

#include <memory>
#include <string>

#include "foundation/CatElement.h"

class TSection;
class TRegion;

// Gates of the property record, as manager 3's file version.
constexpr int kPropertyOptionFrom = 0x031201;
constexpr int kPropertyNineMaterialsFrom = 0x061010;

constexpr int kSectionValueCount = 20;
constexpr int kMaterialValueCount = 9;
// Values are the same below this absolute difference.
constexpr double kPropertyTolerance = 1.1920928955078125e-07;

// The name of an element type 0-9; empty outside the table.
std::string GetElementTypeName(int type);

// A solver's section record gives a rectangle (type 3) and a box (type 4)
// as D along local axis 2, B along axis 1, then the walls across the depth
// and across the width; a property keeps the shape dimensions in the order
// its region is made from: B, D, and the box's two walls in values 14 and
// 15. A record whose I11 and I22 (values 1 and 2) tell that its D lies
// along axis 1 instead keeps D and B where they bend the beam.
void ToPropertyDimensions(int sectionType, double* section);

class TBeamProperty : public TCatElement {
  DECLARE_SERIAL(TBeamProperty)
public:
  TBeamProperty();
  TBeamProperty(const TBeamProperty& other);
  ~TBeamProperty() override;
  TBeamProperty& operator=(const TBeamProperty&) = delete;

  void Serialize(CArchive& ar) override;
  void Update() override;
  void CopyValues(const TCatElement& other, int withLinks) override;
  std::string GetKindName() const override { return "Propriet\u00e0 beam"; }
  virtual void Reset();
  // Everything but name and number; the section is dropped.
  virtual void CopyFrom(const TBeamProperty& other);
  virtual TBeamProperty& Set(const double* sectionValues, const double* materialValues, int sectionType,
                             int option, int elementType);
  virtual TBeamProperty& Assign(const TBeamProperty& other);
  virtual bool IsEqual(const TBeamProperty& other) const { return !Differs(other); }
  virtual bool Differs(const TBeamProperty& other) const;
  virtual void ReleaseSection();

  // Built on first use from the values through the current filter's region.
  TSection* GetSection();
  TSection* GetHeldSection() const { return m_section.get(); }
  // The region of the section type; channels and T sections that are not
  // fully dimensioned become simplex C (5) or T (6).
  std::unique_ptr<TRegion> CreateSectionRegion();
  // The class for a type without making it: true when the type changes.
  bool MapSectionType(int type, int& outType, const CRuntimeClass*& outClass) const;
  // A copy of the section; its region's dimensions go to values 11-16.
  int SetSection(const TSection* section);
  void RebuildSectionSolids();

  double GetArea();
  double GetInertia1();
  double GetInertia2();
  double GetTorsionConstant();
  double GetModulus() const { return m_material[0]; }
  double GetShearModulus() const { return m_material[1]; }
  double GetDensity() const { return m_material[3]; }
  std::string GetElementTypeName() const { return ::GetElementTypeName(m_elementType); }
  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }

  int m_elementType = 0;
  int m_sectionType = 0;
  int m_sectionOption = 0;
  // 0 area, 1 I11, 2 I22, 3 J (each the section's own when 0), 10 the
  // principal angle, 11-16 the shape's dimensions D1-D6 as the region is
  // made from them (a rectangle: 11 its width B, 12 its depth D).
  double m_values[kSectionValueCount] = {};
  double m_material[kMaterialValueCount] = {};

private:
  void ApplyValuesToSection(TSection& section) const;
  std::unique_ptr<TSection> m_section;
  int m_index = -1;
};
