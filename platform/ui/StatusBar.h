// The main window's status bar: its first pane can show a progress bar
// (with the percentage as text) over the pane's own text.
#pragma once

#include <wx/statusbr.h>

namespace Platform {

// Window id of the status bar, by which the framework finds it.
enum : int { AFX_IDW_STATUS_BAR = 0xE801 };

class CProgressStatusBar : public wxStatusBar {
public:
  explicit CProgressStatusBar(wxWindow* parent, int fields = 1);

  // Shows the progress bar on the first pane with range `total`, at 0;
  // a total of -1 removes it.
  void EnablePaneProgressBar(int total, bool displayText);
  void SetPaneProgress(int position, bool redraw);

  bool HasProgressBar() const;
  int GetProgressTotal() const { return m_total; }
  int GetProgressPosition() const { return m_position; }
  // The text the bar shows ("40%"), empty without text.
  wxString GetProgressText() const;

private:
  class ProgressPane;
  void PlacePane();

  ProgressPane* m_pane;
  int m_total = 0;
  int m_position = 0;
  bool m_displayText = false;
};

// The status bar of the main window (its descendant with the status-bar
// id), or null.
CProgressStatusBar* GetStatusBar();

// The width of the filled part of a bar `width` pixels wide.
int ProgressFillWidth(int position, int total, int width);

} // namespace Platform
