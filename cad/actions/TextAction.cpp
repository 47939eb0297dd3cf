#include "cad/actions/TextAction.h"

#include <cmath>
#include <cstdio>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/TypedInput.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Text.h"
#include "foundation/CommandJournal.h"
#include "graphics/TextFont.h"

IMPLEMENT_RUNTIMECLASS_(TInputAngleAction, TInputPointAction, 0xFFFF, TInputAngleAction::CreateObject)
IMPLEMENT_RUNTIMECLASS_(TInputTextAction, TAction, 0xFFFF, TInputTextAction::CreateObject)
IMPLEMENT_COMMAND_CLASS(TTextAction)

namespace {

constexpr int kTextFontFlags = 0x30000;

bool IsBlankText(const std::string& text, size_t from)
{
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t')
      return false;
  return true;
}

TInputValue TextValue(const std::string& text)
{
  TInputValue value;
  value.SetText(text);
  return value;
}

TInputValue NumberValue(double x)
{
  TInputValue value;
  value.SetDouble(x);
  return value;
}

} // namespace

// ---- angle input

int TInputAngleAction::OnCommandText(const std::string& text)
{
  double degrees = 0;
  const size_t read = ReadDecimalNumber(text, degrees);
  if (read == 0 || !IsBlankText(text, read) || !m_owner)
    return TInputPointAction::OnCommandText(text);
  return m_owner->OnInputEvent(actionTyped, NumberValue(degrees * kDrawingPi / 180));
}

int TInputAngleAction::Complete(int code, const TInputValue& answer)
{
  TAction* owner = m_owner;
  if (!owner || !m_view)
    return 0;
  // The angle of the point about the vertex, in the work plane.
  const T3DPoint p = m_view->WorldToPlane(answer.GetPoint());
  const T3DPoint v = m_view->WorldToPlane(m_vertex);
  return owner->OnInputEvent(code | actionTyped, NumberValue(std::atan2(p.y - v.y, p.x - v.x)));
}

// ---- text input

void TInputTextAction::OnChar(char c)
{
  if (static_cast<unsigned char>(c) >= 32)
    m_text += c;
  TAction::OnChar(c);
}

int TInputTextAction::OnCommandText(const std::string& text)
{
  if (!m_owner)
    return 0;
  if (!text.empty())
    m_text = text;
  return m_owner->OnInputEvent(actionTyped, TextValue(m_text));
}

void TInputTextAction::OnRButtonUp(int flags, int, int)
{
  if (m_owner)
    m_owner->OnInputEvent(flags | actionTyped, TextValue(m_text));
}

// ---- text

int TTextAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(91);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  SetChainedInput(1);
  OfferInsertionPoint();
  return 1;
}

void TTextAction::OfferInsertionPoint()
{
  SetInputOptions(0, "{{Punto iniziale}}", {new TInputPointAction});
}

std::string TTextAction::GetStatusText(int x, int y) const
{
  if (!m_view)
    return {};
  const T3DPoint p = StatusPlanePoint(*this, x, y);
  char text[128];
  std::snprintf(text, sizeof text, "Testo X: %.2f, Y: %.2f", p.x, p.y);
  return text;
}

int TTextAction::OnPointInput(int flags, const TInputValue& value)
{
  TAction::OnPointInput(flags, value);
  m_insertion = value.GetPoint();
  SetInputOptions(0, "{{Altezza}}", {new TInputDistanceAction(m_insertion)});
  return 1;
}

int TTextAction::OnInputEvent(int flags, const TInputValue& value)
{
  if (m_state == 1) {
    // Each answer is told by the option that gave it, so an Enter after
    // the text commits it whatever the steps so far.
    TAction* option = GetActiveOption();
    if (auto* distance = dynamic_cast<TInputDistanceAction*>(option); distance && (flags & actionTyped)) {
      m_height = distance->GetDistance();
      SetInputOptions(0, "{{Angolo di rotazione}}", {new TInputAngleAction(m_insertion)});
      return 1;
    }
    if (dynamic_cast<TInputAngleAction*>(option) && (flags & actionTyped)) {
      m_angle = value.AsDouble() * 180 / kDrawingPi;
      SetInputOptions(0, "{{Testo}}", {new TInputTextAction});
      return 1;
    }
    if (dynamic_cast<TInputTextAction*>(option)) {
      value.GetText(m_text);
      if (!m_text.empty())
        if (TCadDocument* document = DocumentOf(m_view)) {
          const T3DPoint normal = WorkPlaneNormal(m_view);
          document->GetJournal().ExecuteAndRecord(this, 0, reinterpret_cast<std::intptr_t>(&normal));
        }
      OfferInsertionPoint();
    }
  }
  Reset();
  return 1;
}

int TTextAction::Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const T3DPoint normal = a ? *reinterpret_cast<const T3DPoint*>(a) : T3DPoint(0, 0, 1);
  const int id = document->AllocateNextId();
  TTextFont font;
  font.Create("Arial", TTextFont::kindGdi, m_height, m_view ? m_view->GetPixelSize() : 1.0, m_angle,
              kTextFontFlags);
  document->AddEntity(new TText(m_text, m_insertion, font, normal, id));
  journal->BeginRecord(this);
  journal->WriteString(m_text);
  const double point[3] = {m_insertion.x, m_insertion.y, m_insertion.z};
  journal->Write(point, sizeof point);
  journal->WriteString("Arial");
  const double values[5] = {m_height, m_angle, normal.x, normal.y, normal.z};
  journal->Write(values, sizeof values);
  journal->WriteInt(id);
  journal->EndRecord();
  return 1;
}

int TTextAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  std::string face;
  double point[3], values[5];
  journal->ReadString(m_text);
  journal->Read(point, sizeof point);
  journal->ReadString(face);
  journal->Read(values, sizeof values);
  const int id = journal->ReadInt();
  m_insertion = T3DPoint(point[0], point[1], point[2]);
  m_height = values[0];
  m_angle = values[1];
  // The pixel scale of the view that replays, as Execute took its view's.
  auto* view = dynamic_cast<IActionView*>(journal->GetContext());
  TTextFont font;
  font.Create("Arial", TTextFont::kindGdi, m_height, view ? view->GetPixelSize() : 1.0, m_angle,
              kTextFontFlags);
  TText* redone = journal->GetState() == TCommandJournal::undoing
                      ? nullptr
                      : new TText(m_text, m_insertion, font, T3DPoint(values[2], values[3], values[4]), id);
  ReplayEntity(journal, document, id, redone);
  return 1;
}

void RegisterTextCommand()
{
  TakeCadCommandPlace("TTextAction", RUNTIME_CLASS(TTextAction));
}
