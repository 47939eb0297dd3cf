#include "cad/actions/ArcActions.h"

#include <cmath>
#include <cstdio>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/Arc.h"
#include "cad/entities/CurveGeometry.h"
#include "foundation/CommandJournal.h"
#include "foundation/TraceOutput.h"
#include "graphics/TrfMatrix.h"

const char* const badRadiusText = "Valore del raggio non ammesso";

IMPLEMENT_COMMAND_CLASS(TArcAction)
IMPLEMENT_COMMAND_CLASS(TArcPPRAction)

namespace {

// A point on the previous defining point makes no arc.
constexpr double kSamePoint = 1e-8;

void Offer(TAction& action, const char* text, int acceptsNumber)
{
  action.SetInputOptions(0, PromptLine(text), {new TInputPointAction(acceptsNumber)});
}

TInputValue AsPointValue(const T3DPoint& p)
{
  TInputValue value;
  value.SetPoint(p);
  return value;
}

// The work-plane frame at the origin: local to world and back.
struct PlaneFrame {
  PlaneFrame(const T3DPoint& origin, const T3DPoint& normal)
  {
    toWorld.SetFromNormal(origin, normal);
    toWorld.GetInverse(toLocal);
  }
  T2DPoint Local(const T3DPoint& p) const
  {
    const T3DPoint q = TransformPoint(toLocal.m, p);
    return {q.x, q.y};
  }
  T3DPoint World(const T2DPoint& p) const { return TransformPoint(toWorld.m, T3DPoint(p.x, p.y, 0)); }

  TTrfMatrix toWorld, toLocal;
};

} // namespace

// ---- shared

void TArcActionBase::Commit()
{
  if (TCadDocument* document = DocumentOf(m_view)) {
    const T3DPoint normal = WorkPlaneNormal(m_view);
    document->GetJournal().ExecuteAndRecord(this, 0, reinterpret_cast<std::intptr_t>(&normal));
  }
}

void TArcActionBase::Record(TCommandJournal* journal, double radius, const T3DPoint& normal, int id)
{
  journal->BeginRecord(this);
  const double v[9] = {m_centre.x, m_centre.y, m_centre.z, radius,  m_start,
                       m_end,      normal.x,   normal.y,   normal.z};
  journal->Write(v, sizeof v);
  journal->WriteInt(m_direction);
  journal->WriteInt(id);
  journal->EndRecord();
}

int TArcActionBase::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  double v[9];
  journal->Read(v, sizeof v);
  const int direction = journal->ReadInt();
  const int id = journal->ReadInt();
  m_start = v[4];
  m_end = v[5];
  m_direction = direction;
  const bool undoing = journal->GetState() == TCommandJournal::undoing;
  ReplayEntity(journal, document, id,
               undoing ? nullptr
                       : new TArc(T3DPoint(v[0], v[1], v[2]), v[3], v[4], v[5], T3DPoint(v[6], v[7], v[8]),
                                  direction, id));
  return 1;
}

int TArcActionBase::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(87);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  EndInputLine(m_view);
  Offer(*this, FirstPrompt(), 0);
  return 1;
}

std::string TArcActionBase::GetStatusText(int x, int y) const
{
  if (!m_view)
    return {};
  const T3DPoint w = m_view->PlaneToWorld(StatusPlanePoint(*this, x, y));
  char text[160];
  double radius = 0;
  if (StatusRadius(w, radius))
    std::snprintf(text, sizeof text, "Arco in: X: %.2f, Y: %.2f, Raggio: %.2f", w.x, w.y, radius);
  else
    std::snprintf(text, sizeof text, "Arco in: X: %.2f, Y: %.2f", w.x, w.y);
  return text;
}

int TArcActionBase::OnPointInput(int flags, const TInputValue& value)
{
  TAction::OnPointInput(flags, value);
  m_direction = 1;
  m_centre = m_point1 = m_point2 = value.GetPoint();
  EndInputLine(m_view);
  Offer(*this, SecondPrompt(), 0);
  SetChainedInput(1);
  return 1;
}

