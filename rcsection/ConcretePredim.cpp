/*
 * Estimates the main bars and stirrups a concrete section needs for given forces, by allowable
 * stresses or at the ultimate limit state. The caller sets the subject and the beam first; a
 * bending run then clears the shared rows, lays the bar lines inside the outline and fills in
 * areas. Plain bending of a non-circular section goes to closed formulas in the helper classes,
 * other cases to a search that adds bars until a solver finds them sufficient. Subject, beam, side
 * map, rows and trial count are file-wide, so a new run overwrites the last result, whichever
 * object starts it.
 */
#include "rcsection/ConcretePredim.h"

#include "foundation/ClassManager.h"
#include "foundation/ExPolygon.h"
#include "foundation/TraceOutput.h"
#include "foundation/Units.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "platform/core/Archive.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ResistanceDomain.h"
#include "rcsection/RodPlacement.h"
#include "rcsection/SectionSolver.h"
#include "sections/Region.h"
#include "sections/Section.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

IMPLEMENT_SERIAL(TConcretePredim, CObject, 1)

namespace {
const double kPi = 3.14159265358979323846;
const double kZero = 1e-5;
const double kAlpha = 17.0 / 21; // parabola-rectangle block: area factor
const double kBeta = 99.0 / 238; // and depth of its resultant
const int kMaterialsManager = 4;
enum { kLengthUnit = 0, kStressUnit = 5 };
enum { ROW_TOP = 0, ROW_BOTTOM = 1, ROW_RIGHT = 2, ROW_LEFT = 3 };
enum { POS_CORNER = 4, POS_DIR_XX = 5, POS_DIR_MINUS = 6 };

TPredimSubject* g_subject = nullptr;
const IConcreteSectionBeam* g_beam = nullptr;
SSectionSideMap g_sideMap;
TPredimRow g_rows[5];
int g_trials = 0;

double LengthUnit()
{
  // The factor works as length units per metre: diameters in millimetres are divided by 1000 and
  // multiplied by it, and areas in square metres take its square.
  return GetBaseUnitInverse(kLengthUnit);
}

double BarArea(double d)
{
  // The diameter is in millimetres and the result in square metres: 16 gives 201 mm2, or 2.01e-4.
  // Callers working in length units multiply by the squared unit themselves.
  return kPi * d * d / 4 * 1e-6;
}

bool IsZero(double v)
{
  return std::fabs(v) < kZero;
}

int RegionType(const TPredimSubject& s)
{
  return s.section && s.section->GetRegion() ? s.section->GetRegion()->GetTypeCode() : -1;
}

void ResetRows()
{
  // The bar line of a row is left as it was, since Bending builds the lines straight after this.
  // INT_MAX marks a row that stands for no position.
  for (TPredimRow& r : g_rows) {
    r.rods.clear();
    r.area = 0;
    r.position = INT_MAX;
  }
}

void SetRowPositions(int mode)
{
  for (int i = 0; i < 5; ++i)
    g_rows[i].position = INT_MAX;
  // Mode 0 makes rows 0-3 the four faces. The other mode reads rows 0-2 as corner bars and the
  // bars of the two directions, which is how the bar search reports its areas; the remaining rows
  // stay unset.
  if (mode == 0)
    for (int i = 0; i < 4; ++i)
      g_rows[i].position = i;
  else
    for (int i = 0; i < 3; ++i)
      g_rows[i].position = POS_CORNER + i;
}

T2DPoint Midpoint(const T2DSegment& s)
{
  return {s.start.x + s.vector.x / 2, s.start.y + s.vector.y / 2};
}

// The outline row a face position (0 top, 1 bottom) means on the subject
// after the beam's turn; a bare section answers by the rectangle's rule.
int PositionRow(int k)
{
  if (auto* concrete = dynamic_cast<TConcreteSection*>(g_subject->section))
    return concrete->GetPositionRow(ROD_POS_FLAG + k, &g_sideMap);
  // Indexed by section side (top, bottom, right, left), it gives the outline row counted from the
  // bottom counter-clockwise. For an unturned beam k = 0 stays side 0 and answers row 2, the top;
  // after a quarter turn it becomes side 2 and answers row 1.
  static const int rectangleRows[4] = {2, 0, 1, 3};
  const int face = g_sideMap.MapSide(k);
  return face >= 0 && face <= 3 ? rectangleRows[face] : 0;
}

// Shapes whose outline is numbered otherwise than their row tables: the
// bars lie inside the outer polygon, by these rows and vertices.
struct TOuterBarLines {
  int type;
  int topRow, bottomRow; // -1: the side cover all round
  int lines[4][2];       // bottom, top, left, right: from vertex [0] toward [1]
};
// The circular hollow's lines join the ring's vertices at 45, 135, 225 and
// 315 degrees (eighths 1, 3, 5, 7 of its vertex count).
const TOuterBarLines kOuterBarLines[] = {
    {REGION_RECT_HOLLOW, 2, 0, {{0, 1}, {3, 2}, {0, 3}, {1, 2}}},
    {REGION_C, 6, 0, {{0, 1}, {7, 6}, {0, 7}, {1, 6}}},
    {REGION_CIRCULAR_HOLLOW, -1, -1, {{5, 7}, {3, 1}, {5, 3}, {7, 1}}},
};

// The box of the region's first outline.
bool OutlineBox(const TPredimSubject& s, T2DRect& box)
{
  // Emptied first, so that a caller that ignores the result still gets a defined box.
  box.SetEmpty();
  TPolygonArray* outline =
      s.section && s.section->GetRegion() ? s.section->GetRegion()->GetPolygonArray() : nullptr;
  if (!outline || outline->empty() || !(*outline)[0])
    return false;
  GetPolygonBounds(box, *(*outline)[0]);
  return !box.IsEmpty();
}
} // namespace

