// The Straus7 filter's export: the program's frame as a Straus7 text
// exchange file, every value in metres, kilograms, newtons and pascals.
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/Force.h"
#include "femodel/ModelFem.h"
#include "filters/FilterSt7.h"
#include "platform/core/TextEncoding.h"
#include "sections/Region.h"
#include "sections/Section.h"

namespace {

constexpr const char* kEol = "\r\n";
constexpr const char* kSeparator =
    "/ ______________________________________________________________________________";

// Written as the model holds them, times these give SI values.
struct SExportScale {
  // Each factor is the size of the model's base unit divided by the size of the SI unit. With
  // lengths held in millimetres the length factor is 0.001, so a coordinate of 2500 is written as
  // 2.5.
  double length, force, stress, area, inertia, density, acceleration;

  SExportScale()
  {
    const TAppUnitTables& tables = GetAppUnitTables();
    // The base unit's size over the SI unit's, both as the parser knows them.
    auto toSI = [&](int q, const char* si) {
      const double base = tables.base[size_t(q)].factor;
      const double unit = TUnitsType(si).factor;
      // A zero factor on either side gives 1.0, so the values go out unscaled instead of turning
      // into infinities or zeros.
      return base != 0.0 && unit != 0.0 ? base / unit : 1.0;
    };
    length = toSI(uqLength, "m");
    force = toSI(uqForce, "N");
    stress = toSI(uqStress, "Pa");
    area = toSI(uqArea, "m\u00b2");
    inertia = toSI(uqInertia, "m^4");
    // Density is built as mass over volume: tonnes and cubic millimetres give 1000 / 1e-9 = 1e12.
    density = toSI(uqMass, "kg") / toSI(uqVolume, "m\u00b3");
    const double time = toSI(uqTime, "s");
    acceleration = length / (time * time);
  }
};

// Numbers as printf writes them in the C locale, whatever the program's
// locale: %g, %<width>.<precision>e or f, and %<width>d.
struct SNumber {
  // A bare double would fit the int and size_t overloads of TExportText equally and not compile,
  // so a real value has to name its format through one of these wrappers.
  double value;
};
struct SFixed {
  double value;
  // The width is a minimum: shorter text is filled with blanks on the left, longer text is written
  // whole.
  int width, precision;
  bool exponent;
};
struct SInteger {
  long long value;
  int width;
};

SNumber Number(double value)
{
  return {value};
}

SFixed Fixed(double value, int width, int precision, bool exponent)
{
  return {value, width, precision, exponent};
}

SInteger Integer(long long value, int width)
{
  return {value, width};
}

// The text of one part of the file, built in memory and handed to the
// stream in large pieces: a stream insertion per number costs several
// times the formatting on models of some hundred thousand lines.
class TExportText {
public:
  // Only a reference to the stream is kept, so the stream has to outlive this object.
  explicit TExportText(std::ostream& out) : m_out(out) {}
  TExportText(const TExportText&) = delete;
  TExportText& operator=(const TExportText&) = delete;
  // The rest of the text reaches the stream here, when a writer's local object goes out of scope.
  // This keeps the sections in order, since each writer ends before the next one starts.
  ~TExportText() { Flush(); }

  TExportText& operator<<(std::string_view text)
  {
    m_text.append(text);
    return Spill();
  }
  TExportText& operator<<(int value) { return *this << Integer(value, 0); }
  TExportText& operator<<(size_t value) { return *this << Integer((long long)value, 0); }
  TExportText& operator<<(SInteger number)
  {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number.value).ptr;
    return Padded(digits, end, number.width);
  }
  TExportText& operator<<(SNumber number)
  {
    char digits[64];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, number.value, std::chars_format::general, 6).ptr;
    return Padded(digits, end, 0);
  }
  TExportText& operator<<(SFixed number)
  {
    // Room for every digit of the largest double in fixed notation at
    // the precisions written.
    char digits[400];
    const auto format = number.exponent ? std::chars_format::scientific : std::chars_format::fixed;
    const auto end =
        std::to_chars(digits, digits + sizeof digits, number.value, format, number.precision).ptr;
    return Padded(digits, end, number.width);
  }
  // Hands what is built to the stream.
  void Flush()
  {
    m_out.write(m_text.data(), std::streamsize(m_text.size()));
    m_text.clear();
  }

