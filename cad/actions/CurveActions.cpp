/*
 * Draws lines and circles from points given in a view, and holds the helpers that other drawing
 * actions share for prompts, status texts, finding the document and replaying a created entity. An
 * action collects points in its fields, passes itself to the journal when a segment or circle is
 * complete, and then offers its first prompt again. Execute builds the entity from the fields and
 * records the final values with the id; Replay reads them back in the same order and leaves the
 * adding or removing to ReplayEntity. The fields must therefore hold the finished shape before the
 * journal is called.
 */
#include "cad/actions/CurveActions.h"

#include <cmath>
#include <cstdio>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/ArcActions.h"
#include "cad/actions/BSplineAction.h"
#include "cad/actions/ClothoidCommands.h"
#include "cad/actions/ConstructionActions.h"
#include "cad/actions/PolycurveAction.h"
#include "cad/actions/WorkPlaneAction.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"

const char* const cannotCloseText = "Non è possibile chiudere una linea singola";

IMPLEMENT_RUNTIMECLASS_(TInputDistanceAction, TInputPointAction, 0xFFFF, TInputDistanceAction::CreateObject)
IMPLEMENT_COMMAND_CLASS(TLineAction)
IMPLEMENT_COMMAND_CLASS(TCircle2Action)

namespace {

// A coincident point makes no segment and no circle.
constexpr double kSamePoint = 1e-8;

} // namespace

// A null view, or a view without a command line, is left alone, so callers need not test for
// either.
void EndInputLine(IActionView* view)
{
  if (ICommandLine* line = view ? view->GetCommandLine() : nullptr)
    line->EndCommandLineInput(false);
}

// "Al punto" becomes "{{Al punto}}". The result can also be joined to other option lines with a
// line break, as the line action does.
std::string PromptLine(const char* text)
{
  return std::string("{{") + text + "}}";
}

TCadDocument* DocumentOf(IActionView* view)
{
  return view ? dynamic_cast<TCadDocument*>(view->GetActionDocument()) : nullptr;
}

// Unlike the view version this one does not accept null: the journal is used at once.
TCadDocument* DocumentOf(TCommandJournal* journal)
{
  return dynamic_cast<TCadDocument*>(journal->GetDocument());
}

// Takes over `redone`: a redo hands it to the document, an undo deletes it, and deleting null does
// nothing. On undo an id that is not found, or an entity without a part, leaves the drawing as it
// is. The views are updated in every case.
void ReplayEntity(TCommandJournal* journal, TCadDocument* document, int id, TEntity* redone)
{
  if (journal->GetState() == TCommandJournal::undoing) {
    delete redone;
    if (TEntity* entity = document->FindEntity(id))
      if (TPart* part = entity->GetPart())
        part->RemoveEntity(entity, 1);
  } else {
    document->AddEntity(redone);
  }
  document->UpdateAllViews(journal->GetContext());
}

// The action must have a view. The const is cast away only because CanGridSnap is not a const
// method.
T3DPoint StatusPlanePoint(const TAction& action, int x, int y)
{
  IActionView* view = action.GetView();
  const T3DPoint p = view->WindowToPlane(x, y);
  return const_cast<TAction&>(action).CanGridSnap() ? view->SnapToGrid(p) : p;
}

// The axes are differences of mapped points, so the position of the plane's origin cancels out. If
// X maps to (0,1,0) and Y to (0,0,1), their cross product gives the normal (1,0,0). Axes that span
// no plane give a zero product, and the world Z axis is returned instead of dividing by zero.
T3DPoint WorkPlaneNormal(IActionView* view)
{
  const T3DPoint origin = view->PlaneToWorld(T3DPoint(0, 0, 0));
  const T3DPoint ex = view->PlaneToWorld(T3DPoint(1, 0, 0)).Subtract(origin);
  const T3DPoint ey = view->PlaneToWorld(T3DPoint(0, 1, 0)).Subtract(origin);
  const T3DPoint n = ex.CrossProduct(ey);
  const double length = n.Length();
  return length > 0 ? ScaleVector3D(1 / length, n) : T3DPoint(0, 0, 1);
}

// ---- distance input

int TInputDistanceAction::Complete(int code, const TInputValue& answer)
{
  TAction* owner = m_owner;
  if (!owner)
    return 0;
  // Both m_typed and m_distance are set before the owner is called, because the owner asks for
  // them while it handles the event. With base (2,1,0), a typed -5 gives the point (7,1,0) and the
  // distance 5, as the sign is dropped.
  m_typed = answer.GetType() == TInputValue::ivDouble;
  // A typed distance, as a point that far from the base along X.
  const T3DPoint point =
      m_typed ? m_base.Add(T3DPoint(std::abs(answer.AsDouble()), 0, 0)) : answer.GetPoint();
  m_distance = point.Subtract(m_base).Length();
  TInputValue value;
  value.SetPoint(point);
  // The owner may replace its options here, and so delete this action.
  return owner->OnInputEvent(code | actionTyped, value);
}