// ------------------------------------------------------------- settings

void TConcretePredim::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(barDiameters.size());
    for (int d : barDiameters)
      ar << static_cast<std::int32_t>(d);
    ar << static_cast<std::int32_t>(flags) << static_cast<std::int32_t>(spare)
       << static_cast<std::int32_t>(stationCount) << stationSpacing << static_cast<std::int32_t>(5);
    for (double c : covers)
      ar << c;
    return;
  }
  // Read whole before anything changes: a damaged record is refused.
  std::int32_t count;
  ar >> count;
  // The count comes from the file, so it is checked before it sizes the vector.
  ar.CheckCount(count, 4);
  std::vector<int> diameters(static_cast<std::size_t>(count));
  for (int& d : diameters) {
    std::int32_t v;
    ar >> v;
    d = v;
  }
  std::int32_t f, s, n;
  double spacing;
  ar >> f >> s >> n >> spacing;
  double c[5];
  // A record older than kCoverVersion holds no covers, so the present ones are the starting values
  // and survive such a load.
  std::copy(std::begin(covers), std::end(covers), c);
  if (GetClassFileVersion(kMaterialsManager) >= kCoverVersion) {
    std::int32_t stored;
    ar >> stored; // always five follow
    for (double& v : c)
      ar >> v;
  }
  barDiameters = std::move(diameters);
  flags = f;
  spare = s;
  stationCount = n;
  stationSpacing = spacing;
  std::copy(c, c + 5, covers);
}

void TConcretePredim::CopyValues(const TConcretePredim& o)
{
  barDiameters = o.barDiameters;
  flags = o.flags;
  spare = o.spare;
  stationCount = o.stationCount;
  stationSpacing = o.stationSpacing;
  std::copy(std::begin(o.covers), std::end(o.covers), covers);
}

void TConcretePredim::SetStationMode(int mode)
{
  // The two flags exclude each other, so setting one clears the other. A mode other than 0 or 1
  // leaves both as they are.
  if (mode == 0)
    flags = (flags | BY_SPACING) & ~BY_COUNT;
  else if (mode == 1)
    flags = (flags | BY_COUNT) & ~BY_SPACING;
}

void TConcretePredim::SetSubject(TPredimSubject* subject)
{
  // Only the pointer is kept: the subject must stay alive for as long as a calculation may use it.
  g_subject = subject;
}

TPredimSubject* TConcretePredim::GetSubject()
{
  return g_subject;
}

void TConcretePredim::SetCurrentBeam(const IConcreteSectionBeam* beam)
{
  g_beam = beam;
  // The side map is a copy taken now; a beam whose roll or axis changes later must be set again. A
  // null beam gives the unturned map but leaves the pillar setting of this object alone.
  g_sideMap = beam ? beam->GetSideMap() : SSectionSideMap();
  if (beam)
    SetPillar(beam->GetMemberType() == 2);
}

const IConcreteSectionBeam* TConcretePredim::GetCurrentBeam()
{
  return g_beam;
}

const SSectionSideMap& TConcretePredim::GetSideMap()
{
  return g_sideMap;
}

double TConcretePredim::GetStationSpacing(double beamLength) const
{
  // A given spacing is in metres and is converted; a count divides the length, with at least one
  // part so that a count of 0 cannot divide by zero.
  if (flags & BY_SPACING)
    return stationSpacing * LengthUnit();
  return beamLength / std::max(stationCount, 1);
}

std::vector<double> TConcretePredim::GetStations(double beamLength) const
{
  std::vector<double> stations{0.0};
  if (!(beamLength > 0))
    return stations;
  const double spacing = GetStationSpacing(beamLength);
  // A spacing of nothing (or of a damaged file) leaves the two ends.
  const int count = spacing > 0 ? static_cast<int>(std::min(beamLength / spacing, 10000.0) + 1e-9) : 0;
  // The count allows for rounding and is capped at 10000 so that a tiny spacing cannot flood the
  // list. A beam of 5 with spacing 2 gives 0, 2, 4 and then the end at 5.
  for (int i = 1; i <= count; ++i)
    stations.push_back(i * spacing);
  // The last station must be the beam's end exactly. One that lands there within rounding is
  // replaced by the length instead of being followed by a near duplicate.
  if (beamLength - stations.back() > 1e-9 * beamLength)
    stations.push_back(beamLength);
  else
    stations.back() = beamLength;
  return stations;
}

TPredimRow& TConcretePredim::GetRow(int i)
{
  return g_rows[std::clamp(i, 0, 4)];
}

int TConcretePredim::GetTrialCount()
{
  return g_trials;
}

