// The main window: a graphic window with the program's drawing above the
// output pane, and the status bar with its progress pane. It answers the
// framework's requests for the output pane and for popup menus.
#pragma once

#include <wx/frame.h>

#include "graphics/ui/GraphicWnd.h"

class COutputPane;

// The drawing the program shows at start: a slab with a grid of domes and
// a load, in world units of one pixel (400 x 300) with y up.
class CSampleGraphicWnd : public CGraphicWnd {
public:
  CSampleGraphicWnd();
  void DrawContent(TDoubleDC* dc) override;
  int GetContextMenuId() override;

  int paints = 0;
};

// Id of the graphic window in the main window, and the menu of its
// context menu.
enum : int { IDC_GRAPHIC = 100, IDR_GRAPHIC_MENU = 7050 };
constexpr int kSampleWidth = 400;
constexpr int kSampleHeight = 300;

class CMainFrame : public wxFrame {
public:
  explicit CMainFrame(const std::string& title);

  CSampleGraphicWnd* GetGraphicWnd() const { return m_graphic; }
  COutputPane* GetOutputPane() const { return m_pane; }

private:
  CSampleGraphicWnd* m_graphic;
  COutputPane* m_pane;
};
