/*
 * Turns stirrup shapes into bar outlines on a section. A shape builds its path as formula texts in
 * BuildFormulas; PlaceOnSection then finds the frame of its zone, stores the frame size, evaluates
 * the formulas with the shape's own values as variables, turns and moves the points, and has
 * BuildStirrupHooks add the end hooks. Drawing, length and bounds use the placed outlines, so
 * placing has to come first and be repeated after a value changes. A multiple stirrup leaves this
 * work to the parts it owns.
 */
#include "materials/StirrupShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/ClassManager.h"
#include "foundation/Expression.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TShapeNullHanger, TShapeHanger, 1)
IMPLEMENT_DYNAMIC(TShapeBaseHanger, TShapeHanger)
IMPLEMENT_SERIAL(TShapeRectHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeHookZHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeHookCHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeOmegaHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeOctagonHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeRhombHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeGenericRectHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeGenericOctHanger, TShapeBaseHanger, 1)
IMPLEMENT_SERIAL(TShapeCircularHanger, TShapeHanger, 1)
IMPLEMENT_SERIAL(TShapeMultipleRectHanger, TShapeBaseHanger, 1)

namespace {

// Data before this manager-4 version stored A2 four times over.
constexpr int kQuarterA2Before = 0x050830;
// The circle's TIPO is stored after this version.
constexpr int kCircleTypeAfter = 0x070122;

// acos(0.5) is a third of pi.
const double kPi = 3.0 * std::acos(0.5);

int MaterialFileVersion()
{
  return GetClassFileVersion(kMaterialManagerNumber);
}

// Every number a shape reads must be finite: a damaged file is refused
// rather than placed.
double ReadFinite(CArchive& ar)
{
  double v;
  ar >> v;
  if (!std::isfinite(v))
    throw CArchiveException(CArchiveException::badData, "stirrup shape with a value that is not a number");
  return v;
}

T2DPoint Rotate(const T2DPoint& p, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// The cast is valid only because Register passes its context as a TShapeHanger pointer, not as one
// to a derived class.
double ShapeVariable(void* context, const std::string& name, int* flag)
{
  int kind = 0;
  const double v = static_cast<const TShapeHanger*>(context)->GetVariableValue(name, kind);
  if (flag)
    *flag = kind;
  return v;
}

// Binds the names to the shape rather than to numbers, so the shape must outlive the expression's
// use. The const is cast away only for AddVariable's parameter; ShapeVariable reads through a
// const pointer.
void Register(TExpression& e, const TShapeHanger* shape, const std::vector<const char*>& names)
{
  e.RemoveAllVariables();
  for (const char* name : names)
    e.AddVariable(name, const_cast<TShapeHanger*>(shape), &ShapeVariable);
}

// The position in the list is the stored value: hook types 0 to 3 and, below, alignments 0 to 2.
const std::vector<std::string> kHookOptions = {"Nessuno", "Diritti", "Piegati", "Chiusi"};
const std::vector<std::string> kAlignOptions = {"Sinistra", "Destra", "Centro"};

bool Is(const std::string& a, const char* b)
{
  return a == b;
}

} // namespace

// ---------------------------------------------------------------- base

int TShapeHanger::BuildFormulas(bool withDefaults)
{
  // The old paths go first because BuildShapePath adds its points to what is there. If it answers
  // false, both paths stay empty and 0 is returned.
  DeletePointArrays(m_path);
  DeletePointArrays(m_drawnPath);
  if (withDefaults)
    ResetValues();
  if (!BuildShapePath())
    return 0;
  RebuildPath();
  // A path of n points has n - 1 segments: a closed rectangle of five points keeps four flags, and
  // missing ones are filled with 0.
  const std::size_t segments = m_drawnPath.empty() ? 0 : m_drawnPath.size() - 1;
  m_formulaFlags.resize(segments, 0);
  return 1;
}

// One flag per segment, in path order. DrawDimensioned tests the bit of value 2, so 2 and 3 can
// get a dimension and 0 and 1 cannot.
void TShapeHanger::SetFormulaFlags(std::initializer_list<std::uint8_t> flags)
{
  m_formulaFlags.assign(flags);
}

int TShapeHanger::PlaceOnSection(const TSection*)
{
  return 0;
}

void TShapeHanger::RegisterVariables(TExpression& expression)
{
  expression.RemoveAllVariables();
}

// The kind tells callers how to treat the number. The overrides use 0 for lengths, -1 for
// fractions of the width between the covers, -2 for leg counts and -3 for an index into an option
// list; an unknown name gives 0 with kind 0.
double TShapeHanger::GetVariableValue(const std::string&, int& kind) const
{
  kind = 0;
  return 0.0;
}

// Goes through a temporary expression, so a value of the shape is found only if RegisterVariables
// announces its name.
int TShapeHanger::GetParameterValue(const std::string& name, double& value, int& flag)
{
  TExpression e;
  RegisterVariables(e);
  return e.GetVariableValue(name, value, flag);
}

bool TShapeHanger::EvaluatePointFormulas(TExpression& e, const TParametricPoint2D& point, T2DPoint& value)
{
  double x, y;
  if (!e.Evaluate(point.x, x) || !e.Evaluate(point.y, y))
    return false;
  value = {x, y};
  return true;
}

// Meant for a single point; PlaceInFrame registers the variables once and uses the other overload
// for the whole path.
bool TShapeHanger::EvaluatePointFormulas(const TParametricPoint2D& point, T2DPoint& value)
{
  TExpression e;
  e.SetSilent(true);
  RegisterVariables(e);
  return EvaluatePointFormulas(e, point, value);
}

// Measures the outline proper, hooks included, not the drawn one whose ends are shifted apart.
double TShapeHanger::GetLength() const
{
  return m_outline.GetLength();
}

namespace {

T2DPoint Turned(const T2DPoint& p, double c, double s)
{
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

void Include(T2DRect& r, const T2DPoint& p)
{
  r.Union(T2DRect(p.x, p.y, p.x, p.y));
}

// The rectangle of the four corners of `r` turned by `angle`.
void TurnBounds(T2DRect& r, double angle)
{
  // The result bounds the turned rectangle, not the shape in it, so it can be larger than the
  // shape needs: a unit square turned by 45 degrees gives sides of 1.41.
  if (angle == 0 || r.IsEmpty())
    return;
  const double c = std::cos(angle), s = std::sin(angle);
  T2DRect out;
  out.SetEmpty();
  for (int i = 0; i < 4; ++i)
    Include(out, Turned(r.GetCorner(i), c, s));
  r = out;
}

} // namespace

// Grows a rectangle over the turned vertices and, for bulged segments, over the points where the
// arc crosses a quarter angle, because an arc can reach beyond its ends. For a half circle from
// (r, 0) to (-r, 0) with bulge 1 the angles run from 0 to pi, and the quarter at pi/2 adds (0, r).
int TShapeHanger::GetBoundingRect(T2DRect& out, double angle, bool drawnPath) const
{
  const TExPolygon2D& path = drawnPath ? m_drawn : m_outline;
  const int n = path.GetSize();
  if (n == 0)
    return 0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double quarter = std::acos(-1.0) / 2, tol = std::ldexp(1.0, -23);
  out.SetEmpty();
  for (int i = 0; i < n; ++i) {
    const T2DPoint p = Turned(path[i].Point(), c, s);
    Include(out, p);
    const double b = path[i].bulge;
    // The last point of an open path has no next vertex; in a closed one the modulo below leads
    // back to the first.
    if (b == 0 || (i + 1 == n && !path.IsClosed()))
      continue;
    // An arc to the next vertex: its centre lies left of the chord by
    // (1 - b^2) / (4 b) chords; it sweeps 4 atan(b), counter-clockwise for
    // b > 0. Its extreme points are at the quarter angles it passes.
    const T2DPoint q = Turned(path[(i + 1) % n].Point(), c, s);
    const T2DPoint chord = {q.x - p.x, q.y - p.y};
    const double f = (1 - b * b) / (4 * b);
    const T2DPoint centre = {(p.x + q.x) / 2 - f * chord.y, (p.y + q.y) / 2 + f * chord.x};
    const double radius = std::hypot(p.x - centre.x, p.y - centre.y);
    double a0 = std::atan2(p.y - centre.y, p.x - centre.x);
    double a1 = a0 + 4 * std::atan(b);
    if (a1 < a0)
      std::swap(a0, a1);
    Include(out, q);
    // This is the lowest quarter-turn number in the sweep. The tolerance keeps an arc that ends on
    // an axis from missing it through rounding.
    const double first = std::ceil(a0 / quarter - tol);
    // Coordinates of a damaged file may overflow into no angle at all.
    const double span = (a1 - first * quarter) / quarter + tol;
    // A negative span means that no quarter angle is passed, and a span that is not a number fails
    // the test too; the ends are already included.
    if (!(span >= 0 && span < 8))
      continue;
    const int steps = static_cast<int>(span);
    for (int k = 0; k <= steps; ++k) {
      const double a = (first + k) * quarter;
      Include(out, {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
  }
  return 1;
}

// A scale below zero swaps the edges, hence the Normalize. The output stays as it was when 0 is
// returned.
int TShapeHanger::GetExtent(T2DRect& out, double scale, int which) const
{
  T2DRect r;
  r.SetEmpty();
  if (!GetBoundingRect(r, 0, which != 0) || r.IsEmpty())
    return 0;
  out = T2DRect(r.x1 * scale, r.y1 * scale, r.x2 * scale, r.y2 * scale);
  out.Normalize();
  return 1;
}

namespace {

// The outline, then a dimension on each segment flagged 2 that is longer
// than `shortest` (shorter ones would hide the bar).
void DrawDimensioned(IHangerDrawContext& dc, const TExPolygon2D& drawn,
                     const std::vector<std::uint8_t>& flags, double shortest)
{
  // Flag i belongs to the segment from point i to i + 1. There may be fewer flags than segments,
  // as end hooks of types 1 and 2 add none, so the loop stops at the shorter of the two.
  dc.DrawContour(drawn);
  for (std::size_t i = 0; i < flags.size() && static_cast<int>(i) + 1 < drawn.GetSize(); ++i) {
    if (!(flags[i] & 2))
      continue;
    const T2DPoint p1 = drawn[static_cast<int>(i)].Point(), p2 = drawn[static_cast<int>(i) + 1].Point();
    if (std::hypot(p2.x - p1.x, p2.y - p1.y) > shortest)
      dc.DrawDimension(p1, p2);
  }
}

} // namespace

// Works on a scaled copy, so the limit for dimensions is scaled as well: at scale 100 a segment
// must be longer than 3 drawing units. Without a group only the outline is drawn and the style is
// ignored.
void TShapeHanger::DrawDetailed(IHangerDrawContext& dc, const THangerLayerStyle* style,
                                const THangerScheduleGroup* group, double scale) const
{
  TExPolygon2D drawn = m_drawn;
  for (int i = 0; i < drawn.GetSize(); ++i) {
    drawn[i].x *= scale;
    drawn[i].y *= scale;
  }
  if (!group) {
    dc.DrawContour(drawn);
    return;
  }
  if (style)
    dc.SelectLayer(style->layer, style->colour, 0);
  DrawDimensioned(dc, drawn, m_segmentFlags, 0.03 * scale);
}

// The plain drawing shows the outline as placed; angle and view matter only for the detailed one,
// where the angle comes on top of the turn made by placing.
void TShapeHanger::Draw(IHangerDrawContext& dc, const IHangerViewSetting* view, bool detailed,
                        double angle) const
{
  if (!detailed) {
    dc.DrawContour(m_drawn);
    return;
  }
  dc.SetDimensionStyle(view ? view->GetReinforcementDimStyle() : kDefaultReinforcementDimStyle);
  TExPolygon2D drawn = m_drawn;
  if (angle != 0) {
    for (int i = 0; i < drawn.GetSize(); ++i) {
      const T2DPoint p = Rotate(drawn[i].Point(), angle);
      drawn[i].x = p.x;
      drawn[i].y = p.y;
    }
  }
  if (view) {
    const THangerLayerStyle reinforcement = view->GetReinforcementStyle();
    dc.SelectLayer(reinforcement.layer, reinforcement.colour, 0);
    dc.SetColor(1, reinforcement.colour);
  }
  DrawDimensioned(dc, drawn, m_segmentFlags, 0.03);
}

namespace {
// The innermost collector alive on this thread; each one points to the next outer one.
thread_local THangerFormulaFailures* g_failures = nullptr;
}

THangerFormulaFailures::THangerFormulaFailures() : m_outer(g_failures)
{
  g_failures = this;
}

// Only the outermost collector shows a message, so a multiple stirrup with several failing parts
// raises one box instead of many. Collectors have to end in reverse order of creation, as local
// variables do.
THangerFormulaFailures::~THangerFormulaFailures()
{
  g_failures = m_outer;
  if (!m_outer && !m_first.empty())
    Platform::ShowMessage(m_first, Platform::MB_OK);
}

// Walks to the outermost collector and keeps just the first text; without a live collector the
// text is dropped.
void THangerFormulaFailures::Note(const std::string& text)
{
  THangerFormulaFailures* outer = g_failures;
  while (outer && outer->m_outer)
    outer = outer->m_outer;
  if (outer && outer->m_first.empty())
    outer->m_first = text;
}

// Evaluates both paths about the frame's centre. Each point is turned by m_rotation quarter turns,
// moved to the centre and then turned by angle about the origin, because the frame is given in
// axes turned back by that angle. With m_rotation 1 and a frame 0.3 wide and 0.5 high, a frame
// shape's formulas see B = 0.5 and D = 0.3, and the quarter turn fits the result to the frame.
void TShapeHanger::PlaceInFrame(const T2DRect& frame, double angle, double bulge)
{
  THangerFormulaFailures failures;
  TExpression e;
  e.SetSilent(true);
  RegisterVariables(e);
  const T2DPoint centre = frame.GetCenter();
  const double turn = m_rotation * kPi / 2;
  auto place = [&](const std::vector<TParametricPoint2D>& list, TExPolygon2D& out) {
    out.RemoveAll();
    out.m_flags = TExPolygon2D::kClosed;
    for (const auto& point : list) {
      T2DPoint p;
      // A point whose formula fails is left out and the rest of the path is still placed.
      if (!EvaluatePointFormulas(e, point, p)) {
        THangerFormulaFailures::Note(e.LastError());
        continue;
      }
      const T2DPoint s = Rotate(p, turn);
      out.Add(TEx2DPoint(Rotate({centre.x + s.x, centre.y + s.y}, angle), bulge));
    }
  };
  place(m_path, m_outline);
  place(m_drawnPath, m_drawn);
  // The last point starts no arc; a path that does not come back to its
  // first point (a tie) is open, so its length has no closing side.
  for (TExPolygon2D* path : {&m_outline, &m_drawn}) {
    const int n = path->GetSize();
    if (n == 0)
      continue;
    (*path)[n - 1].bulge = 0;
    // Exact comparison works because the closed shapes repeat the first point's formula texts at
    // the end, which give the same numbers.
    if ((*path)[0].x != (*path)[n - 1].x || (*path)[0].y != (*path)[n - 1].y)
      path->m_flags &= ~TExPolygon2D::kClosed;
  }
  // Comes last, as it adds its points to the finished outlines.
  BuildStirrupHooks(*this);
}

// Copies what defines the shape, not the placed outlines or segment flags, so a copy has to be
// placed before it is drawn. Overrides create their own class when target is null and then call
// down with it, so that no base object is made here; a new object belongs to the caller.
TShapeHanger* TShapeHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeHanger;
  target->m_zone = m_zone;
  target->m_rotation = m_rotation;
  target->m_hookType = m_hookType;
  target->m_formulaFlags = m_formulaFlags;
  target->m_path = m_path;
  target->m_drawnPath = m_drawnPath;
  return target;
}

TShapeHanger* TShapeNullHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeNullHanger();
  TShapeHanger::CopyTo(target);
  return target;
}

// ----------------------------------------------------------- frame base

std::vector<const char*> TShapeBaseHanger::VariableNames() const
{
  // Lists what the formulas may name; GetVariableValue has to answer each entry, since a name it
  // does not know silently gives 0.
  return {"D", "B", "C1", "C2", "C3", "C4", "A1", "A2", "GANCI"};
}

void TShapeBaseHanger::RegisterVariables(TExpression& expression)
{
  Register(expression, this, VariableNames());
}

// D is the height and B the width in the shape's own axes, so an odd number of quarter turns swaps
// the stored frame sizes.
double TShapeBaseHanger::GetVariableValue(const std::string& name, int& kind) const
{
  kind = 0;
  const bool odd = (m_rotation & 1) != 0;
  if (Is(name, "D"))
    return odd ? m_frameB : m_frameD;
  if (Is(name, "B"))
    return odd ? m_frameD : m_frameB;
  if (name.size() == 2 && name[0] == 'C' && name[1] >= '1' && name[1] <= '4')
    return m_covers[static_cast<std::size_t>(name[1] - '1')];
  if (Is(name, "A1"))
    return m_a1;
  if (Is(name, "A2"))
    return m_a2;
  if (Is(name, "GANCI")) {
    kind = -3;
    return GetHookType();
  }
  return 0.0;
}

// The hook choice is offered only while the shape has hooks, so a tie with hook type 0 does not
// list it.
int TShapeBaseHanger::GetParameterNames(std::vector<std::string>& names)
{
  names.clear();
  if (GetHookType() != 0)
    names.push_back("GANCI");
  for (const char* n : {"C1", "C2", "C3", "C4", "A1", "A2"})
    names.push_back(n);
  return 1;
}

// Stores the number only; the outline follows at the next PlaceOnSection. The path need not be
// rebuilt, because its formulas refer to the values by name. Returns 0 for an unknown name or a
// number that is not finite.
int TShapeBaseHanger::SetParameterValue(const std::string& name, double value, int)
{
  if (!std::isfinite(value))
    return 0;
  if (name.size() == 2 && name[0] == 'C' && name[1] >= '1' && name[1] <= '4') {
    const int k = name[1] - '0';
    // The remainder of a negative number is not positive in C++, so 4 is added and the remainder
    // taken again: rotation -1 with C1 gives -1, then 3, a valid index.
    m_covers[static_cast<std::size_t>(((m_rotation + k - 1) % 4 + 4) % 4)] = value;
    return 1;
  }
  if (Is(name, "A1")) {
    m_a1 = value;
    return 1;
  }
  if (Is(name, "A2")) {
    m_a2 = value;
    return 1;
  }
  if (Is(name, "GANCI")) {
    SetHookType(static_cast<int>(value));
    return 1;
  }
  return 0;
}

int TShapeBaseHanger::GetOptionList(const std::string& name, std::vector<std::string>& options)
{
  if (!Is(name, "GANCI"))
    return 0;
  options = kHookOptions;
  return 1;
}

// The frame size is stored before PlaceInFrame because D and B in the formulas are read from it. A
// section without a region, or a zone without a frame, gives 0 and leaves the shape as it was.
int TShapeBaseHanger::PlaceOnSection(const TSection* section)
{
  T2DRect frame;
  double angle = 0;
  if (!section || !GetHangerFrameInRegion(section->GetRegion(), m_zone, frame, angle))
    return 0;
  m_frameD = frame.GetHeight();
  m_frameB = frame.GetWidth();
  PlaceInFrame(frame, angle, 0.0);
  return 1;
}

// The order of the fields is the file format, and derived classes append theirs after it; both
// branches have to change together.
void TShapeBaseHanger::Serialize(CArchive& ar)
{
  TShapeHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_frameD << m_frameB << m_a1 << m_a2;
    for (double c : m_covers)
      ar << c;
    return;
  }
  m_frameD = ReadFinite(ar);
  m_frameB = ReadFinite(ar);
  m_a1 = ReadFinite(ar);
  m_a2 = ReadFinite(ar);
  for (double& c : m_covers)
    c = ReadFinite(ar);
}

TShapeHanger* TShapeBaseHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeBaseHanger;
  TShapeHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeBaseHanger*>(target);
  if (!copy)
    return target;
  copy->m_frameD = m_frameD;
  copy->m_frameB = m_frameB;
  copy->m_a1 = m_a1;
  copy->m_a2 = m_a2;
  copy->m_covers = m_covers;
  return target;
}

void TShapeBaseHanger::TurnedLegs(int h, int v, int& horizontal, int& vertical) const
{
  horizontal = h;
  vertical = v;
  if (m_rotation & 1)
    std::swap(horizontal, vertical);
}

// The base version is called by its qualified name: overrides of GetParameterNames call this
// helper, so a virtual call would never end.
int TShapeBaseHanger::BaseNamesAfter(std::initializer_list<const char*> first,
                                     std::vector<std::string>& names)
{
  std::vector<std::string> base;
  TShapeBaseHanger::GetParameterNames(base);
  names.assign(first.begin(), first.end());
  names.insert(names.end(), base.begin(), base.end());
  return 1;
}

// The alignment selects which formula texts are used, so unlike the other values it needs a new
// path. The reference is to the shape's own field, which is set first because BuildShapePath reads
// it.
int TShapeBaseHanger::SetAlignment(std::int32_t& align, double value)
{
  // Only a new alignment rebuilds the path.
  const int wanted = static_cast<int>(value);
  if (wanted != align) {
    align = wanted;
    BuildFormulas(false);
  }
  return 1;
}

int TShapeBaseHanger::AlignmentOptions(const std::string& name, std::vector<std::string>& options)
{
  if (!Is(name, "ALLINEA"))
    return TShapeBaseHanger::GetOptionList(name, options);
  options = kAlignOptions;
  return 1;
}

// ---------------------------------------------------------- rectangle

std::vector<const char*> TShapeRectHanger::VariableNames() const
{
  return {"D", "B", "C1", "C2", "C3", "C4", "SP", "A1", "A2", "PL", "PR", "GANCI"};
}

// PL and PR place two opposite legs as fractions of the width between the covers.
double TShapeRectHanger::GetVariableValue(const std::string& name, int& kind) const
{
  kind = 0;
  if (Is(name, "SP"))
    return m_sp;
  if (Is(name, "PL") || Is(name, "PR")) {
    kind = -1;
    return Is(name, "PL") ? m_pl : m_pr;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeRectHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  // The fractions of the multiple stirrup's parts are set by name as well.
  if ((Is(name, "PL") || Is(name, "PR")) && std::isfinite(value)) {
    (Is(name, "PL") ? m_pl : m_pr) = value;
    return 1;
  }
  return TShapeBaseHanger::SetParameterValue(name, value, flag);
}

void TShapeRectHanger::ResetValues()
{
  m_sp = 0.02;
  SetCovers(0.025);
}

// Runs counter-clockwise from the top right corner, where the hooks sit, and repeats it to close.
// With B = 0.30, C2 = C4 = 0.025, PL = 0 and PR = 1 the legs stand at x = -0.125 and +0.125. The
// flags put dimensions on the top and left sides.
bool TShapeRectHanger::BuildShapePath()
{
  AddPathPoint("-B/2+C4+PR*(B-C2-C4)", "+D/2-C3");
  AddPathPoint("-B/2+C4+PL*(B-C2-C4)", "+D/2-C3");
  AddPathPoint("-B/2+C4+PL*(B-C2-C4)", "-D/2+C1");
  AddPathPoint("-B/2+C4+PR*(B-C2-C4)", "-D/2+C1");
  AddPathPoint("-B/2+C4+PR*(B-C2-C4)", "+D/2-C3");
  SetFormulaFlags({2, 2, 0, 0});
  return true;
}

TShapeHanger* TShapeRectHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeRectHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeRectHanger*>(target);
  if (!copy)
    return target;
  copy->m_sp = m_sp;
  copy->m_pl = m_pl;
  copy->m_pr = m_pr;
  return target;
}

void TShapeRectHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_sp << m_pl << m_pr;
    return;
  }
  // The base class has just read the stored A2, so the correction has to come after it: 0.2
  // becomes 0.05.
  if (MaterialFileVersion() < kQuarterA2Before)
    m_a2 /= 4;
  m_sp = ReadFinite(ar);
  m_pl = ReadFinite(ar);
  m_pr = ReadFinite(ar);
  FinishRead();
}