// Main-bar lines: the outline moved in by the covers and half a bar. The
// rectangle gives one line per face, the circle its ring (row 0).
bool TConcretePredim::BuildMainBarLines()
{
  T2DRect box;
  if (!g_subject || !OutlineBox(*g_subject, box))
    return false;
  const double u = LengthUnit();
  // The diameter is in millimetres, so dividing by 2000 gives the radius in metres. Lines run
  // through bar centres, hence cover plus radius.
  const double half = GetFirstBarDiameter() / 2000.0 * u;
  const double side = covers[4] * u + half;
  const int type = RegionType(*g_subject);
  if (type == REGION_CIRCULAR_SOLID) {
    // The ring is stored as its rightmost point with a zero vector; SearchBars gets the radius
    // back from that point. A width of 0.6 with cover 0.03 and 20 mm bars gives 0.3 - 0.04 = 0.26.
    const double r = box.GetWidth() / 2 - side;
    const T2DPoint c = box.GetCenter();
    g_rows[0].line = {{c.x + r, c.y}, {0, 0}};
    return r > 0;
  }
  if (type != REGION_RECT_SOLID)
    return BuildShapeBarLines(half);
  // Rows 0 bottom, 1 right, 2 top, 3 left; the covers of the top and bottom
  // positions go to the sides they land on after the beam's turn.
  double cover[4] = {side, side, side, side};
  if (!IsPillar()) {
    const int top = PositionRow(0), bottom = PositionRow(1);
    if (top >= 0 && top < 4)
      cover[top] = covers[0] * u + half;
    if (bottom >= 0 && bottom < 4)
      cover[bottom] = covers[1] * u + half;
  }
  // Two numberings meet here: cover[] counts the outline's rows from the bottom, whereas g_rows
  // goes by the ROW_ constants with the top first. Lines run left to right and bottom to top, so
  // their vectors are positive lengths, which SearchBars relies on.
  const double xl = box.x1 + cover[3], xr = box.x2 - cover[1], yb = box.y1 + cover[0], yt = box.y2 - cover[2];
  g_rows[ROW_TOP].line = {{xl, yt}, {xr - xl, 0}};
  g_rows[ROW_BOTTOM].line = {{xl, yb}, {xr - xl, 0}};
  g_rows[ROW_RIGHT].line = {{xr, yb}, {0, yt - yb}};
  g_rows[ROW_LEFT].line = {{xl, yb}, {0, yt - yb}};
  // Covers that eat up the whole width or height leave no room for bars, and the calculation stops
  // here.
  return xr > xl && yt > yb;
}

// Other shapes: the first outline moved in side by side (the top and bottom
// rows of a beam, as its side map turns them, by their own covers), then by
// half a bar; the section names the line of each face on that contour, or
// the outer-line table does where the section's rows count another outline.
bool TConcretePredim::BuildShapeBarLines(double half)
{
  auto* section = dynamic_cast<TConcreteSection*>(g_subject->section);
  TPolygonArray* outline = section ? section->GetRegion()->GetOutline() : nullptr;
  if (!outline || outline->empty() || !(*outline)[0])
    return false;
  const TPolygon2D& polygon = *(*outline)[0];
  const int n = polygon.GetSize();
  const double u = LengthUnit();
  if (n < 3)
    return false;
  const TOuterBarLines* outer = nullptr;
  for (const TOuterBarLines& o : kOuterBarLines)
    if (o.type == section->GetRegion()->GetTypeCode())
      outer = &o;
  // One distance per outline side, starting from the side cover; the top and bottom sides of a
  // beam are then overwritten.
  std::vector<double> covered(static_cast<std::size_t>(n), covers[4] * u + half);
  if (!IsPillar() && (!outer || outer->topRow >= 0)) {
    const int top = outer ? outer->topRow : section->GetPositionRow(ROD_POS_TOP, &g_sideMap);
    const int bottom = outer ? outer->bottomRow : section->GetPositionRow(ROD_POS_BOTTOM, &g_sideMap);
    if (top >= 0 && top < n)
      covered[static_cast<std::size_t>(top)] = covers[0] * u + half;
    if (bottom >= 0 && bottom < n)
      covered[static_cast<std::size_t>(bottom)] = covers[1] * u + half;
  }
  TExPolygon2D contour, inner;
  contour.CopyConstruct(polygon);
  // The lines are found by vertex number, so the moved contour must keep as many vertices as the
  // outline. An offset that swallows a side would shift the numbers and is refused.
  if (!contour.OffsetContour(inner, 0.0, covered.data()) || inner.GetSize() != n)
    return false;
  TPolygon2D moved;
  for (int i = 0; i < n; ++i)
    moved.Add(inner[i].Point());
  std::vector<T2DSegment> lines;
  std::vector<int> faces;
  if (outer) {
    static const int lineRows[4] = {ROW_BOTTOM, ROW_TOP, ROW_LEFT, ROW_RIGHT};
    const bool eighths = outer->type == REGION_CIRCULAR_HOLLOW;
    for (int i = 0; i < 4; ++i) {
      // For the ring the table counts in eighths of its vertices: with 16 of them, the bottom line
      // from 5 to 7 joins vertices 10 and 14.
      const int a = eighths ? outer->lines[i][0] * n / 8 : outer->lines[i][0];
      const int b = eighths ? outer->lines[i][1] * n / 8 : outer->lines[i][1];
      if (a >= n || b >= n)
        return false;
      lines.push_back({moved[a], moved[b] - moved[a]});
      faces.push_back(lineRows[i]);
    }
  } else if (!section->GetMainBarLines(moved, lines, faces)) {
    return false;
  }
  bool any = false;
  for (std::size_t i = 0; i < lines.size() && i < faces.size(); ++i)
    if (faces[i] >= ROW_TOP && faces[i] <= ROW_LEFT) {
      // Face numbers outside the four rows are skipped. Success needs at least one line that has a
      // length.
      g_rows[faces[i]].line = lines[i];
      any = any || lines[i].vector.x != 0 || lines[i].vector.y != 0;
    }
  return any;
}

// ----------------------------------------------------------- bending

int TConcretePredim::PredimBending(double N, double M1, double M2)
{
  // Bending compares with exact zero to choose its method, so forces within 1e-5 are cleared here.
  // Otherwise a leftover N of 1e-6 would send plain bending down the route for combined forces.
  if (IsZero(N))
    N = 0;
  if (IsZero(M1))
    M1 = 0;
  if (IsZero(M2))
    M2 = 0;
  return Bending(N, M1, M2, false);
}

