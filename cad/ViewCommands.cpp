#include "cad/ViewCommands.h"

#include <memory>

#include "cad/Action.h"
#include "cad/CadDocument.h"
#include "foundation/CommandJournal.h"
#include "foundation/TraceOutput.h"

namespace {

TCadDocument* DocumentOfView(IActionView* view)
{
  return view ? dynamic_cast<TCadDocument*>(view->GetActionDocument()) : nullptr;
}

} // namespace

const char* const undoneText = "Annullato:";
const char* const redoneText = "Ripristinato:";

void UnwindActions(IActionView* view)
{
  while (TAction* current = view ? view->GetCurrentAction() : nullptr) {
    if (!current->GetPreviousAction())
      break;
    current->Cancel(0);
    if (view->GetCurrentAction() == current)
      break; // it would not go
  }
}

int UndoRedo(IActionView* view, int id, int steps)
{
  TCadDocument* document = DocumentOfView(view);
  if (!document || (id != idEditUndo && id != idEditRedo))
    return 0;
  UnwindActions(view);
  TSelectionSet& selection = document->GetSelection();
  selection.ClearSelection();
  TCommandJournal& journal = document->GetJournal();
  // The steps' names, the next first, for the output pane.
  const std::vector<std::string> names = id == idEditUndo ? GetUndoList(view) : GetRedoList(view);
  int done = 0;
  while (done < steps && (id == idEditUndo ? journal.Undo(document, view->GetCommandView())
                                           : journal.Redo(document, view->GetCommandView()))) {
    const std::string name = size_t(done) < names.size() ? names[size_t(done)] : std::string();
    PrintMessage("\r\n%s %s", id == idEditUndo ? undoneText : redoneText, name.c_str());
    ++done;
  }
  view->OnSelectionChanged();
  view->InvalidateView();
  return done;
}

std::vector<std::string> GetUndoList(IActionView* view)
{
  std::vector<std::string> names;
  if (TCadDocument* document = DocumentOfView(view))
    document->GetJournal().ListCommandNames(names, 1);
  return names;
}

std::vector<std::string> GetRedoList(IActionView* view)
{
  std::vector<std::string> names;
  if (TCadDocument* document = DocumentOfView(view))
    document->GetJournal().ListCommandNames(names, 0);
  return names;
}

int DeleteSelection(IActionView* view)
{
  TCadDocument* document = DocumentOfView(view);
  if (!document || document->GetSelection().GetSelectedCount() == 0)
    return 0;
  UnwindActions(view);
  if (document->GetSelection().GetSelectedCount() == 0)
    return 0;
  // The command finds the selection through the view it runs for.
  TCommandJournal& journal = document->GetJournal();
  ICommandView* context = journal.GetContext();
  journal.SetContext(view->GetCommandView());
  TCommandDeleteSelection command;
  const int done = journal.ExecuteAndRecord(&command, 0);
  journal.SetContext(context);
  view->OnSelectionChanged();
  view->InvalidateView();
  return done;
}

int StartTypedCommand(IActionView* view, const CRuntimeClass* cls)
{
  if (!view || !cls)
    return 0;
  if (cls == RUNTIME_CLASS(TCommandDeleteSelection)) {
    DeleteSelection(view);
    return 1;
  }
  std::unique_ptr<CObject> object(cls->CreateObject());
  auto* action = dynamic_cast<TAction*>(object.get());
  if (!action)
    return 0;
  object.release();
  // A view action nests over a drawing; anything else takes the place of
  // the running commands.
  if (TAction* current = view->GetCurrentAction(); current && action->GetKind() <= current->GetKind())
    UnwindActions(view);
  StartAction(view, action);
  return 1;
}
