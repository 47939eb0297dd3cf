/*
 * Inserts, refits and deletes the transition curve between two neighbouring curves, with undo and
 * redo. InsertClothoid, ChangeClothoid and DeleteClothoid hand raw pointers to a command on the
 * stack, whose Execute uses them during the call and records ids and values instead. Insertion and
 * deletion write one record layout, which ReplayTransition reads for both, so a change to it must
 * be made in both Execute methods and there. The interactive action takes its pair from the
 * selection, asks for the constant K and then calls InsertClothoid.
 */
#include "cad/actions/ClothoidCommands.h"

#include <cmath>
#include <memory>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/Arc.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Line.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"

const char* const transitionFailedText = "Creazione della curva di transizione fallita";
const char* const transitionPairText = "Selezionare due curve consecutive: una linea e un arco, o due archi";

IMPLEMENT_COMMAND_CLASS(TCommandChangeClothoid)
IMPLEMENT_COMMAND_CLASS(TCommandDeleteClothoid)
IMPLEMENT_COMMAND_CLASS(TClothoidAction)

namespace {

// Where two curves meet, as the transition's own insertion asks.
constexpr double kJunctionTolerance = 1e-7;

int Refit(TClothoid& clothoid, int mode, double k, double radius)
{
  // The earlier fit is taken off first, so that the new one does not start from neighbours already
  // altered by it. A nonzero mode fits by k and passes radius 0; mode 0 does the reverse.
  clothoid.RemoveTransition();
  return mode ? clothoid.Fit(k, 0) : clothoid.Fit(0, radius);
}

void RemoveFromDrawing(TEntity* entity)
{
  if (TPart* part = entity ? entity->GetPart() : nullptr)
    part->RemoveEntity(entity, 1);
}

// The geometry of a line or an arc, apart from the drawing; null for
// another curve.
std::unique_ptr<TEntity1D> GeometryCopy(const TEntity1D* curve)
{
  // The id -1 marks a copy that does not belong to the document. A null curve fails both casts and
  // gives null, so callers also use this as a test for a line or an arc.
  if (const auto* line = dynamic_cast<const TLine*>(curve))
    return std::make_unique<TLine>(line->GetStart(), line->GetEnd(), -1);
  if (const auto* arc = dynamic_cast<const TArc*>(curve)) {
    auto copy = std::make_unique<TArc>();
    copy->CopyGeometry(*arc);
    return copy;
  }
  return nullptr;
}

// The neighbour's id, its geometry before the fit (what undo reads) and
// after it (what redo reads); it keeps the fitted one.
template <class Curve> void RecordFitted(Curve& neighbour, Curve& before, TCommandJournal* journal)
{
  // Three swaps. With F the fitted and B the earlier geometry: fitted takes F, the neighbour takes
  // B, then the last swap, the one given the journal, records the pair and leaves F in the
  // neighbour. The geometry in before is used up.
  Curve fitted;
  fitted.ExchangeGeometry(&neighbour, nullptr);
  neighbour.ExchangeGeometry(&before, nullptr);
  journal->WriteInt(neighbour.GetId());
  neighbour.ExchangeGeometry(&fitted, journal);
}

void RecordFitted(TEntity1D* neighbour, TEntity1D* before, TCommandJournal* journal)
{
  // The static casts hold because before was made by GeometryCopy from this same neighbour: a line
  // for a line, an arc for an arc.
  if (auto* line = dynamic_cast<TLine*>(neighbour))
    RecordFitted(*line, *static_cast<TLine*>(before), journal);
  else if (auto* arc = dynamic_cast<TArc*>(neighbour))
    RecordFitted(*arc, *static_cast<TArc*>(before), journal);
}

// Insertion and deletion write the same record: the transition's id and
// class, its neighbours' ids, whether it was fitted with their geometry on
// either side, its own geometry. Replaying it takes the transition out
// (`removes`) or puts it back.
int ReplayTransition(TCommandJournal* journal, bool removes)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const int id = journal->ReadInt();
  std::string className;
  journal->ReadString(className);
  auto* incoming = dynamic_cast<TEntity1D*>(document->FindEntity(journal->ReadInt()));
  auto* outgoing = dynamic_cast<TEntity1D*>(document->FindEntity(journal->ReadInt()));
  // The neighbours' blocks exist just when this flag is nonzero, and they must be read before the
  // transition's own geometry, which follows them.
  if (journal->ReadInt())
    for (int neighbour = 0; neighbour < 2; ++neighbour)
      if (!TClothoid::ReplayNeighbour(document->FindEntity(journal->ReadInt()), journal))
        return 0;
  const CRuntimeClass* cls = CRuntimeClass::FromName(className);
  if (!removes) {
    // Its id must be free: a record naming a present entity is damaged.
    if (document->FindEntity(id))
      return 0;
    // Made by name, so a class derived from TClothoid comes back as itself; an unknown or
    // unrelated name gives null and ends the replay.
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

} // namespace

// ---- change

int ChangeClothoid(TCadDocument& document, TClothoid& clothoid, const SClothoidChange& change)
{
  TCommandChangeClothoid command;
  if (document.GetJournal().ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(&clothoid),
                                             reinterpret_cast<std::intptr_t>(&change)))
    return 1;
  PrintMessage("\r\n%s", transitionFailedText);
  return 0;
}

