// The zoom command: typed "Zoom", it offers "Ottimizza" (the whole
// drawing), "Precedente" (the previous view) and "Finestra" (a window
// dragged with the mouse, kept to the view's aspect); one option ends it.
#pragma once

#include "cad/Action.h"

class TZoomAction : public TAction {
  DECLARE_COMMAND_CLASS(TZoomAction)
public:
  int GetKind() const override { return kindView; }
  std::string GetCommandName() const override { return "Zoom"; }
  int Execute(TCommandJournal*, std::intptr_t, std::intptr_t) override { return 1; }
  int Replay(TCommandJournal*) override { return 1; }
  int CanGridSnap() override { return 0; }
  int CanSnap() override { return 0; }
  int AcceptsOrtho() override { return 0; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  int OnCommandText(const std::string& text) override;
  // A click (without an option chosen) starts the window: press and
  // release are its corners.
  void OnLButtonDown(int flags, int x, int y) override;
  void OnLButtonUp(int flags, int x, int y) override;
  std::string GetStatusText(int x, int y) const override;

protected:
  // Resets and goes: the view returns to the action below.
  int Finish();

private:
  bool m_pressed = false;
  T3DPoint m_corner;
};

// Zoom by a step or by a drag. The flag word (the first start value): 1
// zooms in, 4 follows a drag, 8 zooms about the cursor's pixel. A step ends the action at once; a drag up
// zooms in and down out, by 1 + 4 × its share of the screen's height, from the window at the press, with no
// view history.
class TZoomInOutAction : public TZoomAction {
  DECLARE_DYNAMIC(TZoomInOutAction)
public:
  enum : int { zoomInFlag = 1, dragFlag = 4, aboutPointFlag = 8 };
  static CObject* CreateObject() { return new TZoomInOutAction; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  void OnLButtonDown(int flags, int x, int y) override;
  void OnMouseMove(int flags, int x, int y) override;
  void OnLButtonUp(int flags, int x, int y) override;
  int OnTrack(int flags, const TInputValue& value) override;
  int GetFlagWord() const { return m_flags; }

private:
  void Step(double step, bool zoomIn);
  int m_flags = 0;
  TWorldRect m_base;
  int m_centreX = 0, m_centreY = 0;
  int m_pressY = 0, m_currentY = 0;
};

// The drawing dragged with the cursor; no view history.
class TPanAction : public TZoomAction {
  DECLARE_DYNAMIC(TPanAction)
public:
  static CObject* CreateObject() { return new TPanAction; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  void OnLButtonDown(int flags, int x, int y) override;
  void OnMouseMove(int flags, int x, int y) override;
  void OnLButtonUp(int flags, int x, int y) override;
  int OnTrack(int flags, const TInputValue& value) override;

private:
  TWorldRect m_base;
  int m_pressX = 0, m_pressY = 0, m_currentX = 0, m_currentY = 0;
};

// The program cursors of the view actions.
enum : int { panCursor = 81, zoomInOutCursor = 82 };