private:
  TExportText& Padded(const char* begin, const char* end, int width)
  {
    if (const auto length = end - begin; width > length)
      m_text.append(size_t(width - length), ' ');
    m_text.append(begin, end);
    return Spill();
  }
  TExportText& Spill()
  {
    if (m_text.size() >= kPiece)
      Flush();
    return *this;
  }

  static constexpr size_t kPiece = 1 << 16;
  std::ostream& m_out;
  std::string m_text;
};

std::string Quoted(const std::string& text)
{
  return QuoteString(Platform::Utf8ToCp1252(text));
}

void Frame(TExportText& out, const char* title)
{
  out << kSeparator << kEol << title << kEol << kEol;
}

// The beam-end release lines of one kind: section title, line label,
// direction names and the bits of ends 1 and 2.
struct SReleaseKind {
  const char* title;
  const char* label;
  const char* directions[3];
  // Indexed by end, then by direction in the order of the names above: a beam whose release bits
  // contain ends[1][0] gets the first name on its line for end 2.
  int ends[2][3];
};

// Writes one line for each beam end that has a release of this kind. With the translational table,
// bits 0x800 and 0x10 on one beam give a line for end 1 with D1 and a line for end 2 with D2.
void WriteReleases(std::ostream& stream, const TModelFem& model, const SReleaseKind& kind)
{
  TExportText out(stream);
  bool started = false;
  const auto& beams = const_cast<TModelFem&>(model).GetBeams();
  for (size_t i = 0; i < beams.size(); ++i) {
    const TBeam* beam = beams[i];
    if (!beam)
      continue;
    for (int end = 0; end < 2; ++end) {
      int any = 0;
      for (int d = 0; d < 3; ++d)
        any |= beam->m_releases & kind.ends[end][d];
      if (!any)
        continue;
      // The frame waits for the first release found, so a model without releases of this kind gets
      // no section at all.
      if (!started) {
        Frame(out, kind.title);
        started = true;
      }
      out << kind.label << (i + 1) << (end == 0 ? "    1   " : "    2   ");
      for (int d = 0; d < 3; ++d)
        if (beam->m_releases & kind.ends[end][d])
          out << kind.directions[d] << "  ";
      out << kEol;
    }
  }
  if (started)
    out << kEol;
}

} // namespace

std::string QuoteString(const std::string& text)
{
  return "\"" + text + "\"";
}

namespace {

// While the model is written its own filter (this one when it has none)
// is the current filter, whichever window's is current: sections are made
// by the filter that knows the order of the property's values.
class TOwnFilterScope {
public:
  TOwnFilterScope(TModelFem& model, TFilterFem& exporting) : m_previous(GetCurrentFilterFem())
  {
    SetCurrentFilterFem(model.GetFilter() ? model.GetFilter() : &exporting);
  }
  ~TOwnFilterScope() { SetCurrentFilterFem(m_previous); }
  TOwnFilterScope(const TOwnFilterScope&) = delete;
  TOwnFilterScope& operator=(const TOwnFilterScope&) = delete;

private:
  TFilterFem* m_previous;
};

// A round or rectangular section made while no filter was
// current has no region, nor the constants a region gives: it is made
// again.
void MakeSectionsAgain(TModelFem& model)
{
  auto& catalogue = model.GetBeamProperties();
  for (int i = 0; i < model.GetBeamPropertyCount(); ++i)
    if (TBeamProperty* p = catalogue.GetAt(i); p && p->m_sectionType >= 1 && p->m_sectionType <= 4)
      if (const TSection* held = p->GetHeldSection(); held && !held->GetRegion())
        p->ReleaseSection();
}

} // namespace

