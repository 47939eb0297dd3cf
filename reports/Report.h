// The calculation report: an RTF document plus a tree of titled items
// (root, chapters, sections) whose headings and bodies are ranges of it.
// The view wrapper writes each piece twice: into the report view, where
// the user reads, prints and copies it, and into a mirror RTF document,
// from which the report is exported. The view is reached through
// IReportView; without one (no window layer, tests) the mirror and the RTF
// ranges work all the same and the view ranges stay 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/RichEditReportCtrl.h"
#include "reports/RtfManager.h"

class TGrid;
class TRtfMask;
class TReport;
class TReportBaseItem;
class TStyleSheetItem;

// Positions of a heading and a body; ends exclusive, 0 means not set.
struct SReportRange {
  std::int32_t headingStart = 0;
  std::int32_t headingEnd = 0;
  std::int32_t bodyStart = 0;
  std::int32_t bodyEnd = 0;
  bool operator==(const SReportRange&) const = default;
};

// What the report tree control offers the items (the window layer's
// CReportTree implements it). Handles are opaque; null is the root.
class IReportTree {
public:
  virtual ~IReportTree() = default;
  // A new entry last under `parent`, its text and images asked back from
  // the tree, the item's number as its parameter.
  virtual void* InsertEntry(TReportBaseItem& item, void* parent) = 0;
  virtual void EnsureEntryVisible(void* entry) = 0;
  virtual void DeleteAllEntries() = 0;
  virtual void SetReport(TReport* report) = 0;
  // Bitmap 618 as 16-px images.
  virtual void LoadImages() = 0;
};

class TReportBaseItem : public CObject {
  DECLARE_DYNAMIC(TReportBaseItem)
public:
  TReportBaseItem() = default;
  TReportBaseItem(std::string title, TStyleSheetItem* headingStyle)
      : m_title(std::move(title)), m_headingStyle(headingStyle)
  {
  }
  void Serialize(CArchive& ar) override;

  // Tree image while expanded and while collapsed.
  virtual int GetImage() const { return 0; }
  virtual int GetSelectedImage() const { return 0; }
  // The view heading range.
  virtual void GetRange(int& start, int& end) const
  {
    start = m_view.headingStart;
    end = m_view.headingEnd;
  }
  virtual std::string GetTitle() const { return m_title; }
  virtual TStyleSheetItem* GetHeadingStyle() const { return m_headingStyle; }
  virtual int InsertIntoTree(IReportTree& /*tree*/, TReportBaseItem* /*parent*/, void* /*parentEntry*/)
  {
    return 0;
  }
  // Appends the item (and a node's children) to the flat list: pre-order.
  virtual void Register(std::vector<TReportBaseItem*>& list);
  // After reading: maps the item, turns stored numbers into pointers.
  virtual void ResolveLinks(TReport& report);
  // Children, for nodes; empty for the others.
  virtual std::vector<std::unique_ptr<TReportBaseItem>>* Children() { return nullptr; }

  // Every stored position moved back by the deleted lengths; body
  // positions only when set.
  void ShiftBack(int viewLength, int rtfLength);

  SReportRange m_rtf;
  SReportRange m_view;
  std::int32_t m_reserved = -1;
  std::int32_t m_flatIndex = -1;
  std::int32_t m_number = 0;
  std::string m_title;
  TReportBaseItem* m_linked = nullptr;
  TStyleSheetItem* m_headingStyle = nullptr;

protected:
  // Style and link numbers read, kept until ResolveLinks; -1 is none.
  std::int32_t m_linkedNumber = -1;
  std::int32_t m_headingStyleNumber = -1;
};

class TReportNodeItem : public TReportBaseItem {
  DECLARE_SERIAL(TReportNodeItem)
public:
  TReportNodeItem() = default;
  TReportNodeItem(std::string title, TStyleSheetItem* headingStyle)
      : TReportBaseItem(std::move(title), headingStyle)
  {
  }
  void Serialize(CArchive& ar) override;
  int GetImage() const override { return 1; }
  int GetSelectedImage() const override { return 0; }
  int InsertIntoTree(IReportTree& tree, TReportBaseItem* parent, void* parentEntry) override;
  void Register(std::vector<TReportBaseItem*>& list) override;
  void ResolveLinks(TReport& report) override;
  std::vector<std::unique_ptr<TReportBaseItem>>* Children() override { return &m_children; }

