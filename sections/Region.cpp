/*
 * Holds what the section shapes have in common: six dimensions, an outline of contours, a
 * composition that repeats the shape, and the properties computed from them. SetDimensions checks
 * the numbers and calls the shape's BuildOutline; SetOutline stores contours, has the composition
 * copies added and computes the properties, then the torsion. Loading either rebuilds from the
 * dimensions or keeps the stored contours, depending on a static switch. m_outlineStale forces the
 * next build and m_composed stops copies from being added twice, so both must change together with
 * the outline. A separate table supplies type names and dimension captions.
 */
#include "sections/Region.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "foundation/ClassManager.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/RegionCutting.h"
#include "foundation/Units.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

IMPLEMENT_SERIAL(TRegion, TParameter, 1)

int TRegion::s_centreOnCentroid = 1;
int TRegion::s_alignToPrincipalAxes = 1;
// Raised by SerializeRebuilding for the length of one call; LoadRead uses it to choose between
// rebuilding and keeping the contours.
int TRegion::s_rebuildOnLoad = 0;
int TRegion::s_circleSegments = 24;
double TRegion::s_axisLabelSize = 12.0;
int TRegion::s_dimensionDecimals = -1;
double TRegion::s_defaultDimensionTextHeight = 2.5;

namespace {

// Both versions are compared with a strict greater-than, so a file of exactly this version is read
// as one without the extra field.
constexpr int kVersionContourFlag = 0x010600;
constexpr int kVersionComposition = 0x06071F;

void CheckFinite(double v)
{
  // A NaN makes ordered comparisons false, so a range check such as d1 < 0 would let it through.
  if (!std::isfinite(v))
    throw CArchiveException(CArchiveException::badData, "a region holds a value that is not a number");
}

// The caller gives the smallest size one element can have in the file, and the count is checked
// before memory is reserved for it.
std::int32_t ReadCountOf(CArchive& ar, size_t minBytesEach)
{
  std::int32_t n;
  ar >> n;
  ar.CheckCount(n, minBytesEach);
  return n;
}

// Mirror across the horizontal line y = c (horizontal true) or the
// vertical line x = c; the copy runs the other way so its area keeps its sign.
std::unique_ptr<TPolygon2D> Mirrored(const TPolygon2D& src, bool horizontal, double c, bool reverse)
{
  auto copy = std::make_unique<TPolygon2D>();
  copy->m_solid = src.m_solid;
  for (const T2DPoint& p : src)
    copy->Add(horizontal ? T2DPoint(p.x, 2 * c - p.y) : T2DPoint(2 * c - p.x, p.y));
  // One mirroring turns the running direction round. Two in a row restore it, so a half turn is
  // made without reversal.
  if (reverse)
    ReversePolygon(*copy);
  return copy;
}

} // namespace

TRegion::TRegion() = default;
TRegion::~TRegion() = default;

// ------------------------------------------------------------- parameters

int TRegion::GetParameterNames(std::vector<std::string>& names)
{
  names.clear();
  const auto slots = ParameterSlots();
  for (const auto& s : slots)
    names.emplace_back(s.name);
  return slots.empty() ? 0 : 1;
}

// An unknown name returns 0 and leaves value and flag as they were.
int TRegion::GetParameterValue(const std::string& name, double& value, int& flag)
{
  for (const auto& s : ParameterSlots())
    if (name == s.name) {
      value = m_p[s.index];
      flag = 0;
      return 1;
    }
  return 0;
}

int TRegion::SetParameterValue(const std::string& name, double value, int)
{
  for (const auto& s : ParameterSlots())
    if (name == s.name) {
      m_p[s.index] = value;
      return 1;
    }
  return 0;
}

std::string TRegion::NameFromList(const char* const (&names)[6], int index)
{
  if (index < 0 || index > 5)
    throw std::invalid_argument("dimension index out of range");
  return names[index];
}

std::string TRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B", "T1", "T2", "T3", "L"};
  return NameFromList(names, index);
}

// -------------------------------------------------------------- accessors

TPolygonArray* TRegion::GetOutline()
{
  // A region with no shape of its own keeps the outline it was given.
  if (!m_outline || m_outlineStale)
    BuildOutline();
  return m_outline.get();
}

TPolygonArray* TRegion::GetPolygonArray()
{
  // Gives what is held, without building: it may be null or still lack a changed composition. The
  // region keeps ownership.
  return m_outline.get();
}

double TRegion::GetDimension(int index) const
{
  if (index < 0 || index > 5)
    return DBL_MAX;
  return m_p[index];
}

