#include "cad/actions/ClothoidCommands.h"

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/Clothoid.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"

const char* const transitionFailedText = "Creazione della curva di transizione fallita";

IMPLEMENT_COMMAND_CLASS(TCommandChangeClothoid)
IMPLEMENT_COMMAND_CLASS(TCommandDeleteClothoid)

namespace {

int Refit(TClothoid& clothoid, int mode, double k, double radius)
{
  clothoid.RemoveTransition();
  return mode ? clothoid.Fit(k, 0) : clothoid.Fit(0, radius);
}

void RemoveFromDrawing(TEntity* entity)
{
  if (TPart* part = entity ? entity->GetPart() : nullptr)
    part->RemoveEntity(entity, 1);
}

} // namespace

// ---- change

int ChangeClothoid(TCadDocument& document, TClothoid& clothoid, const SClothoidChange& change)
{
  // Tried first, so that a failure leaves no step in the journal.
  if (!Refit(clothoid, change.mode, change.newK, change.newRadius)) {
    Refit(clothoid, change.mode, change.oldK, change.oldRadius);
    PrintMessage("\r\n%s", transitionFailedText);
    return 0;
  }
  TCommandChangeClothoid command;
  return document.GetJournal().ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(&clothoid),
                                                reinterpret_cast<std::intptr_t>(&change));
}

int TCommandChangeClothoid::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b)
{
  auto* clothoid = reinterpret_cast<TClothoid*>(a);
  const auto* change = reinterpret_cast<const SClothoidChange*>(b);
  if (!clothoid || !change)
    return 0;
  journal->BeginRecord(this);
  journal->WriteInt(clothoid->GetId());
  journal->WriteInt(change->mode);
  const double values[4] = {change->oldK, change->oldRadius, change->newK, change->newRadius};
  journal->Write(values, sizeof values);
  Refit(*clothoid, change->mode, change->newK, change->newRadius);
  journal->EndRecord();
  if (TCadDocument* document = DocumentOf(journal))
    document->UpdateAllViews(journal->GetContext());
  return 1;
}

int TCommandChangeClothoid::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  const int id = journal->ReadInt();
  const int mode = journal->ReadInt();
  double values[4];
  journal->Read(values, sizeof values);
  auto* clothoid = document ? dynamic_cast<TClothoid*>(document->FindEntity(id)) : nullptr;
  if (!clothoid)
    return 0;
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  Refit(*clothoid, mode, values[undoing ? 0 : 2], values[undoing ? 1 : 3]);
  document->UpdateAllViews(journal->GetContext());
  return 1;
}

// ---- delete

int DeleteClothoid(TCadDocument& document, TClothoid* clothoid)
{
  if (!clothoid)
    return 0;
  document.ResetSelection();
  TCommandDeleteClothoid command;
  return document.GetJournal().ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(clothoid));
}

int TCommandDeleteClothoid::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  auto* clothoid = reinterpret_cast<TClothoid*>(a);
  if (!clothoid)
    return 0;
  TEntity1D* incoming = clothoid->GetIncoming();
  TEntity1D* outgoing = clothoid->GetOutgoing();
  journal->BeginRecord(this);
  journal->WriteInt(clothoid->GetId());
  journal->WriteString(clothoid->GetRuntimeClass()->m_lpszClassName);
  // The chain's order, then the neighbours' records and the curve's state.
  journal->WriteInt(incoming ? incoming->GetId() : -1);
  journal->WriteInt(outgoing ? outgoing->GetId() : -1);
  const int fitted = clothoid->GetFirstRadius() != 0 || clothoid->GetSecondRadius() != 0;
  journal->WriteInt(fitted);
  if (fitted)
    clothoid->RemoveTransition(journal);
  clothoid->ExchangeGeometry(0, journal);
  journal->EndRecord();
  RemoveFromDrawing(clothoid);
  // The pair joins again.
  if (incoming && outgoing)
    incoming->Connect(outgoing, 0);
  if (TCadDocument* document = DocumentOf(journal))
    document->UpdateAllViews(journal->GetContext());
  return 1;
}

int TCommandDeleteClothoid::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const int id = journal->ReadInt();
  std::string className;
  journal->ReadString(className);
  auto* incoming = dynamic_cast<TEntity1D*>(document->FindEntity(journal->ReadInt()));
  auto* outgoing = dynamic_cast<TEntity1D*>(document->FindEntity(journal->ReadInt()));
  if (journal->ReadInt())
    for (int neighbour = 0; neighbour < 2; ++neighbour)
      if (!TClothoid::ReplayNeighbour(document->FindEntity(journal->ReadInt()), journal))
        return 0;
  const CRuntimeClass* cls = CRuntimeClass::FromName(className);
  if (journal->GetState() == TCommandJournal::undoing) {
    std::unique_ptr<CObject> made(cls && cls->IsDerivedFrom(RUNTIME_CLASS(TClothoid)) ? cls->CreateObject()
                                                                                      : nullptr);
    auto* clothoid = dynamic_cast<TClothoid*>(made.get());
    if (!clothoid)
      return 0;
    made.release();
    clothoid->ExchangeGeometry(0, journal);
    clothoid->SetId(id);
    document->AddEntity(clothoid);
    if (incoming && outgoing)
      clothoid->LinkBetween(incoming, outgoing);
  } else {
    auto* clothoid = dynamic_cast<TClothoid*>(document->FindEntity(id));
    if (!clothoid)
      return 0;
    clothoid->ExchangeGeometry(0, journal);
    RemoveFromDrawing(clothoid);
    if (incoming && outgoing)
      incoming->Connect(outgoing, 0);
  }
  document->UpdateAllViews(journal->GetContext());
  return 1;
}

void RegisterClothoidCommands()
{
  TakeCadCommandPlace("TCommandDeleteClothoid", RUNTIME_CLASS(TCommandDeleteClothoid));
  TakeCadCommandPlace("TCommandChangeClothoid", RUNTIME_CLASS(TCommandChangeClothoid));
}
