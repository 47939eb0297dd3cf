// The CAD view's idle action: a click picks the entity under the cursor, a
// drag selects with a rectangle (crossing when dragged leftwards or
// straight up or down), a double click picks and activates, Esc clears.
#pragma once

#include "cad/Action.h"

// The selection flags of an event: `modeFlags` 2, 4 or 8 make every pick
// an owner's (0x400); the view's selection mode 1 adds Shift (policy 1), or
// takes it away and marks the policy's plain click (policy 2).
int AdjustSelectFlags(int flags, int modeFlags, int selectionMode, int selectionPolicy);

class TSelectAction : public TAction {
  DECLARE_DYNAMIC(TSelectAction)
public:
  explicit TSelectAction(int modeFlags = 0) : m_modeFlags(modeFlags) {}
  static CObject* CreateObject() { return new TSelectAction; }

  int GetKind() const override { return kindSelection; }
  // Picking for an owner shows the program's own cursor.
  int GetCursor() const override { return (m_modeFlags & (2 | 4 | 8)) ? ownerPickCursor : 0; }
  enum : int { ownerPickCursor = 94 };
  int CanGridSnap() override { return 0; }
  int CanSnap() override { return 0; }
  int AcceptsOrtho() override { return 0; }
  void OnLButtonDown(int flags, int x, int y) override;
  void OnMouseMove(int flags, int x, int y) override;
  void OnLButtonUp(int flags, int x, int y) override;
  void OnLButtonDblClk(int flags, int x, int y) override;
  void OnRButtonUp(int flags, int x, int y) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  void Reset() override;
  // "Seleziona in X: ..., Y: ..." for the cursor, or "Selezione disattiva".
  std::string GetStatusText(int x, int y) const override;

  // The rubber rectangle being dragged, in window pixels; false when none.
  bool GetRubberRect(int& x0, int& y0, int& x1, int& y1, bool& crossing) const;

private:
  int Adjusted(int flags) const;
  bool Pick(int flags, int x, int y);

  int m_modeFlags;
  int m_pressX = 0, m_pressY = 0, m_cornerX = 0, m_cornerY = 0;
  bool m_pressed = false;
};