// ---------------------------------------------------------- Z tie

TShapeHookZHanger::TShapeHookZHanger()
{
  // The bent ends are part of the path formulas, so hook type 0 keeps BuildStirrupHooks from
  // adding others.
  m_a1 = m_a2 = 0.05;
  m_hookType = 0;
}

std::vector<const char*> TShapeHookZHanger::VariableNames() const
{
  return {"D", "B", "C1", "C2", "C3", "C4", "P", "A1", "A2"};
}

double TShapeHookZHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (Is(name, "P")) {
    kind = -1;
    return m_p;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeHookZHanger::GetParameterNames(std::vector<std::string>& names)
{
  TShapeBaseHanger::GetParameterNames(names);
  names.push_back("P");
  return 1;
}

int TShapeHookZHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  if (Is(name, "P")) {
    if (!std::isfinite(value))
      return 0;
    m_p = value;
    return 1;
  }
  return TShapeBaseHanger::SetParameterValue(name, value, flag);
}

void TShapeHookZHanger::GetLegCounts(int& horizontal, int& vertical) const
{
  TurnedLegs(0, 1, horizontal, vertical);
}

// The leg stands at fraction P of the width between the covers, with an end of length A1 to the
// left at the bottom and to the right at the top; A2 does not enter. The leg and the top end are
// flagged for dimensions.
bool TShapeHookZHanger::BuildShapePath()
{
  AddPathPoint("-B/2+C4+P*(B-C2-C4)-A1", "-D/2+C1");
  AddPathPoint("-B/2+C4+P*(B-C2-C4)", "-D/2+C1");
  AddPathPoint("-B/2+C4+P*(B-C2-C4)", "+D/2-C3");
  AddPathPoint("-B/2+C4+P*(B-C2-C4)+A1", "+D/2-C3");
  SetFormulaFlags({1, 2, 3});
  return true;
}

