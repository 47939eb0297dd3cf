/*
 * Keeps a report as a tree of numbered items whose text stands in two places: the view the user
 * sees and an RTF mirror. TReport owns the tree, the number map and a scratch document with the
 * style tables; its wrapper composes each heading and body in the scratch or takes it from a file,
 * sends it to view and mirror, and records the item's range in both. Deleting an item therefore
 * shifts the ranges of those after it. Storing and closing pass the view's content through a
 * temporary file, from which it is reopened. Company data, print settings and the interrupt flag
 * are kept here as well.
 */
#include "reports/Report.h"
#include "reports/RtfMask.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/ClassManager.h"
#include "reports/Grid.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"

namespace {

// The design codes' manager, which holds the report classes.
constexpr int kReportClassManager = 4;

// A local static is built on first use, so a factory can be installed even while other files'
// globals are being initialised.
ReportViewFactory& ViewFactory()
{
  static ReportViewFactory factory;
  return factory;
}

// Returns null when no factory is installed, so users of m_view have to allow for a report without
// a view.
IReportView* OpenView(TReport* report, TRtfManager* mirror)
{
  IReportView* view = ViewFactory() ? ViewFactory()() : nullptr;
  if (view)
    view->SetReport(report, mirror);
  return view;
}

// The order of the four fields is the file format. On loading, the check runs after all four are
// read; a range of 0 to 0 passes and stands for no text.
void SerializeRange(CArchive& ar, SReportRange& range)
{
  std::int32_t* fields[] = {&range.headingStart, &range.headingEnd, &range.bodyStart, &range.bodyEnd};
  for (std::int32_t* field : fields) {
    if (ar.IsStoring())
      ar << *field;
    else
      ar >> *field;
  }
  // Positions in a text: none before its start, no end before its start.
  if (ar.IsLoading() && (range.headingStart < 0 || range.headingEnd < range.headingStart ||
                         range.bodyStart < 0 || range.bodyEnd < range.bodyStart))
    throw CArchiveException(CArchiveException::badData, "report item range outside its text");
}

std::int32_t StyleNumber(const TStyleSheetItem* style)
{
  return style ? style->m_number : -1;
}

// The number is looked up in the scratch document's style table, so that table has to be loaded
// before links are resolved. An entry of another class gives null as well.
TStyleSheetItem* StyleByNumber(TReport& report, std::int32_t number)
{
  // 0 is read as none, as -1 is.
  if (number <= 0)
    return nullptr;
  return dynamic_cast<TStyleSheetItem*>(report.Scratch().m_styles.GetItem(number));
}

// Nesting of the tree being read, to refuse a file deeper than any report.
thread_local int t_readDepth = 0;

struct SDepthGuard {
  SDepthGuard()
  {
    if (++t_readDepth > TReportNodeItem::kMaxDepth) {
      // The destructor does not run for an object whose constructor throws, so the count is taken
      // back by hand.
      --t_readDepth;
      throw CArchiveException(CArchiveException::badData, "report tree nested too deep");
    }
  }
  ~SDepthGuard() { --t_readDepth; }
  SDepthGuard(const SDepthGuard&) = delete;
  SDepthGuard& operator=(const SDepthGuard&) = delete;
};

// Smallest stored item: two ranges, four ints and an empty string.
constexpr size_t kMinItemBytes = 32 + 16 + 1;

std::unique_ptr<TReportBaseItem> ReadItem(CArchive& ar)
{
  return ReadObjectById<TReportBaseItem>(ar, RUNTIME_CLASS(TReportBaseItem));
}

} // namespace

SReportPrintSettings& ReportPrintSettings()
{
  static SReportPrintSettings settings;
  return settings;
}

void SetReportViewFactory(ReportViewFactory factory)
{
  ViewFactory() = std::move(factory);
}

// On success the file exists and is empty, and the caller has to remove it. `path` is set on
// success alone, and `why` may be null. The prefix is joined straight to the folder, which must
// end with its separator.
bool MakeReportTempFile(const char* prefix, std::string& path, std::string* why)
{
  std::string folder, message;
  if (!Platform::GetTempFolder(folder, message)) {
    if (why)
      *why = message;
    return false;
  }
  std::string name = folder + prefix + "XXXXXX";
  // mkstemp replaces the six X in `name` itself and creates the file, so no other process can take
  // the name in between.
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    if (why)
      *why = "Cannot create a temporary file in \"" + folder + "\"" + Platform::CauseOf(errno);
    return false;
  }
  // Callers open the file again by its path.
  close(fd);
  path = std::move(name);
  return true;
}

// ---- items

IMPLEMENT_DYNAMIC(TReportBaseItem, CObject)
IMPLEMENT_SERIAL(TReportNodeItem, TReportBaseItem, 1)
IMPLEMENT_SERIAL(TReportItem, TReportBaseItem, 1)

