/*
 * Collects the points of a free-form curve, previews it and puts it in the document as one
 * undoable journal step. The first point arrives in OnPointInput and later ones in
 * OnPointAccepted; m_points holds them until Enter or the close option calls Commit, which has the
 * journal run Execute. BuildCurve makes both the preview and the final curve, so a change there
 * alters the two alike. Execute stores the finished geometry and Replay reads it back without
 * interpolating again, so both must keep the same field order.
 */
#include "cad/actions/BSplineAction.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/BSpline.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"
#include "platform/core/Archive.h"

const char* const interpolationFailedText = "Interpolazione impossibile: nessuna curva creata";

IMPLEMENT_COMMAND_CLASS(TBSplineAction)

namespace {

// Measures a distance, to skip a point given on top of the previous one; kSameCoordinate is per
// axis and decides whether a list of points ends where it began.
constexpr double kSamePoint = 1e-8;
constexpr double kSameCoordinate = 1.1920929e-7;

bool SameXyz(const T4DPoint& a, const T4DPoint& b)
{
  return std::fabs(a.x - b.x) < kSameCoordinate && std::fabs(a.y - b.y) < kSameCoordinate &&
         std::fabs(a.z - b.z) < kSameCoordinate;
}

} // namespace

TBSpline* TBSplineAction::BuildCurve(const std::vector<T4DPoint>& given, bool interpolate, int id)
{
  std::vector<T4DPoint> points = given;
  if (points.size() < 2)
    return nullptr;
  if (points.size() == 2) {
    // A cubic on the segment.
    const T4DPoint a = points[0], b = points[1];
    const auto at = [&](double t) {
      return T4DPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 0.0};
    };
    // The inner two are control points, so interpolation is switched off. From x = 0 to x = 3 the
    // four stand at 0, 0.99999, 1.999998 and 3.
    points = {a, at(0.33333), at(0.666666), b};
    interpolate = false;
  }
  TBSpline* curve = nullptr;
  // Three control points carry at most degree 2, and the interpolate flag has no say here. A list
  // A, B, A also stays open, as closing below asks for more than three points.
  if (points.size() == 3) {
    curve = new TBSpline(points, false, id);
    curve->GetSpline().SetDegree(2);
    curve->SetUniformKnots();
  } else {
    curve = new TBSpline(points, interpolate, id);
    if (!interpolate)
      curve->SetUniformKnots();
  }
  if (curve->IsEmpty()) {
    delete curve;
    return nullptr;
  }
  // The last point repeats the first and is dropped, because a closed spline returns to its start
  // by itself. For a control polygon A, B, C, A three points stay; with degree 3 the test 3 < 4
  // holds and the degree becomes 2.
  if (points.size() > 3 && SameXyz(points.front(), points.back())) {
    TBSplineHelper& spline = curve->GetSpline();
    std::vector<T4DPoint> cp = spline.GetControlPoints();
    cp.pop_back();
    spline.SetPoints(cp);
    // One period needs a span more than the degree.
    if (int(cp.size()) < spline.GetDegree() + 1)
      spline.SetDegree(int(cp.size()) - 1);
    spline.Close();
  }
  curve->MarkChanged();
  return curve;
}

int TBSplineAction::Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub)
{
  SetCursorResource(78);
  if (!TAction::Start(view, value1, value2, sub))
    return 0;
  SetChainedInput(1);
  EndInputLine(m_view);
  OfferFirstPoint();
  return 1;
}

void TBSplineAction::OfferFirstPoint()
{
  auto* toggle = new TAction([this](int, int, const TInputValue&) { return ToggleInterpolation(); });
  // The actions stand in the order of the options in the text, with the point input last; a new
  // option needs its action at the same position.
  SetInputOptions(0, "&Interpolazioni\n" + PromptLine("Dal punto"), {toggle, new TInputPointAction});
}

void TBSplineAction::OfferNextPoint()
{
  auto* toggle = new TAction([this](int, int, const TInputValue&) { return ToggleInterpolation(); });
  auto* close = new TAction([this](int event, int, const TInputValue&) { return Complete(event); });
  // The start tangent is fixed by the curve; the option only answers.
  auto* tangent = new TAction([](int event, int, const TInputValue&) { return event == 1 ? 1 : 0; });
  SetInputOptions(0, "&Interpolazioni\n&Chiudi\n&Tangente\n" + PromptLine("Al punto"),
                  {toggle, close, tangent, new TInputPointAction});
}

std::string TBSplineAction::GetStatusText(int x, int y) const
{
  return PlaneStatusText(*this, "Policurva", x, y);
}

int TBSplineAction::OnPointInput(int flags, const TInputValue& value)
{
  TAction::OnPointInput(flags, value);
  m_first = m_last = m_cursor = value.GetPoint();
  // Assigned, not appended, so points left from an earlier curve cannot enter this one.
  m_points = {T4DPoint{m_first.x, m_first.y, m_first.z, 0.0}};
  EndInputLine(m_view);
  OfferNextPoint();
  return 1;
}

int TBSplineAction::OnTrack(int, const TInputValue& value)
{
  m_cursor = value.GetPoint();
  return 1;
}

void TBSplineAction::DrawTracking(IDoubleDC* dc)
{
  if (m_state != 1 || m_points.empty())
    return;
  // The cursor joins a copy, so m_points keeps just the accepted points.
  std::vector<T4DPoint> points = m_points;
  if (m_cursor.Subtract(m_last).Length() > kSamePoint)
    points.push_back(T4DPoint{m_cursor.x, m_cursor.y, m_cursor.z, 0.0});
  if (points.size() < 2)
    return;
  // A failed interpolation shows the points joined.
  if (std::unique_ptr<TBSpline> preview{BuildCurve(points, m_interpolate != 0, -1)}) {
    preview->Draw(dc, 0);
    return;
  }
  std::vector<T2DPoint> polygon;
  for (const T4DPoint& p : points)
    polygon.emplace_back(p.x, p.y);
  dc->DrawPolylineArray2D(polygon, false);
}

