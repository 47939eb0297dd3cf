// The program's section catalogues holding one steel section, "HE 200",
// and one plain section, "Pilastro"; emptied when the scope ends.
#pragma once

#include <memory>

#include "sections/Region.h"
#include "steel/SteelSection.h"

class ScopedSectionCatalogues {
public:
  ScopedSectionCatalogues()
  {
    Clear();
    auto steel = CreateSteelSection(CreateDefaultSteelRegion(REGION_I));
    steel->m_name = "HE 200";
    GetSteelSectionCatalogue().Add(std::move(steel));
    auto plain = std::make_unique<TSection>(CreateDefaultSteelRegion(REGION_RECT_SOLID));
    plain->m_name = "Pilastro";
    GetPlainSectionCatalogue().Add(std::move(plain));
  }
  ~ScopedSectionCatalogues() { Clear(); }
  ScopedSectionCatalogues(const ScopedSectionCatalogues&) = delete;
  ScopedSectionCatalogues& operator=(const ScopedSectionCatalogues&) = delete;

private:
  static void Clear()
  {
    GetSteelSectionCatalogue().RemoveAll();
    GetPlainSectionCatalogue().RemoveAll();
  }
};
