// The framework's application: the product's application derives from it
// and the program has one. It holds what the framework's services read
// from the application: the unit tables of the current unit system, the
// program folder and two default number formats; it answers the class
// lookup of the class managers, and it gives the product's version text.
// Around it: the progress in the main window's status bar and the opening
// of a view of a given class.
#pragma once

#include <string>

#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "platform/ui/WinApp.h"

struct CRuntimeClass;
class CDocument;
class wxWindow;

class CNubo4App : public CWinApp {
public:
  // Registers its unit tables as the application's.
  CNubo4App();
  ~CNubo4App() override;

  bool InitInstance() override;
  int ExitInstance() override;

  // Fills the unit tables; the framework's own (millimetres, newtons),
  // which the product replaces with its unit system.
  virtual void SetUnitTables();
  // The class of a class identifier (of the class managers), or null.
  virtual const CRuntimeClass* ClassFromId(int id);
  // The document whose views dialogs of the drawing update after a
  // change; none here.
  virtual CDocument* GetUpdateDocument() { return nullptr; }

  // The product version, recorded in the profile ("Product", "Version").
  std::string ReadProductVersion();
  // The version as shown ("1.4.0").
  std::string GetVersionText();

  TAppUnitTables& GetUnitTables() { return m_units; }
  const std::string& GetProgramFolder() const { return m_programFolder; }
  // The folder without its trailing separator.
  void SetProgramFolder(const std::string& folder);
  TNumFormat& GetNumberFormat(int which) { return which ? m_secondFormat : m_firstFormat; }

private:
  TAppUnitTables m_units;
  std::string m_programFolder;
  TNumFormat m_firstFormat;
  TNumFormat m_secondFormat;
};

// The application object, or null.
CNubo4App* GetNuboApp();

// Status-bar progress (0 when there is no status bar).
void SetStatusProgress(int total, int displayText);
int SetStatusBarProgress(int position, int redraw);

// Opens a view of the class in a new frame, with the first document
// template whose view class it is; a null document gets a new one of
// that template. Answers the frame's first pane, or null when there is
// no such template or no frame could be made.
wxWindow* OpenViewForClass(const CRuntimeClass* viewClass, CDocument* document);
