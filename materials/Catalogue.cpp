/*
 * Gives catalogue elements their colours, moves a holder's selection and its link from one element
 * to another, and keeps the parallel lists that pair catalogue numbers with element classes. A
 * holder's selected index is reached through GetSelectionRef, and change codes correct that index
 * when elements are removed or shift. TCatalogueLinkLists fills its lists when a number is first
 * asked for.
 */
#include "materials/Catalogue.h"

#include <stdexcept>

namespace {

constexpr int kBaseColours[6] = {0xff0000, 0x0000ff, 0x00ff00, 0xffff00, 0xff00ff, 0x00ffff};
constexpr double kShades[9] = {0.5, 0.75, 0.875, 0.625, 0.375, 0.9, 0.8, 0.7, 0.6};

} // namespace

int CatalogueColour(int k)
{
  if (k < 0)
    k = 0;
  if (k < 6)
    return kBaseColours[k];
  const int base = kBaseColours[k % 6];
  // k / 6 is at least 1 here, so the cycle starts at the second factor and first reaches 0.5 at k
  // = 54. For k = 6 the base is 0xff0000 and the factor 0.75, giving 0xbf0000; k = 60 repeats it.
  const double shade = kShades[(k / 6) % 9];
  int colour = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = (base >> shift) & 0xff;
    colour |= static_cast<int>(channel * shade) << shift;
  }
  return colour;
}

CElementCatalogue* TCatalogueManager::GetCatalogue(int i) const
{
  const auto& catalogues = GetCatalogues();
  if (i < 0 || i >= static_cast<int>(catalogues.size()))
    throw std::invalid_argument("catalogue index out of range");
  return catalogues[i];
}

int TCatalogueManager::SetSelection(int catalogue, int element, int force)
{
  CElementCatalogue* target = GetCatalogue(catalogue);
  if (element >= target->GetItemCount())
    return 0;
  int& selection = GetSelectionRef(catalogue);
  // A request for -1 while nothing is selected also answers 1. With force, an element that is
  // already selected has its link removed and added again.
  if (element == selection && !force)
    return 1;
  TCatElement* old = selection != -1 ? target->GetElementAt(selection) : nullptr;
  if (element < 0)
    return 0;
  TParameter* owner = GetLinkOwner();
  if (old && old->HasLinkList())
    old->RemoveLink(owner);
  target->GetElementAt(element)->AddLink(owner, 1);
  selection = element;
  OnSelectionChanged(catalogue);
  return 1;
}

TCatElement* TCatalogueManager::GetSelectedElement(int catalogue)
{
  CElementCatalogue* target = GetCatalogue(catalogue);
  const int selection = GetSelectionRef(catalogue);
  return target->GetElementAt(selection);
}

int TCatalogueManager::OnCatalogueChange(int code, int value, std::intptr_t object)
{
  const int count = static_cast<int>(GetCatalogues().size());
  switch (code) {
  case 1: {
    int catalogue = value;
    if (value == -1) {
      const auto* element = reinterpret_cast<const CObject*>(object);
      const auto& classes = GetElementClasses();
      catalogue = -1;
      for (int i = 0; i < static_cast<int>(classes.size()) && catalogue < 0; ++i)
        if (element && element->IsKindOf(classes[i]))
          catalogue = i;
      if (catalogue < 0)
        break;
    }
    // RemoveAt notifies before it erases, so index 0 still exists even for the last element.
    // SetSelection returns early when 0 is already selected, hence the separate OnSelectionChanged
    // call.
    SetSelection(catalogue, 0, 0);
    OnSelectionChanged(catalogue);
    break;
  }
  case 4: {
    const auto* cls = reinterpret_cast<const CRuntimeClass*>(object);
    const auto& classes = GetElementClasses();
    for (int i = 0; i < static_cast<int>(classes.size()) && i < count; ++i)
      if (classes[i] == cls) {
        // The same element has moved down one place, so only the index changes and its link stays:
        // after removal of index 2, a selection of 5 becomes 4.
        GetSelectionRef(i) = value;
        break;
      }
    break;
  }
  case 7:
    if (object >= 0 && object < count)
      GetSelectionRef(static_cast<int>(object)) = value;
    break;
  case 5:
    for (int i = 0; i < count; ++i) {
      CElementCatalogue* catalogue = GetCatalogues()[i];
      const int s = GetSelectionRef(i);
      if (catalogue && s >= 0 && s < catalogue->GetItemCount())
        catalogue->GetElementAt(s)->AddLink(GetLinkOwner(), 1);
    }
    break;
  default:
    break;
  }
  return 1;
}

int& CatalogueEndMarker()
{
  static int marker = kCatalogueEndMarker;
  marker = kCatalogueEndMarker;
  return marker;
}

void RegisterCatalogue(std::vector<CElementCatalogue*>& catalogues,
                       std::vector<const CRuntimeClass*>& classes, CElementCatalogue* catalogue,
                       const CRuntimeClass* elementClass)
{
  catalogues.push_back(catalogue);
  classes.push_back(elementClass);
}

void RegisterCatalogues(TCatalogueManager& holder)
{
  // Addresses are compared, not values. The call itself does the registering, and the loop ends
  // only if the holder returns the marker for some number.
  for (int k = 0; &holder.GetSelectionRef(k) != &CatalogueEndMarker(); ++k) {
  }
}

TCatalogueLinkLists::TCatalogueLinkLists(int count, CatalogueOf catalogueOf, ClassOf classOf)
    : m_count(count), m_catalogueOf(catalogueOf), m_classOf(classOf)
{
}

int& TCatalogueLinkLists::IndexRef(int number, int& index)
{
  if (number < 0 || number >= m_count)
    return CatalogueEndMarker();
  // Both lists grow together, so the size is the next number to register: asking for 2 first
  // registers 0, 1 and 2.
  while (static_cast<int>(m_classes.size()) <= number) {
    const int k = static_cast<int>(m_classes.size());
    RegisterCatalogue(m_catalogues, m_classes, m_catalogueOf(k), m_classOf(k));
  }
  return index;
}

const std::vector<CElementCatalogue*>& TCatalogueLinkLists::GetCatalogues() const
{
  for (std::size_t k = 0; k < m_catalogues.size(); ++k)
    m_catalogues[k] = m_catalogueOf(static_cast<int>(k));
  return m_catalogues;
}
