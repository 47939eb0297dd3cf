// The Straus7 settings: the release whose installation the INI search
// finds, or a custom installation with folders of the user's own.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

enum : int {
  IDD_ST7_SETTING = 533,
  IDC_ST7_VERSION = 5154,
  IDC_ST7_BIN_PATH = 5155,
  IDC_ST7_INI_PATH = 5156,
  IDC_ST7_INI_LABEL = 5157,
  IDC_ST7_BROWSE_EXE = 5159,
  IDC_ST7_BROWSE_INI = 5160,
  IDC_ST7_CUSTOM = 5161,
};

class CDlgSt7Setting : public CDialog {
public:
  explicit CDlgSt7Setting(wxWindow* parent = nullptr);

  int m_versionIndex = 0;
  int m_custom = 0;
  std::string m_binPath;
  std::string m_iniPath;
  std::string m_iniLabel;

  // Fills the folders from the INI search when the installation is not a
  // custom one, then sets the controls' state. (It hides the window's
  // repaint request on purpose: the dialog never asks for one by name.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
  void Refresh();
#pragma GCC diagnostic pop
  // Edits and browse buttons are enabled exactly for a custom installation.
  void EnableControls();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void DoDataExchange(bool save);
  void OnCustomChanged();
  void OnVersionChanged();
  void OnBrowseExe();
  void OnBrowseIni();
};

// Makes TSt7Installation::EditSettings ask through this dialog.
void InstallSt7SettingsDialog();
