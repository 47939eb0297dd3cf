// The model of a frame read for member verification: its beams become
// steel, concrete or timber post-processing beams by the modulus of their
// property, and sections are made of the class that knows the material's
// checks.
//
// Not serialisable yet: its file form carries the design codes and the
// design catalogue, which come with it later.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"

class TBeamProperty;
class TReferenceRule;

// Set on a property whose beams were looked at by ConvertBeamsByMaterial.
constexpr int kPropertyConverted = 0x20000;

class TPostModelFem : public TModelFem, public IPostBeamModel {
  DECLARE_DYNAMIC(TPostModelFem)
public:
  // Owns plates, bricks and links; nodes and beams are the document's.
  TPostModelFem();
  ~TPostModelFem() override;

  // The active design code's name, empty without one.
  std::string GetDesignCodeName() const override;

  // The registry's class for the region type in the material the value
  // is recognised as (or the forced one); a plain section otherwise.
  std::unique_ptr<TSection> CreateSection(int regionType, std::unique_ptr<TRegion> region, double material,
                                          int forcedKind) override;
  int IsConcreteMaterial(double material) const override;
  // Each beam whose property's modulus is recognised becomes a beam of the
  // material's class, in its place in the beam array, its part and the
  // links of its nodes and property; the old one is deleted. Beams without
  // a property, or whose class cannot be made yet, stay. 1.
  int ConvertBeamsByMaterial() override;
  // 1 when a beam of the material (0 steel, 1 concrete, 2 timber) was
  // converted.
  int HasMaterial(int kind) const { return kind >= 0 && kind < 3 ? m_present[kind] : 0; }
  // Appends the beam properties recognised as the material, sorted by
  // number when asked: whether `out` holds any.
  int CollectBeamPropertiesByMaterial(int kind, int sorted, std::vector<TBeamProperty*>& out);

  // The design codes, owned; an entry may be empty (a code this program
  // cannot make).
  std::vector<std::unique_ptr<TReferenceRule>>& GetDesignCodes() { return m_designCodes; }
  // The code at the active index; null for none or an empty entry.
  TReferenceRule* GetActiveReferenceRule() const;
  // Makes the index active and tells its code; an empty entry passes the
  // part to the first code there is. -1 or an index beyond the codes
  // changes nothing.
  void SetActiveReferenceRule(int index);
  // Makes the code's entry active: its index, or -1 (the code told -1, the
  // active index kept) when it is not one of the model's.
  int SelectReferenceRule(TReferenceRule* code);
  int GetActiveIndex() const { return m_activeIndex; }

  // What the post-processing beams ask: the codes by index (null beyond
  // them or for an empty entry) and the half-section properties made so
  // far, which live as long as the model and are not stored.
  int GetDesignCodeCount() const override { return int(m_designCodes.size()); }
  TReferenceRule* GetDesignCode(int index) const override;
  int FindHalfSectionProperty(int key) const override;
  void AddHalfSectionProperty(int key, int index) override { m_halfSections[key] = index; }

private:
  int m_present[3] = {0, 0, 0};
  std::vector<std::unique_ptr<TReferenceRule>> m_designCodes;
  int m_activeIndex = -1;
  std::unordered_map<int, int> m_halfSections;
};