int TConcretePredim::PredimBendingUltimate(double N, double M1, double M2)
{
  return Bending(N, M1, M2, true);
}

int TConcretePredim::Bending(double N, double M1, double M2, bool ultimate)
{
  ResetRows();
  g_trials = 0;
  if (!g_subject || !g_subject->concrete || !g_subject->steel)
    return 0;
  if (!BuildMainBarLines())
    return 0;
  // A section without load succeeds with zero areas on its four faces. The lines are built before
  // this test, so impossible covers fail even here.
  if (N == 0 && M1 == 0 && M2 == 0) {
    SetRowPositions(0);
    return 1;
  }
  const bool circle = RegionType(*g_subject) == REGION_CIRCULAR_SOLID;
  if (N != 0 || circle)
    return Combined(N, M1, M2, ultimate);
  if (M1 != 0 && M2 != 0)
    return Combined(0, M1, M2, ultimate);
  // What is left is a single moment without axial force: M2 bends about the horizontal axis, M1
  // about the vertical one.
  return M2 != 0 ? Uniaxial(0, M2, false, ultimate) : Uniaxial(0, M1, true, ultimate);
}

int TConcretePredim::Uniaxial(double N, double M, bool aboutVertical, bool ultimate)
{
  SetRowPositions(0);
  int tension, compression;
  double yt, yc;
  if (aboutVertical) {
    // The sign of the moment picks the face in tension: a positive one pulls the left face about
    // the vertical axis and the bottom face about the horizontal one. Bar positions are then read
    // along x or y respectively.
    tension = M >= 0 ? ROW_LEFT : ROW_RIGHT;
    compression = tension == ROW_LEFT ? ROW_RIGHT : ROW_LEFT;
    yt = Midpoint(g_rows[tension].line).x;
    yc = Midpoint(g_rows[compression].line).x;
  } else {
    tension = M > 0 ? ROW_BOTTOM : ROW_TOP;
    compression = tension == ROW_BOTTOM ? ROW_TOP : ROW_BOTTOM;
    yt = Midpoint(g_rows[tension].line).y;
    yc = Midpoint(g_rows[compression].line).y;
  }
  TPredimRectHelper allowable;
  TPredimRectHelper_SL limitState;
  TPredimHelper& helper = ultimate ? static_cast<TPredimHelper&>(limitState) : allowable;
  // Setup takes the compression bars before the tension bars; both are plain doubles, so a swap
  // would compile unnoticed.
  helper.Setup(g_subject, this, yc, yt, GetFirstBarDiameter(), tension);
  if (!helper.Solve(N, M))
    return 0;
  g_rows[tension].area = helper.As;
  g_rows[compression].area = helper.AsPrime;
  return 1;
}

int TConcretePredim::Combined(double N, double M1, double M2, bool ultimate)
{
  const bool circle = RegionType(*g_subject) == REGION_CIRCULAR_SOLID;
  // A beam bent about one axis gets the closed formulas even with axial force. If they fail, the
  // allowable-stress method gives up, while the ultimate one goes on to the bar search with fresh
  // rows.
  if (!IsPillar() && !circle && (M1 == 0 || M2 == 0)) {
    const int ok = M1 == 0 ? Uniaxial(N, M2, false, ultimate) : Uniaxial(N, M1, true, ultimate);
    if (ok || !ultimate)
      return ok;
    ResetRows();
    BuildMainBarLines();
  }
  TSectionSolver solver;
  std::function<double(const TRodArray&)> ratio;
  TPredimSubject& s = *g_subject;
  if (ultimate) {
    ratio = [&](const TRodArray& bars) {
      // The ratio tells how far the load can grow before these bars reach the limit, so 1 or more
      // is enough. A failed search counts as 0, which makes SearchBars add bars.
      TRodArray trial = bars;
      TSafeBall ball(1);
      ball.SetSection(s.concrete, s.steel, s.section, &trial, &solver, 1);
      ball.SetUnitConversion(0);
      T3DPoint boundary, plane;
      double r;
      int code;
      if (!ball.GetSearchRatio({N, M1, M2}, &boundary, &r, &code, &plane))
        return 0.0;
      return r;
    };
  } else {
    ratio = [&](const TRodArray& bars) {
      TRodArray trial = bars;
      solver.SetSection(s.section->GetRegion(), &trial, s.steel->GetN());
      // Here M2 goes before M1, the reverse of the order in the ultimate check above.
      if (!solver.Solve(N, M2, M1))
        return 0.0;
      double cMax, cMin, sMax, sMin;
      solver.ScanConcreteFibres(true, &cMax, &cMin);
      solver.ScanReinforcement(&sMax, &sMin);
      // Each material gives allowable over actual stress and the smaller decides. An allowable 10
      // against a concrete stress of -12.5 gives 0.8, so more bars are needed; a material without
      // stress sets no limit.
      const double sc = std::fabs(cMin) > 0 ? s.allowableConcrete / std::fabs(cMin) : DBL_MAX;
      const double steelStress = std::max(std::fabs(sMax), std::fabs(sMin));
      const double ss = steelStress > 0 ? s.allowableSteel / steelStress : DBL_MAX;
      return std::min(sc, ss);
    };
  }
  TBarSearchResult found;
  if (!SearchBars(s, *this, true, ratio, found))
    return 0;
  SetRowPositions(1);
  // A circle has no corners or directions, so the whole area goes into row 0. For a beam, the
  // positions are set back to faces.
  if (circle) {
    if (!IsPillar())
      SetRowPositions(0);
    g_rows[0].area = found.corner + found.dirXX + found.dirMinus;
    g_rows[1].area = g_rows[2].area = 0;
  } else {
    g_rows[0].area = found.corner;
    g_rows[1].area = found.dirXX;
    g_rows[2].area = found.dirMinus;
  }
  return 1;
}

