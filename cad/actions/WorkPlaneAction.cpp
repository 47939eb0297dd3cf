#include "cad/actions/WorkPlaneAction.h"

#include <cmath>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/WorkPlane.h"
#include "foundation/CommandJournal.h"
#include "graphics/ViewState.h"

IMPLEMENT_COMMAND_CLASS(TWorkPlaneAction)

namespace {

// A new entity of the class, when it is a work plane's kind.
TWorkPlane* CreatePlane(const CRuntimeClass* cls, const TTrfMatrix& frame, int id)
{
  if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(TWorkPlane)))
    return nullptr;
  auto* plane = dynamic_cast<TWorkPlane*>(cls->CreateObject());
  if (plane) {
    plane->SetFrame(frame);
    plane->SetId(id);
  }
  return plane;
}

} // namespace

TWorkPlaneAction::TWorkPlaneAction() : m_entityClass(RUNTIME_CLASS(TWorkPlane))
{
  m_frame.SetIdentity();
}

int TWorkPlaneAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  if (ICommandLine* line = m_view->GetCommandLine())
    line->SetCommandLineText({});
  // A number, truncated; any other value creates nothing.
  m_create = std::trunc(value1.AsDouble()) != 0 ? 1 : 0;
  if (value2.GetType() == TInputValue::ivPointer && value2.GetPointer())
    m_entityClass = static_cast<const CRuntimeClass*>(value2.GetPointer());
  if (m_create) {
    Commit();
    Reset();
    delete this;
  }
  return 1;
}

void TWorkPlaneAction::Commit()
{
  if (TCadDocument* document = DocumentOf(m_view))
    document->GetJournal().ExecuteAndRecord(this, 0, reinterpret_cast<std::intptr_t>(&m_frame));
}

int TWorkPlaneAction::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const TTrfMatrix& frame = a ? *reinterpret_cast<const TTrfMatrix*>(a) : m_frame;
  TWorkPlane* plane = CreatePlane(m_entityClass, frame, 0);
  if (!plane)
    return 0;
  const int id = document->AllocateNextId();
  plane->SetId(id);
  document->AddEntity(plane);
  // The new plane becomes the view's work plane.
  if (TViewState* state = m_view ? m_view->GetActionViewState() : nullptr)
    state->SetModelMatrix(frame);
  journal->BeginRecord(this);
  journal->Write(frame.m, sizeof frame.m);
  // The class by its name: a stored pointer would not outlive the run.
  journal->WriteString(m_entityClass->m_lpszClassName);
  journal->WriteInt(id);
  journal->EndRecord();
  document->UpdateAllViews(journal->GetContext());
  return 1;
}

int TWorkPlaneAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  journal->Read(m_frame.m, sizeof m_frame.m);
  std::string className;
  journal->ReadString(className);
  const int id = journal->ReadInt();
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  TWorkPlane* redone = undoing ? nullptr : CreatePlane(CRuntimeClass::FromName(className), m_frame, id);
  if (!undoing && !redone)
    return 0; // a class this program does not know
  // The view keeps its work plane either way.
  ReplayEntity(journal, document, id, redone);
  return 1;
}

void RegisterWorkPlaneCommand()
{
  TakeCadCommandPlace("TWorkPlaneAction", RUNTIME_CLASS(TWorkPlaneAction));
}