void TReportBaseItem::Serialize(CArchive& ar)
{
  SerializeRange(ar, m_rtf);
  SerializeRange(ar, m_view);
  if (ar.IsStoring()) {
    ar << m_reserved << m_number << m_title << (m_linked ? m_linked->m_number : std::int32_t{-1})
       << StyleNumber(m_headingStyle);
    return;
  }
  ar >> m_reserved >> m_number >> m_title >> m_linkedNumber >> m_headingStyleNumber;
  // The file holds numbers, not pointers. They stay in m_linkedNumber and m_headingStyleNumber
  // until ResolveLinks runs, once the tree has been read.
  m_linked = nullptr;
  m_headingStyle = nullptr;
}

void TReportBaseItem::Register(std::vector<TReportBaseItem*>& list)
{
  // The index is the item's place in a walk that takes a node before its children.
  m_flatIndex = static_cast<std::int32_t>(list.size());
  list.push_back(this);
}

void TReportBaseItem::ResolveLinks(TReport& report)
{
  report.MapItem(*this);
  m_linked = m_linkedNumber > 0 ? report.FindItem(m_linkedNumber) : nullptr;
  m_headingStyle = StyleByNumber(report, m_headingStyleNumber);
}

// Moves the ranges back after text before them was removed. A body position of 0 means there is no
// body and stays 0: with a length of 40, heading 100 to 120 becomes 60 to 80, while a body of 0 to
// 0 is left alone.
void TReportBaseItem::ShiftBack(int viewLength, int rtfLength)
{
  for (auto [range, length] : {std::pair{&m_view, viewLength}, std::pair{&m_rtf, rtfLength}}) {
    range->headingStart -= length;
    range->headingEnd -= length;
    if (range->bodyStart)
      range->bodyStart -= length;
    if (range->bodyEnd)
      range->bodyEnd -= length;
  }
}

void TReportNodeItem::Serialize(CArchive& ar)
{
  TReportBaseItem::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_children.size());
    for (const auto& child : m_children)
      WriteObjectById(ar, *child);
    return;
  }
  // The guard lives until this call returns, so children read below count as one level deeper.
  SDepthGuard depth;
  std::int32_t count = 0;
  ar >> count;
  // Each child takes its identifier and an item's smallest size.
  ar.CheckCount(count, 4 + kMinItemBytes);
  // Collected apart and moved in at the end, so an exception halfway leaves m_children as it was.
  std::vector<std::unique_ptr<TReportBaseItem>> children;
  children.reserve(static_cast<size_t>(count));
  for (std::int32_t i = 0; i < count; ++i)
    children.push_back(ReadItem(ar));
  m_children = std::move(children);
}

int TReportNodeItem::InsertIntoTree(IReportTree& tree, TReportBaseItem* /*parent*/, void* parentEntry)
{
  // The node's entry has to exist first, since the children are inserted under it.
  void* entry = tree.InsertEntry(*this, parentEntry);
  tree.EnsureEntryVisible(entry);
  for (const auto& child : m_children)
    child->InsertIntoTree(tree, this, entry);
  return 1;
}

void TReportNodeItem::Register(std::vector<TReportBaseItem*>& list)
{
  TReportBaseItem::Register(list);
  for (const auto& child : m_children)
    child->Register(list);
}

void TReportNodeItem::ResolveLinks(TReport& report)
{
  TReportBaseItem::ResolveLinks(report);
  for (const auto& child : m_children)
    child->ResolveLinks(report);
}

void TReportItem::Serialize(CArchive& ar)
{
  TReportBaseItem::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_kind << StyleNumber(m_bodyStyle);
    return;
  }
  ar >> m_kind >> m_bodyStyleNumber;
  m_bodyStyle = nullptr;
}

namespace {

// Images of the three kinds; any other kind takes the node's.
int KindImage(int kind, int other)
{
  switch (kind) {
  case 0:
    return 4;
  case 1:
    return 6;
  case 2:
    return 5;
  default:
    return other;
  }
}

} // namespace

int TReportItem::GetImage() const
{
  return KindImage(m_kind, 1);
}

int TReportItem::GetSelectedImage() const
{
  return KindImage(m_kind, 0);
}

int TReportItem::InsertIntoTree(IReportTree& tree, TReportBaseItem* /*parent*/, void* parentEntry)
{
  void* entry = tree.InsertEntry(*this, parentEntry);
  // Scrolled into view just for an item at the top level; deeper ones rely on their node, which
  // does this for itself.
  if (!parentEntry)
    tree.EnsureEntryVisible(entry);
  return 1;
}

void TReportItem::ResolveLinks(TReport& report)
{
  TReportBaseItem::ResolveLinks(report);
  m_bodyStyle = StyleByNumber(report, m_bodyStyleNumber);
}

// ---- text view without a window

int TReportTextView::Inserted(int before, bool inserted, int& start, int& end)
{
  if (!inserted)
    return 0;
  int selStart = 0, selEnd = 0;
  m_control.GetSel(selStart, selEnd);
  // The inserted text is taken to end at the selection's end, and the growth of the text gives its
  // start. With 100 characters before, 130 after and the selection ending at 130, the range is 100
  // to 130. The length must therefore be taken before the insertion.
  start = selEnd - (m_control.GetTextLength() - before);
  end = selEnd;
  return 1;
}

