/*
 * Keeps an RTF document together with one selection and passes each change on to an attached
 * window. Edits share a pattern: take any format needed from the old text, erase the selection,
 * insert at its start, put the caret after what was stored, then call Changed. Loading parses into
 * a separate fragment first, so the document is touched only after the parse succeeds. SetSel
 * keeps the selection ordered and inside the text, which the editing calls rely on. Editing,
 * searching and saving work with no window; copying needs one.
 */
#include "reports/RichEditReportCtrl.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "reports/CalcMachineReport.h"
#include "reports/RtfManager.h"

namespace {

// One factory serves all controls. As a function-local static it is constructed on first use, so
// it can be installed during another file's static initialisation. Until then it is an empty
// std::function, which Create tests for.
RichEditWindowFactory& Factory()
{
  static RichEditWindowFactory factory;
  return factory;
}

} // namespace

CRichEditReportCtrl::CRichEditReportCtrl() = default;
CRichEditReportCtrl::~CRichEditReportCtrl()
{
  // A window that went first has cleared m_window through DetachWindow, so it is not destroyed a
  // second time.
  if (m_window)
    m_window->DestroyReportWindow();
}

void CRichEditReportCtrl::SetWindowFactory(RichEditWindowFactory factory)
{
  Factory() = std::move(factory);
}

void CRichEditReportCtrl::SetTargetDevice(double pageWidthMm, double marginMm)
{
  m_lineWidth = RichLineWidthTwips(pageWidthMm, marginMm);
  Changed();
}

bool CRichEditReportCtrl::Create(const CRect& rect, void* parent, int id)
{
  // A second call while a window is attached fails and leaves that window alone.
  if (!Factory() || m_window)
    return false;
  m_window = Factory()(*this, rect, parent, id);
  if (!m_window)
    return false;
  // This also sends the new window its first notification. The line is 210 - 2 * 15 = 180 mm,
  // which gives 10205 twips.
  SetTargetDevice(210, 15);
  return true;
}

// Call this last in an edit, once document and selection agree again, since the window may read
// both from within the notification.
void CRichEditReportCtrl::Changed()
{
  if (m_window)
    m_window->OnDocumentChanged();
}

// With 5 to 9 selected and a fragment of 3 elements, the caret ends at 8. The count returned by
// Insert is used, not the fragment's length, because a full document takes only part of it.
void CRichEditReportCtrl::ReplaceSelection(const TRichTextDocument& fragment)
{
  m_document.Erase(m_selStart, m_selEnd);
  const int count = m_document.Insert(m_selStart, fragment);
  m_selStart = m_selEnd = m_selStart + count;
  Changed();
}

bool CRichEditReportCtrl::LoadRtfFile(const std::string& path)
{
  std::vector<std::uint8_t> bytes;
  std::string message;
  TRichTextDocument fragment;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The order matters: the size is tested before the read so that a huge file is never brought
  // into memory, and again afterwards because the file may have grown in between.
  const bool read =
      !error && size <= TRtfManager::kMaxFileSize && Platform::ReadWholeFile(path, bytes, message) &&
      bytes.size() <= TRtfManager::kMaxFileSize &&
      fragment.ReadRtf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!read) {
    Platform::ShowMessage("Il file " + path + " non può essere aperto", Platform::MB_OK);
    return false;
  }
  ReplaceSelection(fragment);
  return true;
}

bool CRichEditReportCtrl::SetRtfText(const std::string& rtf)
{
  TRichTextDocument fragment;
  if (rtf.empty() || !fragment.ReadRtf(rtf))
    return false;
  ReplaceSelection(fragment);
  return true;
}

bool CRichEditReportCtrl::SaveRtfFile(const std::string& path)
{
  const std::string rtf = m_document.WriteRtf();
  std::string message;
  return Platform::WriteWholeFile(path, rtf.data(), rtf.size(), message, &m_writeError);
}

bool CRichEditReportCtrl::InsertPicture(SRichPicture picture)
{
  if (picture.png.empty() || picture.width <= 0 || picture.height <= 0)
    return false;
  // Copied before the erase: at position 0 the format comes from the first element, which may
  // itself be in the selection.
  const SRichCharFormat format = m_document.InsertFormatAt(m_selStart);
  m_document.Erase(m_selStart, m_selEnd);
  const int count = m_document.InsertPicture(m_selStart, std::move(picture), format);
  m_selStart = m_selEnd = m_selStart + count;
  Changed();
  return count > 0;
}

void CRichEditReportCtrl::ClearAll()
{
  m_document.Clear();
  m_selStart = m_selEnd = 0;
  Changed();
}

