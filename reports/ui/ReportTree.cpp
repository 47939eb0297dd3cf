/*
 * Draws the icon strip of the report tree and implements the tree control that a report fills
 * through IReportTree. An entry carries its item's number, not a pointer; selecting, copying and
 * deleting go back through ItemOf, which asks the attached report for the item. SetReport
 * therefore has to come before the control reacts to anything, and without a report events and
 * commands do nothing. RegisterReportTreeBitmap has to run before LoadImages, which fetches the
 * strip by its resource number.
 */
#include "reports/ui/ReportTree.h"

#include <functional>

#include <wx/dcmemory.h>

#include "platform/ui/Bitmaps.h"
#include "reports/ui/ReportBuilderWnd.h"

namespace {

// None of the icons paints with this exact grey: LoadImages turns every pixel of this colour
// transparent.
const wxColour kMask(192, 192, 192);
constexpr int kImageSize = 16;

class CEntryNumber : public wxTreeItemData {
public:
  explicit CEntryNumber(int number) : m_number(number) {}
  int m_number;
};

// The position in the array is the image index that items give to InsertEntry, so the two null
// places must stay to keep 4, 5 and 6 where they are.
wxBitmap MakeReportTreeBitmap()
{
  // 0 closed chapter, 1 open chapter, 4 text, 5 picture, 6 table.
  const std::function<void(wxDC&)> icons[7] = {
      [](wxDC& dc) {
        dc.SetBrush(wxBrush(wxColour(220, 190, 80)));
        const wxPoint folder[] = {{1, 4}, {6, 4}, {8, 6}, {14, 6}, {14, 13}, {1, 13}};
        dc.DrawPolygon(6, folder);
      },
      [](wxDC& dc) {
        dc.SetBrush(wxBrush(wxColour(240, 215, 120)));
        const wxPoint open[] = {{1, 4}, {6, 4}, {8, 6}, {13, 6}, {13, 8}, {15, 8}, {12, 13}, {1, 13}};
        dc.DrawPolygon(8, open);
      },
      nullptr,
      nullptr,
      [](wxDC& dc) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(3, 1, 10, 14);
        for (int y = 4; y < 13; y += 3)
          dc.DrawLine(5, y, 11, y);
      },
      [](wxDC& dc) {
        dc.SetBrush(wxBrush(wxColour(120, 170, 230)));
        dc.DrawRectangle(1, 3, 14, 10);
        dc.SetBrush(wxBrush(wxColour(60, 140, 60)));
        const wxPoint hill[] = {{2, 12}, {7, 6}, {11, 12}};
        dc.DrawPolygon(3, hill);
      },
      [](wxDC& dc) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(1, 2, 14, 12);
        dc.DrawLine(1, 6, 15, 6);
        dc.DrawLine(1, 10, 15, 10);
        dc.DrawLine(6, 2, 6, 14);
      },
  };
  // Seven cells of 16 pixels make a strip 112 wide. It has no alpha channel, so transparency comes
  // from the mask colour alone.
  wxBitmap strip(kImageSize * 7, kImageSize, 24);
  wxMemoryDC dc(strip);
  dc.SetBackground(wxBrush(kMask));
  dc.Clear();
  for (int i = 0; i < 7; ++i) {
    // Moving the origin lets each icon draw in its own 0 to 15 coordinates; icon 5, for example,
    // starts at pixel 80. The places without an icon keep the plain mask colour.
    dc.SetDeviceOrigin(i * kImageSize, 0);
    dc.SetPen(*wxBLACK_PEN);
    if (icons[i])
      icons[i](dc);
  }
  // The bitmap must be out of the DC before others use it, and the drawing is complete only then.
  dc.SelectObject(wxNullBitmap);
  return strip;
}

} // namespace

void RegisterReportTreeBitmap()
{
  Platform::RegisterBitmapResource(IDB_REPORT_TREE, MakeReportTreeBitmap);
}