// Returns 1 when the whole file was written and 0 when `write` is 0, there is no model, the file
// cannot be opened or the stream failed at some point.
int TFilterSt7::ExportModel(const std::string& path, int write)
{
  TModelFem* model = GetModel();
  // Tested before the file is opened, because opening truncates: a refused call leaves an existing
  // file as it was.
  if (!write || !model)
    return 0;
  // Binary mode keeps the explicit CR LF of kEol; text mode on Windows would turn it into CR CR
  // LF.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out)
    return 0;
  // Has to stand before MakeSectionsAgain and last to the end of the export, so that sections made
  // on the way use the model's own filter.
  const TOwnFilterScope own(*model, *this);
  MakeSectionsAgain(*model);
  out << kSeparator << kEol << "/ STRAND 7.0 DATA EXCHANGE FILE" << kEol << kEol;
  // The writers' return values are not looked at: a write that fails marks the stream, and the
  // test at the end sees that.
  WriteModelInformation(out);
  WriteUnits(out);
  WriteGroups(out);
  WriteFreedomCases(out);
  WriteLoadCases(out);
  WriteCoordSystems(out);
  WriteNodeCoordinates(out);
  WriteNodeFreedoms(out);
  WriteBeamElements(out);
  WriteBeamAngles(out);
  WriteBeamPointForces(out);
  WriteBeamProperties(out);
  WriteBeamTranslationalReleases(out);
  WriteBeamRotationalReleases(out);
  // Empties the stream's buffer before the test, so that a failure in this last step still counts
  // in the result.
  out.flush();
  return out ? 1 : 0;
}

int TFilterSt7::WriteModelInformation(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ MODEL INFORMATION");
  out << "  FileFormat          7.0.0" << kEol;
  out << "  ModelName           " << Quoted(GetModel()->GetName()) << kEol << kEol;
  return 1;
}

int TFilterSt7::WriteUnits(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ UNITS");
  // These names have to agree with the units SExportScale converts to; changing one of them means
  // changing the scale as well.
  for (const char* line : {"  LengthUnit          m", "  MassUnit            kg", "  EnergyUnit          J",
                           "  PressureUnit        Pa", "  ForceUnit           N", "  TemperatureUnit     K"})
    out << line << kEol;
  out << kEol;
  return 1;
}

int TFilterSt7::WriteGroups(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ GROUP DEFINITIONS");
  out << "  Group                  1  " << QuoteString("\\\\Model") << kEol << kEol;
  return 1;
}

int TFilterSt7::WriteFreedomCases(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ FREEDOM CASE DEFINITIONS");
  out << "  FreedomCase            1  " << QuoteString("Freedom Case 1") << kEol << kEol;
  return 1;
}

// A case's number is its position plus one, the same count WriteBeamPointForces uses, so a null
// entry leaves a gap instead of moving the later numbers.
int TFilterSt7::WriteLoadCases(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ LOAD CASE DEFINITIONS");
  const SExportScale scale;
  if (const TCombiManager* cases = GetModel()->GetLoadCaseManager(0))
    for (int i = 0; i < cases->GetLoadCaseCount(); ++i) {
      const TLoadCase* c = cases->GetLoadCase(i);
      if (!c)
        continue;
      out << "  LoadCase               " << (i + 1) << "  " << Quoted(c->m_name) << kEol;
      const T3DPoint& a = c->m_vectors[0];
      if (a.Length() != 0)
        out << "    Acceleration     " << Number(a.x * scale.acceleration) << "    "
            << Number(a.y * scale.acceleration) << "    " << Number(a.z * scale.acceleration) << kEol;
    }
  out << kEol;
  return 1;
}

int TFilterSt7::WriteCoordSystems(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ COORDINATE SYSTEM DEFINITIONS");
  out << "  CoordSys               1  " << QuoteString("Global XYZ") << "  GlobalXYZ" << kEol << kEol;
  return 1;
}

// Nodes are numbered by position plus one, and null entries keep their number: with entries 0 and
// 2 present the file has nodes 1 and 3. The beams' node columns count the same way, so closing the
// gaps would break them.
int TFilterSt7::WriteNodeCoordinates(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ tyNODE COORDINATES");
  const SExportScale scale;
  const auto& nodes = GetModel()->GetNodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (const TNode* node = nodes[i])
      out << "  Node               " << (i + 1) << "  " << Fixed(node->x * scale.length, 15, 12, true) << "  "
          << Fixed(node->y * scale.length, 15, 12, true) << "  "
          << Fixed(node->z * scale.length, 15, 12, true) << kEol;
  out << kEol;
  return 1;
}