TShapeHanger* TShapeHookZHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeHookZHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeHookZHanger*>(target);
  if (!copy)
    return target;
  copy->m_p = m_p;
  return target;
}

void TShapeHookZHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_p;
    return;
  }
  m_p = ReadFinite(ar);
  FinishRead();
}

// ---------------------------------------------------------- C tie

TShapeHookCHanger::TShapeHookCHanger()
{
  m_a1 = m_a2 = 0.05;
  m_hookType = 0;
}

std::vector<const char*> TShapeHookCHanger::VariableNames() const
{
  return {"ALLINEA", "OFFSET", "D", "B", "C1", "C2", "C3", "C4", "P", "A1", "A2"};
}

double TShapeHookCHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (Is(name, "ALLINEA")) {
    kind = -3;
    return m_align;
  }
  if (Is(name, "OFFSET")) {
    kind = 0;
    return m_offset;
  }
  if (Is(name, "P")) {
    kind = -1;
    return m_p;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeHookCHanger::GetParameterNames(std::vector<std::string>& names)
{
  return BaseNamesAfter({"ALLINEA", "OFFSET"}, names);
}

// The finite test comes first because the alignment is cast to int, which is undefined for a value
// that is not a number.
int TShapeHookCHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  if (!std::isfinite(value))
    return 0;
  if (Is(name, "ALLINEA"))
    return SetAlignment(m_align, value);
  if (Is(name, "OFFSET")) {
    m_offset = value;
    return 1;
  }
  if (Is(name, "P")) {
    m_p = value;
    return 1;
  }
  return TShapeBaseHanger::SetParameterValue(name, value, flag);
}