CReportTree::CReportTree(wxWindow* parent, int id)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE)
{
  Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
    if (m_report)
      if (TReportBaseItem* item = ItemOf(event.GetItem()))
        m_report->ShowItem(item);
  });
  // The key passes false, so it also removes an entry whose number the report does not know; the
  // menu command passes true and leaves such an entry alone.
  Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
    if (event.GetKeyCode() == WXK_DELETE)
      DeleteSelected(false);
    else
      event.Skip();
  });
  BindReportEscape(*this);
  for (int command : {int(ID_REPORT_COPY), int(ID_REPORT_TREE_DELETE)}) {
    Bind(
        wxEVT_MENU, [this, command](wxCommandEvent&) { DoCommand(command); }, command);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& update) { update.Enable(m_report != nullptr); }, command);
  }
}

CReportTree::~CReportTree()
{
  // The list goes after the control stops using it.
  SetImageList(nullptr);
}

// May be called again: a loaded list is kept, and a failed attempt leaves m_images null, so that
// the next call tries once more.
void CReportTree::LoadImages()
{
  if (m_images)
    return;
  wxBitmap strip;
  if (!Platform::LoadBitmapResource(IDB_REPORT_TREE, strip))
    return;
  auto images = std::make_unique<wxImageList>(kImageSize, kImageSize, true, 1);
  // One call cuts the wide strip into 16-pixel images in order, which makes the cell number the
  // image index.
  if (images->Add(strip, kMask) < 0)
    return;
  m_images = std::move(images);
  // SetImageList does not take ownership: the list stays with m_images, which is destroyed before
  // the wxTreeCtrl base. That is why the destructor unhooks it first.
  SetImageList(m_images.get());
}

// `parent` is a pointer returned by an earlier call, or null for the root. The result is the
// control's own handle of the entry, valid until that entry is deleted. The control owns the
// CEntryNumber and frees it with the entry.
void* CReportTree::InsertEntry(TReportBaseItem& item, void* parent)
{
  const wxTreeItemId parentId = parent ? wxTreeItemId(parent) : wxTreeItemId();
  const wxString title = wxString::FromUTF8(item.GetTitle());
  const wxTreeItemId entry = parentId.IsOk()
                                 ? AppendItem(parentId, title, -1, -1, new CEntryNumber(item.m_number))
                                 : AddRoot(title, -1, -1, new CEntryNumber(item.m_number));
  // Expanded entries show the item's image, collapsed ones its selected one.
  SetItemImage(entry, item.GetSelectedImage(), wxTreeItemIcon_Normal);
  SetItemImage(entry, item.GetSelectedImage(), wxTreeItemIcon_Selected);
  SetItemImage(entry, item.GetImage(), wxTreeItemIcon_Expanded);
  SetItemImage(entry, item.GetImage(), wxTreeItemIcon_SelectedExpanded);
  return entry.GetID();
}

void CReportTree::EnsureEntryVisible(void* entry)
{
  if (entry)
    wxTreeCtrl::EnsureVisible(wxTreeItemId(entry));
}

void CReportTree::DeleteAllEntries()
{
  wxTreeCtrl::DeleteAllItems();
}

TReportBaseItem* CReportTree::ItemOf(const wxTreeItemId& entry) const
{
  if (!m_report || !entry.IsOk())
    return nullptr;
  // The cast also gives null for an entry without data, so such an entry counts as unknown.
  const auto* number = dynamic_cast<const CEntryNumber*>(GetItemData(entry));
  return number ? m_report->FindItem(number->m_number) : nullptr;
}

void CReportTree::DeleteSelected(bool onlyKnown)
{
  const wxTreeItemId entry = GetSelection();
  if (!m_report || !entry.IsOk())
    return;
  // The report is asked before the entry goes: when DeleteItem refuses, the tree keeps the entry
  // and still matches the report.
  TReportBaseItem* item = ItemOf(entry);
  if (!item && onlyKnown)
    return;
  // The root holds the tree: it stays.
  if (item && !m_report->DeleteItem(item))
    return;
  Delete(entry);
}

void CReportTree::DoCommand(int id)
{
  if (!m_report)
    return;
  if (id == ID_REPORT_COPY)
    m_report->CopyItem(ItemOf(GetSelection()));
  else if (id == ID_REPORT_TREE_DELETE)
    DeleteSelected(true);
}