int TFilterSt7::WriteNodeFreedoms(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ tyNODE FREEDOMS");
  static const char* const kFreedoms[6] = {"DX", "DY", "DZ", "RX", "RY", "RZ"};
  const auto& nodes = GetModel()->GetNodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TNode* node = nodes[i];
    if (!node || node->m_restraints == 0)
      continue;
    out << "  NdFreedom              "
        << "  1  " << (i + 1) << "  1  ";
    // Bit k of the restraints stands for name k: a value of 5, that is bits 0 and 2, writes DX and
    // DZ.
    for (int k = 0; k < 6; ++k)
      if (node->m_restraints & (1 << k))
        out << kFreedoms[k] << "  ";
    out << kEol;
  }
  out << kEol;
  return 1;
}

// A negative reference node means none and gives a Beam line; otherwise the line is a Beam3 and
// ends with that node. Beam index 4 with property 0, nodes 2 and 7 and no reference gives 5, 1, 1,
// 3 and 8.
int TFilterSt7::WriteBeamElements(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ tyBEAM ELEMENTS");
  const auto& beams = GetModel()->GetBeams();
  for (size_t i = 0; i < beams.size(); ++i) {
    const TBeam* beam = beams[i];
    if (!beam)
      continue;
    // The property column names the property block by its position.
    out << (beam->m_refNode < 0 ? "  Beam         " : "  Beam3        ") << (i + 1) << "  " << 1 << "  "
        << (beam->m_property + 1) << "  " << (beam->m_startNode + 1) << "  " << (beam->m_endNode + 1) << "  ";
    if (beam->m_refNode >= 0)
      out << (beam->m_refNode + 1) << "  ";
    out << kEol;
  }
  out << kEol;
  return 1;
}

int TFilterSt7::WriteBeamAngles(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ tyBEAM ANGLES");
  const auto& beams = GetModel()->GetBeams();
  // Angles are held in radians and written in degrees, so pi/2 becomes 90; beams with angle 0 get
  // no line.
  for (size_t i = 0; i < beams.size(); ++i)
    if (const TBeam* beam = beams[i]; beam && beam->m_angle != 0)
      out << "  BmAngle        " << (i + 1) << "        " << Number(beam->m_angle * 180.0 / M_PI) << kEol;
  out << kEol;
  return 1;
}

// Goes through the load cases first and the beams inside them, so the lines come out grouped by
// case. Every case walks the force lists of all beams again, so the work grows with cases times
// forces.
int TFilterSt7::WriteBeamPointForces(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ tyBEAM GLOBAL POINT FORCES");
  const SExportScale scale;
  const TCombiManager* cases = GetModel()->GetLoadCaseManager(0);
  const auto& beams = GetModel()->GetBeams();
  for (int c = 0; cases && c < cases->GetLoadCaseCount(); ++c) {
    const TLoadCase* loadCase = cases->GetLoadCase(c);
    out << "/  " << Platform::Utf8ToCp1252(loadCase ? loadCase->m_name : std::string()) << kEol << kEol;
    for (size_t i = 0; i < beams.size(); ++i) {
      if (!beams[i])
        continue;
      for (const TForce* f = beams[i]->GetForces(); f; f = f->m_next) {
        // Forces of another kind in the list drop out through the cast. Cases are matched by
        // pointer, so two cases with the same name stay apart.
        const auto* point = dynamic_cast<const TPointBeamForce*>(f);
        if (!point || point->m_loadCase != loadCase)
          continue;
        // The force components are scaled, while m_position goes out as held and in fixed form:
        // 0.5 is written as 0.50000, padded with eight blanks.
        out << "  BmForceG " << Integer(c + 1, 15) << " " << Integer(int(i) + 1, 5) << " "
            << Fixed(point->m_force.x * scale.force, 15, 5, true) << " "
            << Fixed(point->m_force.y * scale.force, 15, 5, true) << " "
            << Fixed(point->m_force.z * scale.force, 15, 5, true) << " "
            << Fixed(point->m_position, 15, 5, false) << kEol;
      }
    }
  }
  out << kEol;
  return 1;
}