// ---- line

int TChainAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(78);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  SetChainedInput(1);
  EndInputLine(m_view);
  OfferFirstPoint();
  return 1;
}

void TChainAction::OfferFirstPoint()
{
  SetInputOptions(0, PromptLine("Dal punto"), {new TInputPointAction});
}

// `what` is the leading word of the text; anything beyond 127 characters is cut.
std::string PlaneStatusText(const TAction& action, const char* what, int x, int y)
{
  if (!action.GetView())
    return {};
  const T3DPoint p = StatusPlanePoint(action, x, y);
  char text[128];
  std::snprintf(text, sizeof text, "%s in: X: %.2f, Y: %.2f", what, p.x, p.y);
  return text;
}

std::string TChainAction::GetStatusText(int x, int y) const
{
  return PlaneStatusText(*this, StatusName(), x, y);
}

int TLineAction::OnPointInput(int flags, const TInputValue& value)
{
  TAction::OnPointInput(flags, value);
  // m_first stays for the whole chain so that "Chiudi" can return to it, while m_start moves on
  // with every accepted point.
  m_first = m_start = m_end = value.GetPoint();
  EndInputLine(m_view);
  // The lambda keeps a bare pointer to this action, so the option must not outlive it.
  auto* close = new TAction([this](int event, int, const TInputValue&) { return Complete(event); });
  SetInputOptions(0, "**&Chiudi**\n" + PromptLine("Al punto"), {close, new TInputPointAction});
  return 1;
}

int TLineAction::OnTrack(int, const TInputValue& value)
{
  m_end = value.GetPoint();
  return 1;
}

void TLineAction::CommitSegment()
{
  if (TCadDocument* document = DocumentOf(m_view))
    document->GetJournal().ExecuteAndRecord(this, 0);
}

// Adds one segment and goes on from its end. The points (0,0,0), (4,0,0), (4,3,0) give segments of
// length 4 and 3. The commit has to come before m_start moves, because Execute reads both ends
// from the fields.
int TLineAction::OnPointAccepted(int flags, const TInputValue& value)
{
  TAction::OnPointAccepted(flags, value);
  m_end = value.GetPoint();
  if (m_end.Subtract(m_start).Length() > kSamePoint) {
    EndInputLine(m_view);
    CommitSegment();
  }
  m_start = m_end;
  return 1;
}

// Ends the chain. A point that comes with the event still makes a last segment, unless the event
// was passed on or the point lies on m_start.
int TLineAction::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1) {
    if (value.GetType() == TInputValue::ivPoint) {
      m_end = value.GetPoint();
      if (!(flags & actionPassedOn) && m_stepCounter > 0) {
        if (m_end.Subtract(m_start).Length() > kSamePoint)
          CommitSegment();
        EndInputLine(m_view);
      }
    }
    OfferFirstPoint();
  }
  Reset();
  return 1;
}

int TLineAction::Complete(int event)
{
  if (m_stepCounter > 2 && event == 1) {
    // Execute takes the segment's end from m_end, so the first point is put there before the
    // commit. If the chain already ends on its first point no segment is added, but the chain
    // still finishes.
    m_end = m_first;
    if (m_end.Subtract(m_start).Length() > kSamePoint)
      CommitSegment();
    EndInputLine(m_view);
    OfferFirstPoint();
    Reset();
    return 1;
  }
  EndInputLine(m_view);
  PrintMessage("\r\n%s", cannotCloseText);
  SetInputOptions(0, PromptLine("Al punto"), {new TInputPointAction});
  return 1;
}

int TLineAction::Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const int id = document->AllocateNextId();
  document->AddEntity(new TLine(m_start, m_end, id));
  journal->BeginRecord(this);
  // Six doubles and then the id: Replay reads exactly this layout.
  const double v[6] = {m_start.x, m_start.y, m_start.z, m_end.x, m_end.y, m_end.z};
  journal->Write(v, sizeof v);
  journal->WriteInt(id);
  journal->EndRecord();
  return 1;
}

int TLineAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  double v[6];
  journal->Read(v, sizeof v);
  const int id = journal->ReadInt();
  // On undo only the id matters, so no line is built that ReplayEntity would have to delete again.
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  ReplayEntity(journal, document, id,
               undoing ? nullptr : new TLine(T3DPoint(v[0], v[1], v[2]), T3DPoint(v[3], v[4], v[5]), id));
  return 1;
}

// ---- circle

int TCircle2Action::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(74);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  EndInputLine(m_view);
  OfferCentre();
  return 1;
}

void TCircle2Action::OfferCentre()
{
  SetInputOptions(0, PromptLine("Centro"), {new TInputPointAction});
}