// ------------------------------------------------------------- shear

int TConcretePredim::PredimShear(double V1, double V2, double, double* areaPerLength, double* maxSpacing)
{
  if (!g_subject || !g_subject->concrete || !g_subject->steel)
    return 0;
  const double e1 = g_subject->stirrupWidth1, e2 = g_subject->stirrupWidth2;
  if (!(e1 > 0) || !(e2 > 0))
    return 0;
  T2DRect box;
  if (!OutlineBox(*g_subject, box))
    return 0;
  const double u = LengthUnit();
  const double su = GetBaseUnitInverse(kStressUnit);
  // From here on B and H are the box sides in the order the bending direction asks for: a box 0.3
  // wide and 0.5 high keeps its depth of 0.5 about the strong axis and gets 0.3 about the weak
  // one.
  double B = box.GetWidth(), H = box.GetHeight();
  // The depth is the section's larger side when the beam bends about its
  // strong axis, the smaller one otherwise.
  if (const IConcreteSectionBeam* beam = GetCurrentBeam();
      beam && beam->IsBendingAboutStrongAxis() != (H >= B))
    std::swap(B, H);
  double minimum, spacing;
  if (!IsPillar()) {
    // cm^2 per metre, at least 3
    minimum = std::max(0.1 * (1 + 0.15 * H / B) * (B / u * 100), 3.0) / 10000 * u;
    spacing = std::min(u / 3, 0.8 * H);
  } else {
    const int phi = GetFirstBarDiameter();
    // Pillar stirrups are a quarter of the main bar but at least 6 mm, spaced 15 bar diameters but
    // at most 0.25 m. Bars of 16 mm give 6 mm stirrups every 0.24 m, and the minimum is the area
    // of their two legs.
    const double stirrup = std::max(6.0, phi / 4.0);
    spacing = std::min(0.25 * u, 15.0 * phi / 1000 * u);
    minimum = 2 * (BarArea(stirrup) * u * u) * (u / spacing) / (u * u);
  }
  const double tau1 = std::fabs(V1) / (0.9 * H * e1);
  const double tau2 = std::fabs(V2) / (0.9 * B * e2);
  const double tauC0 = g_subject->concrete->GetAllowableStress(1) * su;
  const double tauC1 = g_subject->concrete->GetAllowableStress(2) * su;
  // Above the upper stress limit stirrups cannot help: the section itself is too small. The two
  // output values are left unwritten, so a caller must look at the result first.
  if (tau1 > tauC1 || tau2 > tauC1) {
    PrintMessage("\tSuperato TauC1: sezione non predimensionabile a taglio\r\n");
    return 0;
  }
  const double sigmaS = g_subject->steel->GetAllowableStress();
  // Below the lower limit tauC0 the concrete carries the shear and the minimum is enough; from
  // there on the steel takes the whole force, not just the excess. The larger need of the two
  // directions is returned.
  auto need = [&](double tau, double V, double e) {
    return tau >= tauC0 ? (std::fabs(V) / u) / (sigmaS * 0.9 * e * su) : minimum;
  };
  *areaPerLength = std::max(need(tau1, V1, e1), need(tau2, V2, e2));
  *maxSpacing = spacing;
  return 1;
}

// ------------------------------------------------------ rectangle helpers

void TPredimHelper::Setup(TPredimSubject* subject, TConcretePredim* predim, double compressionBars,
                          double tensionBars, int barDiameter, int tensionFace)
{
  m_subject = subject;
  m_predim = predim;
  m_yc = compressionBars;
  m_yt = tensionBars;
  m_diameter = barDiameter;
  m_face = tensionFace;
  As = AsPrime = minimum = 0;
  // Must come after m_face is set, since the face decides which dimension is the depth.
  TakeDimensions();
}

void TPredimHelper::TakeDimensions()
{
  TRegion* region = m_subject->section->GetRegion();
  m_h = region->GetDimension(0);
  m_b = region->GetDimension(1);
  if (region->GetTypeCode() == REGION_CIRCULAR_SOLID) {
    // A circle is replaced by the square whose diagonal is its first dimension: 0.6 gives sides of
    // 0.424.
    m_h = m_b = m_h * std::sqrt(2.0) / 2;
  } else if (m_face == 2 || m_face == 3) {
    std::swap(m_h, m_b);
  }
}

void TPredimHelper::SetEdges()
{
  // Across the bending axis the edges lie at -h/2 and +h/2; the tension
  // edge is on the side of the tension face.
  const bool negativeTension = m_face == 1 || m_face == 3;
  // Faces 1 and 3, bottom and left, lie on the negative side of their axis. The edges assume
  // coordinates measured from mid-depth.
  m_tensionEdge = negativeTension ? -m_h / 2 : m_h / 2;
  m_compressionEdge = -m_tensionEdge;
}

void TPredimHelper::SetMinimum()
{
  minimum = 0;
  if (m_predim && (m_predim->flags & TConcretePredim::MINIMUM_STEEL)) {
    // Smooth bars need 0.25 % of the concrete area, others 0.15 %: an area of 0.15 m2 asks for
    // 3.75 or 2.25 cm2. Without the MINIMUM_STEEL flag the minimum stays 0.
    const double area = m_subject->section->GetRegion()->GetPropertyBlock()[4];
    minimum = area * (m_subject->steel->IsSmoothBar() ? 0.0025 : 0.0015);
  }
}

