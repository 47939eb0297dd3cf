// The actions that place construction lines, circles and points; each
// entity is one journal step, and each action starts over after it.
#pragma once

#include "cad/Action.h"
#include "cad/actions/CurveActions.h"

// "LineaCostr": a construction line through two points.
class TBuildLineAction : public TAction {
  DECLARE_COMMAND_CLASS(TBuildLineAction)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "LineaCostr"; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnTrack(int flags, const TInputValue& value) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  int GetKind() const override { return kindDrawing; }

  const T3DPoint& GetTrackedSecond() const { return m_second; }

private:
  void OfferFirstPoint();

  T3DPoint m_first;
  T3DPoint m_second;
};

// "CerchioCostr": the steps of the circle action, making construction
// circles.
class TBuildCircleAction : public TCircle2Action {
  DECLARE_COMMAND_CLASS(TBuildCircleAction)
protected:
  TEntity* CreateCircle(const T3DPoint& centre, double radius, const T3DPoint& normal, int id) const override;
};

// "Punto": one construction point per point given.
class TBuildPointAction : public TAction {
  DECLARE_COMMAND_CLASS(TBuildPointAction)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "Punto"; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  int GetKind() const override { return kindDrawing; }

private:
  void OfferPoint();

  T3DPoint m_point;
};

// The three take the places their names hold in the journal's class list.
void RegisterConstructionCommands();
