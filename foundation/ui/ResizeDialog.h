// Resizable dialogs and property sheets. CResize anchors the owner's
// controls by fractions of the size change (TResizeLayout), keeps the
// owner's size limits, shows a size grip, and saves and restores the
// owner's placement in the profile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

#include "foundation/ResizeLayout.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"

class wxSizer;
class wxTopLevelWindow;

// Id of the size grip.
enum : int { IDC_SIZEGRIP = 32767 };

class CResize {
public:
  CResize(wxTopLevelWindow* owner, int flags);
  virtual ~CResize();
  CResize(const CResize&) = delete;
  CResize& operator=(const CResize&) = delete;

  // Once the owner's controls are placed: from now on they are moved by
  // their anchors, not by the template's layout.
  void Init();

  // Anchors the owner's control `id`; an id anchored before gets the
  // ratios added. An id without control still gets an (unmoved) item.
  void AddItem(int id, const TResizeRatios& ratios);
  void AddItemWithRatios(int id, float left, float top, float right, float bottom);
  // Anchors a window at a given rectangle of the owner's client area.
  void AddWindowItem(wxWindow* window, const TResizeRatios& ratios, const wxRect& rect);

  // Moves the anchored controls to the owner's current size.
  void LayoutItems();
  // The owner's size limits (client sizes).
  void GetMinMaxInfo(TMinMaxInfo& info) const { m_layout.GetMinMaxInfo(info); }

  // Writes the owner's placement to the profile section.
  bool SavePlacement(const std::string& section) const;
  // Puts the owner where the profile says; a missing or damaged value
  // leaves it where it is. Either way the owner is shown.
  void RestorePlacement(const std::string& section);

  const TResizeLayout& GetLayout() const { return m_layout; }
  int GetResizeFlags() const { return m_layout.GetFlags(); }

private:
  class CSizeGrip;
  void ApplySizeLimits();

  wxTopLevelWindow* m_owner;
  TResizeLayout m_layout;
  std::vector<wxWeakRef<wxWindow>> m_controls; // by item
  std::unique_ptr<wxSizer> m_templateSizer;    // placed the controls first
  wxRect m_normalRect;                         // last rectangle when neither maximised nor minimised
};

class CResizeDialog : public CDialog, public CResize {
public:
  CResizeDialog(int templateId, wxWindow* parent = nullptr, int flags = 0);

  // The suffix of the profile section "ResizeDlg\<name>"; the placement is
  // kept only for a named dialog.
  const std::string& GetDialogName() const { return m_name; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  long GetCreateStyle() const override { return CDialog::GetCreateStyle() | wxRESIZE_BORDER; }

  // Set by derived dialogs in their constructors.
  std::string m_name;

private:
  void SaveNamedPlacement();
};

class CResizePropertySheet : public CPropertySheet, public CResize {
public:
  explicit CResizePropertySheet(int flags = 0);
  CResizePropertySheet(const std::string& caption, wxWindow* parent = nullptr, int selectPage = 0,
                       int flags = 0);

protected:
  bool BuildWindow() override;
  long GetCreateStyle() const override;

  // Window styles to add and to remove, set by derived sheets.
  long m_addStyle = 0;
  long m_removeStyle = 0;
};