  // Deepest tree a file may hold; a deeper one is refused.
  static constexpr int kMaxDepth = 64;

  std::vector<std::unique_ptr<TReportBaseItem>> m_children;
};

class TReportItem : public TReportBaseItem {
  DECLARE_SERIAL(TReportItem)
public:
  TReportItem() = default;
  TReportItem(std::string title, TStyleSheetItem* headingStyle, TStyleSheetItem* bodyStyle)
      : TReportBaseItem(std::move(title), headingStyle), m_bodyStyle(bodyStyle)
  {
  }
  void Serialize(CArchive& ar) override;
  int GetImage() const override;
  int GetSelectedImage() const override;
  int InsertIntoTree(IReportTree& tree, TReportBaseItem* parent, void* parentEntry) override;
  void ResolveLinks(TReport& report) override;

  std::int32_t m_kind = 0;
  TStyleSheetItem* m_bodyStyle = nullptr;

private:
  std::int32_t m_bodyStyleNumber = -1;
};

// The report view as the wrapper drives it (CReportView in the window
// layer). Insertions go at the caret and answer the range they took.
class IReportView {
public:
  virtual ~IReportView() = default;
  virtual void SetReport(TReport* report, TRtfManager* mirror) = 0;
  // 0 for an empty or unreadable text; the range is then untouched.
  virtual int InsertRtfText(const std::string& rtf, int& start, int& end) = 0;
  virtual int InsertRtfFile(const std::string& path, int& start, int& end) = 0;
  virtual int InsertPlainText(const std::string& text, int& start, int& end) = 0;
  virtual void SetSel(int start, int end) = 0;
  // Removes the selection even when read-only is set by the caller.
  virtual void ClearSel() = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual bool Copy() = 0;
  // The content as its own serialisation (an RTF stream), both ways.
  virtual std::string SaveContent() = 0;
  virtual bool LoadContent(const std::string& rtf) = 0;
  // Asks the view's frame to close.
  virtual void CloseFrame() = 0;
};

// The view over the program's rich-text control, without a window: the
// window layer's CReportView shows one of these.
class TReportTextView : public IReportView {
public:
  void SetReport(TReport* report, TRtfManager* mirror) override
  {
    m_report = report;
    m_mirror = mirror;
  }
  int InsertRtfText(const std::string& rtf, int& start, int& end) override;
  int InsertRtfFile(const std::string& path, int& start, int& end) override;
  int InsertPlainText(const std::string& text, int& start, int& end) override;
  void SetSel(int start, int end) override { m_control.SetSel(start, end); }
  void ClearSel() override;
  void SetReadOnly(bool readOnly) override { m_control.SetReadOnly(readOnly); }
  bool Copy() override { return m_control.Copy(); }
  std::string SaveContent() override { return m_control.GetDocument().WriteRtf(); }
  bool LoadContent(const std::string& rtf) override;
  void CloseFrame() override {}

  CRichEditReportCtrl& Control() { return m_control; }
  TReport* GetReport() const { return m_report; }
  TRtfManager* GetMirror() const { return m_mirror; }

private:
  // Range of an insertion at the caret from the lengths around it.
  int Inserted(int before, bool inserted, int& start, int& end);
  CRichEditReportCtrl m_control;
  TReport* m_report = nullptr;
  TRtfManager* m_mirror = nullptr;
};

// Opens a report view (document, frame and view in the window layer); the
// window layer installs it. Null when there is none or it fails.
using ReportViewFactory = std::function<IReportView*()>;
void SetReportViewFactory(ReportViewFactory factory);