int TShapeHookCHanger::GetOptionList(const std::string& name, std::vector<std::string>& options)
{
  return AlignmentOptions(name, options);
}

void TShapeHookCHanger::GetLegCounts(int& horizontal, int& vertical) const
{
  TurnedLegs(0, 1, horizontal, vertical);
}

// Each table gives a leg between two arms of length A2 that end in lips of length A1. OFFSET moves
// the left and right forms inward from their cover and shifts the centre form to the right; there
// the leg and the lips lie A2/2 to either side. The two halves are alike, so only the first three
// segments are flagged for dimensions.
bool TShapeHookCHanger::BuildShapePath()
{
  static const char* const left[6][2] = {
      {"-B/2+C4+OFFSET+A2", "+D/2-C3-A1"}, {"-B/2+C4+OFFSET+A2", "+D/2-C3"},
      {"-B/2+C4+OFFSET", "+D/2-C3"},       {"-B/2+C4+OFFSET", "-D/2+C1"},
      {"-B/2+C4+OFFSET+A2", "-D/2+C1"},    {"-B/2+C4+OFFSET+A2", "-D/2+C1+A1"}};
  static const char* const right[6][2] = {
      {"B/2-C2-OFFSET-A2", "-D/2+C1+A1"}, {"B/2-C2-OFFSET-A2", "-D/2+C1"},
      {"B/2-C2-OFFSET", "-D/2+C1"},       {"B/2-C2-OFFSET", "+D/2-C3"},
      {"B/2-C2-OFFSET-A2", "+D/2-C3"},    {"B/2-C2-OFFSET-A2", "+D/2-C3-A1"}};
  static const char* const centre[6][2] = {
      {"(C4-C2)/2+OFFSET-A2/2", "-D/2+C1+A1"}, {"(C4-C2)/2+OFFSET-A2/2", "-D/2+C1"},
      {"(C4-C2)/2+OFFSET+A2/2", "-D/2+C1"},    {"(C4-C2)/2+OFFSET+A2/2", "+D/2-C3"},
      {"(C4-C2)/2+OFFSET-A2/2", "+D/2-C3"},    {"(C4-C2)/2+OFFSET-A2/2", "+D/2-C3-A1"}};
  // Any value other than 0 and 1 picks the centre table, so whatever number was read from a file
  // selects one of the three.
  const auto& table = m_align == 0 ? left : m_align == 1 ? right : centre;
  for (const auto& p : table)
    AddPathPoint(p[0], p[1]);
  SetFormulaFlags({2, 2, 2, 0, 0});
  return true;
}

TShapeHanger* TShapeHookCHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeHookCHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeHookCHanger*>(target);
  if (!copy)
    return target;
  copy->m_p = m_p;
  copy->m_offset = m_offset;
  copy->m_align = m_align;
  return target;
}

void TShapeHookCHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_p << m_offset << m_align;
    return;
  }
  m_p = ReadFinite(ar);
  m_offset = ReadFinite(ar);
  ar >> m_align;
  FinishRead();
}

// ---------------------------------------------------------- omega

std::vector<const char*> TShapeOmegaHanger::VariableNames() const
{
  return {"D", "B", "C1", "C2", "C3", "C4", "A1", "A2"};
}

void TShapeOmegaHanger::GetLegCounts(int& horizontal, int& vertical) const
{
  TurnedLegs(0, 2, horizontal, vertical);
}

// An open U with a flange at each top end: the left one is A1 long, the right one A2. Since the
// path does not return to its first point, placing treats it as open.
bool TShapeOmegaHanger::BuildShapePath()
{
  AddPathPoint("-B/2+C4-A1", "+D/2-C3");
  AddPathPoint("-B/2+C4", "+D/2-C3");
  AddPathPoint("-B/2+C4", "-D/2+C1");
  AddPathPoint("+B/2-C2", "-D/2+C1");
  AddPathPoint("+B/2-C2", "+D/2-C3");
  AddPathPoint("+B/2-C2+A2", "+D/2-C3");
  SetFormulaFlags({1, 2, 2, 0, 3});
  return true;
}

TShapeHanger* TShapeOmegaHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeOmegaHanger();
  TShapeBaseHanger::CopyTo(target);
  return target;
}

void TShapeOmegaHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (!ar.IsStoring())
    FinishRead();
}

// ---------------------------------------------------------- octagon

std::vector<const char*> TShapeOctagonHanger::VariableNames() const
{
  return {"D", "B", "C1", "C2", "C3", "C4", "SP", "A1", "A2", "GANCI"};
}

double TShapeOctagonHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (Is(name, "SP")) {
    kind = 0;
    return m_sp;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

void TShapeOctagonHanger::ResetValues()
{
  m_sp = 0.02;
  SetCovers(0.025);
}

// With the angle taken in degrees tan(22.5)/2 is about 0.207, so the corners lie at 0.293 and
// 0.707 of the width and height between the covers. If these are equal all eight sides have the
// same length; otherwise they differ. The path runs counter-clockwise from the bottom.
bool TShapeOctagonHanger::BuildShapePath()
{
  AddPathPoint("-B/2+C4+(0.5-tan(22.5)/2)*(B-C4-C2)", "-D/2+C1");
  AddPathPoint("-B/2+C4+(0.5+tan(22.5)/2)*(B-C4-C2)", "-D/2+C1");
  AddPathPoint("+B/2-C2", "-D/2+C1+(0.5-tan(22.5)/2)*(D-C1-C3)");
  AddPathPoint("+B/2-C2", "-D/2+C1+(0.5+tan(22.5)/2)*(D-C1-C3)");
  AddPathPoint("-B/2+C4+(0.5+tan(22.5)/2)*(B-C4-C2)", "+D/2-C3");
  AddPathPoint("-B/2+C4+(0.5-tan(22.5)/2)*(B-C4-C2)", "+D/2-C3");
  AddPathPoint("-B/2+C4", "-D/2+C1+(0.5+tan(22.5)/2)*(D-C1-C3)");
  AddPathPoint("-B/2+C4", "-D/2+C1+(0.5-tan(22.5)/2)*(D-C1-C3)");
  AddPathPoint("-B/2+C4+(0.5-tan(22.5)/2)*(B-C4-C2)", "-D/2+C1");
  SetFormulaFlags({2, 2, 2, 0, 0, 0, 0, 0});
  return true;
}

TShapeHanger* TShapeOctagonHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeOctagonHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeOctagonHanger*>(target);
  if (!copy)
    return target;
  copy->m_sp = m_sp;
  return target;
}

void TShapeOctagonHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_sp;
    return;
  }
  m_sp = ReadFinite(ar);
  FinishRead();
}

// ---------------------------------------------------------- rhomb

std::vector<const char*> TShapeRhombHanger::VariableNames() const
{
  return {"D", "B", "C1", "C2", "C3", "C4", "SP", "A1", "A2", "A3", "GANCI"};
}

double TShapeRhombHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (Is(name, "SP") || Is(name, "A3")) {
    kind = 0;
    return Is(name, "SP") ? m_sp : m_a3;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeRhombHanger::GetParameterNames(std::vector<std::string>& names)
{
  TShapeBaseHanger::GetParameterNames(names);
  names.push_back("A3");
  return 1;
}

int TShapeRhombHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  if (Is(name, "A3")) {
    if (!std::isfinite(value))
      return 0;
    m_a3 = value;
    return 1;
  }
  return TShapeBaseHanger::SetParameterValue(name, value, flag);
}

void TShapeRhombHanger::ResetValues()
{
  m_sp = 0.02;
  SetCovers(0.025);
}

// A3 is the length of the flat piece at each of the four tips; at 0 each pair of points falls
// together and a plain rhomb remains. The first side is such a flat, so up to 0.02 m its hooks are
// built by BuildShortSideHooks. (C4-C2)/2 and (C1-C3)/2 are the middle between unequal covers.
bool TShapeRhombHanger::BuildShapePath()
{
  AddPathPoint("(C4-C2)/2-A3/2", "-D/2+C1");
  AddPathPoint("(C4-C2)/2+A3/2", "-D/2+C1");
  AddPathPoint("+B/2-C2", "(C1-C3)/2-A3/2");
  AddPathPoint("+B/2-C2", "(C1-C3)/2+A3/2");
  AddPathPoint("(C4-C2)/2+A3/2", "+D/2-C3");
  AddPathPoint("(C4-C2)/2-A3/2", "+D/2-C3");
  AddPathPoint("-B/2+C4", "(C1-C3)/2+A3/2");
  AddPathPoint("-B/2+C4", "(C1-C3)/2-A3/2");
  AddPathPoint("(C4-C2)/2-A3/2", "-D/2+C1");
  SetFormulaFlags({0, 0, 2, 2, 0, 0, 0, 0});
  return true;
}

TShapeHanger* TShapeRhombHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeRhombHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeRhombHanger*>(target);
  if (!copy)
    return target;
  copy->m_sp = m_sp;
  copy->m_a3 = m_a3;
  return target;
}

void TShapeRhombHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_sp << m_a3;
    return;
  }
  m_sp = ReadFinite(ar);
  m_a3 = ReadFinite(ar);
  FinishRead();
}

// ---------------------------------------------------------- generic rectangle

std::vector<const char*> TShapeGenericRectHanger::VariableNames() const
{
  return {"ALLINEA", "X1", "D", "B", "C1", "C2", "C3", "C4", "A1", "A2", "GANCI"};
}

double TShapeGenericRectHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (Is(name, "ALLINEA")) {
    kind = -3;
    return m_align;
  }
  if (Is(name, "X1")) {
    kind = 0;
    return m_x1;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeGenericRectHanger::GetParameterNames(std::vector<std::string>& names)
{
  return BaseNamesAfter({"ALLINEA", "X1"}, names);
}

int TShapeGenericRectHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  if (!std::isfinite(value))
    return 0;
  if (Is(name, "ALLINEA"))
    return SetAlignment(m_align, value);
  if (Is(name, "X1")) {
    m_x1 = value;
    return 1;
  }
  return TShapeBaseHanger::SetParameterValue(name, value, flag);
}

int TShapeGenericRectHanger::GetOptionList(const std::string& name, std::vector<std::string>& options)
{
  return AlignmentOptions(name, options);
}

void TShapeGenericRectHanger::GetLegCounts(int& horizontal, int& vertical) const
{
  TurnedLegs(0, 2, horizontal, vertical);
}

// Answers 2 when the stirrup is wider than half of B, otherwise 1: X1 = 0.3 with B = 0.5 is a
// ratio of 0.6 and gives 2. A width that is not positive also gives 1.
double TShapeGenericRectHanger::GetSectionFactor() const
{
  int kind;
  const double across = GetVariableValue("B", kind);
  if (!(across > 0))
    return 1.0;
  return m_x1 / across > 0.5 ? 2.0 : 1.0;
}

// Same corner order as the rectangle, but X1 is the width itself, not a fraction. The row fixes
// the left leg, the right leg or the middle between the covers; alignments other than 0 and 1 are
// centred.
bool TShapeGenericRectHanger::BuildShapePath()
{
  static const char* const xs[3][5] = {
      {"-B/2+C4+X1", "-B/2+C4", "-B/2+C4", "-B/2+C4+X1", "-B/2+C4+X1"},
      {"+B/2-C2", "+B/2-C2-X1", "+B/2-C2-X1", "+B/2-C2", "+B/2-C2"},
      {"(C4-C2)/2+X1/2", "(C4-C2)/2-X1/2", "(C4-C2)/2-X1/2", "(C4-C2)/2+X1/2", "(C4-C2)/2+X1/2"}};
  static const char* const ys[5] = {"+D/2-C3", "+D/2-C3", "-D/2+C1", "-D/2+C1", "+D/2-C3"};
  const int row = m_align == 0 ? 0 : m_align == 1 ? 1 : 2;
  for (int i = 0; i < 5; ++i)
    AddPathPoint(xs[row][i], ys[i]);
  SetFormulaFlags({2, 2, 2, 0});
  return true;
}

TShapeHanger* TShapeGenericRectHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeGenericRectHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeGenericRectHanger*>(target);
  if (!copy)
    return target;
  copy->m_x1 = m_x1;
  copy->m_align = m_align;
  return target;
}

void TShapeGenericRectHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_x1 << m_align;
    return;
  }
  m_x1 = ReadFinite(ar);
  ar >> m_align;
  FinishRead();
}

// ---------------------------------------------------------- generic octagon

std::vector<const char*> TShapeGenericOctHanger::VariableNames() const
{
  return {"X1", "X2", "X3", "X4", "D", "B", "C1", "C2", "C3", "C4", "A1", "A2", "GANCI"};
}

// X1 to X4 are the lengths of the bottom, right, top and left sides, in that order.
double TShapeGenericOctHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (name.size() == 2 && name[0] == 'X' && name[1] >= '1' && name[1] <= '4') {
    kind = 0;
    return m_x[static_cast<std::size_t>(name[1] - '1')];
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeGenericOctHanger::GetParameterNames(std::vector<std::string>& names)
{
  // Unlike the base list, this one names GANCI even for hook type 0.
  names = {"GANCI", "X1", "X2", "X3", "X4", "C1", "C2", "C3", "C4", "A1", "A2"};
  return 1;
}

int TShapeGenericOctHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  if (name.size() == 2 && name[0] == 'X' && name[1] >= '1' && name[1] <= '4') {
    if (!std::isfinite(value))
      return 0;
    m_x[static_cast<std::size_t>(name[1] - '1')] = value;
    return 1;
  }
  return TShapeBaseHanger::SetParameterValue(name, value, flag);
}

// X1 and X3 lie along the width and are compared with B, X2 and X4 with D. One side longer than
// half of its measure is enough for 2.
double TShapeGenericOctHanger::GetSectionFactor() const
{
  int kind;
  const double b = GetVariableValue("B", kind), d = GetVariableValue("D", kind);
  auto count = [](double x, double across) { return across > 0 && x / across > 0.5 ? 2.0 : 1.0; };
  return std::max({1.0, count(m_x[0], b), count(m_x[2], b), count(m_x[1], d), count(m_x[3], d)});
}

// Each straight side is centred between its covers, and slanting sides join them. A length of 0
// turns that side into a single corner. Every segment is flagged, so only the shortest length
// decides which get a dimension.
bool TShapeGenericOctHanger::BuildShapePath()
{
  AddPathPoint("(C4-C2)/2+X3/2", "+D/2-C3");
  AddPathPoint("(C4-C2)/2-X3/2", "+D/2-C3");
  AddPathPoint("-B/2+C4", "(C1-C3)/2+X4/2");
  AddPathPoint("-B/2+C4", "(C1-C3)/2-X4/2");
  AddPathPoint("(C4-C2)/2-X1/2", "-D/2+C1");
  AddPathPoint("(C4-C2)/2+X1/2", "-D/2+C1");
  AddPathPoint("+B/2-C2", "(C1-C3)/2-X2/2");
  AddPathPoint("+B/2-C2", "(C1-C3)/2+X2/2");
  AddPathPoint("(C4-C2)/2+X3/2", "+D/2-C3");
  SetFormulaFlags({2, 2, 2, 2, 2, 2, 2, 2});
  return true;
}

TShapeHanger* TShapeGenericOctHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeGenericOctHanger();
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeGenericOctHanger*>(target);
  if (!copy)
    return target;
  copy->m_x = m_x;
  return target;
}

void TShapeGenericOctHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    for (double x : m_x)
      ar << x;
    return;
  }
  for (double& x : m_x)
    x = ReadFinite(ar);
  FinishRead();
}

// ---------------------------------------------------------- circle

