// The program's application object: the framework's application with the
// product's unit system, profile and splash picture. Its main window
// shows the drawing in a graphic window, the output pane and the status
// bar.
#pragma once

#include "foundation/ui/Nubo4App.h"

class CMainFrame;

// Where the splash window writes the version on its picture.
constexpr int kSplashTextX = 375;
constexpr int kSplashTextY = 100;

class CMirandelApp : public CNubo4App {
public:
  bool InitInstance() override;
  int ExitInstance() override;
  // The product's unit system: base units in metres and newtons, shown in
  // S.I. units.
  void SetUnitTables() override;

  CMainFrame* GetMainFrame() const { return m_frame; }
  // "Vers." and the version, as the splash window writes it.
  const std::string& GetSplashVersionText() const { return m_versionText; }

private:
  CMainFrame* m_frame = nullptr;
  std::string m_versionText;
  int m_exitCode = 0;
};

// The splash picture (bitmap 754), drawn for the program.
class wxBitmap;
wxBitmap MakeSplashBitmap();