int TArcActionBase::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1) {
    if (!(flags & actionPassedOn) && value.GetType() == TInputValue::ivPoint)
      m_point2 = value.GetPoint();
    if (m_stepCounter > 0) {
      if (IsWhole() && m_point2.Subtract(m_point1).Length() > kSamePoint)
        Commit();
      EndInputLine(m_view);
    }
    m_start = m_end = 0.0;
    Offer(*this, FirstPrompt(), 0);
  }
  Reset();
  return 1;
}

// ---- centre and points

bool TArcAction::StatusRadius(const T3DPoint& cursor, double& radius) const
{
  if (m_stepCounter == 0)
    return false;
  radius = (m_stepCounter == 1 ? cursor : m_point1).Subtract(m_centre).Length();
  return true;
}

void TArcAction::ComputeAngles()
{
  const PlaneFrame frame(m_centre, m_view ? WorkPlaneNormal(m_view) : T3DPoint(0, 0, 1));
  const T2DPoint a = frame.Local(m_point1), b = frame.Local(m_point2);
  if (a.x == 0 && a.y == 0)
    return;
  OrderArcAngles(std::atan2(a.y, a.x), std::atan2(b.y, b.x), m_direction, m_start, m_end);
}

int TArcAction::OnTrack(int flags, const TInputValue& value)
{
  const T3DPoint p = value.GetPoint();
  if (m_stepCounter == 1) {
    if (p == m_centre)
      return 1;
    TakeDirection(flags);
    m_point1 = p;
  } else if (m_stepCounter == 2) {
    if (p == m_point2)
      return 1;
    TakeDirection(flags);
    m_point2 = p;
    ComputeAngles();
  }
  return 1;
}

int TArcAction::OnPointAccepted(int flags, const TInputValue& value)
{
  TAction::OnPointAccepted(flags, value);
  if (m_stepCounter == 2) {
    m_point1 = m_point2 = value.GetPoint();
    if (m_point1.Subtract(m_centre).Length() > kSamePoint) {
      ComputeAngles();
      EndInputLine(m_view);
      Offer(*this, "Secondo punto o angolo", 1);
    } else {
      m_stepCounter = 1;
    }
    return 1;
  }
  if (m_stepCounter != 3)
    return 1;
  if (value.GetType() == TInputValue::ivDouble) {
    // A typed angle in degrees, counter-clockwise from the first point.
    const PlaneFrame frame(m_centre, m_view ? WorkPlaneNormal(m_view) : T3DPoint(0, 0, 1));
    const T2DPoint a = frame.Local(m_point1);
    const double angle = std::atan2(a.y, a.x) + value.AsDouble() * kDrawingPi / 180;
    const double r = std::hypot(a.x, a.y);
    m_point2 = frame.World(T2DPoint(r * std::cos(angle), r * std::sin(angle)));
  } else {
    m_point2 = value.GetPoint();
  }
  if (m_point2.Subtract(m_point1).Length() > kSamePoint) {
    ComputeAngles();
    OnInputEvent(0, AsPointValue(m_point2));
  } else {
    m_stepCounter = 2;
  }
  return 1;
}

int TArcAction::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const T3DPoint normal = a ? *reinterpret_cast<const T3DPoint*>(a) : T3DPoint(0, 0, 1);
  const int id = document->AllocateNextId();
  T3DFrame frame;
  frame.SetFromNormal(m_centre, normal);
  const T3DPoint p1 = TransformPoint(frame.m, m_point1), p2 = TransformPoint(frame.m, m_point2);
  auto* arc = new TArc(frame, T2DPoint(p1.x, p1.y), T2DPoint(p2.x, p2.y), m_direction, id);
  document->AddEntity(arc);
  Record(journal, arc->GetRadius(), normal, id);
  return 1;
}

// ---- two points and a centre or radius