void TShapeCircularHanger::RegisterVariables(TExpression& expression)
{
  Register(expression, this, {"D", "C1", "A1", "A2", "GANCI", "TIPO"});
}

double TShapeCircularHanger::GetVariableValue(const std::string& name, int& kind) const
{
  kind = 0;
  if (Is(name, "D"))
    return m_d;
  if (Is(name, "C1"))
    return m_c1;
  if (Is(name, "A1"))
    return m_a1;
  if (Is(name, "A2"))
    return m_a2;
  if (Is(name, "GANCI") || Is(name, "TIPO")) {
    kind = -3;
    return Is(name, "GANCI") ? GetHookType() : m_type;
  }
  return 0.0;
}

int TShapeCircularHanger::GetParameterNames(std::vector<std::string>& names)
{
  names.clear();
  if (GetHookType() != 0)
    names.push_back("GANCI");
  for (const char* n : {"C1", "A1", "A2", "TIPO"})
    names.push_back(n);
  return 1;
}

int TShapeCircularHanger::SetParameterValue(const std::string& name, double value, int)
{
  if (!std::isfinite(value))
    return 0;
  if (Is(name, "C1"))
    m_c1 = value;
  else if (Is(name, "A1"))
    m_a1 = value;
  else if (Is(name, "A2"))
    m_a2 = value;
  else if (Is(name, "GANCI"))
    SetHookType(static_cast<int>(value));
  else if (Is(name, "TIPO"))
    m_type = static_cast<int>(value);
  else
    return 0;
  return 1;
}

int TShapeCircularHanger::GetOptionList(const std::string& name, std::vector<std::string>& options)
{
  if (Is(name, "GANCI")) {
    options = kHookOptions;
    return 1;
  }
  if (Is(name, "TIPO")) {
    options = {"Normale", "Spirale"};
    return 1;
  }
  return 0;
}

bool TShapeCircularHanger::BuildShapePath()
{
  AddPathPoint("+D/2-C1", "0");
  AddPathPoint("-D/2+C1", "0");
  AddPathPoint("+D/2-C1", "0");
  SetFormulaFlags({2, 0});
  return true;
}

int TShapeCircularHanger::PlaceOnSection(const TSection* section)
{
  const TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region)
    return 0;
  T2DRect frame;
  double angle = 0;
  // A round section gives its full diameter here, since GetHangerFrameInRegion would offer just a
  // square of 0.8 times that.
  if (region->GetTypeCode() == REGION_CIRCULAR_SOLID) {
    const double d = region->GetDimension(0);
    frame = T2DRect(-d / 2, -d / 2, d / 2, d / 2);
  } else if (!GetHangerFrameInRegion(region, m_zone, frame, angle)) {
    return 0;
  }
  // The smaller side is taken so that the circle fits the frame; it is set before placing, as the
  // formulas read D.
  m_d = std::min(frame.GetWidth(), frame.GetHeight());
  PlaceInFrame(frame, angle, 1.0);
  return 1;
}

TShapeHanger* TShapeCircularHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeCircularHanger();
  TShapeHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeCircularHanger*>(target);
  if (!copy)
    return target;
  copy->m_d = m_d;
  copy->m_a1 = m_a1;
  copy->m_a2 = m_a2;
  copy->m_c1 = m_c1;
  copy->m_type = m_type;
  return target;
}

void TShapeCircularHanger::Serialize(CArchive& ar)
{
  TShapeHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_d << m_a1 << m_a2 << m_c1 << m_type;
    return;
  }
  m_d = ReadFinite(ar);
  m_a1 = ReadFinite(ar);
  m_a2 = ReadFinite(ar);
  m_c1 = ReadFinite(ar);
  if (MaterialFileVersion() > kCircleTypeAfter)
    ar >> m_type;
  BuildFormulas(false);
}

// ---------------------------------------------------------- multiple

TShapeMultipleRectHanger::TShapeMultipleRectHanger(int n1, int n2) : m_n1(n1), m_n2(n2)
{
  m_a2 = 0.025;
}

std::vector<const char*> TShapeMultipleRectHanger::VariableNames() const
{
  return {"D", "B", "C1", "C2", "C3", "C4", "SP", "A1", "A2", "N1", "N2"};
}

double TShapeMultipleRectHanger::GetVariableValue(const std::string& name, int& kind) const
{
  if (Is(name, "SP")) {
    kind = 0;
    return m_sp;
  }
  if (Is(name, "N1") || Is(name, "N2")) {
    kind = -2;
    return Is(name, "N1") ? m_n1 : m_n2;
  }
  return TShapeBaseHanger::GetVariableValue(name, kind);
}

int TShapeMultipleRectHanger::GetParameterNames(std::vector<std::string>& names)
{
  return BaseNamesAfter({"N1", "N2"}, names);
}

int TShapeMultipleRectHanger::SetParameterValue(const std::string& name, double value, int flag)
{
  if (!std::isfinite(value))
    return 0;
  const int n1 = m_n1, n2 = m_n2;
  if (Is(name, "N1") || Is(name, "N2")) {
    // Fewer than two legs leaves nothing to spread them over.
    if (value < 2 || value > 1000)
      return 0;
    (Is(name, "N1") ? m_n1 : m_n2) = static_cast<int>(value);
  } else if (Is(name, "GANCI") || !TShapeBaseHanger::SetParameterValue(name, value, flag)) {
    return 0;
  }
  if (m_n1 != n1 || m_n2 != n2)
    RebuildSubStirrups(m_n1, m_n2);
  return 1;
}

// The parts keep copies of the shared values, so this has to run whenever they may have changed:
// when a part is made and before it is placed.
void TShapeMultipleRectHanger::HandOn(TShapeBaseHanger& sub) const
{
  sub.m_frameD = m_frameD;
  sub.m_frameB = m_frameB;
  sub.m_a1 = m_a1;
  sub.m_a2 = dynamic_cast<TShapeHookZHanger*>(&sub) ? m_a1 : m_a2;
  sub.m_covers = m_covers;
  if (auto* rect = dynamic_cast<TShapeRectHanger*>(&sub))
    rect->m_sp = m_sp;
}

// Splits the legs into overlapping rectangles plus, for an odd count, one tie. Positions are
// fractions of the width between the covers in steps of 1/(n - 1). For n1 = 2 and n2 = 5 the step
// is 0.25: rectangles span 0 to 0.75 and 0.25 to 1, which leaves 0.5 for the tie. The old parts
// are destroyed, so pointers from CollectShapes become invalid.
void TShapeMultipleRectHanger::RebuildSubStirrups(int n1, int n2)
{
  m_subs.clear();
  auto rect = [&](bool turned, double pl, double pr) {
    auto r = std::make_unique<TShapeRectHanger>();
    HandOn(*r);
    r->m_a2 = m_a2;
    r->m_pl = pl;
    r->m_pr = pr;
    if (turned)
      r->SetRotation(1);
    r->BuildFormulas(false);
    m_subs.push_back(std::move(r));
  };
  auto tie = [&](bool turned) {
    auto t = std::make_unique<TShapeHookZHanger>();
    HandOn(*t);
    t->m_a2 = m_a2;
    if (turned)
      t->SetRotation(1);
    t->BuildFormulas(false);
    m_subs.push_back(std::move(t));
  };
  if (n1 >= 2 && n2 >= 2) {
    const int h1 = n1 / 2, p1 = n1 % 2, h2 = n2 / 2, p2 = n2 % 2;
    const double s1 = 1.0 / (n1 - 1), s2 = 1.0 / (n2 - 1);
    // n2 counts the vertical legs. They are skipped only when n2 is 2 and n1 is larger: then the
    // turned rectangles below bring the two vertical sides along.
    if (n1 == 2 || n2 != 2) {
      for (int j = 0; j < h2; ++j)
        rect(false, j * s2, (j + h2 + p2) * s2);
      if (p2)
        tie(false);
    }
    if (n1 != 2 && n2 == 2) {
      for (int j = 0; j < h1; ++j)
        rect(true, j * s1, (j + h1 + p1) * s1);
      if (p1)
        tie(true);
    } else if (n1 != 2) {
      // With more than two legs each way the first turned rectangle goes round the whole frame and
      // the rest lie inside it: four legs give 0 to 1 and 1/3 to 2/3. For 3 by 3 the upright
      // rectangle already spans everything, so none is added.
      if (!(h2 == 1 && h1 == 1))
        for (int j = 0; j < h1; ++j)
          rect(true, j == 0 ? 0.0 : j * s1, j == 0 ? 1.0 : (j + h1 + p1 - 1) * s1);
      if (p1)
        tie(true);
    }
  }
  for (auto& sub : m_subs)
    sub->SetFrameIndex(m_zone);
  m_n1 = n1;
  m_n2 = n2;
}

