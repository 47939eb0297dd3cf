// The CAD view's window: the drawing of a CAD document on a graphic window,
// with its chain of interactive actions fed from the mouse, the keys and
// the command line.
#pragma once

#include <functional>
#include <string>

#include "cad/Action.h"
#include "cad/CadDocument.h"
#include "graphics/ui/GraphicWnd.h"

class wxMouseEvent;
class wxKeyEvent;

class CNuboView : public CGraphicWnd, public IActionView, public ICommandView, public IDocumentViews {
public:
  CNuboView();
  ~CNuboView() override;

  // Creates the window on `parent` for `document`, with the selection
  // action at the bottom of its chain.
  bool CreateView(wxWindow* parent, TCadDocument* document, ICommandLine* commandLine);

  // IActionView
  TAction* GetCurrentAction() const override { return m_current; }
  void SetCurrentAction(TAction* action) override { m_current = action; }
  ICommandLine* GetCommandLine() override { return m_commandLine; }
  ICadDocument* GetActionDocument() override { return m_document; }
  T3DPoint WindowToPlane(int x, int y) override;
  T3DPoint PlaneToWorld(const T3DPoint& p) override { return p; }
  T3DPoint WorldToPlane(const T3DPoint& p) override { return p; }
  bool IsOrthoOn() const override { return m_ortho; }
  void GetCursorPixel(int& x, int& y) const override;
  TSelectionSet* GetActionSelection() override { return m_document ? &m_document->GetSelection() : nullptr; }
  double GetPixelSize() const override;
  void OnSelectionChanged() override;

  // ICommandView
  ISelectionSet* GetCurrentSelection() override { return GetActionSelection(); }
  // IDocumentViews
  void OnDocumentUpdate(ICommandView*) override { Refresh(false); }

  // The view's side of the events (the window's handlers call these).
  void MouseDown(int flags, int x, int y);
  void MouseUp(int flags, int x, int y);
  void MouseMove(int flags, int x, int y);
  void MouseDoubleClick(int flags, int x, int y);
  void RightUp(int flags, int x, int y);
  void KeyEnter();
  void KeyEscape();
  void Char(char c);
  // A line ended on the command line: an option keyword, typed
  // coordinates or a command name.
  void CommandText(const std::string& text);

  void SetOrtho(bool on) { m_ortho = on; }
  // The status bar's first pane, with the current action's text.
  std::function<void(const std::string&)> onStatusText;

protected:
  void DrawContent(TDoubleDC* dc) override;

private:
  void Bind();
  int Flags(const wxMouseEvent& event) const;
  void EndAllActions();

  TCadDocument* m_document = nullptr;
  ICommandLine* m_commandLine = nullptr;
  TAction* m_current = nullptr;
  bool m_ortho = false;
  int m_cursorX = 0, m_cursorY = 0;
};