const T2DPoint& TRegion::GetOutlineVertex(int i, int j) const
{
  if (!m_outline || i < 0 || i >= static_cast<int>(m_outline->size()) || !(*m_outline)[i])
    throw std::invalid_argument("outline contour index out of range");
  return (*(*m_outline)[i])[j];
}

T2DPoint TRegion::GetScaledVertex(int i, int j) const
{
  return ScaleVector2D(GetDisplayUnitFactor(uqLength), GetOutlineVertex(i, j));
}

int TRegion::GetDimensionArray(double* values, int size) const
{
  if (size < 6)
    return 0;
  std::copy(m_p, m_p + 6, values);
  return 1;
}

int TRegion::SetComposition(int type, double d1, double d2)
{
  // The outline is built again on the next SetDimensions, even with the
  // same dimensions, or on the next GetOutline.
  m_outlineStale = true;
  // Written as !(d1 >= 0) so that NaN is refused too.
  if (type < 0 || type > 12 || !(d1 >= 0) || !(d2 >= 0) || !std::isfinite(d1) || !std::isfinite(d2)) {
    // A refused call still drops the earlier composition, and the stale mark set above makes the
    // next build a single shape.
    m_composition = 0;
    return 0;
  }
  m_composition = type;
  m_d1 = d1;
  m_d2 = d2;
  return 1;
}

T2DPoint TRegion::GetReferencePoint() const
{
  return {m_props[TSectionProps::RefX], m_props[TSectionProps::RefY]};
}

// Undoes the turn to the principal axes, then the shift of origin. With Angle at a quarter turn
// and the reference point (10, 20), local (5, 0) becomes (10, 25).
T2DPoint TRegion::ToConstruction(const T2DPoint& local) const
{
  const double a = m_props[TSectionProps::Angle];
  const double c = std::cos(a), s = std::sin(a);
  return {local.x * c - local.y * s + m_props[TSectionProps::RefX],
          local.x * s + local.y * c + m_props[TSectionProps::RefY]};
}

int TRegion::IsPointInside(const T2DPoint& point)
{
  if (!m_outline || m_outline->empty() || !(*m_outline)[0])
    return 0;
  return PointInRegion(*m_outline, point) ? 1 : 0;
}

int TRegion::GetLocalThickness(const T2DPoint&, double& t1, double& t2, T2DPoint& direction)
{
  t1 = t2 = 0;
  direction = {0, 0};
  return 0;
}

int TRegion::GetShearData(int, const T2DPoint&, double&, double&, T2DPoint&)
{
  return 0;
}

std::string TRegion::GetTypeName() const
{
  return TRegionNames::Instance().GetTypeName(GetTypeCode());
}

std::string TRegion::GetDimensionCaption(int index) const
{
  return TRegionNames::Instance().GetCaption(GetTypeCode(), index);
}

// ------------------------------------------------------------- validity

bool TRegion::BaseValid(double p1, double p2, double p3, double p4, double p5, double p6)
{
  for (double v : {p1, p2, p3, p4, p5, p6})
    if (!std::isfinite(v))
      return false;
  // The depth must be positive. The others may be zero, because shapes with fewer dimensions leave
  // some places unused.
  return p1 > 0 && p2 >= 0 && p3 >= 0 && p4 >= 0 && p5 >= 0 && p6 >= 0;
}

int TRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  return BaseValid(p1, p2, p3, p4, p5, p6) ? 1 : 0;
}

int TRegion::SetDimensions(double p1, double p2, double p3, double p4, double p5, double p6)
{
  const double v[6] = {p1, p2, p3, p4, p5, p6};
  // Same numbers and a current outline leave nothing to do. A changed composition sets the stale
  // mark and so gets past this.
  if (!m_outlineStale && std::equal(v, v + 6, m_p))
    return 1;
  // Checked before the copy, so refused numbers leave the dimensions and the outline as they were.
  if (!IsValid(p1, p2, p3, p4, p5, p6))
    return 0;
  std::copy(v, v + 6, m_p);
  return BuildOutline() ? 1 : 0;
}

// ----------------------------------------------------------- properties

TPolygonArray* TRegion::SetOutline(TPolygonArray contours)
{
  m_outline = std::make_unique<TPolygonArray>(std::move(contours));
  // New contours hold the shape once; ComputeProperties adds the copies.
  m_composed = false;
  m_outlineStale = false;
  ComputeProperties();
  // Must follow ComputeProperties, which resets all of m_props, the torsion constant included.
  ComputeTorsionConstant();
  return m_outline.get();
}

