/*
 * Checks a section outline, hands it to the solver as regions of indexed vertex loops and turns
 * the answer into a property record and a shear centre record. The constructors copy the contours
 * into the object itself, so Analyse works on its own copy and leaves the source outline alone.
 * Analyse validates the contours, puts each hole with an outline, merges coincident points, runs
 * the solver in a scratch folder and fills the records only once the results have passed their
 * checks. Scope guards close the solver and remove the folder on the way out.
 */
#include "steel/SectionTorsionAnalysis.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/BusySink.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "sections/Region.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr double kShared = 1.1920928955078125e-7; // 2^-23

// Shoelace sum, positive for a counter-clockwise contour: the square (0,0), (1,0), (1,1), (0,1)
// gives +1, and the same points reversed give -1. Analyse relies on this sign to tell outlines
// from holes.
double SignedArea(const TPolygon2D& c)
{
  double a = 0;
  for (int i = 0, n = c.GetSize(); i < n; ++i) {
    const T2DPoint &p = c[i], &q = c[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

double Cross(const T2DPoint& o, const T2DPoint& a, const T2DPoint& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Two edges that cross at a point inside both (touching ends do not count).
bool ProperCross(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& d)
{
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Tests each pair of edges that are not neighbours, so the cost grows with the square of the
// vertex count: a 96-sided circle takes 96 * 93 / 2 = 4464 pairs. A triangle has no such pair and
// passes.
bool SelfCrossing(const TPolygon2D& c)
{
  const int n = c.GetSize();
  for (int i = 0; i < n; ++i)
    for (int j = i + 2; j < n; ++j) {
      // The closing edge ends at vertex 0, where edge 0 starts, so these two are neighbours
      // although their indices lie far apart.
      if (i == 0 && j == n - 1)
        continue;
      if (ProperCross(c[i], c[(i + 1) % n], c[j], c[(j + 1) % n]))
        return true;
    }
  return false;
}

// Even-odd rule with a ray towards larger x. Comparing both ends with the same strict test counts
// a vertex at the ray's height once and skips horizontal edges, so the division by b.y - a.y never
// meets zero.
bool Inside(const TPolygon2D& c, const T2DPoint& q)
{
  bool in = false;
  for (int i = 0, n = c.GetSize(), j = n - 1; i < n; j = i++) {
    const T2DPoint &a = c[i], &b = c[j];
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// The solver gets circles with this many sides: the 24 the drawing uses
// leave a tube's J some 2.6 % low, 96 within 0.2 %.
constexpr int kSolverCircleSides = 96;

// A circular region's contours again with more sides: the same centre,
// radius, first vertex and sense.
void RefineCircles(TPolygonArray& contours)
{
  for (auto& c : contours) {
    if (!c || c->GetSize() < 3)
      continue;
    // The mean of the vertices is the centre only while they are spaced evenly round the circle.
    T2DPoint centre{0, 0};
    for (const T2DPoint& p : *c)
      centre += p;
    centre.x /= c->GetSize();
    centre.y /= c->GetSize();
    const T2DPoint first = (*c)[0] - centre;
    const double r = first.Length(), a0 = std::atan2(first.y, first.x);
    // Keeping the sense matters: a hollow section's inner circle must stay clockwise, or Analyse
    // would sort it among the outlines.
    const double sense = SignedArea(*c) < 0 ? -1.0 : 1.0;
    auto refined = std::make_unique<TPolygon2D>();
    for (int i = 0; i < kSolverCircleSides; ++i) {
      const double a = a0 + sense * i * 2 * M_PI / kSolverCircleSides;
      refined->Add({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    refined->m_solid = c->m_solid;
    c = std::move(refined);
  }
}

// Removes a folder and what the solver left in it.
struct TScratchFolder {
  // Stays empty until the folder exists, so a failed creation removes nothing.
  std::string path;
  ~TScratchFolder()
  {
    if (!path.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
};

} // namespace

// The region is not owned and must outlive this object, because Analyse reads its angle again. A
// null region or one without an outline leaves the list empty, which Analyse refuses.
TSectionTorsionAnalysis::TSectionTorsionAnalysis(TRegion* region) : m_region(region)
{
  if (region)
    if (const TPolygonArray* outline = region->GetOutline()) {
      CopyPolygonArray(*outline, *this);
      const int code = region->GetTypeCode();
      if (code == REGION_CIRCULAR_SOLID || code == REGION_CIRCULAR_HOLLOW)
        RefineCircles(*this);
    }
}

TSectionTorsionAnalysis::TSectionTorsionAnalysis(const TPolygonArray& polygons)
{
  CopyPolygonArray(polygons, *this);
}

// A null contour becomes an empty polygon, so positions still match the source; Analyse later
// rejects it for having too few vertices.
void TSectionTorsionAnalysis::CopyPolygonArray(const TPolygonArray& from, TPolygonArray& to)
{
  to.clear();
  to.reserve(from.size());
  for (const auto& c : from) {
    auto copy = std::make_unique<TPolygon2D>();
    if (c) {
      static_cast<T2DPointArray&>(*copy) = *c;
      copy->m_solid = c->m_solid;
    }
    to.push_back(std::move(copy));
  }
}

int TSectionTorsionAnalysis::Analyse(bool trace, std::string* message)
{
  // Both records are reset before the first check, so a failed call cannot leave an earlier run's
  // values behind.
  m_props = TSectionProps();
  for (double& v : m_centre)
    v = 0;
  auto fail = [&](const std::string& why) {
    if (message)
      *message = why;
    return 0;
  };
  if (empty())
    return fail("la sezione non ha contorno");

  // The outline is checked before the solver sees it.
  double total = 0;
  std::vector<const TPolygon2D*> outlines, holes;
  for (const auto& c : *this) {
    if (!c || c->GetSize() < 3)
      return fail("un contorno ha meno di tre vertici");
    for (const T2DPoint& p : *c)
      if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return fail("un vertice non \xC3\xA8 un numero");
    const double a = SignedArea(*c);
    // Written as a negated comparison so that a NaN area, possible when huge coordinates overflow,
    // is refused along with zero.
    if (!(std::fabs(a) > 0))
      return fail("un contorno non ha area");
    if (SelfCrossing(*c))
      return fail("un contorno si interseca");
    (a > 0 ? outlines : holes).push_back(c.get());
    total += a;
  }
  // Holes count negative here: a 10 by 10 outline with a 4 by 4 hole totals 100 - 16 = 84.
  if (!(total > 0) || outlines.empty())
    return fail("la sezione non ha area");
  // A hole goes into the region of the outline around it.
  std::vector<std::vector<const TPolygon2D*>> regions;
  for (const TPolygon2D* o : outlines)
    regions.push_back({o});
  for (const TPolygon2D* h : holes) {
    // regions.size() stands for "no owner found"; the first outline that contains the hole's first
    // vertex takes it.
    size_t owner = regions.size();
    for (size_t r = 0; r < outlines.size(); ++r)
      if (Inside(*outlines[r], (*h)[0])) {
        owner = r;
        break;
      }
    if (owner == regions.size())
      return fail("un foro non sta dentro alcun contorno");
    regions[owner].push_back(h);
  }

  // Distinct points within 2^-23, and each loop's indices.
  std::vector<T2DPoint> table;
  // Within each region the outline's loop comes first and its holes follow, as regions was filled.
  // The point table is common to all regions, so contours that touch share vertex indices.
  std::vector<std::vector<std::vector<int>>> loops(regions.size());
  for (size_t r = 0; r < regions.size(); ++r)
    for (const TPolygon2D* c : regions[r]) {
      std::vector<int> indices;
      for (const T2DPoint& p : *c) {
        int found = -1;
        for (size_t k = 0; k < table.size() && found < 0; ++k) {
          const double dx = table[k].x - p.x, dy = table[k].y - p.y;
          if (dx * dx + dy * dy < kShared * kShared)
            found = static_cast<int>(k);
        }
        if (found < 0) {
          found = static_cast<int>(table.size());
          table.push_back(p);
        }
        indices.push_back(found);
      }
      loops[r].push_back(std::move(indices));
    }

  CWaitCursor wait;
  // The solver writes its result file beside the path it is given: a
  // folder of our own, so that nothing planted under a fixed name is used.
  std::string temp, why;
  if (!Platform::GetTempFolder(temp, why))
    return fail(why);
  TScratchFolder scratch;
  std::string pattern = temp + "/mirandel-section-XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern holds the real folder name only
  // after the call.
  if (!mkdtemp(pattern.data()))
    return fail("impossibile creare una cartella temporanea");
  scratch.path = pattern;
  const std::string dataPath = scratch.path + "/data.shr";

  // Both failures return before the closing guard below exists, so a solver busy with another
  // model is not closed from here.
  const int init = GeoAPI_Init();
  if (init == 1000)
    return fail("il solutore sta gi\xC3\xA0 elaborando un altro modello");
  if (init != 0)
    return fail("il solutore non si avvia (codice " + std::to_string(init) + ")");
  // Declared after the scratch folder and therefore destroyed before it: the solver closes first,
  // then its files are removed.
  struct Close {
    ~Close() { GeoAPI_Close(); }
  } close;
  auto check = [&](int code, const char* what) {
    if (code != 0 && message)
      *message = std::string(what) + " (codice " + std::to_string(code) + ")";
    return code == 0;
  };
  if (!check(GeoAPI_SetNumElement(0, static_cast<int>(table.size())), "vertici rifiutati"))
    return 0;
  // Solver vertex i is table[i], the numbering the loops already use.
  for (size_t i = 0; i < table.size(); ++i) {
    SVertexCoord v(table[i].x, table[i].y, 0.0, 1.0);
    if (!check(GeoAPI_SetVertexCoord(static_cast<int>(i), &v), "vertice rifiutato"))
      return 0;
  }
  if (!check(GeoAPI_SetNumElement(2, static_cast<int>(regions.size())), "regioni rifiutate"))
    return 0;
  for (size_t r = 0; r < loops.size(); ++r)
    for (std::vector<int>& loop : loops[r]) {
      int unused = 0;
      if (!check(GeoAPI_AddLoop2(static_cast<int>(r), static_cast<int>(loop.size()), loop.data(), 1, &unused),
                 "contorno rifiutato"))
        return 0;
    }
  if (!check(GeoAPI_SetProblem(1, 0), "problema rifiutato") ||
      !check(GeoAPI_SolveProblem(dataPath.c_str()), "soluzione non riuscita"))
    return 0;
  SSteadyData data;
  if (!check(NeumannAPI_GetData(data), "risultati non leggibili"))
    return 0;
  const double values[] = {data.Area, data.I11, data.I22, data.J, data.Xc, data.Yc, data.Iwarp};
  for (double v : values)
    if (!std::isfinite(v))
      return fail("risultati non validi");
  if (!(data.Area > 0) || !(data.J > 0))
    return fail("risultati non validi");

  m_props[TSectionProps::Area] = data.Area;
  // The solver's first moment is the integral of x squared; the record's
  // I1 is that of y squared, as the region's own properties give it.
  m_props[TSectionProps::I1] = data.I22;
  m_props[TSectionProps::I2] = data.I11;
  m_props[TSectionProps::Torsion] = data.J;
  m_props[TSectionProps::RefX] = data.Xg;
  m_props[TSectionProps::RefY] = data.Yg;
  // The region's own angle takes precedence; the solver's serves only when no region was given.
  const double angle = m_region ? m_region->GetPropertyBlock()[TSectionProps::Angle] : data.Angle;
  m_props[TSectionProps::Angle] = angle;
  // The solver answers in the principal frame it meshed in; turned back by
  // its own angle the centre lies in the frame of the outline given.
  double xc = data.Xc, yc = data.Yc;
  // With a quarter turn, for example, a centre of (2, 0) becomes (0, 2).
  if (data.Angle != 0) {
    const double c = std::cos(data.Angle), s = std::sin(data.Angle);
    xc = data.Xc * c - data.Yc * s;
    yc = data.Xc * s + data.Yc * c;
  }
  m_centre[kXc] = xc;
  m_centre[kYc] = yc;
  // Polar moment about the shear centre: the two inertias plus area times squared distance. The
  // unturned centre serves as well, since rotation keeps the distance; area 2 and centre (3, 4)
  // add 2 * 25 = 50.
  m_centre[kIp] = data.Area * (data.Xc * data.Xc + data.Yc * data.Yc) + data.I11 + data.I22;
  m_centre[kIw] = data.Iwarp;
  if (trace) {
    char line[64];
    const std::pair<const char*, double> rows[] = {
        {"\r\nArea:    %.6e", data.Area},  {"\r\nI11:     %.6e", data.I11},  {"\r\nI22:     %.6e", data.I22},
        {"\r\nJ:       %.6e", data.J},     {"\r\nXg:      %.6e", data.Xg},   {"\r\nYg:      %.6e", data.Yg},
        {"\r\nAngle:   %.6e", data.Angle}, {"\r\nXc:      %.6e", data.Xc},   {"\r\nYc:      %.6e", data.Yc},
        {"\r\nConst:   %.6e", data.Const}, {"\r\nIwarp:   %.6e", data.Iwarp}};
    for (const auto& [format, v] : rows) {
      std::snprintf(line, sizeof line, format, v);
      Platform::Trace(line);
    }
    Platform::Trace("\r\n");
  }
  return 1;
}
