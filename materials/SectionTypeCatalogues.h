// The program-wide arrays of 21 catalogues, one per section type code, that
// bar layouts and stirrup properties keep: getter and file form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Archive.h"

constexpr int kSectionTypeCatalogueCount = 21;

template <class C> using TSectionTypeCatalogueArray = std::array<std::unique_ptr<C>, kSectionTypeCatalogueCount>;

// The catalogue of a section type (0-20), all 21 created on first use with
// their index as id; null for any other index.
template <class C> C* GetSectionTypeCatalogue(TSectionTypeCatalogueArray<C>& catalogues, int index)
{
  if (index < 0 || index >= kSectionTypeCatalogueCount)
    return nullptr;
  if (!catalogues[0])
    for (int i = 0; i < kSectionTypeCatalogueCount; ++i) {
      catalogues[i] = std::make_unique<C>();
      catalogues[i]->m_catalogueId = i;
    }
  return catalogues[index].get();
}

// Whether the catalogue is one of the array's (none is created).
template <class C>
bool HoldsSectionTypeCatalogue(const TSectionTypeCatalogueArray<C>& catalogues, const void* catalogue)
{
  for (const auto& held : catalogues)
    if (held && held.get() == catalogue)
      return true;
  return false;
}

// Count (21), then per catalogue its id and its data. Reading checks every
// id and reads into fresh catalogues: a damaged array changes nothing.
// `kind` names the catalogues in messages.
template <class C>
void SerializeSectionTypeCatalogues(CArchive& ar, TSectionTypeCatalogueArray<C>& catalogues, const std::string& kind)
{
  GetSectionTypeCatalogue(catalogues, 0);
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(kSectionTypeCatalogueCount);
    for (const auto& catalogue : catalogues) {
      ar << static_cast<std::int32_t>(catalogue->m_catalogueId);
      catalogue->Serialize(ar);
    }
    return;
  }
  std::int32_t count;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, kind + " catalogues with a negative count");
  ar.CheckCount(count, 4);
  TSectionTypeCatalogueArray<C> fresh;
  GetSectionTypeCatalogue(fresh, 0);
  for (std::int32_t k = 0; k < count; ++k) {
    std::int32_t id;
    ar >> id;
    if (id < 0 || id >= kSectionTypeCatalogueCount)
      throw CArchiveException(CArchiveException::badData, kind + " catalogue with an unknown id");
    C& catalogue = *fresh[id];
    catalogue.RemoveAll();
    catalogue.SetName("");
    catalogue.ResetColours();
    catalogue.Serialize(ar);
  }
  // Every catalogue was read: the catalogues (which users point at) take
  // the elements read; users re-link afterwards (code 5).
  for (int i = 0; i < kSectionTypeCatalogueCount; ++i) {
    catalogues[i]->CopyFrom(*fresh[i]);
    catalogues[i]->SetName(fresh[i]->GetName());
  }
}

// Fills catalogues from a table of defaults: entries of one catalogue follow
// each other, the first naming it (the others have a null `catalogue`).
// keepFilled 0 first empties all 21 catalogues; otherwise a catalogue that
// holds elements is left as it is. `fill` (catalogue, first, end) adds the
// elements of one catalogue's entries.
template <class C, class Entry, class Fill>
void FillSectionTypeCatalogues(TSectionTypeCatalogueArray<C>& catalogues, const Entry* table, std::size_t count,
                               int keepFilled, Fill fill)
{
  GetSectionTypeCatalogue(catalogues, 0);
  if (!keepFilled)
    for (auto& catalogue : catalogues)
      catalogue->RemoveAll();
  for (std::size_t i = 0; i < count;) {
    C& catalogue = *catalogues[table[i].type];
    std::size_t end = i + 1;
    while (end < count && !table[end].catalogue)
      ++end;
    if (!keepFilled || catalogue.GetItemCount() == 0) {
      catalogue.SetName(table[i].catalogue);
      catalogue.ResetColours();
      fill(catalogue, table + i, table + end);
    }
    i = end;
  }
}