int TReportTextView::InsertRtfText(const std::string& rtf, int& start, int& end)
{
  const int before = m_control.GetTextLength();
  return Inserted(before, m_control.SetRtfText(rtf), start, end);
}

int TReportTextView::InsertRtfFile(const std::string& path, int& start, int& end)
{
  const int before = m_control.GetTextLength();
  return Inserted(before, m_control.LoadRtfFile(path), start, end);
}

int TReportTextView::InsertPlainText(const std::string& text, int& start, int& end)
{
  // Returning here also keeps an empty text from deleting the current selection.
  if (text.empty())
    return 0;
  const int before = m_control.GetTextLength();
  m_control.ReplaceSel(text);
  return Inserted(before, true, start, end);
}

void TReportTextView::ClearSel()
{
  int start = 0, end = 0;
  m_control.GetSel(start, end);
  if (start != end)
    m_control.ReplaceSel(std::string());
}

bool TReportTextView::LoadContent(const std::string& rtf)
{
  m_control.ClearAll();
  // Empty content is a success: a report stored without a view has an empty document.
  return rtf.empty() || m_control.SetRtfText(rtf);
}

// ---- wrappers

IMPLEMENT_SERIAL(TReportWndWrapper, CObject, 1)
IMPLEMENT_SERIAL(TReportViewWrapper, TReportWndWrapper, 1)

TReportViewWrapper::~TReportViewWrapper()
{
  // The window outlives the report: it must not show it any longer.
  Detach();
  DropTemp();
}

// The view is told to forget the report and the mirror, but it is not destroyed here. Clearing
// m_view makes a second call harmless.
void TReportViewWrapper::Detach()
{
  if (m_view)
    m_view->SetReport(nullptr, nullptr);
  m_view = nullptr;
}

void TReportViewWrapper::DropTemp()
{
  if (!m_tempPath.empty())
    std::remove(m_tempPath.c_str());
  m_tempPath.clear();
}

// Succeeds without a view too; the mirror then still collects the text.
int TReportViewWrapper::Open(TReport* report, int /*flag*/)
{
  m_owner = report;
  m_view = OpenView(report, &m_mirror);
  return 1;
}

// The mirror reads the header and its tables are copied to the scratch, so that styles looked up
// in the scratch fit the text written to the mirror. When the file cannot be read or parsed, the
// scratch keeps its tables.
int TReportViewWrapper::LoadHeader(const std::string& path)
{
  if (!m_owner || !m_mirror.LoadFile(path) || !m_mirror.ParseHeader(0))
    return 0;
  m_owner->Scratch().CopyTables(m_mirror, 15);
  return 1;
}

// Sends the scratch to the view as a whole document and stores where it landed. Without a view, or
// when no document can be made, start and end keep their values. m_owner must be set; the callers
// check it.
void TReportViewWrapper::ShowScratch(int& start, int& end)
{
  if (!m_view)
    return;
  std::string document;
  if (m_owner->Scratch().GetDocumentText(document))
    m_view->InsertRtfText(document, start, end);
}

// Writes the heading twice: through the scratch to the view and directly to the mirror. The two
// ranges count different things, positions in the view's text and positions in the mirror's RTF,
// so they cannot be exchanged.
int TReportViewWrapper::WriteHeading(TReportBaseItem& item)
{
  if (!m_owner)
    return 0;
  TRtfManager& scratch = m_owner->Scratch();
  const std::string style = item.m_headingStyle ? item.m_headingStyle->m_format : std::string();
  // Titles are program text.
  const std::string title = "{" + TextToRtf(item.m_title) + "}";
  scratch.ClearText();
  scratch.AppendText("{\\pard ").AppendText(style.c_str()).AppendText(title.c_str()).AppendText("\\par}\r\n");
  ShowScratch(item.m_view.headingStart, item.m_view.headingEnd);
  SRtfRange first, last;
  // The first and last pieces give the range, which so includes the braces and the closing
  // paragraph; removing it takes out a balanced group.
  m_mirror.AppendString("{\\pard ", &first);
  m_mirror.AppendString(style);
  m_mirror.AppendString(title);
  m_mirror.AppendString("\\par}\r\n", &last);
  item.m_rtf.headingStart = first.start;
  item.m_rtf.headingEnd = last.end;
  return 1;
}

// `rtf` must not refer to the scratch's own text, which is cleared before `rtf` is appended.
int TReportViewWrapper::WriteBodyText(TReportBaseItem& item, const std::string& rtf, TReportBaseItem* parent)
{
  if (!m_owner)
    return 0;
  // Comes first: it numbers the item, hangs it into the tree and has its heading written, which
  // uses the scratch and must stand before the body.
  m_owner->AddItem(item, parent);
  const auto* body = dynamic_cast<const TReportItem*>(&item);
  TRtfManager& scratch = m_owner->Scratch();
  scratch.ClearText();
  scratch.AppendText("{\\pard ");
  if (body && body->m_bodyStyle)
    scratch.AppendText(body->m_bodyStyle->m_format.c_str());
  scratch.AppendString(rtf);
  scratch.AppendText("\\par}\r\n");
  ShowScratch(item.m_view.bodyStart, item.m_view.bodyEnd);
  SRtfRange range;
  if (m_mirror.AppendString(scratch.Body(), &range)) {
    item.m_rtf.bodyStart = range.start;
    item.m_rtf.bodyEnd = range.end;
  }
  return 1;
}

