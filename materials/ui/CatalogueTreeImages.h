// The 16-pixel icons of the catalogue trees: an image list cut from bitmap
// strips (light grey 0xC0C0C0 is transparent) and the program's two strips
// of catalogue icons.
#pragma once

#include <memory>

#include <wx/imaglist.h>

#include "foundation/ImageList.h"

enum : int {
  // Materials: image 2 the group, 7 concretes, 8 steels.
  IDB_MATERIAL_TREE = 606,
  // Sections: images 0 and 1 the bar and stirrup groups, then the section
  // types: 2 rectangle, 3 T, 4 L, 5 L-rectangle left, 6 right, 7 circle.
  IDB_SECTION_TREE = 610,
};

constexpr int kTreeImageSize = 16;
// Light grey, the transparent colour of the strips.
constexpr unsigned char kTreeMaskGrey = 0xC0;

// Registers the two strips as bitmap resources (once).
void RegisterCatalogueTreeBitmaps();

class TTreeImageList : public TImageList {
public:
  TTreeImageList() = default;
  TTreeImageList(const TTreeImageList& other);
  TTreeImageList& operator=(const TTreeImageList&) = delete;

  void EnsureCreated() override {}
  int GetImageCount() const override { return m_list.GetImageCount(); }
  bool AppendImage(int bitmapId, int imageNumber) override;
  // Appends every image of the strip; false when it cannot be loaded.
  bool AppendStrip(int bitmapId);

  // A new list of the same images, for a tree to own.
  std::unique_ptr<wxImageList> MakeCopy() const;
  const wxImageList& GetList() const { return m_list; }

private:
  wxImageList m_list{kTreeImageSize, kTreeImageSize, true};
};
