/*
 * Stores, loads and copies the fields of catalogue elements, and builds, copies and frees the
 * groups that list catalogues. What is read for an element depends on the file version that class
 * manager 2 reports, so a version table has to be loaded before the elements. Groups hold plain
 * pointers: AddCatalogue only lists a catalogue it is given, while CopyCatalogueGroups fills new
 * groups with clones, which have to go through FreeCatalogueGroups to be deleted.
 */
#include "foundation/CatElement.h"

#include <algorithm>

#include "foundation/BaseCatalogue.h"
#include "foundation/ClassManager.h"
#include "foundation/ImageList.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TCatElement, TParameter, 1)

namespace {

// The geometry classes' manager dates the element's layout.
constexpr int kGeometryClassManager = 2;
// Files of geometry classes from this date on hold no element number.
constexpr int kElementNumberAfter = 0x010225;

} // namespace

TCatElement::TCatElement() = default;

TCatElement::~TCatElement() = default;

void TCatElement::Serialize(CArchive& ar)
{
  // The base's data comes first in both directions; storing and loading have to keep the same
  // order.
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_name << static_cast<std::int32_t>(m_colour) << static_cast<std::int32_t>(m_attribute)
       << static_cast<std::int32_t>(m_number);
    return;
  }
  // Loading goes into locals, so an archive exception leaves the four fields of this class as they
  // were.
  std::string name;
  // An old layout without a number leaves the element the number it already has.
  std::int32_t colour, attribute, number = m_number;
  ar >> name >> colour >> attribute;
  if (GetClassFileVersion(kGeometryClassManager) > kElementNumberAfter)
    ar >> number;
  m_name = std::move(name);
  m_colour = colour;
  m_attribute = attribute;
  m_number = number;
}

void TCatElement::CopyValues(const TCatElement& other, int withLinks)
{
  m_name = other.m_name;
  m_colour = other.m_colour;
  m_attribute = other.m_attribute;
  m_number = other.m_number;
  if (withLinks)
    CopyLinks(other);
}

std::string TCatElement::GetName() const
{
  return m_name;
}

const CRuntimeClass* TCatElement::GetPageClass(int) const
{
  return nullptr;
}

int TCatElement::GetPageCount() const
{
  return 0;
}

std::string TCatElement::GetKindName() const
{
  return {};
}

TGroupCatalogue::TGroupCatalogue(const std::string& name) : m_name(name) {}

TGroupCatalogue::~TGroupCatalogue() = default;

namespace {

// Appends the image and answers its position, or -1 when it could not be had.
int AppendImage(TImageList& images, int bitmapId, int imageNumber)
{
  images.EnsureCreated();
  // The count before appending is the new image's position: with 4 images in the list the answer
  // is 4.
  const int position = images.GetImageCount();
  return images.AppendImage(bitmapId, imageNumber) ? position : -1;
}

} // namespace

void TGroupCatalogue::SetImage(TImageList& images, int bitmapId, int imageNumber)
{
  m_imageIndex = AppendImage(images, bitmapId, imageNumber);
}

void TGroupCatalogue::AddCatalogue(CBaseCatalogue* catalogue, TImageList& images, int bitmapId,
                                   int imageNumber)
{
  if (!catalogue)
    return;
  catalogue->m_group = this;
  // Stays -1 if push_back below throws, so no position is claimed that the list does not have.
  catalogue->m_position = -1;
  const auto it = std::find(m_catalogues.begin(), m_catalogues.end(), catalogue);
  if (it != m_catalogues.end()) {
    // A catalogue already listed keeps its place and its image; appending again would leave a
    // duplicate in the image list.
    catalogue->m_position = static_cast<int>(it - m_catalogues.begin());
    return;
  }
  m_catalogues.push_back(catalogue);
  catalogue->m_position = static_cast<int>(m_catalogues.size() - 1);
  catalogue->m_imageIndex = AppendImage(images, bitmapId, imageNumber);
}

void CopyCatalogueGroups(TGroupCatalogueList& target, const TGroupCatalogueList& source, int inPlace)
{
  if (inPlace) {
    // With 3 target groups and 2 source groups the first 2 take new values and the third stays as
    // it is.
    const size_t groups = std::min(target.size(), source.size());
    for (size_t i = 0; i < groups; ++i) {
      if (!target[i] || !source[i])
        continue;
      auto& to = target[i]->m_catalogues;
      const auto& from = source[i]->m_catalogues;
      for (size_t j = 0; j < std::min(to.size(), from.size()); ++j)
        if (to[j] && from[j])
          to[j]->CopyFrom(*from[j]);
    }
    return;
  }
  // By index, and over the groups there were: target may be source itself.
  const size_t count = source.size();
  for (size_t i = 0; i < count; ++i) {
    // The pointer outlives a reallocation of the list, because the groups themselves lie on the
    // heap.
    const TGroupCatalogue* group = source[i].get();
    if (!group)
      continue;
    // The copy joins the target first, so whatever is cloned before a
    // failure is freed with the target.
    auto& copy = *target.emplace_back(std::make_unique<TGroupCatalogue>(group->m_name));
    copy.m_groupIndex = group->m_groupIndex;
    copy.m_imageIndex = group->m_imageIndex;
    // With the room reserved, push_back below cannot throw after release() has given up the clone,
    // which would leak it.
    copy.m_catalogues.reserve(group->m_catalogues.size());
    for (const CBaseCatalogue* catalogue : group->m_catalogues) {
      if (!catalogue)
        continue;
      std::unique_ptr<CBaseCatalogue> clone = catalogue->Clone(1);
      if (!clone)
        continue;
      // The clone has to point at its new group, not at the one it was cloned from.
      clone->m_group = &copy;
      copy.m_catalogues.push_back(clone.release());
    }
  }
}

void FreeCatalogueGroups(TGroupCatalogueList& groups)
{
  for (auto& group : groups) {
    if (!group)
      continue;
    // The catalogues are deleted here because the group's destructor leaves them alone; a
    // catalogue listed in two groups would be deleted twice.
    for (CBaseCatalogue* catalogue : group->m_catalogues) {
      if (!catalogue)
        continue;
      catalogue->RemoveAll();
      delete catalogue;
    }
    group->m_catalogues.clear();
    group.reset();
  }
  groups.clear();
}
