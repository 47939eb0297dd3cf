// The tree of a calculation report: chapters and sections with their
// titles and images. Selecting an entry shows its heading in the report
// window; Delete or "Elimina" (35815) removes the item's text, copy (35814)
// copies it.
#pragma once

#include <memory>

#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "reports/Report.h"

enum : int {
  IDB_REPORT_TREE = 618,
  ID_REPORT_TREE_DELETE = 35815,
};

class CReportTree : public wxTreeCtrl, public IReportTree {
public:
  CReportTree(wxWindow* parent, int id);
  ~CReportTree() override;

  // IReportTree.
  void* InsertEntry(TReportBaseItem& item, void* parent) override;
  void EnsureEntryVisible(void* entry) override;
  void DeleteAllEntries() override;
  void SetReport(TReport* report) override { m_report = report; }
  void LoadImages() override;

  TReport* GetReport() const { return m_report; }
  // The report's item of an entry, or null when its number is not mapped.
  TReportBaseItem* ItemOf(const wxTreeItemId& entry) const;
  // The commands and the Delete key, as the user gives them.
  void DoCommand(int id);
  void DeleteSelected(bool onlyKnown);

private:
  TReport* m_report = nullptr;
  std::unique_ptr<wxImageList> m_images;
};

// Registers bitmap 618: seven 16-pixel images on light grey.
void RegisterReportTreeBitmap();
