// A single-selection list whose items can be disabled: an item whose data
// is 0 (or that never got any) is drawn light grey and cannot be chosen
// with the mouse. The keyboard still moves onto it.
#pragma once

#include <string>
#include <vector>

#include <wx/vlbox.h>

class CExListBox : public wxVListBox {
public:
  CExListBox(wxWindow* parent, int id);

  // Appends an item (disabled until SetItemEnabled); answers its index.
  int AddString(const std::string& text);
  void ResetContent();
  int GetCount() const { return int(m_items.size()); }
  std::string GetText(int index) const;
  void SetItemEnabled(int index, int enabled);
  // The item's data, 0 for an index outside the list.
  int IsItemEnabled(int index) const;
  int GetCurSel() const { return GetSelection(); }
  void SetCurSel(int index) { SetSelection(index); }
  int GetItemHeight() const { return m_itemHeight; }
  int GetPressedItem() const { return m_pressed; }

  // The text colour of an item that is not selected (0x00BBGGRR).
  static unsigned long TextColour(int enabled) { return enabled ? 0x000000 : 0xC0C0C0; }

protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;

private:
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  // Selects the item as the user would, telling the parent when it changed.
  void SelectByMouse(int index);

  struct Item {
    std::string text;
    int data = 0;
  };
  std::vector<Item> m_items;
  int m_itemHeight = 0;
  int m_pressed = -1;      // the item under the cursor when the button went down
  bool m_tracking = false; // the press fell on an enabled item
};
