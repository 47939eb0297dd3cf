// The undoable edits of a transition curve: a refit with new values, and
// its removal with the neighbours joined again at their junction.
#pragma once

#include "foundation/CommandJournal.h"

class TCadDocument;
class TClothoid;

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

void RegisterClothoidCommands();

extern const char* const transitionFailedText; // "Creazione della curva di transizione fallita"
