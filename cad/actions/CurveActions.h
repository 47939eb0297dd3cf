// The actions that draw lines and circles, and the distance input that the
// circle's radius is asked with.
#pragma once

#include "cad/Action.h"

class TCadDocument;
class TEntity;

// A distance for the owner: a click or a typed point gives that point, a
// typed number r the point base + (r, 0, 0); either reaches the owner as an
// input event marked as typed, with the distance kept here.
class TInputDistanceAction : public TInputPointAction {
  DECLARE_DYNAMIC(TInputDistanceAction)
public:
  explicit TInputDistanceAction(const T3DPoint& base = {}) : TInputPointAction(1), m_base(base) {}
  static CObject* CreateObject() { return new TInputDistanceAction; }
  int Complete(int code, const TInputValue& answer) override;
  const T3DPoint& GetBase() const { return m_base; }
  double GetDistance() const { return m_distance; }
  // Whether the last answer was a typed number.
  bool WasTyped() const { return m_typed; }

private:
  T3DPoint m_base;
  double m_distance = 0.0;
  bool m_typed = false;
};

// What the actions that draw chains share: the "Dal punto" prompt at the
// start and after each chain, and the status text of the cursor's point.
class TChainAction : public TAction {
public:
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int GetKind() const override { return kindDrawing; }

protected:
  void OfferFirstPoint();
  // The status text's first word: "Linea", "Policurva".
  virtual const char* StatusName() const = 0;
};

// "Linea": a chain of segments, each one journal step.
class TLineAction : public TChainAction {
  DECLARE_COMMAND_CLASS(TLineAction)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "Linea"; }
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnTrack(int flags, const TInputValue& value) override;
  int OnPointAccepted(int flags, const TInputValue& value) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  // "Chiudi": the closing segment back to the chain's first point.
  int Complete(int event);

  const T3DPoint& GetTrackedEnd() const { return m_end; }

private:
  const char* StatusName() const override { return "Linea"; }
  void CommitSegment();

  T3DPoint m_first;
  T3DPoint m_start;
  T3DPoint m_end;
};

// "Cerchio": centre, then a point on the circle (with Shift the two points
// span a diameter).
class TCircle2Action : public TAction {
  DECLARE_COMMAND_CLASS(TCircle2Action)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "Cerchio"; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnTrack(int flags, const TInputValue& value) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  int GetKind() const override { return kindDrawing; }

protected:
  // The entity of the circle made (the construction circle makes its own).
  virtual TEntity* CreateCircle(const T3DPoint& centre, double radius, const T3DPoint& normal, int id) const;

private:
  void OfferCentre();

  T3DPoint m_centre;
  T3DPoint m_second;
  int m_diameter = 0;
};

// What the drawing actions share: the document of a view or a journal
// (null when it is no CAD document), the Z axis of the view's work plane,
// and the replay of one created entity: undo takes the entity of the id out
// of the drawing, redo adds `redone` (null while undoing) with that id.
TCadDocument* DocumentOf(IActionView* view);
TCadDocument* DocumentOf(TCommandJournal* journal);
T3DPoint WorkPlaneNormal(IActionView* view);
// The work-plane point under a window pixel for a status text, rounded to
// the grid when the action lets the grid snap.
T3DPoint StatusPlanePoint(const TAction& action, int x, int y);
// "<what> in: X: %.2f, Y: %.2f" of that point; empty without a view.
std::string PlaneStatusText(const TAction& action, const char* what, int x, int y);
// Ends the typing on the view's command line, when there is one.
void EndInputLine(IActionView* view);
// The option line of a prompt text.
std::string PromptLine(const char* text);
void ReplayEntity(TCommandJournal* journal, TCadDocument* document, int id, TEntity* redone);

// The curve commands take the places their names hold in the journal's
// class list (call before or after RegisterCadCommands).
void RegisterCurveCommands();

extern const char* const cannotCloseText; // "Non è possibile chiudere una linea singola"