bool TArcPPRAction::StatusRadius(const T3DPoint&, double& radius) const
{
  radius = m_point1.Subtract(m_centre).Length();
  return m_stepCounter == 2;
}

void TArcPPRAction::CentreFromChord(const T3DPoint& c)
{
  const PlaneFrame frame(m_point1, m_view ? WorkPlaneNormal(m_view) : T3DPoint(0, 0, 1));
  const T2DPoint q = frame.Local(m_point2), p = frame.Local(c);
  const double length = std::hypot(q.x, q.y);
  if (!(length > 0))
    return;
  const T2DPoint middle(q.x / 2, q.y / 2), along(-q.y / length, q.x / length);
  const double t = (p.x - middle.x) * along.x + (p.y - middle.y) * along.y;
  const T2DPoint o(middle.x + t * along.x, middle.y + t * along.y);
  m_centre = frame.World(o);
  if (o.x == 0 && o.y == 0)
    return;
  OrderArcAngles(std::atan2(-o.y, -o.x), std::atan2(q.y - o.y, q.x - o.x), m_direction, m_start, m_end);
}

int TArcPPRAction::OnTrack(int flags, const TInputValue& value)
{
  const T3DPoint p = value.GetPoint();
  if (m_stepCounter == 1) {
    if (p == m_point2)
      return 1;
    TakeDirection(flags);
    m_point2 = p;
  } else if (m_stepCounter == 2) {
    if (p == m_centre)
      return 1;
    TakeDirection(flags);
    CentreFromChord(p);
  }
  return 1;
}

int TArcPPRAction::OnPointAccepted(int flags, const TInputValue& value)
{
  TAction::OnPointAccepted(flags, value);
  if (m_stepCounter == 2) {
    m_centre = m_point2 = value.GetPoint();
    if (m_point2.Subtract(m_point1).Length() > kSamePoint) {
      m_start = m_end = 0.0;
      EndInputLine(m_view);
      Offer(*this, "Centro o raggio", 1);
    } else {
      m_stepCounter = 1;
    }
    return 1;
  }
  if (m_stepCounter != 3)
    return 1;
  T3DPoint centre;
  if (value.GetType() == TInputValue::ivDouble) {
    // A typed radius: the centre on the direction's side of the chord.
    const double r = std::abs(value.AsDouble());
    const PlaneFrame frame(m_point1, m_view ? WorkPlaneNormal(m_view) : T3DPoint(0, 0, 1));
    const T2DPoint q = frame.Local(m_point2);
    const double half = std::hypot(q.x, q.y) / 2;
    if (half > r) {
      EndInputLine(m_view);
      PrintMessage("\r\n%s", badRadiusText);
      Offer(*this, "Centro o raggio", 1);
      m_stepCounter = 2;
      return 1;
    }
    const T2DPoint n = m_direction ? T2DPoint(-q.y, q.x) : T2DPoint(q.y, -q.x);
    const double rise = std::sqrt(r * r - half * half) / (2 * half);
    centre = frame.World(T2DPoint(q.x / 2 + rise * n.x, q.y / 2 + rise * n.y));
  } else {
    centre = value.GetPoint();
  }
  CentreFromChord(centre);
  EndInputLine(m_view);
  OnInputEvent(0, AsPointValue(m_point2));
  return 1;
}

int TArcPPRAction::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const T3DPoint normal = a ? *reinterpret_cast<const T3DPoint*>(a) : T3DPoint(0, 0, 1);
  const int id = document->AllocateNextId();
  const double radius = m_point1.Subtract(m_centre).Length();
  document->AddEntity(new TArc(m_centre, radius, m_start, m_end, normal, m_direction, id));
  Record(journal, radius, normal, id);
  return 1;
}

void RegisterArcCommands()
{
  TakeCadCommandPlace("TArcAction", RUNTIME_CLASS(TArcAction));
  TakeCadCommandPlace("TArcPPRAction", RUNTIME_CLASS(TArcPPRAction));
}