int TReportViewWrapper::AppendToItem(TReportBaseItem& item, const std::string& rtf)
{
  if (!m_owner)
    return 0;
  TRtfManager& scratch = m_owner->Scratch();
  scratch.ClearText();
  scratch.AppendString(rtf);
  ShowScratch(item.m_view.bodyStart, item.m_view.bodyEnd);
  SRtfRange range;
  if (m_mirror.AppendString(rtf, &range)) {
    item.m_rtf.bodyStart = range.start;
    item.m_rtf.bodyEnd = range.end;
  }
  return 1;
}

int TReportViewWrapper::WriteBodyFile(TReportBaseItem* item, const std::string& path, TReportBaseItem* parent,
                                      int remap)
{
  if (!m_owner)
    return 0;
  if (item)
    m_owner->AddItem(*item, parent);
  // Without an item the file still goes into view and mirror, but it belongs to no tree entry and
  // its positions are thrown away.
  SReportRange dropped;
  SReportRange& view = item ? item->m_view : dropped;
  if (m_view)
    m_view->InsertRtfFile(path, view.bodyStart, view.bodyEnd);
  SRtfRange range;
  // View and mirror each read the file for themselves, so a failure in one does not stop the
  // other.
  if (m_mirror.InsertFile(path, remap, &range) && item) {
    item->m_rtf.bodyStart = range.start;
    item->m_rtf.bodyEnd = range.end;
  }
  return 1;
}

int TReportViewWrapper::ShowItem(TReportBaseItem* item)
{
  if (!item)
    return 0;
  if (m_view)
    m_view->SetSel(item->m_view.headingStart, item->m_view.headingEnd);
  return 1;
}

int TReportViewWrapper::CopyItem(TReportBaseItem* item)
{
  if (!item)
    return 0;
  if (!m_view)
    return 1;
  // An item without a body has bodyEnd 0, and the larger value then picks the heading's end:
  // heading 10 to 25 copies 10 to 25, and with a body of 25 to 90 it copies 10 to 90.
  m_view->SetSel(item->m_view.headingStart, std::max(item->m_view.headingEnd, item->m_view.bodyEnd));
  return m_view->Copy() ? 1 : 0;
}

// Removes the item's text from view and mirror and moves later items back. The item itself stays
// in the tree, which TReport::DeleteItem changes afterwards; it has to be there still, because its
// place in the list tells which items come later.
int TReportViewWrapper::DeleteItem(TReportBaseItem* item)
{
  if (!item || !m_owner)
    return 0;
  const int viewStart = item->m_view.headingStart;
  const int viewEnd = std::max(item->m_view.headingEnd, item->m_view.bodyEnd);
  int viewLength = 0;
  if (m_view && viewStart >= 0 && viewEnd > viewStart) {
    // The view is made writable for the deletion alone and gets its caret put where the text was.
    m_view->SetReadOnly(false);
    m_view->SetSel(viewStart, viewEnd);
    m_view->ClearSel();
    m_view->SetSel(viewStart, viewStart);
    m_view->SetReadOnly(true);
    viewLength = viewEnd - viewStart;
  }
  // View and mirror are cut independently. A side from which nothing was removed has length 0, and
  // its ranges do not move.
  const SRtfRange rtf{item->m_rtf.headingStart, std::max(item->m_rtf.headingEnd, item->m_rtf.bodyEnd)};
  const int rtfLength =
      rtf.start >= 0 && rtf.end > rtf.start && m_mirror.RemoveText(&rtf) ? rtf.end - rtf.start : 0;
  std::vector<TReportBaseItem*> list;
  m_owner->CollectItems(list);
  const auto at = std::find(list.begin(), list.end(), item);
  if (at != list.end())
    for (auto later = at + 1; later != list.end(); ++later)
      (*later)->ShiftBack(viewLength, rtfLength);
  return 1;
}

// Writes the view's content, or nothing when there is no view, to a new temporary file. The
// earlier file is dropped after the new one is complete, so a failure keeps the last saved
// content.
bool TReportViewWrapper::SaveToTemp(std::string* why)
{
  std::string path;
  if (!MakeReportTempFile("~REV", path, why))
    return false;
  const std::string content = m_view ? m_view->SaveContent() : std::string();
  std::string message;
  if (!Platform::WriteWholeFile(path, content.data(), content.size(), message)) {
    std::remove(path.c_str());
    if (why)
      *why = message;
    return false;
  }
  DropTemp();
  m_tempPath = std::move(path);
  return true;
}

int TReportViewWrapper::Close()
{
  // The content lives in the view, so it has to be saved before the frame closes.
  SaveToTemp();
  if (m_view)
    m_view->CloseFrame();
  return 1;
}