// Works by way of the selection, so the user's earlier one is lost even when the copy fails. An
// empty document gives false, as Copy refuses an empty selection.
bool CRichEditReportCtrl::CopyAll()
{
  SetSel(0, -1);
  const bool copied = Copy();
  SetSel(0, 0);
  return copied;
}

bool CRichEditReportCtrl::Copy()
{
  if (!m_window || m_selStart == m_selEnd)
    return false;
  return m_window->CopyToClipboard(m_document.WriteRtf(m_selStart, m_selEnd),
                                   m_document.GetPlainText(m_selStart, m_selEnd));
}

bool CRichEditReportCtrl::Export(const std::string& path)
{
  // Cleared first so that the message cannot give the cause of an earlier failed save.
  m_writeError = 0;
  const bool saved = m_report ? m_report->SaveRtfFile(path) : SaveRtfFile(path);
  if (!saved)
    Platform::ShowMessage("Il file " + path + " non può essere salvato" +
                              Platform::CauseOf(m_writeError, Platform::ELanguage::Italian),
                          Platform::MB_OK | Platform::MB_ICONERROR);
  return saved;
}

int CRichEditReportCtrl::FindText(int start, int end, const std::string& text) const
{
  return m_document.Find(start, end, text);
}

void CRichEditReportCtrl::GetSel(int& start, int& end) const
{
  start = m_selStart;
  end = m_selEnd;
}

// Reversed ends are swapped: in a text of 20, (50, 9) selects 9 to 20. A negative end stands for
// the end of the text, so (3, -1) selects from 3 onwards.
void CRichEditReportCtrl::SetSel(int start, int end)
{
  const int length = m_document.GetLength();
  if (start < 0) {
    m_selStart = m_selEnd = length;
  } else if (start == 0 && end == -1) {
    m_selStart = 0;
    m_selEnd = length;
  } else {
    if (end < 0)
      end = length;
    m_selStart = std::clamp(std::min(start, end), 0, length);
    m_selEnd = std::clamp(std::max(start, end), 0, length);
  }
  Changed();
}

std::string CRichEditReportCtrl::GetSelText() const
{
  return m_document.GetText(m_selStart, m_selEnd);
}

void CRichEditReportCtrl::ReplaceSel(const std::string& text)
{
  // Replaced text takes the format of its first character, read before the erase removes it; a
  // bare caret takes the format InsertFormatAt gives.
  const SRichCharFormat format =
      m_selEnd > m_selStart ? m_document.CharFormatAt(m_selStart) : m_document.InsertFormatAt(m_selStart);
  m_document.Erase(m_selStart, m_selEnd);
  const int count = m_document.InsertText(m_selStart, text, format);
  m_selStart = m_selEnd = m_selStart + count;
  Changed();
}

// The values come from the first selected element; the loop then clears the mask bit of each
// attribute in which a later element differs. With no selection the loop does not run and the mask
// stays full.
void CRichEditReportCtrl::GetSelectionCharFormat(CHARFORMAT& format) const
{
  const SRichCharFormat& first =
      m_selEnd > m_selStart ? m_document.CharFormatAt(m_selStart) : m_document.InsertFormatAt(m_selStart);
  format.cbSize = sizeof(CHARFORMAT);
  format.dwMask = CFM_ALL;
  format.dwEffects = first.effects | (first.autoColour ? CFE_AUTOCOLOR : 0u);
  format.yHeight = first.height;
  format.yOffset = first.offset;
  format.crTextColor = first.colour;
  format.szFaceName = first.face;
  for (int k = m_selStart + 1; k < m_selEnd; ++k) {
    const SRichCharFormat& f = m_document.CharFormatAt(k);
    // Elements with the same interned format refer to the same object, so comparing addresses
    // skips most of the work in long uniform runs.
    if (&f == &first)
      continue;
    // The mask bits double as effect bits here: if the first element is bold and a later one is
    // not, the exclusive-or leaves CFM_BOLD set and that bit goes from the mask.
    for (unsigned bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT})
      if ((f.effects ^ first.effects) & bit)
        format.dwMask &= ~bit;
    if (f.height != first.height)
      format.dwMask &= ~CFM_SIZE;
    if (f.offset != first.offset)
      format.dwMask &= ~CFM_OFFSET;
    if (f.face != first.face)
      format.dwMask &= ~CFM_FACE;
    if (f.autoColour != first.autoColour || f.colour != first.colour)
      format.dwMask &= ~CFM_COLOR;
  }
}
