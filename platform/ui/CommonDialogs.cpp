/*
 * Runs the toolkit's file, colour and font choosers behind objects that take their settings first,
 * run in DoModal and are read afterwards. Text crosses over as UTF-8, colours as 0x00BBGGRR
 * numbers and fonts as FontChoice values, with free functions converting each way. A dialog
 * without a parent takes the main window. A save may show the chooser more than once, since the
 * added default extension can name a file that needs its own question.
 */
#include "platform/ui/CommonDialogs.h"

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/WinApp.h"

namespace Platform {

namespace {

wxString Wx(const std::string& text)
{
  return wxString::FromUTF8(text);
}

wxWindow* ParentOrMain(wxWindow* parent)
{
  return parent ? parent : AfxGetMainWnd();
}

// The question with the file's name in place of its "%s".
std::string ReplaceQuestion(const std::string& question, const std::string& name)
{
  // Plain substitution of the first "%s", not a printf format, so a percent sign in the file name
  // stays as it is.
  const size_t at = question.find("%s");
  return at == std::string::npos ? question : question.substr(0, at) + name + question.substr(at + 2);
}

} // namespace

// -- Files

std::string FileDialogWildcard(const std::string& filter)
{
  std::string trimmed = filter;
  while (!trimmed.empty() && trimmed.back() == '|')
    trimmed.pop_back();
  // Fields alternate: description, patterns ("*.dxf;*.*"). In the pattern
  // fields "*.*" means every file.
  std::string wildcard;
  // Even fields are descriptions and are copied as they stand; odd fields are split at semicolons.
  // "CAD|*.dxf;*.*||" loses its closing bars and becomes "CAD|*.dxf;*".
  size_t field = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = trimmed.find('|', start);
    const std::string text =
        trimmed.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (field % 2 == 1) {
      size_t from = 0;
      for (;;) {
        const size_t semicolon = text.find(';', from);
        const std::string pattern =
            text.substr(from, semicolon == std::string::npos ? semicolon : semicolon - from);
        wildcard += pattern == "*.*" ? std::string("*") : pattern;
        if (semicolon == std::string::npos)
          break;
        wildcard += ';';
        from = semicolon + 1;
      }
    } else {
      wildcard += text;
    }
    if (bar == std::string::npos)
      break;
    wildcard += '|';
    start = bar + 1;
    ++field;
  }
  return wildcard;
}

std::string DefaultExtensionName(const std::string& ext)
{
  // "*.mrd" loses two characters and ".mrd" one. What still holds a wildcard, a dot or a slash
  // afterwards is no plain extension: "*.*" leaves "*" and gives an empty result.
  std::string name = ext.compare(0, 2, "*.") == 0 ? ext.substr(2) : ext;
  if (!name.empty() && name.front() == '.')
    name.erase(0, 1);
  if (name.find_first_of("*?./\\") != std::string::npos)
    return {};
  return name;
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext)
{
  const std::string extension = DefaultExtensionName(ext);
  if (extension.empty() || path.empty())
    return path;
  const wxFileName name(Wx(path));
  // A path that ends in a separator has no file name to extend and comes back unchanged, as does
  // one that already has an extension.
  if (name.HasExt() || name.GetFullName().empty())
    return path;
  return path + "." + extension;
}

CFileDialog::CFileDialog(bool openFileDialog, const std::string& defaultExt, const std::string& fileName,
                         unsigned flags, const std::string& filter, wxWindow* parent)
    : m_open(openFileDialog), m_defaultExt(defaultExt), m_fileName(fileName), m_flags(flags),
      m_filter(filter), m_parent(parent)
{
}