// Needs a file from SaveToTemp or ReadDocumentBlock. It opens a new view on the same mirror and
// loads the file, refusing one above kMaxDocumentBytes.
int TReportViewWrapper::Reopen()
{
  if (m_tempPath.empty())
    return 0;
  m_view = OpenView(m_owner, &m_mirror);
  if (!m_view)
    return 0;
  std::vector<std::uint8_t> bytes;
  std::string message;
  if (!Platform::ReadWholeFile(m_tempPath, bytes, message, kMaxDocumentBytes))
    return 0;
  return m_view->LoadContent(std::string(bytes.begin(), bytes.end())) ? 1 : 0;
}

// Copies a length and that many bytes from the archive into a temporary file, a chunk at a time,
// so the document is not held in memory whole. It becomes the wrapper's saved content, which
// Reopen shows.
void TReportViewWrapper::ReadDocumentBlock(CArchive& ar)
{
  std::int32_t length = 0;
  ar >> length;
  // Checked before any file is made: a length the archive cannot hold is
  // a damaged file.
  if (length < 0 || static_cast<std::uint64_t>(length) > ar.Remaining())
    throw CArchiveException(CArchiveException::badData, "report document length out of range");
  std::string path, why;
  if (!MakeReportTempFile("~REV", path, &why))
    throw CArchiveException(CArchiveException::generic, "no temporary file for the report: " + why);
  FILE* file = std::fopen(path.c_str(), "wb");
  int error = file ? 0 : errno;
  std::vector<char> chunk;
  for (std::int32_t left = length; !error && left > 0;) {
    const size_t n = std::min<size_t>(kChunk, static_cast<size_t>(left));
    chunk.resize(n);
    ar.Read(chunk.data(), n);
    if (std::fwrite(chunk.data(), 1, n, file) != n)
      error = errno;
    left -= static_cast<std::int32_t>(n);
  }
  // Buffered bytes may reach the disk only on closing, so a full disk can show up here. An earlier
  // error is kept, being the cause.
  if (file && std::fclose(file) != 0 && !error)
    error = errno;
  if (error) {
    std::remove(path.c_str());
    throw CArchiveException(CArchiveException::generic, "the report document could not be written to \"" +
                                                            path + "\"" + Platform::CauseOf(error));
  }
  DropTemp();
  m_tempPath = std::move(path);
}

void TReportViewWrapper::Serialize(CArchive& ar)
{
  if (ar.IsLoading()) {
    // Files of earlier versions have no block at this place; reading one would take the bytes of
    // what follows.
    if (GetClassFileVersion(kReportClassManager) >= kReportWrapperBlock)
      ReadDocumentBlock(ar);
    return;
  }
  // The view's current content; without a view and a saved file, an empty
  // one. A content that could not be kept fails the store rather than
  // storing an older one or none.
  std::string why;
  // A closed report has no view but a saved file, and that file is stored as it is.
  if ((m_view || m_tempPath.empty()) && !SaveToTemp(&why))
    throw CArchiveException(CArchiveException::generic, "the report document could not be kept: " + why);
  FILE* file = m_tempPath.empty() ? nullptr : std::fopen(m_tempPath.c_str(), "rb");
  std::int64_t size = 0;
  // The length goes into the archive ahead of the bytes, so the file is measured first and then
  // rewound.
  if (file && std::fseek(file, 0, SEEK_END) == 0) {
    size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
  }
  if (size < 0 || size > kMaxDocumentBytes)
    size = 0;
  ar << static_cast<std::int32_t>(size);
  std::vector<char> chunk(kChunk);
  for (std::int64_t left = size; file && left > 0;) {
    const size_t n = std::fread(chunk.data(), 1, std::min<std::int64_t>(left, kChunk), file);
    if (n == 0)
      break;
    ar.Write(chunk.data(), n);
    left -= static_cast<std::int64_t>(n);
  }
  if (file)
    std::fclose(file);
}

// ---- the report

IMPLEMENT_SERIAL(TReport, CObject, 1)

TReport::TReport()
{
  // A missing header file leaves these, so the report still shows and exports.
  m_scratch.SetDefaults(2 | 4 | 8);
}

// The wrapper's destructor still calls its view, so it goes while the report's remaining members
// exist.
TReport::~TReport()
{
  m_root.reset();
  m_wrapper.reset();
}

// Null when no wrapper is attached or when it is of another class, which has no mirror.
TRtfManager* TReport::GetMirror() const
{
  auto* wrapper = dynamic_cast<TReportViewWrapper*>(m_wrapper.get());
  return wrapper ? &wrapper->m_mirror : nullptr;
}

