// A view for the actions with no window: pixels map to the work plane at a
// tenth of a unit each (y up from the bottom of a 600-pixel client), the
// work plane is the world's XY plane, and the command line is recorded.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "cad/Action.h"

class RecordingCommandLine : public ICommandLine {
public:
  void SetCommandLineText(const std::string& text) override { prompt = text; }
  void EndCommandLineInput(bool cancel) override
  {
    ended.push_back(cancel);
    typed.clear();
  }
  std::string GetTypedText() const override { return typed; }
  void AddTypedChar(char c) override { typed += c; }

  std::string prompt;
  std::string typed;
  std::vector<bool> ended;
};

class TestActionView : public IActionView {
public:
  ~TestActionView() override
  {
    // Unwind the chain as the view does when it closes.
    while (TAction* action = current) {
      delete action;
      if (current == action)
        current = nullptr;
    }
  }
  TAction* GetCurrentAction() const override { return current; }
  void SetCurrentAction(TAction* action) override { current = action; }
  ICommandLine* GetCommandLine() override { return hasCommandLine ? &line : nullptr; }
  T3DPoint WindowToPlane(int x, int y) override { return T3DPoint(x * 0.1, (600 - y) * 0.1, 0.0); }
  T3DPoint PlaneToWorld(const T3DPoint& p) override { return p; }
  T3DPoint WorldToPlane(const T3DPoint& p) override { return p; }
  T3DPoint SnapToGrid(const T3DPoint& p) override
  {
    return gridSnap ? T3DPoint(std::round(p.x), std::round(p.y), p.z) : p;
  }
  bool IsOrthoOn() const override { return ortho; }
  void GetCursorPixel(int& x, int& y) const override
  {
    x = cursorX;
    y = cursorY;
  }
  void PostMouseMove() override { ++postedMoves; }
  TSelectionSet* GetActionSelection() override { return selection; }
  double GetPixelSize() const override { return 0.1; }
  int GetSelectionMode() const override { return selectionMode; }
  int GetSelectionPolicy() const override { return selectionPolicy; }
  bool IsSelectionDisabled() const override { return selectionDisabled; }
  void OnSelectionChanged() override { ++selectionChanges; }
  TWorldRect GetWorldWindow() const override { return window; }
  int ApplyWorldRect(const TWorldRect& rect) override
  {
    window = rect;
    return 1;
  }
  void PushView() override { ++pushes; }
  bool PreviousView() override { return ++previous > 0; }
  void ZoomExtents() override { ++extents; }
  double GetViewAspect() const override { return 2.0; }
  void InvalidateView() override { ++invalidations; }
  int GetScreenHeight() const override { return 800; }

  TAction* current = nullptr;
  RecordingCommandLine line;
  bool hasCommandLine = true;
  bool gridSnap = false;
  bool ortho = false;
  int cursorX = 0, cursorY = 600;
  int postedMoves = 0;
  TSelectionSet* selection = nullptr;
  int selectionMode = 0, selectionPolicy = 0;
  bool selectionDisabled = false;
  int selectionChanges = 0;
  TWorldRect window{0, 0, 80, 60};
  int pushes = 0, previous = 0, extents = 0;
  int invalidations = 0;
};