class TReportWndWrapper : public CObject {
  DECLARE_SERIAL(TReportWndWrapper)
public:
  TReportWndWrapper() = default;
  void Serialize(CArchive& /*ar*/) override {}
  virtual void Detach() {}
  virtual int GetState() const { return 0; }
  virtual int Open(TReport* report, int /*flag*/)
  {
    m_owner = report;
    return report ? 1 : 0;
  }
  virtual int LoadHeader(const std::string& /*path*/) { return 0; }
  virtual int Reopen() { return 0; }
  virtual int Close() { return 0; }
  virtual int WriteHeading(TReportBaseItem& /*item*/) { return 0; }
  virtual int WriteBodyFile(TReportBaseItem* /*item*/, const std::string& /*path*/,
                            TReportBaseItem* /*parent*/, int /*remap*/)
  {
    return 0;
  }
  virtual int WriteBodyText(TReportBaseItem& /*item*/, const std::string& /*rtf*/,
                            TReportBaseItem* /*parent*/)
  {
    return 0;
  }
  virtual int AppendToItem(TReportBaseItem& /*item*/, const std::string& /*rtf*/) { return 0; }
  virtual int ShowItem(TReportBaseItem* /*item*/) { return 0; }
  virtual int DeleteItem(TReportBaseItem* /*item*/) { return 0; }
  virtual int CopyItem(TReportBaseItem* /*item*/) { return 0; }

  TReport* m_owner = nullptr;
};

class TReportViewWrapper : public TReportWndWrapper {
  DECLARE_SERIAL(TReportViewWrapper)
public:
  TReportViewWrapper() = default;
  ~TReportViewWrapper() override;
  void Serialize(CArchive& ar) override;
  // Forgets the view, which forgets the report (the window stays).
  void Detach() override;
  int Open(TReport* report, int flag) override;
  int LoadHeader(const std::string& path) override;
  int Reopen() override;
  int Close() override;
  int WriteHeading(TReportBaseItem& item) override;
  int WriteBodyFile(TReportBaseItem* item, const std::string& path, TReportBaseItem* parent,
                    int remap) override;
  int WriteBodyText(TReportBaseItem& item, const std::string& rtf, TReportBaseItem* parent) override;
  int AppendToItem(TReportBaseItem& item, const std::string& rtf) override;
  int ShowItem(TReportBaseItem* item) override;
  int DeleteItem(TReportBaseItem* item) override;
  int CopyItem(TReportBaseItem* item) override;

  // Reads the stored document block into a new temporary file.
  void ReadDocumentBlock(CArchive& ar);

  // Largest document block read; a stored length beyond it is refused.
  static constexpr std::int64_t kMaxDocumentBytes = 0x7FFFFFFF;
  static constexpr size_t kChunk = 0x40000;

  TRtfManager m_mirror;
  IReportView* m_view = nullptr;
  // The view's content saved or read; deleted with the wrapper.
  std::string m_tempPath;

private:
  // The view's content to a new temporary file; false when none can be
  // made or written, with the file and the system's cause in *why.
  bool SaveToTemp(std::string* why = nullptr);
  void DropTemp();
  // Writes the scratch document to the view: the view range it took.
  void ShowScratch(int& start, int& end);
};

class TReport : public CObject {
  DECLARE_SERIAL(TReport)
public:
  TReport();
  ~TReport() override;
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;
  void Serialize(CArchive& ar) override;

  // Null class: a TReportViewWrapper opened with flag 0.
  virtual int AttachView(const CRuntimeClass* wrapperClass, int flag);
  virtual int SetRoot(std::unique_ptr<TReportBaseItem> root);