int TPredimHelper::CheckMaximum() const
{
  // The ceiling is one row of 30 mm bars set side by side along the larger dimension. For 0.5 m
  // that is 16 + 1 = 17 bars, about 120 cm2; a result at or above it counts as failure.
  const double bar = 0.03 * LengthUnit();
  const double largest = (std::floor(std::max(m_b, m_h) / bar) + 1) * kPi * bar * bar / 4;
  return std::fabs(As) < largest && std::fabs(AsPrime) < largest ? 1 : 0;
}

void TPredimRectHelper::Prepare()
{
  n = m_subject->steel->GetN();
  // Kept divided by n, as a stress on the concrete scale; the formulas multiply by n again to get
  // the steel stress.
  sigmaS = m_subject->allowableSteel / n;
  sigmaC = m_subject->allowableConcrete;
  SetEdges();
  As = AsPrime = 0;
  SetMinimum();
}

int TPredimRectHelper::SinglyReinforced()
{
  const double ss = sigmaS * n; // the bars' allowable stress
  const double Ms = std::fabs(m_M + m_N * m_yt);
  const double dp = std::fabs(m_compressionEdge - m_yt);
  // The cubic is the balance of moments about the tension bars, with these at their allowable
  // stress and the concrete stress following from the neutral axis x. Its value at 0 is k times
  // dp, so a moment of zero about the bars finds no root and is refused.
  const double k = 6 * n * Ms / (m_b * ss);
  auto f = [&](double x) { return x * x * x - 3 * dp * x * x - k * x + k * dp; };
  // f(0) > 0 > f(d'): one root between the compression edge and the bars.
  double lo = 0, hi = dp;
  if (!(f(lo) > 0 && f(hi) < 0))
    return 0;
  for (int i = 0; i < 200 && hi - lo > 1e-15 * dp; ++i) {
    const double mid = (lo + hi) / 2;
    (f(mid) > 0 ? lo : hi) = mid;
  }
  const double x = (lo + hi) / 2;
  // Force of the concrete triangle at that neutral axis. Axial tension adds to the bars' share and
  // compression relieves them; if compression outweighs the rest, the area turns negative and the
  // method fails.
  const double compression = x * x * m_b * ss / (2 * n * (dp - x));
  As = m_N == 0 ? compression / ss : (m_N + compression) / ss;
  AsPrime = 0;
  if (As < 0) {
    As = AsPrime = 0;
    return 0;
  }
  As = std::max(As, minimum);
  return CheckMaximum();
}

int TPredimRectHelper::Solve(double N, double M)
{
  m_N = N;
  m_M = M;
  Prepare();
  const double ss = sigmaS * n;
  const double sc = sigmaC;
  const double dc = std::fabs(m_tensionEdge - m_yc); // tension edge to compression bars
  const double c = std::fabs(m_tensionEdge - m_yt);  // tension edge to tension bars
  const double x0 = n * sc * dc / (n * sc + ss);
  const double A0 = m_b * x0 * x0 / (2 * n * (dc - x0));
  balancedMoment = sc * (x0 * m_b * x0 * x0 / 3 + n * A0 * (dc - x0) * (dc - x0)) / x0;
  if (N == 0) {
    if (std::fabs(M) < balancedMoment)
      return SinglyReinforced();
    const double extra = (std::fabs(M) - balancedMoment) / (ss * (dc - c));
    As = std::max(A0 + extra, minimum);
    // Both rows must add the same force, but the compression bars lie nearer the neutral axis and
    // work at a lower stress, so their area grows by the ratio of the distances.
    AsPrime = (dc - x0) * extra / (x0 - c);
    return CheckMaximum();
  }
  // Both bar rows at the balanced stresses: sc at the compression edge,
  // ss at the tension bars.
  const double dp = std::fabs(m_compressionEdge - m_yt); // depth of the tension bars
  const double cp = std::fabs(m_compressionEdge - m_yc); // depth of the compression bars
  // Stresses run linearly from sc at the edge to ss / n at the tension bars. With n = 15, sc = 10
  // and ss = 150 the neutral axis lies at 10 / (10 + 10), half the depth dp.
  const double x = sc * dp / (ss / n + sc);
  const double Cc = -m_b * sc * x / 2; // at depth x / 3
  const double sigmaCompressionBars = -sc + (ss / n + sc) * cp / dp;
  const double Mh = std::fabs(M);
  // Moments about the tension and the compression bars, sagging positive,
  // N pulling at mid-depth.
  const double aboutTension = Mh + N * (m_h / 2 - dp);
  const double aboutCompression = Mh + N * (m_h / 2 - cp);
  const double Fc = (aboutTension - Cc * (x / 3 - dp)) / (cp - dp);
  const double Ft = (aboutCompression - Cc * (x / 3 - cp)) / (dp - cp);
  // Compression counts as negative in both force and stress, so compressed bars get a positive
  // area. The stress is on the concrete scale and needs the factor n.
  AsPrime = Fc / (n * sigmaCompressionBars);
  As = Ft / ss;
  // A negative area means that the two rows cannot both work at these stresses; one row of tension
  // bars is tried instead.
  if (As < 0 || AsPrime < 0) {
    As = AsPrime = 0;
    return SinglyReinforced();
  }
  As = std::max(As, minimum);
  return CheckMaximum();
}

