// The timber cross-section: a post-processing section of any shape, whose
// checks are the timber design code's.
#pragma once

#include <memory>

#include "rcsection/ConcreteSection.h"

class TWoodSection : public TPostSection {
  DECLARE_SERIAL(TWoodSection)
public:
  TWoodSection() = default;
  explicit TWoodSection(std::unique_ptr<TRegion> region) : TPostSection(std::move(region)) {}

  // The catalogue values and a copy of the other's region (none when it
  // has none); the stored property record stays this section's.
  void CopyValues(const TCatElement& other, int withLinks) override;
  // A new section of the template's class (this class without one) with
  // this section's data; the template is not touched.
  std::unique_ptr<TSection> Clone(TSection* target = nullptr) const override;
};

// The timber column of the section-class registry and the class's place
// in the material class manager (part of the concrete registration).
void RegisterWoodSectionClasses();
