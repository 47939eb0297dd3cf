// The undoable edits of a transition curve: its insertion at the junction
// of two curves, a refit with new values, and its removal with the
// neighbours joined again at their junction.
#pragma once

#include "cad/Action.h"
#include "foundation/CommandJournal.h"

class TCadDocument;
class TClothoid;
class TEntity1D;

// The values of a refit: mode 1 K given, 0 the arc's radius given.
struct SClothoidChange {
  std::int32_t mode = 1;
  double oldK = 0.0;
  double oldRadius = 0.0;
  double newK = 0.0;
  double newRadius = 0.0;
};

class TCommandChangeClothoid : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandChangeClothoid)
public:
  // a: the clothoid, b: the SClothoidChange.
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "CambiaClotoide"; }
};

class TCommandDeleteClothoid : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandDeleteClothoid)
public:
  // a: the clothoid, which is deleted.
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "EliminaClotoide"; }
};

// Refits the transition with the new values as one journal step. When the
// fit fails the old values are fitted again, "Creazione della curva di
// transizione fallita" is said and nothing is recorded: 0.
int ChangeClothoid(TCadDocument& document, TClothoid& clothoid, const SClothoidChange& change);
// Removes the transition (deleting it) as one journal step.
int DeleteClothoid(TCadDocument& document, TClothoid* clothoid);

// Inserts a transition of parameter K where `incoming` ends on the start
// of `outgoing` (a line and an arc in either order, or two arcs of the
// drawing) and fits it, the neighbours following, as one journal step: the
// transition, or null with "Creazione della curva di transizione fallita"
// said and nothing changed or recorded.
TClothoid* InsertClothoid(TCadDocument& document, TEntity1D* incoming, TEntity1D* outgoing, double k);

// "Clotoide": a transition between the two selected consecutive curves,
// with K typed. Refused, with a message, unless two such curves are
// selected.
class TClothoidAction : public TAction {
  DECLARE_COMMAND_CLASS(TClothoidAction)
public:
  // a: the transition, linked and fitted, b: the two neighbours as they
  // were before the fit (TEntity1D*[2]).
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "Clotoide"; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  int OnPointInput(int flags, const TInputValue& value) override;
  int GetKind() const override { return kindDrawing; }
  int CanGridSnap() override { return 0; }
  int CanSnap() override { return 0; }
  int AcceptsOrtho() override { return 0; }

  // The selection's two curves in chain order: false unless exactly two
  // lines or arcs are selected and one ends where the other starts.
  static bool SelectedPair(TCadDocument& document, TEntity1D*& incoming, TEntity1D*& outgoing);

private:
  TEntity1D* m_incoming = nullptr;
  TEntity1D* m_outgoing = nullptr;
};

void RegisterClothoidCommands();

extern const char* const transitionFailedText; // "Creazione della curva di transizione fallita"
extern const char* const transitionPairText;   // what "Clotoide" needs selected
