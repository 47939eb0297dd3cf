/*
 * Fills a report template inside a text control and swaps its keys for text, RTF fragments or
 * pictures. FillTemplate reads the template twice, into a TRtfManager for the header tables and
 * into the control for editing; the dictionary then resolves the conditional blocks and ScanKeys
 * walks the remaining "%" pairs. Selection is the shared state: ScanKeys selects a key, the insert
 * methods replace that selection, and its end tells where to go on.
 */
#include "reports/CalcMachineReport.h"

#include <cstdint>

#include "reports/CalcMachineDictionary.h"
#include "reports/ReportPicture.h"
#include "reports/RichTextDocument.h"
#include "reports/RtfManager.h"

IMPLEMENT_SERIAL(CCalcMachineReport, CObject, 1)

CRect ClampReportPictureRect(const CRect& rect)
{
  // 64 bits keep the products below from overflowing.
  std::int64_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w > 640) {
    // The height is scaled before w is overwritten: 1280 x 500 becomes 640 x 250.
    h = h * 640 / w;
    w = 640;
  } else if (w < 400) {
    // 200 x 150 becomes 400 x 300; a width of zero or less keeps the height and avoids the
    // division.
    h = w > 0 ? h * 400 / w : h;
    w = 400;
  }
  return {rect.left, rect.top, rect.left + static_cast<int>(w), rect.top + static_cast<int>(h)};
}

CCalcMachineReport::CCalcMachineReport() = default;
// Defined here because the header only declares the dictionary class, and deleting it through
// unique_ptr needs the full type.
CCalcMachineReport::~CCalcMachineReport() = default;

void CCalcMachineReport::Attach(ICalcMachinePictureSource* dialog, std::unique_ptr<CCalcMachineDictionary> dictionary,
                                IReportPictureWindow* sectionWindow)
{
  m_dialog = dialog;
  m_dictionary = std::move(dictionary);
  if (m_dictionary)
    m_dictionary->SetReport(this);
  m_sectionWindow = sectionWindow;
}

void CCalcMachineReport::Attach(std::unique_ptr<CCalcMachineDictionary> dictionary)
{
  // Also clears a dialog and section window attached before.
  Attach(nullptr, std::move(dictionary));
}

int CCalcMachineReport::FindText(int, int, const std::string&)
{
  return 0;
}

void CCalcMachineReport::GetSel(int&, int&) {}

std::string CCalcMachineReport::GetSelText()
{
  return {};
}

void CCalcMachineReport::SetSel(int, int) {}

void CCalcMachineReport::ReplaceSel(const std::string&) {}

bool CCalcMachineReport::SaveRtfFile(const std::string&)
{
  return false;
}

IReportPictureWindow* CCalcMachineReport::GetPictureWindow(const std::string& key)
{
  // With a section window the dialog is not asked for other keys here, though GetPictureObject
  // still asks it.
  if (m_sectionWindow)
    return key == "DRAW_SECTION" ? m_sectionWindow : nullptr;
  return m_dialog ? m_dialog->GetPictureWindow(key) : nullptr;
}

IReportPictureWindow* CCalcMachineReport::GetPictureObject(const std::string& key)
{
  return m_dialog ? m_dialog->GetPictureObject(key) : nullptr;
}

bool CCalcMachineReport::FillTemplate(const std::string& path)
{
  if (!m_dictionary || !CreateControl())
    return false;
  // The template's header tables, for the RTF that keys put in.
  TRtfManager document;
  // A template whose header cannot be split would fill keys without its
  // tables: refused before the control is touched.
  if (!document.LoadFile(path) || !document.ParseHeader(0))
    return false;
  // `document` is local, so each return from here on must first take its pointer back from the
  // dictionary.
  m_dictionary->SetRtfDocument(&document);
  m_dictionary->RegisterValueKeys();
  m_dictionary->RegisterConditionKeys();
  if (!LoadRtfFile(path)) {
    m_dictionary->SetRtfDocument(nullptr);
    return false;
  }
  SetReadOnly(false);
  // Blocks go before keys, so keys in a branch that was deleted are not looked up.
  m_dictionary->ProcessReport();
  ScanKeys(document);
  SetReadOnly(true);
  m_dictionary->SetRtfDocument(nullptr);
  return true;
}

