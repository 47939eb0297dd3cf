// The ends of a placed stirrup: both outlines are opened at their start
// corner and get straight, bent or closed hooks; the drawn outline's ends
// lie a little apart so that the lap shows in drawings.
#include <cmath>

#include "materials/StirrupShapes.h"

namespace {

using P = T2DPoint;

P Add(const P& a, const P& b)
{
  return {a.x + b.x, a.y + b.y};
}
P Sub(const P& a, const P& b)
{
  return {a.x - b.x, a.y - b.y};
}
P Mul(const P& a, double f)
{
  return {a.x * f, a.y * f};
}
double Len(const P& a)
{
  return std::hypot(a.x, a.y);
}
P Left(const P& a)
{
  return {-a.y, a.x};
}
// A zero vector comes back unchanged instead of being divided by its length.
P Unit(const P& a)
{
  const double l = Len(a);
  return l > 0 ? Mul(a, 1 / l) : a;
}

// Lengths in metres: the engine's internal unit.
constexpr double kShortSide = 0.02;
constexpr double kOffset = 0.01;
const double kTiny = std::ldexp(1.0, -23);

// The points go in front in the order given, with no bulge, so hook segments are straight; the
// path's flags are kept.
void Prepend(TExPolygon2D& path, const std::vector<P>& points)
{
  TExPolygon2D out;
  out.m_flags = path.m_flags;
  for (const P& p : points)
    out.Add(TEx2DPoint(p, 0));
  for (int i = 0; i < path.GetSize(); ++i)
    out.Add(path[i]);
  path = out;
}

void Append(TExPolygon2D& path, const std::vector<P>& points)
{
  for (const P& p : points)
    path.Add(TEx2DPoint(p, 0));
}

// Exact comparison is enough here, as the anchors are unaltered copies of outline vertices.
bool Same(const P& a, const P& b)
{
  return a.x == b.x && a.y == b.y;
}

// Where the hooks start and end and which way the laps run.
struct HookCorner {
  // With kCorner both hooks start from one corner; the other two put them at the ends of a side no
  // longer than kShortSide.
  enum Which { kCorner, kFirstShort, kClosingShort } which = kCorner;
  // The anchors of the start and end hook, the directions of their laps, and the short side as a
  // vector, which kCorner leaves unused.
  P s0, e0, a, b, side;
};

// The index of Pb (the point before the closing one, taken from the drawn
// outline's end); false when either outline is too short for hooks.
bool StartCorner(const TExPolygon2D& outline, const TExPolygon2D& drawn, int& ib)
{
  const int n = outline.GetSize();
  ib = drawn.GetSize() - 2;
  return n >= 3 && ib >= 1 && ib < n;
}

void AddHooks(const SHookBuilder& builder, TShapeHanger& shape, const HookCorner& f);

} // namespace

void InitHookBuilder(SHookBuilder& builder)
{
  builder = SHookBuilder{};
}

void BuildStirrupHooks(TShapeHanger& shape)
{
  SHookBuilder builder;
  InitHookBuilder(builder);
  BuildStirrupHooks(builder, shape);
}

// Resets the segment flags to those of the formulas, opens both outlines and picks the corner
// case. Type 0 leaves the outlines as placed; a type outside 0 to 3 opens them but adds no hooks.
// It must run once per placing, since it adds points to the outlines it finds.
void BuildStirrupHooks(SHookBuilder& builder, TShapeHanger& shape)
{
  builder.type = shape.GetHookType();
  const int type = builder.type;
  TExPolygon2D& outline = shape.Outline();
  TExPolygon2D& drawn = shape.DrawnOutline();
  if (outline.GetSize() == 0 || drawn.GetSize() == 0)
    return;
  std::vector<std::uint8_t>& flags = shape.SegmentFlags();
  flags = shape.GetFormulaFlags();
  if (type == 0)
    return;
  outline.m_flags &= ~TExPolygon2D::kClosed;
  drawn.m_flags &= ~TExPolygon2D::kClosed;
  if (type < 0 || type > 3)
    return;
  int kind;
  builder.a1 = shape.GetVariableValue("A1", kind);
  builder.a2 = shape.GetVariableValue("A2", kind);

  int ib;
  if (!StartCorner(outline, drawn, ib))
    return;
  const P p0 = outline[0].Point(), p1 = outline[1].Point(), pb = outline[ib].Point();
  if (kShortSide >= Len(Sub(p0, pb))) {
    BuildShortSideHooks(builder, shape, true);
    return;
  }
  if (kShortSide >= Len(Sub(p1, p0))) {
    BuildShortSideHooks(builder, shape, false);
    return;
  }
  HookCorner f;
  f.s0 = f.e0 = p0;
  P t;
  const int n = outline.GetSize();
  // Lap a runs from the corner back along the last side, b forward along the first. Chords would
  // not do on arcs: on a circle of two half arcs both point through the centre.
  outline.GetTangent(t, ib + 1 < n ? ib + 1 : n - 1, false);
  f.a = Len(t) > 0 ? Mul(t, -1) : Unit(Sub(pb, p0));
  outline.GetTangent(t, 0, true);
  f.b = Len(t) > 0 ? t : Unit(Sub(p1, p0));
  AddHooks(builder, shape, f);
}

