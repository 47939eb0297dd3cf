// "BSpline": a free-form curve through points (or on them as a control
// polygon), ended open with Enter or closed with "Chiudi".
#pragma once

#include <vector>

#include "cad/Action.h"
#include "graphics/DoubleDC.h"

class TBSpline;

class TBSplineAction : public TAction {
  DECLARE_COMMAND_CLASS(TBSplineAction)
public:
  // Records the curve's id and geometry: undo removes it, redo restores it.
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "BSpline"; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnTrack(int flags, const TInputValue& value) override;
  int OnPointAccepted(int flags, const TInputValue& value) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  int GetKind() const override { return kindDrawing; }
  // While points are given, the curve they make with the cursor's point.
  void DrawTracking(IDoubleDC* dc) override;

  // "Chiudi": a closed curve, from three points on.
  int Complete(int event);
  // "Interpolazioni": through the points or on them as control points.
  int ToggleInterpolation();
  int IsInterpolating() const { return m_interpolate; }
  const std::vector<T4DPoint>& GetPoints() const { return m_points; }

  // The curve of the points as Execute makes it (two points: a cubic on
  // their segment; three: a quadratic on them; more: interpolated or on
  // the control polygon; a list ending where it began: closed); null when
  // there is none (one point, a failed interpolation).
  static TBSpline* BuildCurve(const std::vector<T4DPoint>& points, bool interpolate, int id);

private:
  void OfferFirstPoint();
  void OfferNextPoint();
  void Commit();

  T3DPoint m_first;
  T3DPoint m_last;
  T3DPoint m_cursor;
  std::vector<T4DPoint> m_points;
  int m_interpolate = 1;
};

void RegisterBSplineCommand();

extern const char* const interpolationFailedText; // no curve was made
