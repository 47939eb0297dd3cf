// Window messages of our own, in the user range, carried as wx events: a
// window answers a message by binding a handler for it; SendMessage runs
// the handlers at once and gives their answer, PostMessage queues the
// message. A message that no handler takes answers 0.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/event.h>

class wxMenu;
class wxWindow;

namespace Platform {

class TraceSink;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

enum : unsigned {
  WM_USER = 0x400,
  // To the main window: show a popup menu. lParam points to a
  // PopupMenuRequest; the chosen command goes to the request's owner.
  UM_POPUPMENU = WM_USER + 0x101,
  // To the parent of a colour swatch: the swatch whose id is wParam has a
  // new colour.
  UM_COLORPICKED = WM_USER + 0x103,
  // To a resizable dialog, posted by itself at the end of its
  // initialisation: put the dialog back where it was last closed.
  UM_RESTOREPLACEMENT = WM_USER + 0x104,
  // To the main window: answers its output pane as a TraceSink*, or 0.
  UM_GETOUTPUTPANE = WM_USER + 0x205,
  // The main window's active view (a wxEvtHandler*), or 0.
  UM_GETACTIVEVIEW = WM_USER + 0x206,
};

class CWindowMessageEvent : public wxEvent {
public:
  explicit CWindowMessageEvent(unsigned message = 0, WPARAM wParam = 0, LPARAM lParam = 0);
  wxEvent* Clone() const override { return new CWindowMessageEvent(*this); }

  unsigned GetMessage() const { return m_message; }
  WPARAM GetWParam() const { return m_wParam; }
  LPARAM GetLParam() const { return m_lParam; }
  LRESULT GetResult() const { return m_result; }
  void SetResult(LRESULT result) { m_result = result; }

private:
  unsigned m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
  LRESULT m_result = 0;
};

wxDECLARE_EVENT(EVT_WINDOW_MESSAGE, CWindowMessageEvent);

LRESULT SendMessage(wxEvtHandler* window, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
// False when there is no window to post to.
bool PostMessage(wxEvtHandler* window, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

using MessageHandler = std::function<LRESULT(WPARAM wParam, LPARAM lParam)>;
// Lets `window` answer `message`. A handler bound later runs first.
void BindMessage(wxEvtHandler& window, unsigned message, MessageHandler handler);

// The record that UM_POPUPMENU points to.
struct PopupMenuRequest {
  wxMenu* menu;
  int x, y; // screen coordinates
  wxWindow* owner;
};

// What the main window does with UM_POPUPMENU: shows the menu at the
// request's point; its commands go to the owner.
void ShowPopupMenu(const PopupMenuRequest& request);

// The output pane of the main window (asked with UM_GETOUTPUTPANE), or null.
TraceSink* QueryOutputPane();

} // namespace Platform