// A null class, or one not derived from TReportWndWrapper, gives the standard wrapper, and the
// flag is dropped. When the class cannot create an object, 0 is returned and the former wrapper
// stays.
int TReport::AttachView(const CRuntimeClass* wrapperClass, int flag)
{
  std::unique_ptr<TReportWndWrapper> wrapper;
  if (wrapperClass && wrapperClass->IsDerivedFrom(RUNTIME_CLASS(TReportWndWrapper))) {
    wrapper.reset(static_cast<TReportWndWrapper*>(wrapperClass->CreateObject()));
  } else {
    wrapper = std::make_unique<TReportViewWrapper>();
    flag = 0;
  }
  if (!wrapper)
    return 0;
  m_wrapper = std::move(wrapper);
  if (auto* view = dynamic_cast<TReportViewWrapper*>(m_wrapper.get()))
    view->m_mirror.SetDefaults(2 | 4 | 8);
  m_wrapper->Open(this, flag);
  return 1;
}

// Works once; a second root is refused and destroyed with the argument. The root takes number 0,
// so items start at 1 and a link number of 0 can mean none.
int TReport::SetRoot(std::unique_ptr<TReportBaseItem> root)
{
  if (m_root || !root)
    return 0;
  m_root = std::move(root);
  m_root->m_number = 0;
  m_items[0] = m_root.get();
  m_nextNumber = 1;
  return 1;
}

// Numbers the item, hangs it under its parent and writes its heading.
int TReport::AddItem(TReportBaseItem& item, TReportBaseItem* parent)
{
  item.m_number = m_nextNumber++;
  m_items[static_cast<std::uint32_t>(item.m_number)] = &item;
  // From here the parent's unique_ptr owns the item, so it must have been made with new and the
  // caller must not delete it. Without a parent that can hold children just the map points to it,
  // and ownership stays with the caller.
  if (parent && parent->Children())
    parent->Children()->emplace_back(&item);
  if (m_wrapper)
    m_wrapper->WriteHeading(item);
  return 1;
}

int TReport::InsertFileItem(TReportBaseItem* item, const std::string& path, TReportBaseItem* parent,
                            int remap)
{
  return m_wrapper ? m_wrapper->WriteBodyFile(item, path, parent, remap) : 0;
}

int TReport::AddTextItem(TReportBaseItem& item, const std::string& rtf, TReportBaseItem* parent)
{
  return m_wrapper ? m_wrapper->WriteBodyText(item, rtf, parent) : 0;
}

int TReport::AppendToItem(TReportBaseItem& item, const std::string& rtf)
{
  return m_wrapper ? m_wrapper->AppendToItem(item, rtf) : 0;
}

int TReport::AddGridItem(TReportBaseItem& item, TGrid& grid, TReportBaseItem* parent)
{
  if (!m_wrapper)
    return 0;
  // Style bit 8 shows the header column: a report has none.
  grid.SetStyle(grid.GetStyle() & ~8);
  // Set before InitColumns, since columns may take font references from it, and the grid writes
  // its text into this document.
  grid.SetRtfManager(&m_scratch);
  m_scratch.ClearText();
  grid.InitColumns();
  // The layout needs the columns, and the writing needs the layout.
  grid.RecalcLayout(0);
  const auto* body = dynamic_cast<const TReportItem*>(&item);
  // An item with a body style gets tabbed text in that style. Otherwise the grid is written in
  // fixed width with \fs16, which is 8 points as RTF counts half points, and lines break after the
  // last column that fits in 128 characters.
  grid.WriteRtfWhole(16, 128, body ? body->m_bodyStyle : nullptr);
  // The grid's text goes on; the scratch is refilled by the wrapper.
  const std::string text = m_scratch.Body();
  grid.SetRtfManager(nullptr);
  return m_wrapper->WriteBodyText(item, text, parent);
}

// Passes the text through a temporary file so that it takes the same path as a report file, with
// remapping on. On 0 the item has not been added and still belongs to the caller.
int TReport::InsertExpandedItem(TReportBaseItem& item, const std::string& rtf, TReportBaseItem* parent)
{
  std::string path, message;
  if (!m_wrapper)
    return 0;
  if (!MakeReportTempFile("~Mask", path, &message)) {
    Platform::Trace("Report: " + message);
    return 0;
  }
  const bool written = Platform::WriteWholeFile(path, rtf.data(), rtf.size(), message);
  if (written)
    m_wrapper->WriteBodyFile(&item, path, parent, 1);
  else
    Platform::Trace("Report: " + message);
  // View and mirror have read the file by now, so it goes whether or not the writing succeeded.
  std::remove(path.c_str());
  return written ? 1 : 0;
}

int TReport::InsertMaskItem(TReportBaseItem& item, TRtfMask& mask, TReportBaseItem* parent)
{
  if (!m_wrapper || !mask.Expand())
    return 0;
  return InsertExpandedItem(item, mask.m_text, parent);
}

// With a duplicate number the first item keeps its place and 0 is returned, whereas AddItem
// replaces the entry.
int TReport::MapItem(TReportBaseItem& item)
{
  return m_items.emplace(static_cast<std::uint32_t>(item.m_number), &item).second ? 1 : 0;
}

TReportBaseItem* TReport::FindItem(int number) const
{
  const auto found = m_items.find(static_cast<std::uint32_t>(number));
  return found == m_items.end() ? nullptr : found->second;
}

void TReport::CollectItems(std::vector<TReportBaseItem*>& list)
{
  list.clear();
  if (m_root)
    m_root->Register(list);
}