int CFileDialog::DoModal()
{
  // Each flag counts for one direction only: the overwrite question for saving, the must-exist and
  // multiple-choice flags for opening.
  long style = m_open ? wxFD_OPEN : wxFD_SAVE;
  if (!m_open && (m_flags & OFN_OVERWRITEPROMPT))
    style |= wxFD_OVERWRITE_PROMPT;
  if (m_open && (m_flags & OFN_FILEMUSTEXIST))
    style |= wxFD_FILE_MUST_EXIST;
  if (m_open && (m_flags & OFN_ALLOWMULTISELECT))
    style |= wxFD_MULTIPLE;
  const wxString title = Wx(m_title.empty() ? (m_open ? m_texts.open : m_texts.save) : m_title);
  std::string fileName = m_fileName;
  for (;;) {
    wxFileDialog dialog(ParentOrMain(m_parent), title, Wx(m_initialDir), Wx(fileName),
                        Wx(FileDialogWildcard(m_filter.empty() ? "*.*|*.*" : m_filter)), style);
    // Our index starts at 1 and the toolkit's at 0, so 3 selects filter 2 there; 1 is the
    // toolkit's own starting choice. Line by line the index is kept, so a repeated chooser opens
    // on the filter chosen last.
    if (m_filterIndex > 1)
      dialog.SetFilterIndex(m_filterIndex - 1);
    if (dialog.ShowModal() != wxID_OK)
      return IDCANCEL;
    m_filterIndex = dialog.GetFilterIndex() + 1;
    wxArrayString paths;
    if (style & wxFD_MULTIPLE)
      dialog.GetPaths(paths);
    else
      // The toolkit's chooser answers nothing when it was answered without
      // being shown (a modal hook); the name given to the dialog stands.
      paths.push_back(dialog.GetPath().empty() ? dialog.wxFileDialogBase::GetPath() : dialog.GetPath());
    // Reached only after OK: a cancelled chooser leaves the paths of an earlier run, so they mean
    // something only when DoModal answered IDOK.
    m_paths.clear();
    for (const wxString& path : paths)
      if (!path.empty())
        m_paths.push_back(path.utf8_string());
    // OK without a file name is no choice.
    if (m_paths.empty())
      return IDCANCEL;
    if (m_open)
      return IDOK;
    // The dialog asked about the name as typed; the extension makes it
    // another file, which may exist too.
    const std::string path = WithDefaultExtension(m_paths.front(), m_defaultExt);
    // Typing "plan" with the extension "mrd" made the chooser ask about "plan"; the file written
    // will be "plan.mrd", so that one is checked here. When nothing was appended the chooser has
    // already asked, and a second question would repeat it.
    if (path != m_paths.front() && (m_flags & OFN_OVERWRITEPROMPT) && wxFileName::FileExists(Wx(path))) {
      const std::string name = wxFileName(Wx(path)).GetFullName().utf8_string();
      if (ShowMessage(ReplaceQuestion(m_texts.replace, name), MB_YESNO | MB_ICONWARNING) != IDYES) {
        // After a No the chooser opens again with the name as typed, without the appended
        // extension.
        fileName = m_paths.front();
        continue;
      }
    }
    m_paths.front() = path;
    return IDOK;
  }
}

std::string CFileDialog::GetFileName() const
{
  return wxFileName(Wx(GetPathName())).GetFullName().utf8_string();
}

std::string CFileDialog::GetFileTitle() const
{
  return wxFileName(Wx(GetPathName())).GetName().utf8_string();
}

std::string CFileDialog::GetFileExt() const
{
  return wxFileName(Wx(GetPathName())).GetExt().utf8_string();
}

std::string CFileDialog::GetFolderPath() const
{
  return wxFileName(Wx(GetPathName())).GetPath().utf8_string();
}

// -- Colours

wxColour ToWxColour(COLORREF color)
{
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

COLORREF FromWxColour(const wxColour& colour)
{
  return ColorRef(colour.Red(), colour.Green(), colour.Blue());
}

CColorDialog::CColorDialog(COLORREF initial, wxWindow* parent) : m_color(initial), m_parent(parent) {}

int CColorDialog::DoModal()
{
  static wxColourData data; // custom colours carry over from dialog to dialog
  data.SetChooseFull(true);
  data.SetColour(ToWxColour(m_color));
  wxColourDialog dialog(ParentOrMain(m_parent), &data);
  if (dialog.ShowModal() != wxID_OK)
    return IDCANCEL;
  // Taken over only after OK, so custom colours changed in a cancelled dialog are dropped.
  data = dialog.GetColourData();
  m_color = FromWxColour(data.GetColour());
  return IDOK;
}

// -- Fonts

wxFont ToWxFont(const FontChoice& choice)
{
  wxFontInfo info(choice.pointSize);
  info.FaceName(Wx(choice.faceName))
      .Bold(choice.bold)
      .Italic(choice.italic)
      .Underlined(choice.underline)
      .Strikethrough(choice.strikeOut);
  return wxFont(info);
}

FontChoice FromWxFont(const wxFont& font, COLORREF color)
{
  FontChoice choice;
  choice.faceName = font.GetFaceName().utf8_string();
  choice.pointSize = font.GetPointSize();
  // FontChoice knows only bold or not: weights from bold upwards count as bold, and a semi-bold
  // font becomes regular.
  choice.bold = font.GetWeight() >= wxFONTWEIGHT_BOLD;
  // A slanted style counts as italic too.
  choice.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  choice.underline = font.GetUnderlined();
  choice.strikeOut = font.GetStrikethrough();
  choice.color = color;
  return choice;
}

CFontDialog::CFontDialog(const FontChoice& initial, wxWindow* parent) : m_choice(initial), m_parent(parent) {}

int CFontDialog::DoModal()
{
  wxFontData data;
  data.SetInitialFont(ToWxFont(m_choice));
  data.SetColour(ToWxColour(m_choice.color));
  data.EnableEffects(true);
  wxFontDialog dialog(ParentOrMain(m_parent), data);
  if (dialog.ShowModal() != wxID_OK)
    return IDCANCEL;
  const wxFontData& chosen = dialog.GetFontData();
  // A wxFont carries no colour, so the colour is fetched separately from the dialog's data.
  m_choice = FromWxFont(chosen.GetChosenFont(), FromWxColour(chosen.GetColour()));
  return IDOK;
}

} // namespace Platform
