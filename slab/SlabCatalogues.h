// The program-wide catalogues of dome models, secondary elements and soils.
// Slab objects refer to entries by index; entries are owned here.
#pragma once

#include <memory>
#include <vector>

#include "slab/Dome.h"
#include "slab/Soil.h"

using TDomeCatalogue = std::vector<std::unique_ptr<TOrvanaObject>>;
using TDuvraCatalogue = std::vector<std::unique_ptr<TDuvraObject>>;
using TSoilCatalogue = std::vector<std::unique_ptr<TOrvnSoil>>;

TDomeCatalogue& GetDomeCatalogue();
TDuvraCatalogue& GetDuvraCatalogue();
TSoilCatalogue& GetSoilCatalogue();

// Append the built-in entries to a list.
void BuildDomeCatalogue(TDomeCatalogue& list);
void BuildDuvraCatalogue(TDuvraCatalogue& list);
void BuildSoilCatalogue(TSoilCatalogue& list);

// Fills each program-wide catalogue that is still empty.
void EnsureSlabCatalogues();
// Deletes every entry of the three catalogues (at exit).
void ReleaseSlabCatalogues();

// Entry by index; an index outside the catalogue throws std::invalid_argument.
const TOrvanaObject& GetDomeEntry(int index);
const TDuvraObject& GetDuvraEntry(int index);
TOrvnSoil& GetSoilEntry(int index);

// Standard codes of the design standards: their unit systems give the
// defaults of the user soils.
constexpr int kStandardEC2 = 1;
constexpr int kStandardCSA = 2;

// Sets modulus and stress of every soil whose type begins with "User" to the
// defaults of the standard's unit system (S.I. for 1, F.P.S. for 2).
void ResetUserSoils(int standardCode);
