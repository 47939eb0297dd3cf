// The actions that draw arcs: "Arco" by centre and two points (or a typed
// angle), "ArcoPPR" by two points and a centre (or a typed radius).
#pragma once

#include "cad/Action.h"

// What both arc actions keep; one journal step per arc.
class TArcActionBase : public TAction {
public:
  int Replay(TCommandJournal* journal) override;
  int GetKind() const override { return kindDrawing; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int OnPointInput(int flags, const TInputValue& value) override;
  // Ends the arc (committed when it is whole) and begins the next.
  int OnInputEvent(int flags, const TInputValue& value) override;

  const T3DPoint& GetCentre() const { return m_centre; }
  int GetDirection() const { return m_direction; }

protected:
  void Commit();
  // Writes the arc's record; the arc is already in the document.
  void Record(TCommandJournal* journal, double radius, const T3DPoint& normal, int id);
  // Direction from the Shift key of a tracking move.
  void TakeDirection(int flags) { m_direction = (flags & MK_SHIFT_FLAG) ? 0 : 1; }
  virtual const char* FirstPrompt() const = 0;
  virtual const char* SecondPrompt() const = 0;
  // Whether the input so far defines an arc.
  virtual bool IsWhole() const = 0;
  // The radius the status text shows for the cursor's point; false for none.
  virtual bool StatusRadius(const T3DPoint& cursor, double& radius) const = 0;

  T3DPoint m_centre;
  T3DPoint m_point1;
  T3DPoint m_point2;
  double m_start = 0.0;
  double m_end = 0.0;
  int m_direction = 1;
};

class TArcAction : public TArcActionBase {
  DECLARE_COMMAND_CLASS(TArcAction)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  std::string GetCommandName() const override { return "Arco"; }
  int OnTrack(int flags, const TInputValue& value) override;
  int OnPointAccepted(int flags, const TInputValue& value) override;

private:
  const char* FirstPrompt() const override { return "Centro"; }
  const char* SecondPrompt() const override { return "Primo punto"; }
  bool IsWhole() const override { return true; }
  bool StatusRadius(const T3DPoint& cursor, double& radius) const override;
  void ComputeAngles();
};

class TArcPPRAction : public TArcActionBase {
  DECLARE_COMMAND_CLASS(TArcPPRAction)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  std::string GetCommandName() const override { return "ArcoPPR"; }
  int OnTrack(int flags, const TInputValue& value) override;
  int OnPointAccepted(int flags, const TInputValue& value) override;

private:
  const char* FirstPrompt() const override { return "Primo punto"; }
  const char* SecondPrompt() const override { return "Secondo punto"; }
  // Enter before the centre makes no arc.
  bool IsWhole() const override { return m_stepCounter > 2; }
  bool StatusRadius(const T3DPoint& cursor, double& radius) const override;
  // The centre nearest to c on the chord's bisector, and the angles.
  void CentreFromChord(const T3DPoint& c);
};

void RegisterArcCommands();

extern const char* const badRadiusText; // "Valore del raggio non ammesso"