void TRegion::AddCompositionCopies()
{
  TPolygonArray& out = *m_outline;
  T2DRect box;
  GetPolygonsBounds(box, out);
  // Fixed before copies are appended, so that the loops do not copy the copies.
  const size_t n = out.size();
  const int t = m_composition;
  if (t >= 1 && t <= 4) {
    const bool horizontal = t <= 2;
    // The mirror line lies half the gap outside the box. With y2 = 200 and a gap of 10 it is y =
    // 205, and the copy starts at 210. Types 1 to 4 put the copy above, below, left and right.
    const double c = t == 1 ? box.y2 + m_d1 / 2 : t == 2 ? box.y1 - m_d1 / 2 : t == 3 ? box.x1 - m_d1 / 2
                                                                                      : box.x2 + m_d1 / 2;
    for (size_t i = 0; i < n; ++i)
      if (out[i])
        out.push_back(Mirrored(*out[i], horizontal, c, true));
    return;
  }
  // Types 5 to 8 and 9 to 12 use the same four corners: 7 and 11 both give k = 2, right top.
  const int k = (t - 5) % 4; // 0: left top, 1: left bottom, 2: right top, 3: right bottom
  const double cx = k < 2 ? box.x1 - m_d2 / 2 : box.x2 + m_d2 / 2;
  const double cy = (k % 2 == 0) ? box.y2 + m_d1 / 2 : box.y1 - m_d1 / 2;
  if (t <= 8) {
    for (size_t i = 0; i < n; ++i)
      if (out[i])
        out.push_back(Mirrored(*out[i], true, cy, true));
    const size_t n2 = out.size();
    // n2 covers the shape and its first copy, so this step leaves the shape four times, which is
    // why the torsion factor is 4.
    for (size_t i = 0; i < n2; ++i)
      if (out[i])
        out.push_back(Mirrored(*out[i], false, cx, true));
    return;
  }
  for (size_t i = 0; i < n; ++i)
    if (out[i]) {
      // Two mirrorings make a half turn about (cx, cy), which leaves the shape twice, with its
      // running direction unchanged.
      auto turned = Mirrored(*out[i], true, cy, false);
      out.push_back(Mirrored(*turned, false, cx, false));
    }
}

int TRegion::ComputeProperties()
{
  m_props = TSectionProps();
  if (!m_outline || m_outline->empty())
    return 0;
  // Without m_composed, computing again on the same outline would append the copies once more.
  if (m_composition >= 1 && m_composition <= 12 && !m_composed) {
    AddCompositionCopies();
    m_composed = true;
  }
  return PolygonsSectionProperties(*m_outline, m_props, s_centreOnCentroid != 0, s_alignToPrincipalAxes != 0);
}

int TRegion::ScaleTorsionConstant()
{
  if (m_composition == 0)
    return 0;
  m_props[TSectionProps::Torsion] *= (m_composition >= 5 && m_composition <= 8) ? 4 : 2;
  return 1;
}

// ------------------------------------------------------------ cut data

int TRegion::GetCutData(int axis, const T2DPoint& point, const T2DPoint& direction, double& moment,
                        double& chord)
{
  moment = chord = 0;
  // Hollow or composed outlines are not cut: the answer is a zero moment and chord, with a return
  // of 1.
  if (!m_outline || m_outline->size() != 1 || !(*m_outline)[0])
    return 1;
  TPolygonArray pieces;
  T2DPointArray crossings;
  if (!CutRegionByLine(T2DSegment{point, direction}, *m_outline, pieces, crossings))
    return 0;
  // A line that only touches the region cuts nothing off.
  if (crossings.GetSize() < 2)
    return 0;
  chord = (crossings[1] - crossings[0]).Length();
  for (const auto& piece : pieces) {
    if (!piece)
      continue;
    const int m = piece->GetSize();
    for (int i = 0; i < m; ++i) {
      const T2DPoint& a = (*piece)[i];
      const T2DPoint& b = (*piece)[(i + 1) % m];
      // Each edge forms a triangle with the origin: e is its signed area and (a.y + b.y) / 3 the
      // height of its centroid. For a rectangle 2 wide and 1 high with a corner at the origin, the
      // edges give 1/3 + 2/3 = 1, which is its area 2 times 0.5.
      const double e = (a.x * b.y - b.x * a.y) / 2;
      moment += axis == 1 ? e * (a.x + b.x) / 3 : e * (a.y + b.y) / 3;
    }
  }
  return 1;
}

// --------------------------------------------------------------- clone