// Moves the anchors to the two ends of the short side, so that the laps run along the neighbouring
// sides: with a short first side the start hook stays at p0 and the end hook goes to p1.
void BuildShortSideHooks(SHookBuilder& builder, TShapeHanger& shape, bool closingSideShort)
{
  const TExPolygon2D& outline = shape.GetOutline();
  int ib;
  if (!StartCorner(outline, shape.GetDrawnOutline(), ib))
    return;
  const P p0 = outline[0].Point(), p1 = outline[1].Point(), p2 = outline[2].Point();
  const P pb = outline[ib].Point();
  const P pa = outline[ib - 1 >= 0 ? ib - 1 : 0].Point();
  // Start and end anchors, their laps and the short side.
  const HookCorner f =
      closingSideShort
          ? HookCorner{HookCorner::kClosingShort, pb, p0, Unit(Sub(pa, pb)), Unit(Sub(p1, p0)), Sub(p0, pb)}
          : HookCorner{HookCorner::kFirstShort, p0, p1, Unit(Sub(pb, p0)), Unit(Sub(p2, p1)), Sub(p1, p0)};
  AddHooks(builder, shape, f);
}

namespace {

// Type 1 hooks run a1 along the lap. Types 2 and 3 run a2 along it and then a1 along kS or kE: the
// bisector of the laps for type 2, square to them for type 3. At a top right corner with a = (0,
// -1) and b = (-1, 0), type 3 gives kS = (-1, 0) and kE = (0, -1), both into the rectangle.
void AddHooks(const SHookBuilder& builder, TShapeHanger& shape, const HookCorner& f)
{
  const int type = builder.type;
  if (type < 1 || type > 3)
    return;
  const double a1 = builder.a1, a2 = builder.a2;
  TExPolygon2D& outline = shape.Outline();
  TExPolygon2D& drawn = shape.DrawnOutline();
  std::vector<std::uint8_t>& flags = shape.SegmentFlags();
  const auto which = f.which;
  const P p0 = outline[0].Point();
  const P s0 = f.s0, e0 = f.e0, a = f.a, b = f.b, side = f.side;
  const bool tiny = which != HookCorner::kCorner && Len(side) < kTiny;
  const P o = which == HookCorner::kCorner ? P{} : (Len(side) > 1e-10 ? Unit(side) : side);

  P kS, kE;
  if (type == 2) {
    P k = Mul(Add(a, b), 0.5);
    // Opposite laps give no bisector: the hook turns to the left of b.
    k = Len(k) < kTiny ? Left(b) : Unit(k);
    kS = kE = k;
  } else if (type == 3) {
    kS = Mul(Left(a), -1);
    kE = which == HookCorner::kClosingShort ? Left(o) : Left(b);
  }
  const bool straight = type == 1;

  // The path outline.
  std::vector<P> front, back;
  if (straight)
    front = {Add(s0, Mul(a, a1))};
  else
    front = {Add(Add(s0, Mul(a, a2)), Mul(kS, a1)), Add(s0, Mul(a, a2))};
  // An anchor away from p0 becomes a vertex of its own, so the path runs over the short side at
  // both its start and its end.
  if (!Same(s0, p0))
    front.push_back(s0);
  if (!Same(e0, p0))
    back.push_back(e0);
  if (straight) {
    back.push_back(Add(e0, Mul(b, a1)));
  } else {
    back.push_back(Add(e0, Mul(b, a2)));
    back.push_back(Add(Add(e0, Mul(b, a2)), Mul(kE, a1)));
  }
  Prepend(outline, front);
  Append(outline, back);

  // The drawn outline.
  const P d0 = drawn[0].Point();
  auto arm = [&](const P& c, const P& lap, const P& k) {
    return straight ? std::vector<P>{Add(c, Mul(lap, a1)), c}
                    : std::vector<P>{Add(Add(c, Mul(lap, a2)), Mul(k, a1)), Add(c, Mul(lap, a2)), c};
  };
  auto tail = [&](const P& c, const P& lap, const P& k) {
    return straight ? std::vector<P>{c, Add(c, Mul(lap, a1))}
                    : std::vector<P>{c, Add(c, Mul(lap, a2)), Add(Add(c, Mul(lap, a2)), Mul(k, a1))};
  };
  if (which == HookCorner::kCorner) {
    // Each end is moved 1 cm back against the other hook's lap, so the two cross near the corner
    // instead of covering each other.
    front = arm(Sub(d0, Mul(b, kOffset)), a, kS);
    back = tail(Sub(d0, Mul(a, kOffset)), b, kE);
  } else if (which == HookCorner::kFirstShort) {
    front = arm(Sub(d0, Mul(tiny ? b : o, kOffset)), a, kS);
    const P c2 = Sub(d0, Mul(a, kOffset));
    const P g = tiny ? c2 : Add(c2, side);
    back = tail(g, b, kE);
    back.insert(back.begin(), c2);
  } else {
    const P c = Sub(d0, Mul(b, kOffset));
    front = arm(Sub(c, side), a, kS);
    front.push_back(c);
    if (straight) {
      const P e = tiny ? Sub(d0, Mul(a, kOffset)) : Add(d0, side);
      back = tail(e, b, kE);
    } else {
      back = tail(Sub(d0, Mul(a, kOffset)), b, kE);
    }
  }
  Prepend(drawn, front);
  Append(drawn, back);

  // The arm's segment carries the dimension mark 3.
  std::vector<std::uint8_t> head(front.size(), 0);
  // The 3 contains the bit that makes DrawDimensioned measure the hook; for type 3 the mark goes
  // to the last segment of the end hook instead.
  if (!head.empty())
    head[0] = type == 3 ? 0 : 3;
  flags.insert(flags.begin(), head.begin(), head.end());
  if (type == 3 && !back.empty()) {
    // A rectangle with type 3 hooks has 3 + 5 + 3 points and so 10 segments; padding to 7 lines
    // the last three flags up with the end hook.
    flags.resize(static_cast<std::size_t>(drawn.GetSize() - 1 - static_cast<int>(back.size())), 0);
    for (std::size_t i = 0; i < back.size(); ++i)
      flags.push_back(i + 1 == back.size() ? 3 : 0);
  }
}

} // namespace
