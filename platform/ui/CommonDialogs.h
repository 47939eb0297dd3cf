// The system's common dialogs: open/save file, colour and font. Each runs
// modally from DoModal, which answers IDOK or IDCANCEL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class wxColour;
class wxFont;
class wxWindow;

namespace Platform {

// -- Files

enum : unsigned {
  OFN_OVERWRITEPROMPT = 0x0002,
  OFN_HIDEREADONLY = 0x0004,
  OFN_ALLOWMULTISELECT = 0x0200,
  OFN_PATHMUSTEXIST = 0x0800,
  OFN_FILEMUSTEXIST = 0x1000,
};

// The wx wildcard of a filter "Text (*.txt)|*.txt|All files (*.*)|*.*||":
// without the closing bars, and "*.*" (every file, with or without a dot)
// as "*".
std::string FileDialogWildcard(const std::string& filter);
// The extension a caller's default extension names: "mrd", ".mrd" and
// "*.mrd" all name "mrd"; a pattern or a file name ("*.*", "Straus*.ini",
// "Straus7.exe") names none.
std::string DefaultExtensionName(const std::string& ext);
// `path` with the default extension appended when its file name has no
// extension.
std::string WithDefaultExtension(const std::string& path, const std::string& ext);

// The texts of the file dialog itself, in the language of the program part
// that opens it: the titles when the caller sets none, and the question
// before a file is replaced ("%s" is the file's name).
struct FileDialogTexts {
  std::string open = "Apri";
  std::string save = "Salva con nome";
  std::string replace = "%s esiste già.\nSostituirlo?";
};

class CFileDialog {
public:
  CFileDialog(bool openFileDialog, const std::string& defaultExt = {}, const std::string& fileName = {},
              unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = {},
              wxWindow* parent = nullptr);

  // A save dialog appends the default extension to a name without one
  // and, with OFN_OVERWRITEPROMPT, asks before that file is replaced.
  int DoModal();

  void SetTitle(const std::string& title) { m_title = title; }
  void SetInitialDir(const std::string& dir) { m_initialDir = dir; }
  void SetTexts(const FileDialogTexts& texts) { m_texts = texts; }

  std::string GetPathName() const { return m_paths.empty() ? std::string() : m_paths.front(); }
  const std::vector<std::string>& GetPathNames() const { return m_paths; }
  std::string GetFileName() const;  // name with extension
  std::string GetFileTitle() const; // name without extension
  std::string GetFileExt() const;   // extension without the dot
  std::string GetFolderPath() const;
  // Index (from 1) of the filter chosen last.
  int GetFilterIndex() const { return m_filterIndex; }

private:
  bool m_open;
  std::string m_defaultExt;
  std::string m_fileName;
  unsigned m_flags;
  std::string m_filter;
  wxWindow* m_parent;
  std::string m_title;
  std::string m_initialDir;
  FileDialogTexts m_texts;
  std::vector<std::string> m_paths;
  int m_filterIndex = 1;
};

// -- Colours: 0x00BBGGRR values, as the program keeps them.

using COLORREF = std::uint32_t;
constexpr COLORREF ColorRef(unsigned r, unsigned g, unsigned b)
{
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
wxColour ToWxColour(COLORREF color);
COLORREF FromWxColour(const wxColour& colour);

class CColorDialog {
public:
  explicit CColorDialog(COLORREF initial = 0, wxWindow* parent = nullptr);
  // The custom colours of the dialog are kept for the next one.
  int DoModal();
  COLORREF GetColor() const { return m_color; }

private:
  COLORREF m_color;
  wxWindow* m_parent;
};

// -- Fonts

struct FontChoice {
  std::string faceName = "Arial";
  int pointSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  COLORREF color = 0;
  bool operator==(const FontChoice&) const = default;
};

wxFont ToWxFont(const FontChoice& choice);
FontChoice FromWxFont(const wxFont& font, COLORREF color);

class CFontDialog {
public:
  explicit CFontDialog(const FontChoice& initial = {}, wxWindow* parent = nullptr);
  int DoModal();
  const FontChoice& GetChoice() const { return m_choice; }
  // Size in tenths of a point.
  int GetSize() const { return m_choice.pointSize * 10; }

private:
  FontChoice m_choice;
  wxWindow* m_parent;
};

} // namespace Platform