int TReport::ShowItem(TReportBaseItem* item)
{
  return item && m_wrapper ? m_wrapper->ShowItem(item) : 0;
}

int TReport::CopyItem(TReportBaseItem* item)
{
  return item && m_wrapper ? m_wrapper->CopyItem(item) : 0;
}

// Takes an item out of the tree and hands it to the caller. The numbers of its whole subtree leave
// the map first, so FindItem cannot return an item about to be destroyed. Null means that no
// parent holds it, as for the root.
std::unique_ptr<TReportBaseItem> TReport::Unlink(TReportBaseItem& item)
{
  std::vector<TReportBaseItem*> list;
  std::vector<TReportBaseItem*> gone;
  item.Register(gone);
  for (TReportBaseItem* each : gone)
    m_items.erase(static_cast<std::uint32_t>(each->m_number));
  // Registering the subtree alone restarted its flat indexes at 0; this pass numbers the whole
  // tree again.
  CollectItems(list);
  for (TReportBaseItem* parent : list) {
    auto* children = parent->Children();
    if (!children)
      continue;
    const auto at =
        std::find_if(children->begin(), children->end(),
                     [&](const std::unique_ptr<TReportBaseItem>& child) { return child.get() == &item; });
    if (at != children->end()) {
      // Moved out before the erase, which would otherwise destroy the item.
      std::unique_ptr<TReportBaseItem> taken = std::move(*at);
      children->erase(at);
      return taken;
    }
  }
  return nullptr;
}

int TReport::DeleteItem(TReportBaseItem* item)
{
  // The root holds no text of its own: deleting it would empty the tree.
  if (!item || !m_wrapper || item == m_root.get())
    return 0;
  // The wrapper goes first, as it needs the item's ranges and its place in the tree. Unlink's
  // result is then discarded, which destroys the item and its children: the caller's pointer is
  // invalid after a successful call.
  const int deleted = m_wrapper->DeleteItem(item);
  if (deleted)
    Unlink(*item);
  return deleted;
}

// Also needed after loading, which leaves the document in the wrapper's temporary file without
// opening a view.
void TReport::ReopenView()
{
  if (m_wrapper)
    m_wrapper->Reopen();
}

void TReport::CloseView()
{
  if (!m_wrapper)
    return;
  // Close saves through the view, so Detach, which clears m_view, has to follow it.
  m_wrapper->Close();
  m_wrapper->Detach();
}

void TReport::FillTree(IReportTree& tree)
{
  tree.SetReport(this);
  tree.DeleteAllEntries();
  tree.LoadImages();
  if (m_root)
    m_root->InsertIntoTree(tree, nullptr, nullptr);
}

void TReport::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Text left over from the last item is not part of the report; the styles are what items refer
    // to by number.
    m_scratch.ClearText();
    m_scratch.Serialize(ar);
    // Loading expects a wrapper, so a report that was never shown gets one without a view, which
    // stores an empty document.
    if (!m_wrapper) {
      m_wrapper = std::make_unique<TReportViewWrapper>();
      m_wrapper->m_owner = this;
    }
    WriteObjectById(ar, *m_wrapper);
    if (!m_root)
      throw CArchiveException(CArchiveException::generic, "a report without a root cannot be stored");
    WriteObjectById(ar, *m_root);
    ar << m_nextNumber;
    return;
  }
  // Read into a new report first: a damaged file leaves this one whole.
  TReport read;
  read.m_scratch.Serialize(ar);
  const int version = GetClassFileVersion(kReportClassManager);
  if (version > kReportLayoutOld) {
    read.m_wrapper = ReadObjectById<TReportWndWrapper>(ar, RUNTIME_CLASS(TReportWndWrapper));
    // The wrapper will move into this report, so its owner is this one and not the temporary
    // `read`.
    read.m_wrapper->m_owner = this;
    read.m_root = ReadItem(ar);
    // Possible only now: the styles came with the scratch, and the tree is complete.
    read.m_root->ResolveLinks(read);
    ar >> read.m_nextNumber;
  } else {
    auto wrapper = std::make_unique<TReportViewWrapper>();
    wrapper->m_owner = this;
    // The older layout keeps the mirror ahead of the tree and the document block after the item
    // number. The reads must follow that order.
    wrapper->m_mirror.Serialize(ar);
    read.m_wrapper = std::move(wrapper);
    read.m_root = ReadItem(ar);
    ar >> read.m_nextNumber;
    read.m_root->ResolveLinks(read);
    static_cast<TReportViewWrapper*>(read.m_wrapper.get())->ReadDocumentBlock(ar);
    std::int32_t unused = 0;
    ar >> unused;
  }
  // Styles point into the scratch document's entries, which the swap keeps.
  m_scratch.Swap(read.m_scratch);
  m_root = std::move(read.m_root);
  m_wrapper = std::move(read.m_wrapper);
  // The map's plain pointers stay valid, because moving the root's unique_ptr does not move the
  // items.
  m_items = std::move(read.m_items);
  m_nextNumber = read.m_nextNumber;
}