int TBSplineAction::OnPointAccepted(int flags, const TInputValue& value)
{
  TAction::OnPointAccepted(flags, value);
  m_cursor = value.GetPoint();
  if (m_cursor.Subtract(m_last).Length() > kSamePoint) {
    EndInputLine(m_view);
    m_points.push_back(T4DPoint{m_cursor.x, m_cursor.y, m_cursor.z, 0.0});
  }
  m_last = m_cursor;
  return 1;
}

void TBSplineAction::Commit()
{
  if (TCadDocument* document = DocumentOf(m_view))
    document->GetJournal().ExecuteAndRecord(this, 0);
  // Cleared whether or not Execute made a curve; DrawTracking then finds no points and draws
  // nothing.
  m_points.clear();
}

int TBSplineAction::OnInputEvent(int, const TInputValue& value)
{
  if (m_state == 1) {
    // Enter ends the curve with the points taken so far; its own point is
    // only where the cursor was.
    if (m_stepCounter > 0) {
      if (value.GetType() == TInputValue::ivPoint)
        m_cursor = value.GetPoint();
      Commit();
      EndInputLine(m_view);
    }
    OfferFirstPoint();
  }
  Reset();
  return 1;
}

int TBSplineAction::Complete(int event)
{
  if (m_stepCounter > 2 && event == 1) {
    m_cursor = m_first;
    EndInputLine(m_view);
    // The exact first point is added again, which is how BuildCurve knows the curve is to be
    // closed: A, B, C becomes A, B, C, A.
    m_points.push_back(T4DPoint{m_first.x, m_first.y, m_first.z, 0.0});
    Commit();
    OfferFirstPoint();
    Reset();
    return 1;
  }
  EndInputLine(m_view);
  PrintMessage("\r\n%s", cannotCloseText);
  auto* close = new TAction([this](int e, int, const TInputValue&) { return Complete(e); });
  auto* tangent = new TAction([](int e, int, const TInputValue&) { return e == 1 ? 1 : 0; });
  SetInputOptions(0, "**&Chiudi**\n&Tangente\n" + PromptLine("Al punto"),
                  {close, tangent, new TInputPointAction});
  return 0;
}

int TBSplineAction::ToggleInterpolation()
{
  m_interpolate = m_interpolate ? 0 : 1;
  EndInputLine(m_view);
  if (m_stepCounter > 0)
    OfferNextPoint();
  else
    OfferFirstPoint();
  return 1;
}

namespace {

void WriteCurve(TCommandJournal* journal, const TBSpline& curve)
{
  // The byte count goes ahead of the bytes, since ReadCurve must size its buffer first. The cast
  // is needed because Serialize both stores and loads and so is not const.
  CArchive ar;
  const_cast<TBSpline&>(curve).GetSpline().Serialize(ar);
  journal->WriteInt(curve.GetSpline().IsClosedCurve());
  journal->WriteInt(std::int32_t(ar.Bytes().size()));
  journal->Write(ar.Bytes().data(), ar.Bytes().size());
}

TBSpline* ReadCurve(TCommandJournal* journal, int id)
{
  const std::int32_t closed = journal->ReadInt();
  const std::int32_t size = journal->ReadInt();
  // Checked before the buffer is made, so a damaged record cannot ask for a negative or huge size;
  // the limit is 268435456 bytes.
  if (size < 0 || size > (1 << 28))
    throw CArchiveException(CArchiveException::badData, "a B-spline step of a size that cannot be");
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
  journal->Read(bytes.data(), bytes.size());
  auto* curve = new TBSpline;
  curve->SetId(id);
  CArchive ar(std::move(bytes));
  try {
    curve->GetSpline().Serialize(ar);
  } catch (...) {
    delete curve;
    throw;
  }
  if (closed && !curve->GetSpline().IsClosedCurve())
    curve->GetSpline().MarkClosed();
  curve->MarkChanged();
  return curve;
}

} // namespace

int TBSplineAction::Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document || m_points.size() < 2)
    return 0;
  const int id = document->AllocateNextId();
  // Built before BeginRecord, so a failed interpolation leaves no half-written step.
  TBSpline* curve = BuildCurve(m_points, m_interpolate != 0, id);
  if (!curve) {
    PrintMessage("\r\n%s", interpolationFailedText);
    return 0;
  }
  curve->SetColor(kColorDefault);
  document->AddEntity(curve);
  journal->BeginRecord(this);
  journal->WriteInt(id);
  WriteCurve(journal, *curve);
  journal->EndRecord();
  return 1;
}

int TBSplineAction::Replay(TCommandJournal* journal)
{
  TCadDocument* document = DocumentOf(journal);
  if (!document)
    return 0;
  const int id = journal->ReadInt();
  // Read on undo as well, although the curve is then dropped, so that the record is consumed to
  // its end; the null pointer passed on stands for removal.
  TBSpline* curve = ReadCurve(journal, id);
  if (journal->GetState() == TCommandJournal::undoing) {
    delete curve;
    curve = nullptr;
  }
  ReplayEntity(journal, document, id, curve);
  return 1;
}

void RegisterBSplineCommand()
{
  TakeCadCommandPlace("TBSplineAction", RUNTIME_CLASS(TBSplineAction));
}