// A multiple stirrup has no path of its own; its parts hold the formulas. Defaults are set first,
// because the parts copy them when they are made.
int TShapeMultipleRectHanger::BuildFormulas(bool withDefaults)
{
  m_path.clear();
  m_drawnPath.clear();
  if (withDefaults) {
    m_sp = 0.02;
    SetCovers(0.025);
  }
  RebuildSubStirrups(m_n1, m_n2);
  return 1;
}

// The collector opened here encloses those of the parts, so their failures end in one message.
// Values are handed on first, which is how changed covers or lengths reach the parts. The answer
// is 1 whatever the parts return.
int TShapeMultipleRectHanger::PlaceOnSection(const TSection* section)
{
  THangerFormulaFailures failures;
  for (auto& sub : m_subs) {
    if (auto* base = dynamic_cast<TShapeBaseHanger*>(sub.get()))
      HandOn(*base);
    sub->PlaceOnSection(section);
  }
  return 1;
}

// Null entries end a group: all rectangles form one, each tie its own. Two rectangles and a tie
// give R, R, null, T, null. The pointers stay owned by this shape.
void TShapeMultipleRectHanger::CollectShapes(std::vector<TShapeHanger*>& flat)
{
  bool anyRect = false;
  for (auto& sub : m_subs)
    if (dynamic_cast<TShapeRectHanger*>(sub.get())) {
      flat.push_back(sub.get());
      anyRect = true;
    }
  if (anyRect)
    flat.push_back(nullptr);
  for (auto& sub : m_subs)
    if (!dynamic_cast<TShapeRectHanger*>(sub.get())) {
      flat.push_back(sub.get());
      flat.push_back(nullptr);
    }
}

void TShapeMultipleRectHanger::SetRotation(int k)
{
  // A change by an odd number of quarter turns exchanges horizontal and vertical legs; from 0 to 2
  // the counts stay.
  if ((k & 1) != (m_rotation & 1))
    std::swap(m_n1, m_n2);
  m_rotation = k;
  for (auto& sub : m_subs)
    sub->SetRotation(k);
}

void TShapeMultipleRectHanger::SetFrameIndex(int zone)
{
  m_zone = zone;
  for (auto& sub : m_subs)
    sub->SetFrameIndex(zone);
}

void TShapeMultipleRectHanger::GetLegCounts(int& horizontal, int& vertical) const
{
  // The counts pass through 16 bits; values set by name or read from a file are at most 1000, so
  // they come out unchanged.
  horizontal = static_cast<std::int16_t>(m_n1);
  vertical = static_cast<std::int16_t>(m_n2);
}

double TShapeMultipleRectHanger::GetLength() const
{
  double length = 0;
  for (const auto& sub : m_subs)
    length += sub->GetLength();
  return length;
}

// Adds to the output without clearing it, so callers pass an empty rectangle, as GetExtent does.
// The parts are asked unturned and their joint rectangle is turned, which can give a larger result
// than turning each outline. One part without points makes the whole answer 0.
int TShapeMultipleRectHanger::GetBoundingRect(T2DRect& out, double angle, bool drawnPath) const
{
  for (const auto& sub : m_subs) {
    T2DRect r;
    if (!sub->GetBoundingRect(r, 0, drawnPath))
      return 0;
    out.Union(r);
  }
  TurnBounds(out, angle);
  return 1;
}

void TShapeMultipleRectHanger::DrawOutline(IHangerDrawContext& dc) const
{
  for (const auto& sub : m_subs)
    sub->DrawOutline(dc);
}

void TShapeMultipleRectHanger::Draw(IHangerDrawContext& dc, const IHangerViewSetting* view, bool detailed,
                                    double angle) const
{
  for (const auto& sub : m_subs)
    sub->Draw(dc, view, detailed, angle);
}

void TShapeMultipleRectHanger::DrawDetailed(IHangerDrawContext& dc, const THangerLayerStyle* style,
                                            const THangerScheduleGroup* group, double scale) const
{
  for (const auto& sub : m_subs)
    sub->DrawDetailed(dc, style, group, scale);
}

TShapeHanger* TShapeMultipleRectHanger::CopyTo(TShapeHanger* target) const
{
  if (!target)
    target = new TShapeMultipleRectHanger(2, 2);
  TShapeBaseHanger::CopyTo(target);
  auto* copy = dynamic_cast<TShapeMultipleRectHanger*>(target);
  if (!copy)
    return target;
  copy->m_sp = m_sp;
  copy->m_n1 = m_n1;
  copy->m_n2 = m_n2;
  copy->m_subs.clear();
  for (const auto& sub : m_subs)
    copy->m_subs.push_back(sub->Clone());
  return target;
}

void TShapeMultipleRectHanger::Serialize(CArchive& ar)
{
  TShapeBaseHanger::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_n1 << m_n2 << m_sp << static_cast<std::int32_t>(m_subs.size());
    for (const auto& sub : m_subs)
      WriteObjectById(ar, *sub);
    // Written a second time after the parts; newer files take these two in place of the ones read
    // by the base class.
    ar << m_a1 << m_a2;
    return;
  }
  if (MaterialFileVersion() < kQuarterA2Before)
    m_a2 /= 4;
  std::int32_t n1, n2, count;
  ar >> n1 >> n2;
  m_sp = ReadFinite(ar);
  ar >> count;
  // Checked before anything is built: below two no parts are made, and the upper limit bounds how
  // many a file can ask for.
  if (n1 < 2 || n2 < 2 || n1 > 1000 || n2 > 1000)
    throw CArchiveException(CArchiveException::badData, "multiple stirrup with fewer than two legs");
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "multiple stirrup with a negative part count");
  ar.CheckCount(count, sizeof(std::int32_t));
  // The parts are rebuilt from the leg counts; those read only have to be
  // rectangles or ties (a multiple inside a multiple would nest as deep as
  // the file lets it).
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id;
    ar >> id;
    const CRuntimeClass* cls = ClassFromId(id);
    if (cls != RUNTIME_CLASS(TShapeRectHanger) && cls != RUNTIME_CLASS(TShapeHookZHanger))
      throw CArchiveException(CArchiveException::badClass, "a multiple stirrup holds a part that is no "
                                                           "rectangular stirrup or tie");
    // The part is read only to move the archive past it, then freed.
    std::unique_ptr<CObject> part(cls->CreateObject());
    part->Serialize(ar);
  }
  // Older files end after the parts and keep the A1 and A2 read at the start.
  if (MaterialFileVersion() >= 0x051009) {
    m_a1 = ReadFinite(ar);
    m_a2 = ReadFinite(ar);
  }
  m_n1 = n1;
  m_n2 = n2;
  BuildFormulas(false);
}

// ---------------------------------------------------------- kinds

namespace {

// The functions below share this numbering; a new kind also needs the loop limit in
// FindHangerShapeKind raised.
const CRuntimeClass* KindClass(int kind)
{
  switch (kind) {
  case 0:
    return RUNTIME_CLASS(TShapeNullHanger);
  case 1:
    return RUNTIME_CLASS(TShapeRectHanger);
  case 2:
    return RUNTIME_CLASS(TShapeGenericRectHanger);
  case 3:
    return RUNTIME_CLASS(TShapeHookZHanger);
  case 4:
    return RUNTIME_CLASS(TShapeHookCHanger);
  case 5:
    return RUNTIME_CLASS(TShapeOmegaHanger);
  case 6:
    return RUNTIME_CLASS(TShapeRhombHanger);
  case 7:
    return RUNTIME_CLASS(TShapeOctagonHanger);
  case 8:
    return RUNTIME_CLASS(TShapeGenericOctHanger);
  case 9:
    return RUNTIME_CLASS(TShapeMultipleRectHanger);
  case 10:
    return RUNTIME_CLASS(TShapeCircularHanger);
  default:
    return nullptr;
  }
}

} // namespace

const CRuntimeClass* GetHangerShapeClass(int kind)
{
  return KindClass(kind);
}

std::string GetHangerShapeName(int kind)
{
  const CRuntimeClass* cls = KindClass(kind);
  if (!cls)
    return {};
  std::unique_ptr<CObject> object(cls->CreateObject());
  const auto* shape = dynamic_cast<const TShapeHanger*>(object.get());
  return shape ? shape->GetShapeName() : std::string();
}

// Compares names exactly and answers the lowest kind that matches, or -1 for a null or unknown
// name. Each comparison creates a temporary shape to ask its name.
int FindHangerShapeKind(const char* name)
{
  if (!name)
    return -1;
  for (int kind = 0; kind <= 10; ++kind)
    if (GetHangerShapeName(kind) == name)
      return kind;
  return -1;
}

// ---------------------------------------------------------- zone frames