void TRegion::CopyInto(TRegion& target) const
{
  std::copy(m_p, m_p + 6, target.m_p);
  target.m_composition = m_composition;
  target.m_d1 = m_d1;
  target.m_d2 = m_d2;
  target.m_props = m_props;
  // The flags travel with the outline; a copy that lost m_composed would add its copies again at
  // the next computation.
  target.m_composed = m_composed;
  target.m_outlineStale = m_outlineStale;
  target.m_outline.reset();
  if (m_outline) {
    target.m_outline = std::make_unique<TPolygonArray>();
    for (const auto& c : *m_outline)
      target.m_outline->push_back(c ? std::make_unique<TPolygon2D>(*c) : nullptr);
  }
  target.m_contourSet.Assign(m_contourSet);
}

std::unique_ptr<TRegion> TRegion::Clone() const
{
  // Makes an object of the actual class through its runtime class, so a concrete shape needs its
  // serial macros and a default constructor.
  std::unique_ptr<CObject> object(GetRuntimeClass()->CreateObject());
  auto* region = dynamic_cast<TRegion*>(object.get());
  if (!region)
    return nullptr;
  // Released only after the cast has succeeded; until then object frees it.
  object.release();
  std::unique_ptr<TRegion> copy(region);
  CopyInto(*copy);
  return copy;
}

// ----------------------------------------------------------- file form

void TRegion::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    const auto n = m_outline ? m_outline->size() : 0;
    ar << static_cast<std::int32_t>(n);
    for (size_t i = 0; i < n; ++i) {
      const TPolygon2D* c = (*m_outline)[i].get();
      // A null contour is written as one with no points and reads back as an empty polygon, not as
      // null.
      ar << static_cast<std::int32_t>(c ? c->GetSize() : 0);
      if (c)
        for (const T2DPoint& p : *c)
          ar << p.x << p.y;
      ar << static_cast<std::int32_t>(c ? c->m_solid : 1);
    }
    for (double v : m_p)
      ar << v;
    ar << static_cast<std::int32_t>(m_composition) << m_d1 << m_d2;
    return;
  }
  // Everything is read before anything is replaced, so that a damaged file
  // leaves the region as it was.
  const int version = GetClassFileVersion(kGeometryManagerNumber);
  const bool withFlags = version > kVersionContourFlag;
  TPolygonArray contours;
  // The least a contour takes is its own 4-byte point count; a point takes 16 bytes, two doubles.
  const std::int32_t n = ReadCountOf(ar, 4);
  for (std::int32_t i = 0; i < n; ++i) {
    auto c = std::make_unique<TPolygon2D>();
    const std::int32_t m = ReadCountOf(ar, 16);
    c->Reserve(m);
    for (std::int32_t j = 0; j < m; ++j) {
      T2DPoint p;
      ar >> p.x >> p.y;
      CheckFinite(p.x);
      CheckFinite(p.y);
      c->Add(p);
    }
    if (withFlags) {
      std::int32_t flag;
      ar >> flag;
      c->m_solid = flag ? 1 : 0;
    }
    contours.push_back(std::move(c));
  }
  double p[6];
  for (double& v : p) {
    ar >> v;
    CheckFinite(v);
  }
  // Older files hold no composition, so the region keeps its current one.
  std::int32_t composition = m_composition;
  double d1 = m_d1, d2 = m_d2;
  if (version > kVersionComposition) {
    ar >> composition >> d1 >> d2;
    CheckFinite(d1);
    CheckFinite(d2);
    if (composition < 0 || composition > 12 || d1 < 0 || d2 < 0)
      throw CArchiveException(CArchiveException::badData, "a region holds an unknown composition");
  }
  LoadRead(std::move(contours), p, composition, d1, d2);
}

void TRegion::LoadRead(TPolygonArray contours, const double* p, int composition, double d1, double d2)
{
  if (s_rebuildOnLoad) {
    // The dimensions must describe a shape: the stored contours are dropped.
    if (!IsValid(p[0], p[1], p[2], p[3], p[4], p[5]))
      throw CArchiveException(CArchiveException::badData, "a region holds dimensions of no valid shape");
    std::copy(p, p + 6, m_p);
    m_composition = composition;
    m_d1 = d1;
    m_d2 = d2;
    m_outline.reset();
    BuildOutline();
    return;
  }
  // May throw, so it runs before the first member changes.
  CleanLoadedContours(contours);
  std::copy(p, p + 6, m_p);
  m_composition = composition;
  m_d1 = d1;
  m_d2 = d2;
  m_outline = std::make_unique<TPolygonArray>(std::move(contours));
  // What was written already holds the copies of its composition.
  m_composed = m_composition != 0;
  m_outlineStale = false;
  ComputeProperties();
  ComputeTorsionConstant();
}

