/*
 * Lets parts fill wx tree and list controls through toolkit-neutral interfaces, with tree items
 * passed as plain handles. Overlays are drawn into copies of the item images, which are cached by
 * image and overlay.
 */
#include "foundation/ui/PartTreeControls.h"

#include <wx/dcmemory.h>

CPartTreeCtrl::CPartTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTreeCtrl(parent, id, pos, size, wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT)
{
  // The root is hidden, so items inserted without a parent hang under it and appear as the top
  // level.
  wxTreeCtrl::AddRoot("");
}

// Copies the source images in order, so an image keeps its index in the composed list. The cache
// is cleared because its indexes belong to the previous list. The source is read again by
// ComposedImage and must outlive its use here.
void CPartTreeCtrl::SetPartImages(wxImageList* images)
{
  m_source = images;
  m_composedIndex.clear();
  int width = 16, height = 16;
  if (images)
    images->GetSize(0, width, height);
  m_composed.Create(width, height, true);
  if (images)
    for (int i = 0; i < images->GetImageCount(); ++i)
      m_composed.Add(images->GetBitmap(i));
  SetImageList(&m_composed);
}

int CPartTreeCtrl::ComposedImage(int image, int overlay)
{
  if (!m_source || image < 0 || image >= m_source->GetImageCount())
    return image;
  if (overlay <= 0 || overlay >= m_source->GetImageCount())
    return image;
  // With 6 source images, the first new pair, say (1, 3), gets index 6 and the next pair 7; asking
  // for (1, 3) again finds 6 in the map.
  const auto key = std::make_pair(image, overlay);
  const auto found = m_composedIndex.find(key);
  if (found != m_composedIndex.end())
    return found->second;
  wxBitmap bitmap = m_source->GetBitmap(image);
  {
    // The inner block ends the memory DC, which releases the bitmap before it is added to the
    // list.
    wxMemoryDC dc(bitmap);
    dc.DrawBitmap(m_source->GetBitmap(overlay), 0, 0, true);
  }
  const int index = m_composed.Add(bitmap);
  m_composedIndex[key] = index;
  return index;
}

// The tree owns the ItemData and deletes it with the item, but the `data` pointer inside stays the
// caller's.
TTreeItem CPartTreeCtrl::InsertItem(const std::string& text, int image, int selectedImage, void* data,
                                    TTreeItem parent)
{
  const wxTreeItemId parentId = parent ? wxTreeItemId(reinterpret_cast<void*>(parent)) : GetRootItem();
  const wxTreeItemId item =
      AppendItem(parentId, wxString::FromUTF8(text), image, selectedImage, new ItemData(data, image));
  return reinterpret_cast<TTreeItem>(item.GetID());
}

void CPartTreeCtrl::SetOverlayImage(TTreeItem item, int overlay)
{
  const wxTreeItemId id(reinterpret_cast<void*>(item));
  const auto* data = static_cast<ItemData*>(GetItemData(id));
  // Starts from the image given at insertion, not the one shown, so overlays do not pile up and
  // overlay 0 brings the plain image back.
  const int image = ComposedImage(data->image, overlay);
  SetItemImage(id, image, wxTreeItemIcon_Normal);
  SetItemImage(id, image, wxTreeItemIcon_Selected);
}

void CPartTreeCtrl::EnsureVisible(TTreeItem item)
{
  wxTreeCtrl::EnsureVisible(wxTreeItemId(reinterpret_cast<void*>(item)));
}

void CPartTreeCtrl::SelectItem(TTreeItem item)
{
  wxTreeCtrl::SelectItem(wxTreeItemId(reinterpret_cast<void*>(item)));
}

void CPartTreeCtrl::Expand(TTreeItem item)
{
  wxTreeCtrl::Expand(wxTreeItemId(reinterpret_cast<void*>(item)));
}

void* CPartTreeCtrl::GetPartItemData(const wxTreeItemId& item) const
{
  const auto* data = static_cast<ItemData*>(GetItemData(item));
  // The hidden root has no ItemData and gives null.
  return data ? data->data : nullptr;
}

CEntityListCtrl::CEntityListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_LIST)
{
}

void CEntityListCtrl::InsertItem(int position, const std::string& text, int image)
{
  wxListCtrl::InsertItem(position, wxString::FromUTF8(text), image);
}