int GetHangerFrameInRegion(const TRegion* region, int zone, T2DRect& frame, double& angle)
{
  // Gives the zone's rectangle in axes turned back by angle, so that the shape can be built
  // upright and PlaceInFrame can turn it into position. Frame and angle count only when 1 is
  // returned: angle may be set before a missing vertex ends the search.
  if (!region)
    return 0;
  const int type = region->GetTypeCode();
  if (zone < 0 || zone >= GetHangerZoneCount(type))
    return 0;
  angle = 0;
  double p[6] = {0, 0, 0, 0, 0, 0};
  region->GetDimensionArray(p, 6);
  TPolygonArray* outline = const_cast<TRegion*>(region)->GetOutline();
  // Answers false for a region without an outline or with too few points, which becomes 0 for the
  // caller.
  auto vertex = [&](int i, T2DPoint& v) {
    if (!outline || outline->empty() || !(*outline)[0] || i >= (*outline)[0]->GetSize())
      return false;
    v = (*(*outline)[0])[i];
    return true;
  };
  auto set = [&](const T2DPoint& origin, double w, double h) {
    frame.SetNormalized(origin.x, origin.y, origin.x + w, origin.y + h);
    return 1;
  };
  const double quarter = kPi / 2;
  T2DPoint v, w;
  switch (type) {
  case REGION_CIRCULAR_SOLID:
    // A centred square of 0.8 times the diameter: 0.50 gives sides of 0.40.
    return set({-0.4 * p[0], -0.4 * p[0]}, 0.8 * p[0], 0.8 * p[0]);
  case REGION_RECT_SOLID:
    // The outline's own bounds: the region's bounding rectangle is in
    // display units.
    if (!outline || outline->empty())
      return 0;
    GetPolygonsBounds(frame, *outline);
    frame.Normalize();
    return 1;
  case REGION_SIMPLE_T:
    if (zone == 0)
      return vertex(1, v) ? set(v, p[1], p[2]) : 0;
    // The second zone is given after a quarter turn back about the origin. Vertex 4 at (0.4, 0.2)
    // becomes (0.2, -0.4); with p[0] = 0.1 and p[3] = 0.8 the frame, turned forward again, covers
    // x from -0.4 to 0.4 and y from 0.2 to 0.3.
    angle = quarter;
    return vertex(4, v) ? set(Rotate(v, -quarter), p[0], p[3]) : 0;
  case REGION_L: {
    // The turn already given to the outline: the principal angle less the
    // rotation still to be applied.
    const TSectionProps& props = region->GetPropertyBlock();
    const double alpha = props[TSectionProps::Angle] - props[TSectionProps::Rotation];
    if (zone == 0) {
      // The vertex is turned by alpha to reach the frame's axes, and the returned -alpha undoes
      // that when the points are placed.
      angle = -alpha;
      return vertex(0, v) ? set(Rotate(v, alpha), p[1], p[2]) : 0;
    }
    // The second zone needs a further quarter turn; vertex and angle use the same amount with
    // opposite sign.
    angle = -alpha - quarter;
    return vertex(5, v) ? set(Rotate(v, alpha + quarter), p[0], p[3]) : 0;
  }
  case REGION_I:
    if (zone == 0)
      return vertex(0, v) ? set(v, p[1], p[2]) : 0;
    if (zone == 1) {
      angle = quarter;
      // x comes from vertex 3 and y from vertex 0, so the frame starts at the level of vertex 0
      // and runs p[0] up from there.
      return vertex(3, v) && vertex(0, w) ? set(Rotate({v.x, w.y}, -quarter), p[0], p[4]) : 0;
    }
    return vertex(8, v) ? set(v, p[5], p[3]) : 0;
  case REGION_RECT_L_LEFT:
    if (zone == 0)
      return vertex(0, v) && vertex(2, w) ? set({v.x, w.y}, p[1], p[2]) : 0;
    angle = quarter;
    return vertex(1, v) ? set(Rotate(v, -quarter), p[0], p[3]) : 0;
  case REGION_RECT_L_RIGHT:
    if (zone == 0)
      return vertex(4, v) ? set(v, p[1], p[2]) : 0;
    angle = quarter;
    return vertex(1, v) ? set(Rotate(v, -quarter), p[0], p[3]) : 0;
  default:
    // Hollow rectangles and channels have zones but no frame to give.
    return 0;
  }
}

// ---------------------------------------------------------- start-up

namespace {

template <class T> std::unique_ptr<T> WithDefaultPath(int zone)
{
  auto shape = std::make_unique<T>();
  shape->SetFrameIndex(zone);
  shape->BuildFormulas(true);
  return shape;
}

void DefaultShapes(TSteelHangerProperty& property, int type)
{
  // Type 1 gets one circle; other types get one rectangle per zone, so a type without zones gets
  // nothing.
  if (type == 1) {
    property.AppendShape(WithDefaultPath<TShapeCircularHanger>(0));
    return;
  }
  for (int zone = 0; zone < GetHangerZoneCount(type); ++zone)
    property.AppendShape(WithDefaultPath<TShapeRectHanger>(zone));
}

std::unique_ptr<TShapeHanger> MultipleRect(int first, int second)
{
  auto shape = std::make_unique<TShapeMultipleRectHanger>(first, second);
  shape->BuildFormulas(true);
  return shape;
}

} // namespace

void InstallStirrupShapeHooks()
{
  SetDefaultHangerShapes(&DefaultShapes);
  SetMultipleRectHangerMaker(&MultipleRect);
}

void RegisterStirrupShapes()
{
  EnsureMaterialClassManager();
  SetMaterialClass(MATERIAL_POS_SHAPE_NULL, RUNTIME_CLASS(TShapeNullHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_RECT, RUNTIME_CLASS(TShapeRectHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_HOOK_Z, RUNTIME_CLASS(TShapeHookZHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_OMEGA, RUNTIME_CLASS(TShapeOmegaHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_OCTAGON, RUNTIME_CLASS(TShapeOctagonHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_MULTIPLE, RUNTIME_CLASS(TShapeMultipleRectHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_HOOK_C, RUNTIME_CLASS(TShapeHookCHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_GENERIC_RECT, RUNTIME_CLASS(TShapeGenericRectHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_GENERIC_OCT, RUNTIME_CLASS(TShapeGenericOctHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_RHOMB, RUNTIME_CLASS(TShapeRhombHanger));
  SetMaterialClass(MATERIAL_POS_SHAPE_CIRCULAR, RUNTIME_CLASS(TShapeCircularHanger));
  InstallStirrupShapeHooks();
}

// ---------------------------------------------------------- measuring

T2DPoint THangerExtentContext::GetTextExtent(const std::string& text)
{
  // An estimate that needs no font: five characters at height 0.1 measure 0.3 by 0.1.
  return {0.6 * m_textHeight * static_cast<double>(text.size()), m_textHeight};
}

void THangerExtentContext::Add(const T2DPoint& p)
{
  const T2DPoint q{p.x + m_offset.x, p.y + m_offset.y};
  // The first point sets the rectangle, so the origin is not counted unless something is drawn
  // there.
  if (!m_any)
    m_extent = T2DRect(q.x, q.y, q.x, q.y);
  else
    m_extent = T2DRect(std::min(m_extent.x1, q.x), std::min(m_extent.y1, q.y), std::max(m_extent.x2, q.x),
                       std::max(m_extent.y2, q.y));
  m_any = true;
}

void THangerExtentContext::DrawText(const T2DPoint& at, const std::string& text)
{
  const T2DPoint size = GetTextExtent(text);
  Add(at);
  // The given point is the lower left corner of the text; two opposite corners suffice, as this
  // context only translates.
  Add({at.x + size.x, at.y + size.y});
}

void THangerExtentContext::DrawContour(const TExPolygon2D& contour)
{
  if (contour.GetSize() == 0)
    return;
  T2DRect r;
  contour.GetBounds(r);
  Add(r.GetMinCorner());
  Add(r.GetMaxCorner());
}

// Counts the measured points only, not the lines or text of the dimension.
void THangerExtentContext::DrawDimension(const T2DPoint& p1, const T2DPoint& p2)
{
  Add(p1);
  Add(p2);
}

void THangerExtentContext::PushTransform()
{
  m_stack.push_back(m_offset);
}

void THangerExtentContext::Translate(double dx, double dy)
{
  m_offset.x += dx;
  m_offset.y += dy;
}

void THangerExtentContext::PopTransform()
{
  // A pop without a matching push is ignored and keeps the current offset.
  if (m_stack.empty())
    return;
  m_offset = m_stack.back();
  m_stack.pop_back();
}

int THangerExtentContext::GetExtent(T2DRect& out) const
{
  if (!m_any)
    return 0;
  out = m_extent;
  return 1;
}