int TCommandChangeClothoid::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b)
{
  auto* clothoid = reinterpret_cast<TClothoid*>(a);
  const auto* change = reinterpret_cast<const SClothoidChange*>(b);
  if (!clothoid || !change)
    return 0;
  // Fitted before anything is recorded: a fit that fails puts the old
  // values back and leaves no step behind.
  if (!Refit(*clothoid, change->mode, change->newK, change->newRadius)) {
    Refit(*clothoid, change->mode, change->oldK, change->oldRadius);
    return 0;
  }
  journal->BeginRecord(this);
  journal->WriteInt(clothoid->GetId());
  journal->WriteInt(change->mode);
  // Replay picks from this block by position, 0 and 1 on undo, 2 and 3 on redo, so the order must
  // stay.
  const double values[4] = {change->oldK, change->oldRadius, change->newK, change->newRadius};
  journal->Write(values, sizeof values);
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
  // Cleared first, so the curve is not still selected when it leaves the drawing.
  document.ResetSelection();
  TCommandDeleteClothoid command;
  return document.GetJournal().ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(clothoid));
}

int TCommandDeleteClothoid::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  auto* clothoid = reinterpret_cast<TClothoid*>(a);
  if (!clothoid)
    return 0;
  // Fetched before the curve is removed, because Connect needs them afterwards and the curve is
  // not to be used by then.
  TEntity1D* incoming = clothoid->GetIncoming();
  TEntity1D* outgoing = clothoid->GetOutgoing();
  journal->BeginRecord(this);
  journal->WriteInt(clothoid->GetId());
  journal->WriteString(clothoid->GetRuntimeClass()->m_lpszClassName);
  // The chain's order, then the neighbours' records and the curve's state.
  journal->WriteInt(incoming ? incoming->GetId() : -1);
  journal->WriteInt(outgoing ? outgoing->GetId() : -1);
  // One nonzero radius is enough to count as fitted. RemoveTransition then writes the neighbours'
  // blocks that ReplayTransition expects after a 1; after a 0 the curve's own geometry follows at
  // once.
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
  // Redoing a deletion removes the curve and undoing it brings the curve back; TClothoidAction
  // passes the opposite.
  return ReplayTransition(journal, journal->GetState() != TCommandJournal::undoing);
}

// ---- insert

TClothoid* InsertClothoid(TCadDocument& document, TEntity1D* incoming, TEntity1D* outgoing, double k)
{
  const auto fail = [] {
    PrintMessage("\r\n%s", transitionFailedText);
    return nullptr;
  };
  // Copied before Fit alters the neighbours, as undo needs their earlier geometry. The copies also
  // screen the input: a null or unsupported curve leaves one empty and is refused before GetId is
  // called on it. A k that is zero, negative, infinite or NaN is refused too.
  std::unique_ptr<TEntity1D> before[2] = {GeometryCopy(incoming), GeometryCopy(outgoing)};
  if (!before[0] || !before[1] || incoming == outgoing || !std::isfinite(k) || !(k > 0) ||
      document.FindEntity(incoming->GetId()) != incoming ||
      document.FindEntity(outgoing->GetId()) != outgoing)
    return fail();
  // Links the new curve to the pair without entering it in the document, which Execute does later;
  // that is why a failed fit needs just a delete and a new link.
  TClothoid* clothoid = TClothoid::InsertBetween(incoming, outgoing);
  if (!clothoid)
    return fail();
  if (!clothoid->Fit(k, 0)) {
    // The neighbours are as they were; only the links go back.
    delete clothoid;
    incoming->Connect(outgoing, 0);
    return fail();
  }
  TEntity1D* previous[2] = {before[0].get(), before[1].get()};
  TClothoidAction command;
  document.GetJournal().ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(clothoid),
                                         reinterpret_cast<std::intptr_t>(previous));
  return clothoid;
}

