// The catalogue dialog: a tree of groups, catalogues and elements on the
// left, the property pages of the selected element on the right. It works
// on copies of the catalogues; only OK writes them back.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <wx/notebook.h>
#include <wx/treectrl.h>

#include "foundation/CatElement.h"
#include "foundation/ui/ResizeDialog.h"
#include "materials/ui/CataloguePage.h"

class TTreeImageList;
class wxPanel;

enum : int {
  IDD_CATALOGUE_DIALOG = 768,
  IDR_CATALOGUE_MENU = 769,
  IDC_CAT_TREE = 7107,
  IDC_CAT_PAGE_FRAME = 7117,
  IDC_CAT_SEPARATOR = 7222,
  IDC_CAT_NEW = 7109,
  IDC_CAT_DUPLICATE = 7111,
  IDC_CAT_DELETE = 7113,
  IDC_CAT_RENAME = 7115,
  IDC_CAT_EXPORT = 7217,
  IDC_CAT_IMPORT = 7218,
};

// A position in the groups: group, catalogue (null on a group item) and
// element (-1 on a group or catalogue item).
struct TCatalogueRef {
  TGroupCatalogue* group = nullptr;
  CElementCatalogue* catalogue = nullptr;
  int element = -1;
};

class CCatalogueTree : public wxTreeCtrl {
public:
  // Fields of the packed item data: group 4 bits, catalogue 4, element 24.
  static constexpr int kMaxGroups = 15;
  static constexpr int kMaxCatalogues = 15;

  CCatalogueTree(wxWindow* parent, int id);

  // (element + 1) + (catalogue + 1)·2^24 + (group + 1)·2^28; catalogue -1
  // for a group item, element -1 for a group or catalogue item. A field
  // that does not fit throws std::invalid_argument.
  static std::uint32_t EncodeItemData(int group, int catalogue, int element);
  // The position of a packed value in `groups`; throws
  // std::invalid_argument for a group or catalogue outside them. Group
  // field 0 is no position.
  static TCatalogueRef DecodeItemData(std::uint32_t value, const TGroupCatalogueList& groups);

  void SetGroups(const TGroupCatalogueList* groups) { m_groups = groups; }
  void SetItemRef(const wxTreeItemId& item, int group, int catalogue, int element);
  // The packed value of an item; 0 when it has none.
  std::uint32_t GetItemRef(const wxTreeItemId& item) const;
  TCatalogueRef GetSelectedRef() const;
  // The tree's icons: every 16-pixel image of a bitmap strip (0xC0C0C0
  // transparent), or a copy of an image list.
  void SetImageListFromBitmap(int bitmapId);
  void SetImages(const TTreeImageList& images);

private:
  const TGroupCatalogueList* m_groups = nullptr;
};

// The pages of one element class, one tab each; it owns its pages.
class CPropertyTabWnd : public wxNotebook {
public:
  CPropertyTabWnd(wxWindow* parent, int id);

  // (wxNotebook has its own AddPage.)
  void AddCataloguePage(CCataloguePage* page, const std::string& title);
  void LoadPages(int element, int catalogueId);
  // Stores every page in tab order; the first page that refused, or null.
  CCataloguePage* StorePages();
  CCataloguePage* GetCataloguePage(int index) const;

private:
  void OnPageChanged(wxBookCtrlEvent& event);

  std::vector<CCataloguePage*> m_pages;
  int m_shown = -1;
};

class CCatalogueDialog : public CResizeDialog, public ICatalogueHost {
public:
  explicit CCatalogueDialog(wxWindow* parent = nullptr);
  ~CCatalogueDialog() override;

  // The groups to edit: the dialog copies them, and OK writes the copies
  // back. More than 15 groups, or 15 catalogues in a group, throw
  // std::invalid_argument (the tree could not tell them apart).
  void SetGroups(TGroupCatalogueList& source);
  // The packed item data of the element to select first.
  void SetFirstSelection(std::uint32_t itemData) { m_firstSelection = itemData; }
  void ShowDatabaseButtons(bool show) { m_databaseButtons = show; }
  // The tree's icons: the image list the groups' images were added to
  // (kept by the caller), else a bitmap strip; none by default.
  void SetTreeImages(const TTreeImageList* images) { m_images = images; }
  void SetTreeBitmap(int bitmapId) { m_bitmapId = bitmapId; }

  CElementCatalogue* GetWorkingCatalogue(const CElementCatalogue& source) override;
  const TGroupCatalogueList& GetWorkingGroups() const { return m_working; }
  CCatalogueTree* GetTree() const { return m_tree; }
  // The tab window of an element class, or null.
  CPropertyTabWnd* GetTabWindow(const CRuntimeClass* elementClass) const;
  CPropertyTabWnd* GetShownTabWindow() const;
  const TCatalogueRef& GetCurrent() const { return m_current; }

  void OnAddElement();
  void OnExport();
  void OnImport();
  void OnDuplicateElement();
  void OnDeleteElement();
  void OnRenameElement();
  // Menu 769 at a screen point, shown by the main window.
  void OnContextMenu(const wxPoint& screen);
  void OnSelectionChanged();
  void UpdateButtons();

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void CreateTabWindows();
  void FillTree();
  // The tree item of the current catalogue.
  wxTreeItemId FindCatalogueItem() const;
  // Appends an element made in the dialog and selects its new tree item.
  void InsertElement(std::unique_ptr<TCatElement> element);
  TCatElement* GetCurrentElement() const;
  std::string CurrentGroupName() const;
  void ShowTab(int tab);
  // The working catalogues into the program's (OK).
  void WriteBackWorkingCopies();
  // Frees the pages and the working copies.
  void ReleaseWorkingCopies();

  TGroupCatalogueList* m_source = nullptr;
  TGroupCatalogueList m_working;
  CCatalogueTree* m_tree = nullptr;
  wxPanel* m_frame = nullptr;
  std::vector<CPropertyTabWnd*> m_tabs;
  std::map<const CRuntimeClass*, int> m_tabOfClass;
  std::vector<TCatElement*> m_pendingDeletions;
  // Working element -> the program's element it was copied from.
  std::map<const TCatElement*, const TCatElement*> m_originals;
  std::uint32_t m_firstSelection = 0;
  bool m_databaseButtons = false;
  const TTreeImageList* m_images = nullptr;
  int m_bitmapId = -1;
  TCatalogueRef m_current;
  int m_shownTab = -1;
};

void RegisterCatalogueDialogTemplates();
