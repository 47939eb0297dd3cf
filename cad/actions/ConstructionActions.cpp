/*
 * Turns points given in a view into construction lines, circles and points, each kept in the
 * journal so that it can be undone and redone. The input handlers gather points in the action's
 * fields and then pass the action itself to the journal, whose Execute reads those fields, adds
 * the entity and writes its values and id. Replay works from that record alone, so the fields may
 * hold newer points by then. The circle takes its steps from the circle action and changes only
 * the entity that is made.
 */
#include "cad/actions/ConstructionActions.h"

#include <cstdio>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/entities/Construction.h"
#include "foundation/CommandJournal.h"

IMPLEMENT_COMMAND_CLASS(TBuildLineAction)
IMPLEMENT_COMMAND_CLASS(TBuildCircleAction)
IMPLEMENT_COMMAND_CLASS(TBuildPointAction)

namespace {

// Two points closer than this make no line.
constexpr double kSamePoint = 1e-8;

// The format must take exactly two doubles, X and then Y. A text longer than 127 characters is cut
// by snprintf.
std::string PlaneStatus(const TAction& action, int x, int y, const char* format)
{
  // StatusPlanePoint uses the view without a check, so an action without one has to stop here.
  if (!action.GetView())
    return {};
  const T3DPoint p = StatusPlanePoint(action, x, y);
  char text[128];
  std::snprintf(text, sizeof text, format, p.x, p.y);
  return text;
}

// The record of a created entity: its values, then its id.
template <size_t N>
void RecordCreated(TCommandJournal* journal, TCommand* command, const double (&v)[N], int id)
{
  // v is a reference to an array, not a pointer, so sizeof v covers all N doubles: 48 bytes for
  // the six values of a line.
  journal->BeginRecord(command);
  journal->Write(v, sizeof v);
  journal->WriteInt(id);
  journal->EndRecord();
}

// Reads back what RecordCreated wrote. N must be the same as on writing, or the id is taken from
// the wrong bytes.
template <size_t N> int ReadCreated(TCommandJournal* journal, double (&v)[N])
{
  journal->Read(v, sizeof v);
  return journal->ReadInt();
}

} // namespace

// ---- construction line

int TBuildLineAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(75);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  EndInputLine(m_view);
  OfferFirstPoint();
  return 1;
}

void TBuildLineAction::OfferFirstPoint()
{
  SetInputOptions(0, PromptLine("Dal punto"), {new TInputPointAction});
}

std::string TBuildLineAction::GetStatusText(int x, int y) const
{
  return PlaneStatus(*this, x, y, "Linea di costruzione in: X: %.2f, Y: %.2f");
}

int TBuildLineAction::OnPointInput(int flags, const TInputValue& value)
{
  // Both ends begin at the point given, so the tracked line has no length until the cursor moves.
  TAction::OnPointInput(flags, value);
  m_first = m_second = value.GetPoint();
  EndInputLine(m_view);
  SetInputOptions(0, PromptLine("Al punto"), {new TInputPointAction});
  return 1;
}

int TBuildLineAction::OnTrack(int, const TInputValue& value)
{
  m_second = value.GetPoint();
  return 1;
}

// The second point finishes the line. Points (0,0,0) and (3,4,0) are 5 apart and make an entity;
// points within 1e-8 of each other make none, but the prompt goes back to the first point either
// way.
int TBuildLineAction::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1 && value.GetType() == TInputValue::ivPoint) {
    m_second = value.GetPoint();
    if (!(flags & actionPassedOn) && m_stepCounter > 0) {
      if (m_second.Subtract(m_first).Length() > kSamePoint)
        if (TCadDocument* document = DocumentOf(m_view))
          document->GetJournal().ExecuteAndRecord(this, 0);
      EndInputLine(m_view);
    }
    OfferFirstPoint();
  }
  Reset();
  return 1;
}

int TBuildLineAction::Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  // The id goes into the record as well, so that a redo makes the line again under the id that
  // undo looks for.
  const int id = document->AllocateNextId();
  document->AddEntity(new TBuildLine(m_first, m_second, id));
  const double v[6] = {m_first.x, m_first.y, m_first.z, m_second.x, m_second.y, m_second.z};
  RecordCreated(journal, this, v, id);
  return 1;
}

int TBuildLineAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  // The values are read while undoing too, though only the id is needed then, because the id comes
  // after them in the record.
  double v[6];
  const int id = ReadCreated(journal, v);
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  ReplayEntity(journal, document, id,
               undoing ? nullptr
                       : new TBuildLine(T3DPoint(v[0], v[1], v[2]), T3DPoint(v[3], v[4], v[5]), id));
  return 1;
}

// ---- construction circle

TEntity* TBuildCircleAction::CreateCircle(const T3DPoint& centre, double radius, const T3DPoint& normal,
                                          int id) const
{
  return new TBuildCircle(centre, radius, normal, id);
}

// ---- construction point

int TBuildPointAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(76);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  // The prompt needs the view that the base class has accepted, so it is offered only after a
  // successful start.
  EndInputLine(m_view);
  OfferPoint();
  return 1;
}

void TBuildPointAction::OfferPoint()
{
  SetInputOptions(0, PromptLine("Punto"), {new TInputPointAction});
}

std::string TBuildPointAction::GetStatusText(int x, int y) const
{
  return PlaneStatus(*this, x, y, "Punto in: X: %.2f, Y: %.2f");
}

int TBuildPointAction::OnPointInput(int flags, const TInputValue& value)
{
  // Every point given is entered at once.
  TAction::OnPointInput(flags, value);
  return OnInputEvent(flags, value);
}

// One point is enough, so no step count is tested here as it is for the line. The prompt is
// offered again after each point, and each point is undone on its own.
int TBuildPointAction::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1 && value.GetType() == TInputValue::ivPoint && !(flags & actionPassedOn)) {
    m_point = value.GetPoint();
    if (TCadDocument* document = DocumentOf(m_view))
      document->GetJournal().ExecuteAndRecord(this, 0);
    EndInputLine(m_view);
    OfferPoint();
  }
  Reset();
  return 1;
}

int TBuildPointAction::Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const int id = document->AllocateNextId();
  document->AddEntity(new TBuildPoint(m_point, id, -1));
  // Replay reads three doubles and then the id, so a change to this array must be made there too.
  const double v[3] = {m_point.x, m_point.y, m_point.z};
  RecordCreated(journal, this, v, id);
  return 1;
}

int TBuildPointAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  double v[3];
  const int id = ReadCreated(journal, v);
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  // No entity is built for an undo, which finds the existing one by its id.
  ReplayEntity(journal, document, id,
               undoing ? nullptr : new TBuildPoint(T3DPoint(v[0], v[1], v[2]), id, -1));
  return 1;
}

void RegisterConstructionCommands()
{
  TakeCadCommandPlace("TBuildLineAction", RUNTIME_CLASS(TBuildLineAction));
  TakeCadCommandPlace("TBuildCircleAction", RUNTIME_CLASS(TBuildCircleAction));
  TakeCadCommandPlace("TBuildPointAction", RUNTIME_CLASS(TBuildPointAction));
}