  // Items are owned by their parent (the report for the root).
  int AddItem(TReportBaseItem& item, TReportBaseItem* parent);
  int InsertFileItem(TReportBaseItem* item, const std::string& path, TReportBaseItem* parent, int remap);
  // Program text must already be RTF (TextToRtf).
  int AddTextItem(TReportBaseItem& item, const std::string& rtf, TReportBaseItem* parent);
  int AppendToItem(TReportBaseItem& item, const std::string& rtf);
  // The grid as the item's body, laid out in the body style (without its
  // header column), written through the scratch document.
  int AddGridItem(TReportBaseItem& item, TGrid& grid, TReportBaseItem* parent);
  // An RTF text already expanded by the caller's template: through a
  // private temporary file, deleted at once.
  int InsertExpandedItem(TReportBaseItem& item, const std::string& rtf, TReportBaseItem* parent);
  // The mask expanded (in place) as the item's body; 0 and nothing inserted
  // when it does not expand or its temporary file cannot be made.
  int InsertMaskItem(TReportBaseItem& item, TRtfMask& mask, TReportBaseItem* parent);
  int MapItem(TReportBaseItem& item);
  TReportBaseItem* FindItem(int number) const;
  void CollectItems(std::vector<TReportBaseItem*>& list);
  int ShowItem(TReportBaseItem* item);
  // Removes the item's text and takes it, with its sub-items, out of the
  // tree and the map (their text stays).
  int DeleteItem(TReportBaseItem* item);
  int CopyItem(TReportBaseItem* item);
  void ReopenView();
  void CloseView();
  void FillTree(IReportTree& tree);

  // Takes the item out of its parent and the map; the caller gets it.
  std::unique_ptr<TReportBaseItem> Unlink(TReportBaseItem& item);

  TReportBaseItem* GetRoot() const { return m_root.get(); }
  TReportWndWrapper* GetWrapper() const { return m_wrapper.get(); }
  TRtfManager& Scratch() { return m_scratch; }
  // The mirror of the view wrapper, or null.
  TRtfManager* GetMirror() const;

  std::unique_ptr<TReportBaseItem> m_root;
  TRtfManager m_scratch;
  std::unique_ptr<TReportWndWrapper> m_wrapper;
  std::map<std::uint32_t, TReportBaseItem*> m_items;
  std::int32_t m_nextNumber = 0;
};

// What the printed report carries, as the report options set it.
struct SReportPrintSettings {
  std::string title;
  std::string description;
  std::string reference;
  bool titleBlock = true;
  bool companyBlock = true;
  bool footerLine = true;
  bool pageNumbers = false;
};
SReportPrintSettings& ReportPrintSettings();

// Layouts of the stored report by the class manager's file version.
constexpr int kReportLayoutOld = 0x090504;
constexpr int kReportWrapperBlock = 0x091210;

// A new file "<prefix>XXXXXX" in the program's private temporary folder,
// created empty; false when it cannot be made, with the folder and the
// system's cause in *why when asked.
bool MakeReportTempFile(const char* prefix, std::string& path, std::string* why = nullptr);

// The company that signs the reports (program-wide; may be absent).
struct SCompanyRecord {
  std::string firstName, surname, street, postcode, city, province, telephone, fax, vat, taxCode;
};
// Null when there is none.
const SCompanyRecord* GetCompanyRecord();
void SetCompanyRecord(const SCompanyRecord* record);
// The line printed at the foot of every page.
std::string CompanyLine(const SCompanyRecord& company);
// The four lines of the cover page's company block.
std::vector<std::string> CompanyBlockLines(const SCompanyRecord& company);
// The file name proposed for the exported report of a document titled so;
// empty without a title.
std::string ReportExportName(const std::string& documentTitle);

// Title of the program's current document (empty when there is none):
// the printed pages and the proposed export name carry it.
std::string& CurrentDocumentTitle();

// Margins of printed pages in twips, shared with the drawings' printing.
struct SPrintMargins {
  int left = 1134, top = 1134, right = 1134, bottom = 1134;
};
SPrintMargins& PrintMargins();

// The company record kept in the profile (section "Intestazione"): read
// at start-up, written by the company page. False when the profile has none.
bool LoadCompanyRecord(SCompanyRecord& company);
bool SaveCompanyRecord(const SCompanyRecord& company);

// Escape in the report windows asks a running report build to stop. The
// build polls between its steps: the poll (installed by the window layer)
// looks at the keyboard, then the request is taken (answered once).
void RequestReportInterrupt();
bool TakeReportInterrupt();
// Forgets a request (without polling).
void ClearReportInterrupt();
using ReportInterruptPoll = std::function<void()>;
void SetReportInterruptPoll(ReportInterruptPoll poll);
