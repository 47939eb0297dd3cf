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

private:
  // Resets and goes: the view returns to the action below.
  int Finish();
  bool m_pressed = false;
  T3DPoint m_corner;
};
