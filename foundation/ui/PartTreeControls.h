// The tree and list controls in which parts show themselves. Overlay
// images (the part's visibility state, images 2 to 5) are drawn over the
// item's image as composed icons, since the toolkit's tree has no overlays.
#pragma once

#include <map>
#include <utility>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include "foundation/ItemControls.h"

class CPartTreeCtrl : public wxTreeCtrl, public ITreeControl {
public:
  CPartTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

  // The item images and, from the same list, overlay n is image n. The
  // list stays the caller's.
  void SetPartImages(wxImageList* images);

  TTreeItem InsertItem(const std::string& text, int image, int selectedImage, void* data,
                       TTreeItem parent) override;
  void SetOverlayImage(TTreeItem item, int overlay) override;
  // The wx overloads on tree item ids stay in reach.
  using wxTreeCtrl::EnsureVisible;
  using wxTreeCtrl::Expand;
  using wxTreeCtrl::SelectItem;
  void EnsureVisible(TTreeItem item) override;
  void SelectItem(TTreeItem item) override;
  void Expand(TTreeItem item) override;

  // The data given when the item was inserted.
  void* GetPartItemData(const wxTreeItemId& item) const;
  // The index, in the control's own list, of an image with an overlay.
  int ComposedImage(int image, int overlay);

private:
  struct ItemData : wxTreeItemData {
    explicit ItemData(void* d, int i) : data(d), image(i) {}
    void* data;
    int image;
  };
  wxImageList* m_source = nullptr;
  // The source images first, then the composed ones.
  wxImageList m_composed;
  std::map<std::pair<int, int>, int> m_composedIndex;
};

class CEntityListCtrl : public wxListCtrl, public IListControl {
public:
  CEntityListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);
  void DeleteAllItems() override { wxListCtrl::DeleteAllItems(); }
  void InsertItem(int position, const std::string& text, int image) override;
};
