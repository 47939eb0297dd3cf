// The edit commands of the CAD view, on its action chain and its document:
// undo and redo through the document's journal with the names of their
// drop-down lists, the deletion of the selection, and the ending of the
// running commands that comes before them.
#pragma once

#include <string>
#include <vector>

class IActionView;
struct CRuntimeClass;

// The view's undo and redo commands.
enum : int { idEditUndo = 57643, idEditRedo = 57644 };

// Cancels the current action as long as one lies below it: the bottom one
// (the selection) is left current.
void UnwindActions(IActionView* view);
// Undoes (idEditUndo) or redoes (idEditRedo) up to `steps` steps of the
// view's document, stopping at the first that cannot be done: the steps
// done. The running commands end first and the selection is emptied,
// since a step may take their entities out of the drawing.
// Each step done is named in the trace output ("Annullato: Linea").
int UndoRedo(IActionView* view, int id, int steps);
extern const char* const undoneText; // "Annullato:"
extern const char* const redoneText; // "Ripristinato:"

// The command names of the steps that can be undone, the newest first, and
// of those that can be redone, the next first.
std::vector<std::string> GetUndoList(IActionView* view);
std::vector<std::string> GetRedoList(IActionView* view);
// Deletes the selected entities as one undoable step, ending the running
// commands first: 1, or 0 (nothing recorded) when nothing is selected.
int DeleteSelection(IActionView* view);
// A command name typed on the command line, of class `cls`: the selection
// is deleted ("DeleteSelection"), or an action starts in the view, over
// the running one when its kind nests there, else after the running ones
// end. 0 for a class that is neither.
int StartTypedCommand(IActionView* view, const CRuntimeClass* cls);
