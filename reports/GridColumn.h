// One column of a grid: a typed array of cells (one per data row) and the
// conversions between cells, display texts, edit texts and numbers. The
// kind decides the storage; row r of the grid is entry r - 1.
#pragma once

#include <string>

#include "foundation/NumString.h"
#include "reports/Grid.h"

// Column kinds.
enum : int {
  GCK_TEXT = 0,
  GCK_NUMBER = 1,
  GCK_INTEGER = 2,
  GCK_LIST = 3,
  GCK_COMPUTED = 4,
  GCK_CUSTOM = 5,
  GCK_COMPUTEDSTORED = 6,
  GCK_CHECKBOX = 7,
  GCK_VALUESTATUS = 8,
  GCK_EXPRESSION = 9,
};

// Column flags.
enum : int {
  GCF_OWNSDATA = 0x10,
  GCF_BUTTON = 0x20,
  GCF_EDITABLE = 0x40,
  GCF_SORTABLE = 0x80,
  GCF_OWNEDITOR = 0x100,
  GCF_HIDDEN = 0x200,
};

// Sort options.
enum : int { GSO_ASCENDING = 0x1, GSO_ABSOLUTE = 0x4 };

// A cell of a value-with-status column: status 1 shows the value, 0 shows
// "....", -1 shows "----".
struct SValueStatus {
  double value = 0.0;
  int status = 0;
};

// Texts of check-box cells.
inline constexpr const char* kGridYesText = "S\xC3\xAC";
inline constexpr const char* kGridNoText = "No";
// Texts of value-with-status cells without a value, and of list cells
// without an item.
inline constexpr const char* kGridNoValueText = "....";
inline constexpr const char* kGridNoneText = "----";

class TColumn : public TGridObject {
public:
  // With data and a kind other than 4 and 6 the column uses that storage
  // (entries of the kind's type, one per data row) without owning it. For
  // kinds 4 and 6 data is an int array of the positions the value depends
  // on, ended by a negative entry.
  TColumn(const std::string& title, TGrid* grid, int position, int kind, void* data,
          std::unique_ptr<TGridItemList> items, TGridValueFunction valueFunction);
  ~TColumn() override;

  virtual COLORREF GetCellTextColor(int row) const;
  virtual void GetCellText(std::string& text, int row) const;
  virtual double GetCellValue(int row) const;
  virtual void GetCellValuePair(SValueStatus& pair, int row) const;
  virtual void GetEditText(std::string& text, int row) const;
  // Null: the grid window chooses the editor by kind.
  virtual TGridCellEditor* CreateEditor(int openedByKey);
  virtual int InsertRows(int row, int count);
  virtual int DeleteRow(int row);
  virtual int AllocateData();
  virtual void SetCellFromText(const std::string& text, int row);
  virtual void SetCellValue(double value, int row);
  virtual void SetCellValuePair(double value, int status, int row);
  virtual void SetHighlightFunction(TGridHighlightFunction function);
  virtual void SetItemList(std::unique_ptr<TGridItemList> items);
  virtual int DrawCells(CDC& dc, const CRect& paint);
  virtual void UpdateDependents(int row);
  virtual int OnCellClick(int row, const CRect& rect);
  virtual int AutoFitWidth(CDC* dc);
  virtual void DrawCheckBox(CDC& dc, const CRect& rect, bool ticked);

  // The same texts as return values.
  std::string CellText(int row) const;
  std::string EditText(int row) const;

  // Adds the bits, or sets the flags to them; the ownership bit stays.
  void SetFlags(int bits, bool add);
  int GetFlags() const { return m_flags; }
  const std::string& GetTitle() const { return m_title; }
  void SetTitle(const std::string& title) { m_title = title; }
  // RTF subset text that replaces the title in headers and RTF output.
  std::string GetHeading() const { return m_heading; }
  void SetHeading(const std::string& heading) { m_heading = heading; }
  int GetPosition() const { return m_position; }
  int GetVisibleIndex() const { return m_visibleIndex; }
  void SetVisibleIndex(int index) { m_visibleIndex = index; }
  const TGridItemList* GetItemList() const { return m_items.get(); }
  CNumString& GetNumFormat() { return m_numFormat; }
  const CNumString& GetNumFormat() const { return m_numFormat; }
  int GetSortOptions() const { return m_sortOptions; }
  void SetSortOptions(int options) { m_sortOptions = options; }
  TGridValueFunction GetValueFunction() const { return m_valueFunction; }
  TGridHighlightFunction GetHighlightFunction() const { return m_highlightFunction; }
  const std::vector<int>* GetDependents() const { return m_dependents.get(); }
  int GetTitleWidth(CDC& dc) const;
  // Whether the cells already stand in the column's sort order.
  int IsSorted() const;
  void SwapCells(int a, int b);
  void* GetData() const { return m_data; }

protected:
  bool ValidRow(int row) const;
  int DataRows() const;
  void FreeData();
  void* NewData(int entries) const;
  void Respace(size_t before, size_t removed, size_t inserted, size_t after);

  std::string m_title;
  std::string m_heading;
  int m_position = 0;
  int m_visibleIndex = -1;
  std::unique_ptr<TGridItemList> m_items;
  std::unique_ptr<std::vector<int>> m_dependents;
  int m_flags = GCF_EDITABLE | GCF_SORTABLE;
  mutable CNumString m_numFormat;
  int m_sortOptions = GSO_ASCENDING;
  TGridValueFunction m_valueFunction = nullptr;
  TGridHighlightFunction m_highlightFunction = nullptr;
};

// The text when it fits the width; else its longest prefix that fits,
// followed by "..." with the ellipsis flag; empty when nothing fits.
std::string FitTextToWidth(CDC& dc, const std::string& text, int width, bool ellipsis);
