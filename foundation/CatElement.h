// Catalogue elements (the base of sections, materials, beam properties and
// bar layouts) and the named groups of catalogues that the catalogue dialog
// and the model tree show.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Parameter.h"

class CBaseCatalogue;
class TImageList;

class TCatElement : public TParameter {
  DECLARE_SERIAL(TCatElement)
public:
  TCatElement();
  ~TCatElement() override;

  // Name, colour, attribute, number. The number is read only from files
  // whose geometry classes are newer than 25 February 2001.
  void Serialize(CArchive& ar) override;

  // Name, colour, attribute and number; the links too when asked.
  virtual void CopyValues(const TCatElement& other, int withLinks);
  virtual std::string GetName() const;
  // The class of the index-th property page that edits the element; none.
  virtual const CRuntimeClass* GetPageClass(int index) const;
  virtual int GetPageCount() const;
  // The element's kind as the user sees it; empty.
  virtual std::string GetKindName() const;

  std::string m_name;
  int m_number = -1;
  int m_colour = 255;  // 0x00BBGGRR
  int m_attribute = 6; // kept and copied; its users give it a meaning
};

// A named group of catalogues. It lists them but does not own them:
// FreeCatalogueGroups deletes the catalogues of copied groups.
class TGroupCatalogue {
public:
  explicit TGroupCatalogue(const std::string& name);
  virtual ~TGroupCatalogue();
  TGroupCatalogue(const TGroupCatalogue&) = delete;
  TGroupCatalogue& operator=(const TGroupCatalogue&) = delete;

  // Appends the image that stands for the group and keeps its position.
  void SetImage(TImageList& images, int bitmapId, int imageNumber);
  // Lists the catalogue in the group (once) and gives it its position and,
  // when it is new to the group, its image.
  void AddCatalogue(CBaseCatalogue* catalogue, TImageList& images, int bitmapId, int imageNumber);

  std::string m_name;
  int m_groupIndex = -1; // kept and copied with the group
  int m_imageIndex = -1;
  std::vector<CBaseCatalogue*> m_catalogues;
};

using TGroupCatalogueList = std::vector<std::unique_ptr<TGroupCatalogue>>;

// inPlace 0: appends to `target` a deep copy of every group of `source`
// (clones of the catalogues, with their elements). inPlace 1: every
// catalogue of `target` takes the values of the catalogue at the same group
// and position of `source`, as far as both have one.
void CopyCatalogueGroups(TGroupCatalogueList& target, const TGroupCatalogueList& source, int inPlace);

// Deletes every catalogue of every group (after its RemoveAll) and every
// group, and empties the list. For copies made by CopyCatalogueGroups.
void FreeCatalogueGroups(TGroupCatalogueList& groups);