void TRegion::SerializeRebuilding(CArchive& ar)
{
  // The switch is static, so it is put back on both the normal and the throwing path; otherwise
  // later loads of other regions would rebuild too.
  const int previous = s_rebuildOnLoad;
  s_rebuildOnLoad = 1;
  try {
    // The class name is needed: a virtual call would come back to this function in the classes
    // that use it.
    TRegion::Serialize(ar);
  } catch (...) {
    s_rebuildOnLoad = previous;
    throw;
  }
  s_rebuildOnLoad = previous;
}

// ---------------------------------------------------------- region names

TRegionNames& TRegionNames::Instance()
{
  static TRegionNames names;
  return names;
}

TRegionNames::TRegionNames()
{
  m_languages = {{"Italian", 0}, {"English", 1}};
  m_names.resize(2);
  m_captions.resize(2);
  static const char* const italian[] = {
      "Sezione non standard", "Sezione nulla", "Sezione Circolare", "Sezione Circolare cava",
      "Sezione Rettangolare", "Sezione Rettangolare Cava", "Sezione a C", "Sezione a T", "Sezione a L",
      "Sezione a C chiusa", "Sezione a Omega", "Sez. a Doppio T", "Sezione a T", "Sezione a Z",
      "Sezione a Stella", "Sezione generica", "Sezione trapezia solida", "Sezione trapezia vuota",
      "Sezione triangolare solida", "Sezione triangolare cava", "L-retta sinistra", "L-retta destra"};
  static const char* const english[] = {
      "Non standard", "Null", "Circular solid", "Circular hollow", "Rectangular solid", "Rectangular hollow",
      "Type C", "Type T", "Type L", "Lip Channel", "Top Hat Channel", "Type I", "Type T", "Type Z",
      "Cruciform", "User", "Trapezoid solid", "Trapezoid hollow", "Triangle solid", "Triangle hollow",
      "Left L-rect", "Right L-rect"};
  // Codes start at -1 and the arrays at 0, hence code + 1: code 5 reads entry 6, the C.
  for (int code = -1; code <= 20; ++code) {
    m_names[0][code] = italian[code + 1];
    m_names[1][code] = english[code + 1];
  }
  const std::vector<std::string> channel = {"Altezza totale", "Base", "Spessore ali", "Spessore anima",
                                            "Spessore alette", "Alette"};
  const std::vector<std::string> iShape = {"Altezza totale", "Base inferiore", "Spessore flangia inferiore",
                                           "Spessore flangia superiore", "Spessore anima", "Base superiore"};
  // Captions are placed by dimension index, so code 2 keeps an empty second place to put the
  // thickness at index 2.
  m_captions[0] = {
      {1, {"Diametro"}},
      {2, {"Diametro", "", "Spessore"}},
      {3, {"Altezza", "Base"}},
      {4, {"Altezza", "Base", "Spessore base", "Spessore altezza"}},
      {5, {"Altezza totale", "Base", "Spessore ali", "Spessore anima"}},
      {6, {"Altezza totale", "Larghezza ali", "Spessore ali", "Spessore anima"}},
      {7, {"Altezza totale", "Base", "Spessore base", "Spessore anima"}},
      {8, channel},
      {9, channel},
      {10, iShape},
      {11, {"Altezza totale", "Larghezza ali", "Spessore ali", "Spessore anima", "Spessore alette", "Alette"}},
      {12, iShape},
      {13, {"Altezza totale", "Larghezza totale", "Spessore verticale", "Spessore orizzontale"}},
  };
}

int TRegionNames::GetLanguageIndex(const std::string& name) const
{
  const auto it = m_languages.find(name);
  return it == m_languages.end() ? -1 : it->second;
}

std::string TRegionNames::GetTypeName(int code) const
{
  if (m_language < 0 || m_language >= static_cast<int>(m_names.size()))
    return {};
  const auto it = m_names[m_language].find(code);
  return it == m_names[m_language].end() ? std::string() : it->second;
}

std::string TRegionNames::GetCaption(int code, int index) const
{
  if (m_language < 0 || m_language >= static_cast<int>(m_captions.size()))
    return {};
  const auto it = m_captions[m_language].find(code);
  // Each code has its own number of captions: code 1 has one, so index 1 gives an empty string.
  if (it == m_captions[m_language].end() || index < 0 || index >= static_cast<int>(it->second.size()))
    return {};
  return it->second[index];
}