std::string TCircle2Action::GetStatusText(int x, int y) const
{
  if (!m_view)
    return {};
  // The point is taken to world coordinates here, unlike in the line's status text, before its
  // distance from m_centre is measured.
  const T3DPoint w = m_view->PlaneToWorld(StatusPlanePoint(*this, x, y));
  char text[160];
  if (m_stepCounter == 1)
    std::snprintf(text, sizeof text, "Cerchio in: X: %.2f, Y: %.2f, Raggio: %.2f", w.x, w.y,
                  w.Subtract(m_centre).Length());
  else
    std::snprintf(text, sizeof text, "Cerchio in: X: %.2f, Y: %.2f", w.x, w.y);
  return text;
}

int TCircle2Action::OnPointInput(int flags, const TInputValue& value)
{
  TAction::OnPointInput(flags, value);
  // Cleared so that Shift held for an earlier circle does not carry over to this one.
  m_diameter = 0;
  m_centre = m_second = value.GetPoint();
  EndInputLine(m_view);
  SetInputOptions(0, PromptLine("Raggio"), {new TInputDistanceAction(m_centre)});
  return 1;
}

// A point equal to the last one changes nothing, not even m_diameter, so Shift counts only when
// the cursor reaches a new point.
int TCircle2Action::OnTrack(int flags, const TInputValue& value)
{
  const T3DPoint p = value.GetPoint();
  if (p == m_second)
    return 1;
  m_diameter = (flags & MK_SHIFT_FLAG) ? 1 : 0;
  m_second = p;
  return 1;
}

// The active option is asked whether the answer was typed before OfferCentre replaces the options,
// since the distance input may be deleted then.
int TCircle2Action::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1) {
    if (value.GetType() == TInputValue::ivPoint && !(flags & actionPassedOn)) {
      m_second = value.GetPoint();
      // A typed radius is measured from the centre, never a diameter.
      if (auto* distance = dynamic_cast<TInputDistanceAction*>(GetActiveOption());
          distance && distance->WasTyped())
        m_diameter = 0;
      if (m_stepCounter > 0) {
        if (m_second.Subtract(m_centre).Length() > kSamePoint)
          if (TCadDocument* document = DocumentOf(m_view)) {
            // The normal is a local passed by address, so it is valid only during this call.
            // Execute copies it at once.
            const T3DPoint normal = WorkPlaneNormal(m_view);
            document->GetJournal().ExecuteAndRecord(this, 0, reinterpret_cast<std::intptr_t>(&normal));
          }
        EndInputLine(m_view);
      }
    }
    OfferCentre();
  }
  Reset();
  return 1;
}

// `a` is the address of the normal, or 0 for the world Z axis.
int TCircle2Action::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const T3DPoint normal = a ? *reinterpret_cast<const T3DPoint*>(a) : T3DPoint(0, 0, 1);
  const int id = document->AllocateNextId();
  T3DPoint centre = m_centre;
  double radius = m_second.Subtract(m_centre).Length();
  // The two points span a diameter: (0,0,0) and (6,8,0) are 10 apart, which gives the centre
  // (3,4,0) and the radius 5.
  if (m_diameter) {
    centre = ScaleVector3D(0.5, m_centre.Add(m_second));
    radius /= 2;
  }
  document->AddEntity(CreateCircle(centre, radius, normal, id));
  journal->BeginRecord(this);
  // The finished centre and radius are recorded, not the two points, so a redo does not depend on
  // m_diameter. The radius comes last, at v[6], after the centre and the normal.
  const double v[7] = {centre.x, centre.y, centre.z, normal.x, normal.y, normal.z, radius};
  journal->Write(v, sizeof v);
  journal->WriteInt(id);
  journal->EndRecord();
  return 1;
}

int TCircle2Action::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  double v[7];
  journal->Read(v, sizeof v);
  const int id = journal->ReadInt();
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  // The virtual CreateCircle is used here as in Execute, so a derived action redoes its own kind
  // of circle.
  ReplayEntity(journal, document, id,
               undoing ? nullptr
                       : CreateCircle(T3DPoint(v[0], v[1], v[2]), v[6], T3DPoint(v[3], v[4], v[5]), id));
  return 1;
}

// The new entity belongs to the caller, which hands it to the document or to ReplayEntity.
TEntity* TCircle2Action::CreateCircle(const T3DPoint& centre, double radius, const T3DPoint& normal,
                                      int id) const
{
  return new TCircle(centre, radius, normal, id);
}

// One call covers the whole family: the line and the circle here, the other commands through their
// own register functions.
void RegisterCurveCommands()
{
  TakeCadCommandPlace("TLineAction", RUNTIME_CLASS(TLineAction));
  TakeCadCommandPlace("TCircle2Action", RUNTIME_CLASS(TCircle2Action));
  RegisterArcCommands();
  RegisterConstructionCommands();
  RegisterWorkPlaneCommand();
  RegisterClothoidCommands();
  RegisterPolycurveCommand();
  RegisterBSplineCommand();
}
