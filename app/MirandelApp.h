// The program's application object: the framework's application with the
// product's unit system, profile and splash picture. Its main window is
// the slab calculator's dialog, run modally: its modal loop is the
// program's main loop.
#pragma once

#include "foundation/ui/Nubo4App.h"

class CMirandelDlg;

// Where the splash window writes the version on its picture.
constexpr int kSplashTextX = 375;
constexpr int kSplashTextY = 100;

class CMirandelApp : public CNubo4App {
public:
  // Prepares the program, then runs the main dialog; answers false (the
  // program ends when the dialog has closed).
  bool InitInstance() override;
  int ExitInstance() override;
  // The product's unit system: base units in metres and newtons, shown in
  // S.I. units, and the distributed loads in kN/m².
  void SetUnitTables() override;

  // An error that escaped a command, caught at the top of the event loop.
  // A file that could not be read or written leaves the model as it was:
  // the program says what failed and goes on. After any other error the
  // model may be half changed: the program says what failed, offers to save
  // the model (in the drawing window, the drawing) to a new file, and
  // closes (exit code 3).
  bool OnExceptionInMainLoop() override;
  // An error outside any command (at start or at the end): said, and the
  // program ends.
  void OnUnhandledException() override;

  // The main dialog while it runs, else null.
  CMirandelDlg* GetMainDialog() const { return m_dialog; }
  // "Vers." and the version, as the splash window writes it.
  const std::string& GetSplashVersionText() const { return m_versionText; }

protected:
  // Everything before the main dialog.
  void StartUp();
  // Runs the main dialog modally until the user leaves the program.
  virtual void RunMainDialog();
  // --cad: an empty drawing window instead of the slab calculator, until
  // the user closes it.
  bool HasDrawingSwitch() const;
  void RunDrawingWindow();

private:
  // Ends every modal dialog, the main one included; false when none ran.
  bool EndModalDialogs();

  CMirandelDlg* m_dialog = nullptr;
  std::string m_versionText;
  bool m_closing = false; // an error the program cannot go on from was met
  int m_exitCode = 0;
};

// The splash picture (bitmap 754), drawn for the program.
class wxBitmap;
wxBitmap MakeSplashBitmap();