void CCalcMachineReport::ScanKeys(TRtfManager& document)
{
  int p = 0;
  for (;;) {
    const int l = FindText(p, -1, "%");
    if (l < 0)
      return;
    // A lone "%" or an overlong key ends the scan, the rest as it is.
    const int m = FindText(l + 1, -1, "%");
    // For "%AB%" at l = 10, m is 13: the key length is 2 and the selection runs from 10 to 14.
    if (m < 0 || m - l - 1 > kMaxKeyLength)
      return;
    SetSel(l, m + 1);
    const std::string selected = GetSelText();
    const std::string key = selected.size() >= 2 ? selected.substr(1, selected.size() - 2) : std::string();
    IReportPictureWindow* window = GetPictureWindow(key);
    IReportPictureWindow* object = GetPictureObject(key);
    // Asked first, so a kept key stays even when a picture exists for it; the selection is
    // untouched and the scan resumes behind it.
    if (m_dictionary->KeepKey(key))
      ;
    else if (window)
      InsertPicture(document, *window, key, false);
    else if (object)
      InsertPicture(document, *object, key, true);
    else
      InsertValue(document, key);
    // Go on after what went in, never into it.
    int start = 0, end = 0;
    GetSel(start, end);
    SetSel(end, end);
    p = end > l ? end : l;
  }
}

void CCalcMachineReport::InsertValue(TRtfManager& document, const std::string& key)
{
  std::string text;
  // An unknown key leaves the text empty, so the key vanishes from the report.
  m_dictionary->GetValueText(key, text);
  // A fragment is wrapped in double braces with something between them; "{{}}" alone goes in as
  // plain text.
  const bool fragment = text.size() > 4 && text.compare(0, 2, "{{") == 0 &&
                        text.compare(text.size() - 2, 2, "}}") == 0 && !m_dictionary->IsUserText(key);
  if (!fragment) {
    ReplaceSel(text);
    return;
  }
  // The fragment in the font and size of the key's own text.
  CHARFORMAT format;
  format.dwMask = 0xF0000007;
  GetSelectionCharFormat(format);
  std::string body;
  if (const TFontItem* font = document.FindFont(format.szFaceName))
    body = font->FormatReference();
  // yHeight is in twips and \fs counts half-points, so 200 gives \fs20, which is 10 points. One
  // pair of braces stays as a group around the fragment.
  body += "\\fs" + std::to_string(format.yHeight / 10) + "{" + text.substr(2, text.size() - 4) + "}";
  // A fragment that does not go in leaves the key to be seen.
  InsertRtf(document, body);
}

bool CCalcMachineReport::InsertRtf(TRtfManager& document, const std::string& body)
{
  // Cleared before and after, so one insertion's body does not end up in the next.
  document.ClearText();
  document.AppendString(body);
  std::string rtf;
  document.GetDocumentText(rtf);
  document.ClearText();
  return !rtf.empty() && SetRtfText(rtf);
}

void CCalcMachineReport::InsertPicture(TRtfManager& document, IReportPictureWindow& window, const std::string& key,
                                       bool object)
{
  const int state = object ? 0 : window.GetPictureState();
  // The call after the insertion swaps the two numbers, so the dictionary can tell before from
  // after.
  if (!object)
    m_dictionary->OnPictureKey(key, state, 0);
  CRect rect;
  const bool sized = window.GetPictureRect(rect);
  if (sized && !object)
    rect = ClampReportPictureRect(rect);
  std::string picture;
  bool drawn = false;
  if (object) {
    drawn = window.WriteRtfPicture(picture, sized ? &rect : nullptr);
  } else {
    // Report pictures are black on white whatever the window shows.
    const COLORREF foreground = window.GetForegroundColor();
    window.SetForegroundColor(0);
    drawn = window.WriteRtfPicture(picture, sized ? &rect : nullptr);
    window.SetForegroundColor(foreground);
  }
  SetReadOnly(false);
  // Unlike a failed fragment, a failed picture removes its key.
  if (!drawn || picture.empty() || !InsertRtf(document, picture))
    ReplaceSel({});
  if (!object)
    m_dictionary->OnPictureKey(key, 0, state);
}