// Writes through a buffer of its own that empties into the stream on return, so the caller has to
// flush its own text first. Returns 0 without writing a line when there is no section, no region
// or another type code.
int TFilterSt7::WriteSt7SectionDimensions(std::ostream& stream, TBeamProperty& property)
{
  TExportText out(stream);
  TSection* section = property.GetSection();
  const TRegion* region = section ? section->GetRegion() : nullptr;
  if (!region)
    return 0;
  const double length = SExportScale().length;
  auto dimension = [&](const char* label, double value) {
    out << "      " << label << Number(value * length) << kEol;
  };
  const double d0 = region->GetDimension(0), d1 = region->GetDimension(1);
  switch (region->GetTypeCode()) {
  case 1:
    out << (d1 == 0 ? "    SectionType       SolidRound" : "    SectionType       HollowRound") << kEol;
    dimension("D              ", d0);
    if (d1 != 0)
      dimension("T              ", d0 - d1);
    return 1;
  case 2:
    out << "    SectionType       HollowRound" << kEol;
    dimension("D              ", d0);
    dimension("T              ", region->GetDimension(2));
    return 1;
  // A rectangle's region holds its depth D first and its width B second.
  case 3:
    out << "    SectionType       SolidRect" << kEol;
    dimension("B              ", d1);
    dimension("D              ", d0);
    return 1;
  case 4:
    out << "    SectionType       HollowRect" << kEol;
    dimension("B              ", d1);
    dimension("D              ", d0);
    dimension("T1             ", region->GetDimension(2));
    dimension("T2             ", region->GetDimension(3));
    return 1;
  default:
    return 0;
  }
}

int TFilterSt7::WriteBeamProperties(std::ostream& stream)
{
  TExportText out(stream);
  Frame(out, "/ tyBEAM PROPERTIES");
  const SExportScale scale;
  auto& catalogue = GetModel()->GetBeamProperties();
  for (int i = 0; i < GetModel()->GetBeamPropertyCount(); ++i) {
    TBeamProperty* p = catalogue.GetAt(i);
    if (!p)
      continue;
    out << "  BeamProp    " << (i + 1) << "   "
        << "\"Beam property " << (i + 1) << "\"" << kEol;
    out << "  Modulus        " << Number(p->GetModulus() * scale.stress) << kEol;
    out << "  ShearMod       " << Number(p->GetShearModulus() * scale.stress) << kEol;
    out << "  Density        " << Number(p->GetDensity() * scale.density) << kEol;
    out << "  Area           " << Number(p->GetArea() * scale.area) << kEol;
    out << "  MomentI11      " << Number(p->GetInertia1() * scale.inertia) << kEol;
    out << "  MomentI22      " << Number(p->GetInertia2() * scale.inertia) << kEol;
    out << "  MomentJ        " << Number(p->GetTorsionConstant() * scale.inertia) << kEol;
    // Without this the section lines, which go straight to the stream, would come before the
    // modulus and area lines still waiting in this buffer.
    out.Flush();
    WriteSt7SectionDimensions(stream, *p);
    out << "  NonLinType      "
        << "Elasticplastic" << kEol << kEol;
  }
  return 1;
}

// End 1 uses the upper six of the twelve release bits and end 2 the lower six; within each six the
// upper three are translations, taken here with D1 on the highest.
int TFilterSt7::WriteBeamTranslationalReleases(std::ostream& stream)
{
  static const SReleaseKind kind = {"/ tyBEAM TRANSLATIONAL END-RELEASES",
                                    "  BmEndReleaseT       ",
                                    {"D1", "D2", "D3"},
                                    {{0x800, 0x400, 0x200}, {0x20, 0x10, 0x8}}};
  WriteReleases(stream, *GetModel(), kind);
  return 1;
}

// Takes the three lower bits of each end's six, so no bit appears in both tables: 0x804 gives D1
// at end 1 from the translational writer and R1 at end 2 from this one.
int TFilterSt7::WriteBeamRotationalReleases(std::ostream& stream)
{
  static const SReleaseKind kind = {"/ tyBEAM ROTATIONAL END-RELEASES",
                                    "  BmEndReleaseR       ",
                                    {"R1", "R2", "R3"},
                                    {{0x100, 0x80, 0x40}, {0x4, 0x2, 0x1}}};
  WriteReleases(stream, *GetModel(), kind);
  return 1;
}