void TPredimRectHelper_SL::Prepare()
{
  const double su = GetBaseUnitInverse(kStressUnit);
  fyd = m_subject->steel->GetFyd() * su;
  fcd = m_subject->concrete->GetFcd(nullptr) * su;
  // The limit on x / d falls from 0.45 to 0.35 for concrete above 35. The strength is compared as
  // the material returns it, without the unit factor applied to fcd.
  limitRatio = m_subject->concrete->GetFck() <= 35 ? 0.45 : 0.35;
  SetEdges();
  flangeThickness = webWidth = 0;
  TRegion* region = m_subject->section->GetRegion();
  const int type = region->GetTypeCode();
  T2DRect box;
  // Only T and L shapes bent about the horizontal axis get flange data; a web width left at 0
  // tells Solve to use the rectangle. This must follow SetEdges, whose edges at half the depth are
  // replaced by those of the outline's box.
  if ((type == REGION_SIMPLE_T || type == REGION_RECT_L_LEFT || type == REGION_RECT_L_RIGHT) &&
      (m_face == 0 || m_face == 1) && OutlineBox(*m_subject, box)) {
    flangeThickness = region->GetDimension(2);
    webWidth = region->GetDimension(3);
    m_tensionEdge = m_face == 1 ? box.y1 : box.y2;
    m_compressionEdge = m_face == 1 ? box.y2 : box.y1;
    m_h = box.GetHeight();
  }
  As = AsPrime = 0;
  SetMinimum();
}

void TPredimRectHelper_SL::RectangleRule(double N, double Ms, double b, double d, double cp)
{
  const double k = 0.85 * fcd * kAlpha * b;
  const double delta = (k * d) * (k * d) - 4 * k * kBeta * Ms;
  double x = -1;
  if (delta >= 0)
    x = (k * d - std::sqrt(delta)) / (2 * k * kBeta);
  // The smaller root of the moment balance is the neutral axis. With k = d = 1 and a limit of
  // 0.45, Ms = 0.3 gives x = 0.351 and tension bars suffice. A negative delta means that no depth
  // of the block can carry the moment.
  if (delta >= 0 && x / d <= limitRatio) {
    neutralAxis = x;
    As = (N + k * x) / fyd;
    AsPrime = 0;
  } else {
    // The neutral axis is held at the limit and compression bars at fyd take the rest. With the
    // same numbers and Ms = 0.4, x would be 0.507; held at 0.45 the block carries 0.366 and the
    // bars the other 0.034.
    const double xi = limitRatio;
    neutralAxis = xi * d;
    AsPrime = (Ms - k * xi * d * d * (1 - kBeta * xi)) / (fyd * (d - cp));
    As = (N + k * xi * d) / fyd + AsPrime;
  }
}

// The flange overhang carries F at mid-thickness; the web block r x at
// alpha x / 2. A neutral axis inside the flange makes it a rectangle of the
// flange's width.
void TPredimRectHelper_SL::FlangedRule(double M, double d, double cp)
{
  const double hf = flangeThickness, bw = webWidth;
  const double F = 0.85 * fcd * (m_b - bw) * hf;
  const double r = 0.85 * fcd * kAlpha * bw;
  // Discriminant of the moment balance about the tension bars after the overhang's share has been
  // taken off; x then follows from the web block alone.
  const double A = (r * d) * (r * d) + 2 * r * kAlpha * ((d - hf / 2) * F - M);
  const double x = A >= 0 ? (r * d - std::sqrt(A)) / (r * kAlpha) : -1;
  if (A >= 0 && x <= hf) {
    RectangleRule(0, M, m_b, d, cp);
  } else if (A >= 0 && x / d < limitRatio) {
    neutralAxis = x;
    As = (F + r * x) / fyd;
    AsPrime = 0;
  } else {
    const double xi = limitRatio;
    neutralAxis = xi * d;
    AsPrime = (M - (d - hf / 2) * F - r * xi * d * d * (1 - kAlpha * xi / 2)) / (fyd * (d - cp));
    As = (F + r * xi * d) / fyd + AsPrime;
  }
}

int TPredimRectHelper_SL::Solve(double N, double M)
{
  m_N = N;
  m_M = M;
  Prepare();
  const double c = std::fabs(m_tensionEdge - m_yt);
  const double cp = std::fabs(m_yc - m_compressionEdge);
  const double d = m_h - c;
  // The moment about the tension bars: with N it is not M alone.
  const double Ms = std::fabs(M + N * m_yt);
  if (webWidth <= 0)
    RectangleRule(N, Ms, m_b, d, cp);
  else if (M >= 0)
    FlangedRule(M, d, cp);
  else
    RectangleRule(N, Ms, webWidth, d, cp); // the web alone in compression
  const double u = LengthUnit();
  // Slightly negative areas, down to 0.1 cm2, pass as rounding. Beyond that the load asks for no
  // such steel and the formulas do not apply.
  if (As < -1e-5 * u * u || AsPrime < -1e-5 * u * u) {
    As = minimum;
    return 0;
  }
  As = std::max(As, minimum);
  return CheckMaximum();
}

// --------------------------------------------------------- bar search