// ---- printing data

namespace {
std::unique_ptr<SCompanyRecord>& Company()
{
  static std::unique_ptr<SCompanyRecord> company;
  return company;
}
} // namespace

const SCompanyRecord* GetCompanyRecord()
{
  return Company().get();
}

// Stores a copy, and null removes the record. Either way, pointers obtained earlier from
// GetCompanyRecord become invalid.
void SetCompanyRecord(const SCompanyRecord* record)
{
  Company() = record ? std::make_unique<SCompanyRecord>(*record) : nullptr;
}

// Fax, PI and CF appear with their labels when filled in: fax 2 and PI 3 end the line with " - fax
// 2, PI 3". The other fields keep their separators even when empty.
std::string CompanyLine(const SCompanyRecord& c)
{
  std::string line = c.firstName + " " + c.surname + ", " + c.street + ", " + c.postcode + " " + c.city +
                     " " + c.province + ", " + c.telephone;
  if (!c.fax.empty())
    line += " - fax " + c.fax;
  if (!c.vat.empty())
    line += ", PI " + c.vat;
  if (!c.taxCode.empty())
    line += ", CF " + c.taxCode;
  return line;
}

// Gives four lines in every case, with an empty one where phone or codes are missing.
std::vector<std::string> CompanyBlockLines(const SCompanyRecord& c)
{
  std::string phone = c.telephone;
  if (!c.fax.empty())
    phone += " - fax " + c.fax;
  std::string codes = c.vat.empty() ? std::string() : "PI " + c.vat;
  if (!c.taxCode.empty())
    codes += ", CF " + c.taxCode;
  return {c.firstName + " " + c.surname, c.street + ", " + c.postcode + " " + c.city + " " + c.province,
          phone, codes};
}

// "bridge.st7" and "bridge" both give "Relazione - bridge.rtf"; an empty title gives an empty
// name.
std::string ReportExportName(const std::string& title)
{
  if (title.empty())
    return {};
  // The ending is compared exactly: ".ST7" stays.
  const bool st7 = title.size() >= 4 && title.compare(title.size() - 4, 4, ".st7") == 0;
  return "Relazione - " + (st7 ? title.substr(0, title.size() - 4) : title) + ".rtf";
}

std::string& CurrentDocumentTitle()
{
  static std::string title;
  return title;
}

SPrintMargins& PrintMargins()
{
  static SPrintMargins margins;
  return margins;
}

namespace {

constexpr const char* kCompanySection = "Intestazione";

// Profile entries of the record's fields, in the record's order.
std::array<std::pair<const char*, std::string SCompanyRecord::*>, 10> CompanyFields()
{
  // Loading and saving both run through this table, so they cannot disagree. The entry names are
  // keys in stored profiles: renaming one makes its saved value read as empty.
  return {{{"Nome", &SCompanyRecord::firstName},
           {"Cognome", &SCompanyRecord::surname},
           {"Via", &SCompanyRecord::street},
           {"CAP", &SCompanyRecord::postcode},
           {"Citta", &SCompanyRecord::city},
           {"Prov", &SCompanyRecord::province},
           {"Tel", &SCompanyRecord::telephone},
           {"Fax", &SCompanyRecord::fax},
           {"PI", &SCompanyRecord::vat},
           {"CF", &SCompanyRecord::taxCode}}};
}

} // namespace

bool LoadCompanyRecord(SCompanyRecord& company)
{
  // A record written by the company page always has its first entry.
  const std::string missing = "\x01";
  // An absent entry returns the marker, while one saved empty returns an empty string. When it is
  // absent, `company` is left untouched.
  if (Platform::GetProfileString(kCompanySection, "Nome", missing) == missing)
    return false;
  for (const auto& [entry, field] : CompanyFields())
    company.*field = Platform::GetProfileString(kCompanySection, entry, "");
  return true;
}

bool SaveCompanyRecord(const SCompanyRecord& company)
{
  bool written = true;
  // The write stands before the && so that the remaining entries are still written after one
  // fails.
  for (const auto& [entry, field] : CompanyFields())
    written = Platform::WriteProfileString(kCompanySection, entry, company.*field) && written;
  return written;
}

namespace {

// Atomic, so a request may come from another thread than the one writing the report.
std::atomic<bool> g_interruptRequested{false};

ReportInterruptPoll& InterruptPoll()
{
  static ReportInterruptPoll poll;
  return poll;
}

} // namespace

void RequestReportInterrupt()
{
  g_interruptRequested = true;
}

bool TakeReportInterrupt()
{
  // The poll runs first, so a request it makes is seen in this same call.
  if (InterruptPoll())
    InterruptPoll()();
  // Reading and clearing are one step; done separately, a request arriving between them would be
  // lost.
  return g_interruptRequested.exchange(false);
}

void ClearReportInterrupt()
{
  g_interruptRequested = false;
}

// An empty poll turns polling off; requests made directly still count.
void SetReportInterruptPoll(ReportInterruptPoll poll)
{
  InterruptPoll() = std::move(poll);
}