int TClothoidAction::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b)
{
  auto* clothoid = reinterpret_cast<TClothoid*>(a);
  auto* const* previous = reinterpret_cast<TEntity1D* const*>(b);
  TCadDocument* document = DocumentOf(journal);
  if (!clothoid || !previous || !document)
    return 0;
  document->AddEntity(clothoid);
  journal->BeginRecord(this);
  journal->WriteInt(clothoid->GetId());
  journal->WriteString(clothoid->GetRuntimeClass()->m_lpszClassName);
  journal->WriteInt(clothoid->GetIncoming()->GetId());
  journal->WriteInt(clothoid->GetOutgoing()->GetId());
  // Insertion reaches this point after a successful fit, so the flag is fixed at 1 and two
  // neighbour blocks must follow, incoming first.
  journal->WriteInt(1);
  RecordFitted(clothoid->GetIncoming(), previous[0], journal);
  RecordFitted(clothoid->GetOutgoing(), previous[1], journal);
  clothoid->ExchangeGeometry(0, journal);
  journal->EndRecord();
  document->UpdateAllViews(journal->GetContext());
  return 1;
}

int TClothoidAction::Replay(TCommandJournal* journal)
{
  return ReplayTransition(journal, journal->GetState() == TCommandJournal::undoing);
}

bool TClothoidAction::SelectedPair(TCadDocument& document, TEntity1D*& incoming, TEntity1D*& outgoing)
{
  const std::vector<TEntity*>& selected = document.GetSelection().GetEntities();
  if (selected.size() != 2)
    return false;
  auto* a = dynamic_cast<TEntity1D*>(selected[0]);
  auto* b = dynamic_cast<TEntity1D*>(selected[1]);
  if (!GeometryCopy(a) || !GeometryCopy(b))
    return false;
  // The order comes from the geometry, not from the selection. If end 1 of a line and end 0 of an
  // arc both lie at (10, 0), the line is incoming even when the arc was picked first. Curves that
  // meet just at like ends, 1 with 1, are not a pair.
  if (PointsCoincide(a->GetEndPoint2(1), b->GetEndPoint2(0), kJunctionTolerance)) {
    incoming = a, outgoing = b;
    return true;
  }
  if (PointsCoincide(b->GetEndPoint2(1), a->GetEndPoint2(0), kJunctionTolerance)) {
    incoming = b, outgoing = a;
    return true;
  }
  return false;
}

int TClothoidAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  TCadDocument* document = DocumentOf(view);
  // Checked before the base Start, so a wrong selection leaves nothing begun. The pair found is
  // kept until K is typed.
  if (!document || !SelectedPair(*document, m_incoming, m_outgoing)) {
    PrintMessage("\r\n%s", transitionPairText);
    return 0;
  }
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  SetInputOptions(0, PromptLine("Costante"), {new TInputPointAction(1)});
  return 1;
}

int TClothoidAction::OnPointInput(int flags, const TInputValue& value)
{
  EndInputLine(m_view);
  // Only a typed K; a point asks again.
  if (value.GetType() != TInputValue::ivDouble) {
    SetInputOptions(0, PromptLine("Costante"), {new TInputPointAction(1)});
    return 1;
  }
  TAction::OnPointInput(flags, value);
  TCadDocument* document = DocumentOf(m_view);
  // On failure InsertClothoid has printed its message and the selection stays, so the user can
  // start again with the same pair.
  if (document && InsertClothoid(*document, m_incoming, m_outgoing, value.AsDouble()))
    document->ResetSelection();
  Reset();
  // Ends the action whether or not a curve was made. No member may be used after this, which is
  // why Reset comes first.
  delete this;
  return 1;
}

void RegisterClothoidCommands()
{
  TakeCadCommandPlace("TClothoidAction", RUNTIME_CLASS(TClothoidAction));
  TakeCadCommandPlace("TCommandDeleteClothoid", RUNTIME_CLASS(TCommandDeleteClothoid));
  TakeCadCommandPlace("TCommandChangeClothoid", RUNTIME_CLASS(TCommandChangeClothoid));
}