int SearchBars(TPredimSubject& subject, const TConcretePredim& predim, bool spacingLimit,
               const std::function<double(const TRodArray&)>& ratio, TBarSearchResult& out)
{
  const double u = LengthUnit();
  const int phi = predim.GetFirstBarDiameter();
  const double bar = phi / 1000.0 * u;
  const double largestSpacing = 0.3 * u;
  const bool circle = RegionType(subject) == REGION_CIRCULAR_SOLID;
  // The rows are read as an array from row 0 on, so their lines must have been built before the
  // search starts.
  const TPredimRow* rows = &TConcretePredim::GetRow(0);
  int iMax, jMax, i0, j0;
  double radius = 0;
  T2DPoint centre;
  if (circle) {
    T2DRect box;
    OutlineBox(subject, box);
    centre = box.GetCenter();
    radius = rows[0].line.start.x - centre.x;
    const double P = 2 * kPi * radius;
    iMax = std::max(0, static_cast<int>(P / (2 * bar)) - 1);
    jMax = 0;
    // i counts the bars beyond the first two, and the search starts from at least four bars if
    // they fit. A radius of 0.26 gives a first value of 2 and so four bars.
    i0 = P / 2 > largestSpacing ? static_cast<int>(P / largestSpacing / 2) : 0;
    if (i0 < 3 || !spacingLimit)
      i0 = 2;
    i0 = std::min(i0, iMax);
    j0 = 0;
  } else {
    const double L1 = rows[ROW_RIGHT].line.vector.y;  // side 1: right
    const double L0 = rows[ROW_BOTTOM].line.vector.x; // side 0: bottom
    // The limit keeps bar centres at least two diameters apart. A side of 0.42 with 20 mm bars has
    // room for 10 gaps, hence 9 bars between the corners.
    iMax = std::max(0, static_cast<int>(L1 / (2 * bar)) - 1);
    jMax = std::max(0, static_cast<int>(L0 / (2 * bar)) - 1);
    // Enough bars to keep the gaps within 0.3 m: a side of 0.42 starts with one, leaving two gaps
    // of 0.21. Too short a side overrides this.
    i0 = spacingLimit && L1 > largestSpacing ? static_cast<int>(L1 / largestSpacing) : 0;
    j0 = spacingLimit && L0 > largestSpacing ? static_cast<int>(L0 / largestSpacing) : 0;
    i0 = std::min(i0, iMax);
    j0 = std::min(j0, jMax);
  }
  auto makeBar = [phi](double x, double y) {
    SRodPosition r;
    r.x = x;
    r.y = y;
    r.d = phi;
    return r;
  };
  // The bar lines as one counter-clockwise rectangle: sides 0 bottom, 1
  // right, 2 top, 3 left.
  TExArrayPolygon2D lines;
  if (!circle) {
    // The rectangle takes its width from the bottom line and its height from the bottom and top
    // lines; other lines play no part in its shape.
    const T2DSegment& bottom = rows[ROW_BOTTOM].line;
    const double xl = bottom.start.x, xr = bottom.start.x + bottom.vector.x;
    const double yb = bottom.start.y, yt = rows[ROW_TOP].line.start.y;
    auto contour = std::make_unique<TExPolygon2D>();
    for (const T2DPoint& p : {T2DPoint(xl, yb), T2DPoint(xr, yb), T2DPoint(xr, yt), T2DPoint(xl, yt)})
      contour->Add(TEx2DPoint(p, 0.0));
    lines.Add(std::move(contour));
  }
  auto trial = [&](int i, int j) {
    TRodArray bars;
    if (circle) {
      const int count = 2 + i;
      for (int k = 0; k < count; ++k) {
        const double a = 2 * kPi * k / count;
        bars.push_back(makeBar(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
      }
    } else {
      const T2DSegment& bottom = rows[ROW_BOTTOM].line;
      const T2DSegment& top = rows[ROW_TOP].line;
      const double xl = bottom.start.x, xr = bottom.start.x + bottom.vector.x;
      const double yb = bottom.start.y, yt = top.start.y;
      for (const T2DPoint& p : {T2DPoint(xl, yt), T2DPoint(xr, yt), T2DPoint(xl, yb), T2DPoint(xr, yb)})
        bars.push_back(makeBar(p.x, p.y));
      // The bars between the corners divide each side of the bar-line
      // rectangle evenly; the lines already hold the bars' centres.
      auto between = [&](int side, int count) {
        if (count <= 0)
          return;
        TRodGroupArray groups;
        SRodGroup group;
        group.Set(count, phi, 0.0, 0);
        groups.SetAtGrow(0, group);
        TRodPositionSet placed;
        PlaceSectionBars(groups, lines, side, 0, 0, placed);
        bars.insert(bars.end(), placed.positions.begin(), placed.positions.end());
      };
      // i bars go on both the right and left sides and j on both the top and bottom, so the layout
      // stays symmetrical.
      between(1, i);
      between(3, i);
      between(2, j);
      between(0, j);
    }
    // Counted here but cleared in Bending, so direct calls of SearchBars add up.
    ++g_trials;
    return ratio(bars);
  };
  int i = i0, j = j0;
  double r = trial(i, j);
  while (r < 1) {
    if (i >= iMax && j >= jMax)
      return 0;
    // Both ways of adding bars are tried and the one with the higher ratio is kept. Steps are not
    // taken back, so the result is a sufficient layout but not necessarily the smallest.
    const double ri = i < iMax ? trial(i + 1, j) : 0;
    const double rj = j < jMax ? trial(i, j + 1) : 0;
    if (rj >= ri) {
      ++j;
      r = rj;
    } else {
      ++i;
      r = ri;
    }
  }
  const double a = BarArea(phi) * u * u;
  // One step adds a single bar to a circle but a pair to a rectangle. With 16 mm bars, i = 1 and j
  // = 2, a rectangle reports 8.04, 4.02 and 8.04 cm2.
  const int k = circle ? 1 : 2;
  out.corner = (circle ? 2 : 4) * a;
  out.dirXX = k * i * a;
  out.dirMinus = k * j * a;
  out.i = i;
  out.j = j;
  return 1;
}
