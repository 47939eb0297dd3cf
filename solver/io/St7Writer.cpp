// The exchange-file writer: the model section by section, in the layout
// the reader (and the program the format comes from) expects.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <array>
#include <cstring>
#include <map>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/BrickAttributes.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/ValueTable.h"
#include "solver/io/St7Format.h"
#include "solver/io/StreamFilterSt7.h"

namespace Tarq {

namespace {

// The rule line that opens the file and stands above each section title. Its own line end is part
// of the string, so the title can follow it directly.
const char kSeparator[] =
    "/ ______________________________________________________________________________\n";
// Indexed by freedom bit: bit 0 is DX and bit 5 is RZ. Both link writers walk their masks with
// this index, so the order must stay as it is. WriteNodeFreedoms takes its names from the freedom
// descriptors instead.
const char* const kFreedomNames[] = {"DX", "DY", "DZ", "RX", "RY", "RZ"};

// printf-style text straight to the stream.
void Put(std::ostream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Put(std::ostream& out, const char* format, ...)
{
  // One call can write at most 1023 characters; anything longer is cut. Case and property names,
  // whose length has no bound here, therefore go out through the stream operators and not through
  // Put.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would need, not the length it stored. Without the
  // cut to the buffer size, a long text would make write read past the end. A negative result
  // means the formatting failed, and then nothing is written.
  if (n > 0)
    out.write(buffer, std::min<int>(n, sizeof buffer - 1));
}

// A title cannot be taken back once it is in the stream, so writers of optional sections check
// that they have something to write before they call this.
void Section(std::ostream& out, const char* title)
{
  out << kSeparator << "/ " << title << "\n\n";
}

// A real as the general six-digit form when that reads back to the same
// value, else with the fewest more digits that do.
std::string Real(double value)
{
  char buffer[64];
  // Six digits are enough for 0.1, while one third needs sixteen, since 0.333333 reads back as
  // another number. Seventeen digits identify any finite double, so the loop needs no further
  // step. A NaN never equals itself, so it runs through to the last form and is written as that
  // text.
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    double back = 0.0;
    std::from_chars(buffer, buffer + std::strlen(buffer), back);
    if (back == value)
      break;
  }
  return buffer;
}

// The mean of two end values, without overflow for values near the
// largest double.
double Mean(double a, double b)
{
  // Equal ends return unchanged, which spares a uniform load any rounding. Otherwise each end is
  // halved first: 1.7e308 and 1.5e308 would overflow when added, but 0.85e308 plus 0.75e308 gives
  // 1.6e308.
  return a == b ? a : a / 2.0 + b / 2.0;
}

// Degrees for an angle in radians that the reader turns back into the
// very same radians.
std::string Degrees(double radians)
{
  // The check below multiplies by this same constant, so the exact return to radians holds for a
  // reader that converts with the same double.
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  double degrees = radians / kDegree;
  // Dividing by the factor and multiplying by it again can land on a neighbouring double. Up to
  // eight candidates are tried, each one representable step from the last.
  for (int step = 0; step < 8; ++step) {
    const std::string text = Real(degrees);
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // The test uses the number parsed from the text, not the one in memory, because the text is
    // what the reader gets.
    if (back * kDegree == radians)
      return text;
    // Moves up when the product came out too small and down when it came out too large. The
    // comparison is signed, so this also works for negative angles.
    degrees = std::nextafter(degrees, back * kDegree < radians ? HUGE_VAL : -HUGE_VAL);
  }
  // No candidate matched exactly, so the plain quotient is written; the angle then reads back with
  // a rounding difference.
  return Real(radians / kDegree);
}

// The attribute table of a registration row, or null.
const AttributeTable* TableOf(const TFemModel& model, int row)
{
  // Turns a row constant such as kNodeForceRow into an entity type and a table index, which
  // together locate the table.
  const AttributeClassInfo* info = AttributeClassOfRow(row);
  if (info == nullptr)
    return nullptr;
  // The cast lets the writers keep a const model. Nothing is changed through the reference here,
  // and that must remain so.
  const AttributeTableArray& tables = const_cast<TFemModel&>(model).GetAttributeTables(info->entityType);
  if (info->tableIndex < 0 || info->tableIndex >= static_cast<int>(tables.size()))
    return nullptr;
  const AttributeTable* table = tables[info->tableIndex].get();
  // An empty table is reported as null, so one null test in the callers covers an unknown row, an
  // index out of range, a missing table and a table without entries.
  return table != nullptr && table->Count() > 0 ? table : nullptr;
}

// The cast is unchecked: T must be the class that the table's row really holds, and i must be
// below Count(). The row and the type are chosen together at each call, so change them together.
template <class T> const T& At(const AttributeTable& table, int i)
{
  return static_cast<const T&>(*table.At(i));
}

// A section of one line or more per attribute of a table; nothing (and
// false) for an empty table.
template <class T, class Line>
bool WriteEach(std::ostream& out, const TFemModel& model, int row, const char* title, bool blankAfter,
               Line line)
{
  const AttributeTable* table = TableOf(model, row);
  if (table == nullptr)
    return false;
  // The title goes out before the callback sees the first attribute. A callback that passes over
  // some attributes, as the temperature and end-release writers do, can therefore leave a title
  // with fewer records than the table has entries, or none.
  Section(out, title);
  for (int i = 0; i < table->Count(); ++i)
    line(At<T>(*table, i));
  if (blankAfter)
    out << "\n";
  return true;
}

} // namespace

// Runs the section writers one after another on the same stream and returns whether the stream is
// still good at the end. The model is read through Model() by the writers themselves. Indices in
// the model count from 0 and numbers in the file from 1, so the writers add 1 wherever they refer
// to a node, element, property, case, coordinate system or table.
bool TStreamFilterSt7::Write(std::ostream& out)
{
  out << kSeparator << "/ STRAND 7.0 DATA EXCHANGE FILE\n\n";
  using F = TStreamFilterSt7;
  // The order of this table is the order of the sections in the file: cases, coordinate systems
  // and nodes come before the elements, then the attributes, and last the properties, tables and
  // time steps. A new section needs an entry here at its proper place.
  static bool (F::*const writers[])(std::ostream&) = {&F::WriteModelInformation,
                                                      &F::WriteUnits,
                                                      &F::WriteGroups,
                                                      &F::WriteFreedomCases,
                                                      &F::WriteLoadCases,
                                                      &F::WriteCoordSystems,
                                                      &F::WriteNodes,
                                                      &F::WriteBeams,
                                                      &F::WritePlates,
                                                      &F::WriteBricks,
                                                      &F::WriteLinks,
                                                      &F::WriteNodeTies,
                                                      &F::WriteNodeFreedoms,
                                                      &F::WriteNodeForces,
                                                      &F::WriteNodeStiffness,
                                                      &F::WriteNodeTemperatures,
                                                      &F::WriteBeamAngles,
                                                      &F::WriteBeamOffsets,
                                                      &F::WritePlateAngles,
                                                      &F::WritePlateOffsets,
                                                      &F::WriteBeamEndReleases,
                                                      &F::WriteBeamDistLoads,
                                                      &F::WriteBeamPointLoads,
                                                      &F::WritePlateSupports,
                                                      &F::WritePlatePressures,
                                                      &F::WritePlatePointForces,
                                                      &F::WritePlateEdgePressures,
                                                      &F::WritePlateHeatFluxes,
                                                      &F::WritePlateConvection,
                                                      &F::WritePlateRadiation,
                                                      &F::WriteBeamProperties,
                                                      &F::WritePlateProperties,
                                                      &F::WriteBrickProperties,
                                                      &F::WriteNothing,
                                                      &F::WriteTables,
                                                      &F::WriteTransientData};
  // The result of a writer is dropped on purpose: false there commonly means that the model has
  // nothing for that section, which is no error. Failure is read from the stream alone.
  for (const auto writer : writers) {
    (this->*writer)(out);
    if (!out.good())
      return false;
  }
  // Text may still wait in the stream's buffer. Flushing before the last test lets a write that
  // fails this late show up in the result.
  out.flush();
  return out.good();
}

// Fixed text: the format version and the model name do not depend on the model being written.
bool TStreamFilterSt7::WriteModelInformation(std::ostream& out)
{
  Section(out, "MODEL INFORMATION");
  out << "  FileFormat          Straus7.2.0.0\n";
  out << "  ModelName           \"Modello\"\n\n";
  return true;
}

bool TStreamFilterSt7::WriteUnits(std::ostream& out)
{
  // The array is indexed by the unit constants, one entry for each quantity, and each entry is in
  // turn an index into the word list of that quantity.
  const int* units = Model()->units;
  // An index outside the list falls back to the first word, so a unit line is never left without
  // one: a mass unit of 7 with a count of 4 gives the word at 0. The count passed in must not
  // exceed the real length of the list.
  auto word = [](const char* const* list, int count, int index) {
    return list[index >= 0 && index < count ? index : 0];
  };
  Section(out, "UNITS");
  out << "  LengthUnit          " << word(kLengthUnits, 5, units[kLengthUnit]) << "\n";
  out << "  MassUnit            " << word(kMassUnits, 4, units[kMassUnit]) << "\n";
  out << "  EnergyUnit          " << word(kEnergyUnits, 1, units[kEnergyUnit]) << "\n";
  out << "  PressureUnit        " << word(kPressureUnits, 6, units[kPressureUnit]) << "\n";
  out << "  ForceUnit           " << word(kForceUnits, 5, units[kForceUnit]) << "\n";
  out << "  TemperatureUnit     " << word(kTemperatureUnits, 3, units[kTemperatureUnit]) << "\n\n";
  return true;
}

// The file gets this single group, number 1, whatever the model holds. ElementLine puts every
// element into it, so the two must agree. The escapes leave two backslashes before the name in the
// output.
bool TStreamFilterSt7::WriteGroups(std::ostream& out)
{
  Section(out, "GROUP DEFINITIONS");
  out << "  Group                  1  \"\\\\Model\"\n\n";
  return true;
}

bool TStreamFilterSt7::WriteFreedomCases(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.freedomCases.empty())
    return false;
  Section(out, "FREEDOM CASE DEFINITIONS");
  // The number is the position in the list plus one, the same number that NdFreedom records get
  // from freedomCase + 1. The list must hold no null entries, since each is dereferenced without a
  // test.
  for (size_t i = 0; i < model.freedomCases.size(); ++i)
    out << "  FreedomCase               " << i + 1 << "  \"" << model.freedomCases[i]->name << "\"\n";
  out << "\n";
  return true;
}

bool TStreamFilterSt7::WriteLoadCases(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.loadCases.empty())
    return false;
  Section(out, "LOAD CASE DEFINITIONS");
  // Load records refer to a case by this position plus one, so the cases must be written in list
  // order and without gaps.
  for (size_t i = 0; i < model.loadCases.size(); ++i) {
    const TFemLoadCase& kase = *model.loadCases[i];
    out << "  LoadCase               " << i + 1 << "  \"" << kase.name << "\"\n";
    const double* a = kase.acceleration;
    // One component different from zero is enough to write all three, because they are told apart
    // by position. A case without acceleration or reference temperature is just its title line.
    if (a[0] != 0.0 || a[1] != 0.0 || a[2] != 0.0)
      out << "    Acceleration    " << Real(a[0]) << "   " << Real(a[1]) << "   " << Real(a[2]) << "\n";
    if (kase.referenceTemperature != 0.0)
      out << "    RefTemp              " << Real(kase.referenceTemperature) << "\n";
  }
  out << "\n";
  return true;
}

bool TStreamFilterSt7::WriteCoordSystems(std::ostream& out)
{
  const TFemModel& model = *Model();
  Section(out, "COORDINATE SYSTEM DEFINITIONS");
  // System 1 is written as fixed text and stands for index 0 of the list, which is why the loop
  // starts at 1. An attribute with coordSys 0 thus refers to the global axes.
  out << "  CoordSys               1  \"Global XYZ\"  GlobalXYZ\n\n";
  for (size_t i = 1; i < model.coordSystems.size(); ++i) {
    const TFemCoordSys& system = *model.coordSystems[i];
    // The type indexes both the word list and the line counts below, so a value outside them is
    // replaced by 0 before either is used.
    const int type = system.type >= 0 && system.type < kCoordSysWordCount ? system.type : 0;
    out << "  CoordSys               " << i + 1 << "  \"" << system.name << "\"  " << kCoordSysWords[type]
        << "\n";
    // Each system with the points its type reads back.
    double points[9];
    system.GetPoints(points);
    // The number of points written depends on the type. The entry for a type may be at most 3, or
    // the loop would run past the nine values in points.
    for (int line = 0; line < kCoordSysDataLines[type]; ++line)
      Put(out, "  %15.12e  %15.12e  %15.12e\n", points[3 * line], points[3 * line + 1], points[3 * line + 2]);
    out << "\n";
  }
  out << "\n";
  return true;
}

bool TStreamFilterSt7::WriteNodes(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.nodes.empty())
    return false;
  Section(out, "NODE COORDINATES");
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const TFemNode& node = *model.nodes[i];
    // The format gives twelve decimals, thus thirteen significant digits. Such a number takes at
    // least 18 characters, more than the width of 15, so the width never pads and the blanks in
    // the format are what separate the fields.
    Put(out, "  Node               %zu  %15.12e  %15.12e  %15.12e\n", i + 1, node.x, node.y, node.z);
  }
  out << "\n";
  return true;
}

namespace {

// The common layout of beams, plates and bricks: element number, group 1, property number, then
// the nodes. An element numbered 5 with property index 0 and nodes 7 and 8 gives 5, 1, 1, 8, 9
// after the word. The word carries its own padding, so the number follows it directly.
void ElementLine(std::ostream& out, const char* word, size_t number, const TFemElement& element,
                 const std::vector<int>& nodes)
{
  out << word << number << "  1  " << element.propertyIndex + 1 << "  ";
  for (const int node : nodes)
    out << node + 1 << "  ";
  out << "\n";
}

} // namespace

bool TStreamFilterSt7::WriteBeams(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.beams.empty())
    return false;
  Section(out, "BEAM ELEMENTS");
  for (size_t i = 0; i < model.beams.size(); ++i) {
    const TFemBeam& beam = *model.beams[i];
    // Copies no more than the two end nodes, even when the beam stores more. The limit by size
    // keeps a beam with fewer nodes from being read past its end.
    std::vector<int> nodes(beam.nodes.begin(), beam.nodes.begin() + std::min<size_t>(2, beam.nodes.size()));
    // A negative index means that there is no reference node. With one, the record changes its
    // word to Beam3 and the reference node goes third, after the ends.
    const bool third = beam.referenceNode >= 0;
    if (third)
      nodes.push_back(beam.referenceNode);
    ElementLine(out, third ? "  Beam3               " : "  Beam                ", i + 1, beam, nodes);
  }
  out << "\n";
  return true;
}

bool TStreamFilterSt7::WritePlates(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.plates.empty())
    return false;
  Section(out, "PLATE ELEMENTS");
  for (size_t i = 0; i < model.plates.size(); ++i) {
    const TFemPlate& plate = *model.plates[i];
    // A copy, because the nine-node case reorders the nodes and the model must keep its own order.
    std::vector<int> nodes = plate.nodes;
    // Four nodes have no case of their own: this word stays for them and for any count not listed
    // below.
    const char* word = "  Quad4              ";
    switch (nodes.size()) {
    case 3:
      word = "  Tri3               ";
      break;
    case 6:
      word = "  Tri6              ";
      break;
    case 8:
      word = "  Quad8              ";
      break;
    case 9: {
      // Corners, then mid-sides, then the centre, as the reader takes them.
      static const int order[9] = {0, 2, 4, 6, 1, 3, 5, 7, 8};
      std::vector<int> file(9);
      for (int k = 0; k < 9; ++k)
        file[k] = nodes[order[k]];
      nodes = file;
      word = "  Quad9              ";
      break;
    }
    default:
      break;
    }
    ElementLine(out, word, i + 1, plate, nodes);
  }
  out << "\n";
  return true;
}

bool TStreamFilterSt7::WriteBricks(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.bricks.empty())
    return false;
  Section(out, "BRICK ELEMENTS");
  for (size_t i = 0; i < model.bricks.size(); ++i) {
    const TFemBrick& brick = *model.bricks[i];
    const size_t n = brick.nodes.size();
    // The node count alone selects the word; any count other than 4 or 6 is written as Hexa8. The
    // nodes keep their stored order.
    const char* word = n == 4   ? "  Tetra4            "
                       : n == 6 ? "  Wedge6            "
                                : "  Hexa8             ";
    ElementLine(out, word, i + 1, brick, brick.nodes);
  }
  out << "\n";
  return true;
}

// Writes the two nodes and the coordinate system, then one signed name for each linked freedom.
// The cast relies on WriteLinks having checked the kind.
void TStreamFilterSt7::WriteMasterSlaveLink(std::ostream& out, const TFemLink& link)
{
  const auto& ms = static_cast<const TFemMasterSlave&>(link);
  out << "  MasterSlaveLink       1  " << ms.masterNode + 1 << "   " << ms.slaveNode + 1 << "   "
      << ms.coordSys + 1 << "   ";
  // A bit in freedomMask says that the freedom is linked, and the same bit in equalSignMask
  // selects plus over minus. Masks 0x05 and 0x01 give +DX and -DZ. A sign bit without its freedom
  // bit has no effect.
  for (int f = 0; f < 6; ++f)
    if ((ms.freedomMask & (1 << f)) != 0)
      out << ((ms.equalSignMask & (1 << f)) != 0 ? "+" : "-") << kFreedomNames[f] << "  ";
  out << "\n";
}

// Writes a constraint set in the NdFreedom layout, always under freedom case 1.
void TStreamFilterSt7::WriteConstraintLink(std::ostream& out, const TFemLink& link)
{
  const auto& c = static_cast<const TFemCostraint&>(link);
  out << "  NdFreedom       1  " << c.node + 1 << "   " << c.coordSys + 1 << "   ";
  // Counts the freedoms set so far, because the equations are packed: with mask 0x06 the first
  // equation belongs to DY and the second to DZ, and DX takes none. It must advance for each set
  // freedom, also where the value is zero.
  size_t row = 0;
  for (int f = 0; f < 6; ++f) {
    if ((c.freedomMask & (1 << f)) == 0)
      continue;
    // A freedom with no equation of its own counts as zero and becomes a plain restraint.
    const double value = row < c.equations.size() ? c.equations[row].value : 0.0;
    ++row;
    out << kFreedomNames[f] << "  ";
    // A zero value would end the record on reading: it is a restraint.
    if (value != 0.0)
      out << Real(value) << "  ";
  }
  out << "\n";
}

bool TStreamFilterSt7::WriteLinks(std::ostream& out)
{
  const TFemModel& model = *Model();
  // Gathers plain pointers without the empty slots, so that sorting leaves the model's own list
  // alone. The links stay owned by the model.
  std::vector<const TFemLink*> links;
  for (const auto& link : model.links)
    if (link)
      links.push_back(link.get());
  if (links.empty())
    return false;
  // Brings links of one kind together, so that a section title is needed just once for each kind.
  // The stable sort keeps the model's order within a kind.
  std::stable_sort(links.begin(), links.end(),
                   [](const TFemLink* a, const TFemLink* b) { return a->kind < b->kind; });
  int previous = -1;
  for (const TFemLink* link : links) {
    // True where the kind changes, which after the sort is the first link of that kind. The start
    // value of -1 is meant to differ from any kind, so the very first link opens a section.
    const bool first = link->kind != previous;
    previous = link->kind;
    switch (link->kind) {
    case kMasterSlaveLink:
      if (first)
        Section(out, "MASTER-SLAVE LINKS");
      WriteMasterSlaveLink(out, *link);
      break;
    case kConstraintSet:
      if (first)
        Section(out, "NODE FREEDOMS");
      WriteConstraintLink(out, *link);
      break;
    // Links of other kinds have no record here and leave neither a title nor a line.
    default:
      break;
    }
  }
  return true;
}

bool TStreamFilterSt7::WriteNodeTies(std::ostream& out)
{
  const TFemModel& model = *Model();
  if (model.ties.empty())
    return false;
  Section(out, "NODE TIES");
  // The three node indices go out in the order node, first, second. Their meaning rests on
  // position, so the order must not change.
  for (const TFemNodeTie& tie : model.ties)
    Put(out, "%s  %d  %d  %d\n", kNodeTieWord, tie.node + 1, tie.first + 1, tie.second + 1);
  out << "\n";
  return true;
}

// One record for each attribute: case, node and coordinate system, then the names of the fixed
// freedoms, with a value behind those that are moved by a given amount.
bool TStreamFilterSt7::WriteNodeFreedoms(std::ostream& out)
{
  return WriteEach<TFemNodeFreedom>(
      out, *Model(), kNodeFreedomRow, "NODE FREEDOMS", false, [&](const TFemNodeFreedom& freedom) {
        Put(out, "   NdFreedom %5d %5d %5d ", freedom.freedomCase + 1, freedom.entityIndex + 1,
            freedom.coordSys + 1);
        // Position in the packed list of enforced values. It moves on for enforced freedoms and
        // not for those merely restrained. With enforcedMask 0x05 and values 0 and 0.002, bit 0
        // gets its name alone and bit 2 gets 0.002.
        size_t value = 0;
        for (int f = 0; f < 8; ++f) {
          const int bit = 1 << f;
          const FreedomDescriptor* descriptor = GetFreedom(f);
          if (descriptor == nullptr)
            continue;
          // A zero value would end the record on reading: it is a restraint.
          const bool enforced = (freedom.enforcedMask & bit) != 0 && value < freedom.enforcedValues.size();
          const double v = enforced ? freedom.enforcedValues[value++] : 0.0;
          if (v != 0.0)
            Put(out, "%s  %15.12e    ", descriptor->name.c_str(), v);
          else if ((freedom.restrainedMask & bit) != 0 || (freedom.enforcedMask & bit) != 0)
            Put(out, "%s  ", descriptor->name.c_str());
        }
        out << "\n";
      });
}

bool TStreamFilterSt7::WriteNodeForces(std::ostream& out)
{
  return WriteEach<TFemNodeForce>(out, *Model(), kNodeForceRow, "NODE FORCES AND MOMENTS", true,
                                  [&](const TFemNodeForce& force) {
                                    // The components go with the mask's freedoms in ascending order.
                                    double v[6] = {0, 0, 0, 0, 0, 0};
                                    size_t next = 0;
                                    // Runs over all 32 bits and not just six, so that next counts
                                    // the components in step with the mask. Those of freedoms
                                    // above the sixth are passed over and not written.
                                    for (int f = 0; f < 32 && next < force.components.size(); ++f)
                                      if ((force.freedomMask & (1 << f)) != 0) {
                                        if (f < 6)
                                          v[f] = force.components[next];
                                        ++next;
                                      }
                                    // Bits 3 to 5 are the moments and bits 0 to 2 the forces, and
                                    // one attribute can give both records. Mask 0x0A with
                                    // components 5 and 7 writes a moment of 7, 0, 0 and a force of
                                    // 0, 5, 0.
                                    if ((force.freedomMask & 0x38) != 0)
                                      Put(out, "   NdMoment %5d %5d %15.12e %15.12e %15.12e\n",
                                          force.loadCase + 1, force.entityIndex + 1, v[3], v[4], v[5]);
                                    if ((force.freedomMask & 0x7) != 0)
                                      Put(out, "   NdForce %5d %5d %15.12e %15.12e %15.12e\n",
                                          force.loadCase + 1, force.entityIndex + 1, v[0], v[1], v[2]);
                                  });
}

bool TStreamFilterSt7::WriteNodeStiffness(std::ostream& out)
{
  return WriteEach<TFemNodeStiffness>(
      out, *Model(), kNodeStiffnessRow, "NODE STIFFNESS", true, [&](const TFemNodeStiffness& spring) {
        // Translational and rotational springs share the layout and differ in the word alone. The
        // coordinate system tells in which axes the three values are meant.
        Put(out, "   %s %5d %5d %15.12e %15.12e %15.12e\n",
            spring.rotational ? "NdStiffnessR" : "NdStiffnessT", spring.entityIndex + 1, spring.coordSys + 1,
            spring.values[0], spring.values[1], spring.values[2]);
      });
}

bool TStreamFilterSt7::WriteNodeTemperatures(std::ostream& out)
{
  // Indexed by temperatureKind; the bound of 5 used below is the length of this list.
  static const char* const kinds[] = {"", "Reference", "Fixed", "Initial", "Table"};
  return WriteEach<TFemNodeTemp>(
      out, *Model(), kNodeTempRow, "NODE TEMPERATURES", false, [&](const TFemNodeTemp& t) {
        // Entries of the reference kind get no record in this section.
        if (t.temperatureKind == 1)
          return;
        // A kind outside the list is handled like kind 0, with no word. The range test has to come
        // before the lookup.
        const char* kind = t.temperatureKind >= 0 && t.temperatureKind < 5 ? kinds[t.temperatureKind] : "";
        // Kind 0 has no word: the fields after it keep their places.
        if (*kind == '\0')
          Put(out, "   NdTemp %19d %7d %8d %20.12e\n", t.loadCase + 1, t.entityIndex + 1, t.tableIndex + 1,
              t.temperature);
        else
          Put(out, "   NdTemp %19d %7d %10s %8d %20.12e\n", t.loadCase + 1, t.entityIndex + 1, kind,
              t.tableIndex + 1, t.temperature);
      });
}

// Angles are held in radians and written in degrees. The title waits for the first beam whose
// angle is not zero, so a model without such beams gets no section, and the result tells which
// case it was.
bool TStreamFilterSt7::WriteBeamAngles(std::ostream& out)
{
  const TFemModel& model = *Model();
  bool any = false;
  for (size_t i = 0; i < model.beams.size(); ++i) {
    const double angle = model.beams[i]->angle;
    if (angle == 0.0)
      continue;
    if (!any)
      Section(out, "BEAM ANGLES");
    any = true;
    // The number is the beam's place in the whole list, not a count of records, so the beams left
    // out cause no shift.
    out << "  BmAngle           " << i + 1 << "   " << Degrees(angle) << "\n";
  }
  if (any)
    out << "\n";
  return any;
}

namespace {

// One record per element whose value is not the default, under a section
// title written before the first.
template <class Element, class Line>
bool WriteElementRecords(std::ostream& out, const std::vector<std::unique_ptr<Element>>& elements,
                         const char* title, Line line)
{
  bool any = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    std::string record;
    // The callback receives the element and its number counted from 1, fills in the record and
    // returns true, or returns false to leave the element out. It builds a string and does not
    // write itself, since the title may still have to go first.
    if (!line(*elements[i], i + 1, record))
      continue;
    if (!any)
      Section(out, title);
    any = true;
    out << record << "\n";
  }
  if (any)
    out << "\n";
  return any;
}

} // namespace

// Offsets and plate angles: a model saved and read again keeps them.
bool TStreamFilterSt7::WriteBeamOffsets(std::ostream& out)
{
  return WriteElementRecords(out, Model()->beams, "BEAM OFFSETS",
                             [](const TFemBeam& beam, size_t n, std::string& r) {
                               // A beam is left out when both offsets are zero. If one of them is
                               // not, both are written, because the reader can tell them apart by
                               // position alone.
                               if (beam.offsets[0] == 0.0 && beam.offsets[1] == 0.0)
                                 return false;
                               r = "  BmOffset          " + std::to_string(n) + "   " +
                                   Real(beam.offsets[0]) + " " + Real(beam.offsets[1]);
                               return true;
                             });
}

bool TStreamFilterSt7::WritePlateAngles(std::ostream& out)
{
  return WriteElementRecords(out, Model()->plates, "PLATE ANGLES",
                             [](const TFemPlate& plate, size_t n, std::string& r) {
                               if (plate.angle == 0.0)
                                 return false;
                               // Plate angles are radians in the model, like beam angles, and take
                               // the same exact conversion.
                               r = "  PlAngle           " + std::to_string(n) + "   " + Degrees(plate.angle);
                               return true;
                             });
}

bool TStreamFilterSt7::WritePlateOffsets(std::ostream& out)
{
  return WriteElementRecords(out, Model()->plates, "PLATE OFFSETS",
                             [](const TFemPlate& plate, size_t n, std::string& r) {
                               // Zero is the default, so leaving such plates out loses nothing.
                               if (plate.offset == 0.0)
                                 return false;
                               r = "  PlOffset          " + std::to_string(n) + "   " + Real(plate.offset);
                               return true;
                             });
}

bool TStreamFilterSt7::WriteBeamEndReleases(std::ostream& out)
{
  const TFemModel& model = *Model();
  return WriteEach<TFemBeamEndRelease>(
      out, model, kBeamEndReleaseRow, "BEAM END-RELEASES", false, [&](const TFemBeamEndRelease& release) {
        // A release with case -1 holds in all freedom cases. Others are written just when they
        // belong to the active case, because the record has no field for a case.
        if (release.freedomCase != -1 && release.freedomCase != model.activeFreedomCase)
          return;
        int end = 0;
        bool rotation = false, flags[3];
        // Fills in the end, counted from 0, whether the release is rotational, and one flag for
        // each of the three directions.
        release.GetReleaseFlags(&end, &rotation, &flags[0], &flags[1], &flags[2]);
        out << "   " << (rotation ? "BmEndReleaseR" : "BmEndReleaseT") << "        "
            << release.entityIndex + 1 << "   " << end + 1 << "     ";
        // Names the released directions, each followed by its stiffness if it has one. A
        // translational release with flags 1 and 3 and a stiffness of 500 in the third gives D1,
        // D3, 500.
        for (int d = 0; d < 3; ++d) {
          if (!flags[d])
            continue;
          out << (rotation ? 'R' : 'D') << d + 1 << "  ";
          if (release.stiffness[d] != 0.0)
            out << Real(release.stiffness[d]) << "   ";
        }
        out << "\n";
      });
}

bool TStreamFilterSt7::WriteBeamDistLoads(std::ostream& out)
{
  return WriteEach<TFemBeamDistForce>(
      out, *Model(), kBeamDistForceRow, "BEAM DISTRIBUTED LOADS", true, [&](const TFemBeamDistForce& load) {
        // One integer holds two things: a flag for global axes and, in its low two bits, the axis.
        // An axis of 2 is written as the letter Z in the global record and as the number 3 in the
        // local one.
        if ((load.direction & TFemBeamDistForce::kGlobalDirection) != 0)
          Put(out, "   BmDistLoadG %5d %5d %5c %15.12e %15.12e %15.12e %15.12e\n", load.loadCase + 1,
              load.entityIndex + 1, "XYZW"[load.direction & 3], load.startValue, load.endValue,
              load.startFraction, load.endFraction);
        else
          Put(out, "   BmDistLoadL %5d %5d %5d %15.12e %15.12e %15.12e %15.12e\n", load.loadCase + 1,
              load.entityIndex + 1, (load.direction & 3) + 1, load.startValue, load.endValue,
              load.startFraction, load.endFraction);
      });
}

bool TStreamFilterSt7::WriteBeamPointLoads(std::ostream& out)
{
  return WriteEach<TFemBeamPointForce>(out, *Model(), kBeamPointForceRow, "BEAM POINT FORCES AND MOMENTS",
                                       true, [&](const TFemBeamPointForce& load) {
                                         // Two flags, global or local axes and moment or force,
                                         // select one of four words. The fields after the word are
                                         // the same for all four, with the position along the beam
                                         // last.
                                         const char* word = load.global
                                                                ? (load.moment ? "BmMomentG" : "BmForceG")
                                                                : (load.moment ? "BmMomentL" : "BmForceL");
                                         Put(out, "   %s   %5d %5d %15.12e %15.12e %15.12e %15.12e\n", word,
                                             load.loadCase + 1, load.entityIndex + 1, load.components[0],
                                             load.components[1], load.components[2], load.position);
                                       });
}

bool TStreamFilterSt7::WritePlateSupports(std::ostream& out)
{
  return WriteEach<TFemPlateSupport>(
      out, *Model(), kPlateSupportRow, "PLATE SUPPORT", false, [&](const TFemPlateSupport& support) {
        // A support belongs to no load case, so the element number comes first here, unlike in the
        // load records.
        Put(out, "   PlFaceSupport %13d %15.12e\n", support.entityIndex + 1, support.modulus);
      });
}

bool TStreamFilterSt7::WritePlatePressures(std::ostream& out)
{
  return WriteEach<TFemPlateFaceForce>(out, *Model(), kPlateFaceForceRow, "PLATE PRESSURE AND SHEAR", false,
                                       [&](const TFemPlateFaceForce& load) {
                                         // Pressure has one value and shear has two. Any type
                                         // other than kPressure is written as shear.
                                         if (load.type == TFemPlateFaceForce::kPressure)
                                           Put(out, "   PlPressure %13d %5d %15.12e\n", load.loadCase + 1,
                                               load.entityIndex + 1, load.values[0]);
                                         else
                                           Put(out, "   PlShear %13d %5d %15.12e %15.12e\n",
                                               load.loadCase + 1, load.entityIndex + 1, load.values[0],
                                               load.values[1]);
                                       });
}

// Writes plate point forces as forces on the nodes. For each load case the nodal shares of all its
// forces are added up, and each loaded node gets one NdForce record.
bool TStreamFilterSt7::WritePlatePointForces(std::ostream& out)
{
  const TFemModel& model = *Model();
  const AttributeTable* table = TableOf(model, kPlatePointForceRow);
  if (table == nullptr)
    return false;
  for (size_t kase = 0; kase < model.loadCases.size(); ++kase) {
    // Starts afresh for each case. A node not seen before begins with three zeros, and the map's
    // order makes the records come out by ascending node.
    std::map<int, std::array<double, 3>> sums;
    for (int i = 0; i < table->Count(); ++i) {
      const auto& force = At<TFemPlatePointForce>(*table, i);
      // Room for a plate of up to nine nodes with three components at each, laid out node after
      // node.
      int count = 0, nodes[9];
      double forces[27];
      // Passes over forces of other cases and those for which no nodal forces can be found. The
      // case is tested first, which avoids the computation for forces that do not belong here.
      if (force.loadCase != static_cast<int>(kase) || !force.GetNodalForces(&count, nodes, forces))
        continue;
      for (int n = 0; n < count; ++n)
        for (int k = 0; k < 3; ++k)
          sums[nodes[n]][k] += forces[3 * n + k];
    }
    // The title is written once, on the first pass, whether or not the first case has any forces;
    // the records of later cases follow under it.
    if (kase == 0)
      Section(out, "NODE FORCES AND MOMENTS");
    for (const auto& [node, f] : sums)
      if (f[0] != 0.0 || f[1] != 0.0 || f[2] != 0.0)
        Put(out, "   NdForce %5d %5d %15.12e %15.12e %15.12e\n", static_cast<int>(kase) + 1, node + 1, f[0],
            f[1], f[2]);
  }
  return true;
}

bool TStreamFilterSt7::WritePlateEdgePressures(std::ostream& out)
{
  const AttributeTable* table = TableOf(*Model(), kPlateEdgeForceRow);
  if (table == nullptr)
    return false;
  Section(out, "PLATE EDGE PRESSURES");
  // Indexed directly by LoadType(), which must therefore lie between 0 and 3. Types 0 and 2 share
  // a word.
  static const char* const words[] = {"PlEdgePressure", "PlEdgeShear", "PlEdgePressure", "PlEdgeNormalShear"};
  for (int i = 0; i < table->Count(); ++i) {
    const auto& load = At<TFemPlateEdgeForce>(*table, i);
    // Each kind under its own word, so that shears read back as shears.
    Put(out, "   %s %13d %5d %5d %15.12e\n", words[load.LoadType()], load.loadCase + 1, load.entityIndex + 1,
        load.Edge() + 1, Mean(load.values[0], load.values[1]));
  }
  return true;
}

bool TStreamFilterSt7::WritePlateHeatFluxes(std::ostream& out)
{
  return WriteEach<TFemPlEdgeHeatFlux>(
      out, *Model(), kPlEdgeHeatFluxRow, "PLATE HEAT FLUXES", false, [&](const TFemPlEdgeHeatFlux& load) {
        // The flux is reduced to one value for the edge, as with edge pressures. The constant 0
        // fills a field of the record and must stay, or the value would move forward.
        Put(out, "   PlHeatFlux %13d %5d %5d %5d %15.12e\n", load.loadCase + 1, load.entityIndex + 1,
            load.Edge() + 1, 0, Mean(load.values[0], load.values[1]));
      });
}

bool TStreamFilterSt7::WritePlateConvection(std::ostream& out)
{
  return WriteEach<TFemPlEdgeConvection>(
      out, *Model(), kPlEdgeConvectionRow, "PLATE CONVECTION COEFFICIENTS", false,
      [&](const TFemPlEdgeConvection& load) {
        // The first two values are the coefficient at the ends of the edge and go out as their
        // mean; the third is written as it stands. A table index of -1 becomes 0.
        Put(out, "   PlConvection %13d %5d %5d %5d %5d %5d    %.8f    %.8f\n", load.loadCase + 1,
            load.entityIndex + 1, load.Edge() + 1, load.tableIndex + 1, 0, 0,
            Mean(load.values[0], load.values[1]), load.values[2]);
      });
}

bool TStreamFilterSt7::WritePlateRadiation(std::ostream& out)
{
  // Radiation is stored in the same class as convection. The row passed here, and not the type, is
  // what separates the two, so a wrong row would compile without complaint.
  return WriteEach<TFemPlEdgeConvection>(
      out, *Model(), kPlEdgeRadiationRow, "PLATE RADIATION COEFFICIENTS", false,
      [&](const TFemPlEdgeConvection& load) {
        Put(out, "   PlRadiation %13d %5d %5d %5d %5d %5d        %15.12e %15.12e\n", load.loadCase + 1,
            load.entityIndex + 1, load.Edge() + 1, load.tableIndex + 1, 0, 0,
            Mean(load.values[0], load.values[1]), load.values[2]);
      });
}

bool TStreamFilterSt7::WriteBeamProperties(std::ostream& out)
{
  // Indexed by the section type. Several types share a word, such as 5 and 8, or 6 and 11, so the
  // type cannot always be told from the word alone. The list has 19 entries, the bound tested
  // below.
  static const char* const shapes[] = {
      "Null",           "SolidRound",      "HollowRound",   "SolidRect",     "HollowRect",
      "LipChannel",     "TBeam",           "Angle",         "LipChannel",    "TopHat",
      "IBeam",          "TBeam",           "ZBeam",         "CruciSect",     "Null",
      "SolidTrapezoid", "HollowTrapezoid", "SolidTriangle", "HollowTriangle"};
  const TFemModel& model = *Model();
  if (model.beamProperties.empty())
    return false;
  Section(out, "BEAM PROPERTIES");
  for (size_t i = 0; i < model.beamProperties.size(); ++i) {
    // Properties of other classes are passed over, but the numbers still come from the list
    // position, so the property numbers in the beam records keep pointing at the right entry.
    // HoldsEveryProperty applies the same test beforehand.
    const auto* p = dynamic_cast<const TBeamElasticProperty*>(model.beamProperties[i].get());
    if (p == nullptr)
      continue;
    const SectionProperties& s = p->section.region.properties;
    out << "   BeamProp           " << i + 1 << "  \"" << p->name << "\"\n";
    out << "   MaterialName       "
        << "  \"" << p->materialName << "\"\n";
    out << "   Modulus            " << Real(p->modulus) << "\n";
    out << "   ShearMod           " << Real(p->shearModulus) << "\n";
    out << "   Poisson            " << Real(p->poisson) << "\n";
    out << "   UsePoisson         " << (p->usePoisson ? "TRUE" : "FALSE") << "\n";
    out << "   Density            " << Real(p->density) << "\n";
    out << "   Expansion          " << Real(p->expansion) << "\n";
    out << "   ThermalCond        " << Real(p->conductivity) << "\n";
    out << "   SpecificHeat       " << Real(p->specificHeat) << "\n";
    out << "   Area               " << Real(s.area) << "\n";
    out << "   MomentI11          " << Real(s.i11) << "\n";
    out << "   MomentI22          " << Real(s.i22) << "\n";
    out << "   MomentJ            " << Real(s.j) << "\n";
    const int shape = p->section.GetSectionType();
    // A type outside the list leaves out both the section type and the dimensions; the area and
    // moments above are already written and remain.
    if (shape >= 0 && shape < 19) {
      out << "   SectionType        " << shapes[shape] << "\n";
      double dims[6];
      p->section.region.GetDimensions(dims, 6);
      static const char* const standard[] = {"D", "B", "T1", "T2", "T3", "L"};
      static const char* const ibeam[] = {"D", "B1", "T1", "T2", "T3", "B2"};
      // The six dimensions are the same array for all shapes; just the names differ. Type 10 has
      // two separate widths, B1 and B2, in the places where the others have B and L.
      const char* const* names = shape == 10 ? ibeam : standard;
      for (int d = 0; d < 6 && shape != 0; ++d) {
        // Unused dimensions are left out: those that are zero, all but the first for type 1, and
        // all but the first and third for type 2.
        if (dims[d] == 0.0 || (shape == 1 && d > 0) || (shape == 2 && d != 0 && d != 2))
          continue;
        // For type 2 the third dimension is the wall and is named T instead of T1. Dimensions of
        // 0.2, 0 and 0.01 thus give D 0.2 and T 0.01.
        out << "     " << (shape == 2 && d == 2 ? "T" : names[d]) << "          " << Real(dims[d]) << "\n";
      }
    }
  }
  return true;
}

namespace {

// The elastic part of a plate property with one of the four records; null
// for any other.
const TPlateElasticProperty* PlateRecordOf(TFemProperty& property)
{
  // A property may be made up of several objects, so the search goes through the collected parts,
  // and the first plate elastic part wins.
  std::vector<TFemProperty*> parts;
  property.CollectObjects(parts);
  const TPlateElasticProperty* p = nullptr;
  for (TFemProperty* part : parts)
    if (p == nullptr)
      p = dynamic_cast<const TPlateElasticProperty*>(part);
  // The range test is what lets WritePlateProperties index its word lists by analysis without a
  // check of its own. The pointer returned is to a part of the given property, so it must not
  // outlive that property.
  return p == nullptr || p->analysis < 0 || p->analysis > 3 ? nullptr : p;
}

// The pore-fluid fields of a coupled property, under the reader's names.
void WritePorous(std::ostream& out, const TFemPorousProperty& p)
{
  static const char* const laws[] = {"PermLinear", "PermExp", "PermDefault", "PermLog"};
  out << "     Porosity         " << Real(p.porosity) << "\n";
  out << "     GammaFluid       " << Real(p.gammaFluid) << "\n";
  out << "     Ks               " << Real(p.bulkSolid) << "\n";
  out << "     Kf               " << Real(p.bulkFluid) << "\n";
  out << "     Kx               " << Real(p.permeability[0]) << "\n";
  out << "     Ky               " << Real(p.permeability[1]) << "\n";
  out << "     Kz               " << Real(p.permeability[2]) << "\n";
  out << "     CoeffB           " << Real(p.coeffB) << "\n";
  out << "     CoeffC           " << Real(p.coeffC) << "\n";
  // An unknown law has no word, so the line is left out and the others remain.
  if (p.law >= 0 && p.law < 4)
    out << "     PermType         " << laws[p.law] << "\n";
}

// The material fields every elastic record carries.
void WriteMaterial(std::ostream& out, const TElasticProperty& p)
{
  out << "     Modulus          " << Real(p.modulus) << "\n";
  out << "     Poisson          " << Real(p.poisson) << "\n";
  out << "     Density          " << Real(p.density) << "\n";
  out << "     Expansion        " << Real(p.expansion) << "\n";
  out << "     ThermalCond      " << Real(p.conductivity) << "\n";
  out << "     SpecificHeat     " << Real(p.specificHeat) << "\n";
}

// What the coupled records read beside the material: the material's name
// and its plastic behaviour, so that a saved soil reads back the same.
void WriteSkeleton(std::ostream& out, const TElasticProperty& p)
{
  static const char* const types[] = {"Elastic", "Elasticplastic"};
  static const char* const criteria[] = {"Tresca", "VonMises", "MohrCoulomb", "DruckerPrager"};
  out << "     MaterialName     \"" << p.materialName << "\"\n";
  // A type or criterion outside its list gives no line; the numbers around it are written in any
  // case.
  if (p.nonLinearType >= 0 && p.nonLinearType < 2)
    out << "     NonLinType       " << types[p.nonLinearType] << "\n";
  out << "     FrictionAngle    " << Real(p.frictionAngle) << "\n";
  out << "     Cohesion         " << Real(p.cohesion) << "\n";
  if (p.yieldCriterion >= 0 && p.yieldCriterion < 4)
    out << "     YieldCriterion   " << criteria[p.yieldCriterion] << "\n";
}

} // namespace

// Tells beforehand whether the beam and plate sections can hold the whole model, using the same
// tests by which their writers pass a property over. Keep them in step, or a save could drop a
// property without notice. Bricks are not tested: their writer gives each property at least a
// header line.
bool TStreamFilterSt7::HoldsEveryProperty(const TFemModel& model)
{
  for (const auto& property : model.beamProperties)
    if (dynamic_cast<const TBeamElasticProperty*>(property.get()) == nullptr)
      return false;
  // The null test comes first because PlateRecordOf takes a reference. For beams, the cast of a
  // null pointer already gives null.
  for (const auto& property : model.plateProperties)
    if (property == nullptr || PlateRecordOf(*property) == nullptr)
      return false;
  return true;
}

bool TStreamFilterSt7::WritePlateProperties(std::ostream& out)
{
  // In the order of the analysis values 0 to 3, as is the list of analysis names below; the two
  // must change together.
  static const char* const words[] = {"   PlateShellProp     ", "   2DStressProp     ",
                                      "   2DStrainProp     ", "   AxiPlateProp     "};
  TFemModel& model = *Model();
  if (model.plateProperties.empty())
    return false;
  Section(out, "PLATE PROPERTIES");
  for (size_t i = 0; i < model.plateProperties.size(); ++i) {
    const TPlateElasticProperty* p = PlateRecordOf(*model.plateProperties[i]);
    if (p == nullptr)
      continue;
    static const char* const analyses[] = {"NormalAnalysis", "PlaneStress", "PlaneStrain", "Axisymmetric"};
    const auto* coupled = dynamic_cast<const TFemProperty_u_p*>(model.plateProperties[i].get());
    // A coupled property without a porous part is written as an ordinary plate record.
    const TFemPorousProperty* porous = coupled != nullptr ? coupled->Porous() : nullptr;
    // A coupled property keeps its fluid: written whole, it reads back wet.
    if (porous != nullptr)
      out << "   PlatePorousCouple     " << i + 1 << "  \"" << model.plateProperties[i]->name << "\"\n";
    else
      out << words[p->analysis] << i + 1 << "  \"" << p->name << "\"\n";
    WriteMaterial(out, *p);
    // An axisymmetric plate is written without a membrane thickness.
    if (p->analysis != kAxisymmetric)
      out << "     MemThick         " << Real(p->membraneThickness) << "\n";
    if (porous != nullptr) {
      WriteSkeleton(out, *p);
      out << "     BendThick        " << Real(p->bendingThickness) << "\n";
      out << "     Analysis         " << analyses[p->analysis] << "\n";
      WritePorous(out, *porous);
      out << "\n";
      // The coupled record is complete here. The bending thickness is already in it, and the table
      // references below belong to the plain records.
      continue;
    }
    if (p->analysis == kNormalAnalysis) {
      out << "     BendThick        " << Real(p->bendingThickness) << "\n";
      continue;
    }
    // A negative index means no table. Otherwise the number is the table's position plus one, as
    // WriteTables numbers them.
    if (p->conductivityTable >= 0)
      out << "     CondVsTempTbl     " << p->conductivityTable + 1 << "\n";
    if (p->specificHeatTable >= 0)
      out << "     SpecHeatVsTempTbl " << p->specificHeatTable + 1 << "\n";
    out << "\n";
  }
  return true;
}

// Bricks name their properties: without them a written file would not
// read back.
bool TStreamFilterSt7::WriteBrickProperties(std::ostream& out)
{
  TFemModel& model = *Model();
  if (model.brickProperties.empty())
    return false;
  Section(out, "BRICK PROPERTIES");
  for (size_t i = 0; i < model.brickProperties.size(); ++i) {
    std::vector<TFemProperty*> parts;
    model.brickProperties[i]->CollectObjects(parts);
    // Any elastic part will do for a brick, as no analysis type is involved; the first one found
    // is used.
    const TElasticProperty* p = nullptr;
    for (TFemProperty* part : parts)
      if (p == nullptr)
        p = dynamic_cast<const TElasticProperty*>(part);
    const auto* coupled = dynamic_cast<const TFemProperty_u_p*>(model.brickProperties[i].get());
    const TFemPorousProperty* porous = coupled != nullptr ? coupled->Porous() : nullptr;
    // The header goes out even when no elastic part was found, so that the property number used by
    // the bricks exists in the file. Such a record has no material fields.
    out << (porous != nullptr ? "   BrickPorousCouple  " : "   BrickProp          ") << i + 1 << "  \""
        << model.brickProperties[i]->name << "\"\n";
    if (p == nullptr)
      continue;
    WriteMaterial(out, *p);
    if (porous != nullptr) {
      WriteSkeleton(out, *p);
      WritePorous(out, *porous);
    }
  }
  out << "\n";
  return true;
}

// Fills one place in the table of writers and leaves the stream untouched. Returning false does
// not end the writing, because Write looks just at the stream.
bool TStreamFilterSt7::WriteNothing(std::ostream&)
{
  return false;
}

bool TStreamFilterSt7::WriteTables(std::ostream& out)
{
  const TFemModel& model = *Model();
  // The original index travels with each table, because other records refer to a table by that
  // number and the sort below would lose it.
  std::vector<std::pair<size_t, const ValueTable*>> tables;
  for (size_t i = 0; i < model.valueTables.size(); ++i)
    if (model.valueTables[i])
      tables.emplace_back(i, model.valueTables[i].get());
  if (tables.empty())
    return false;
  // Groups the tables by kind under a common title and keeps the model's order within a kind. Tags
  // 1, 0, 1 at positions 0, 1, 2 are written as table 2, then tables 1 and 3.
  std::stable_sort(tables.begin(), tables.end(),
                   [](const auto& a, const auto& b) { return a.second->tag < b.second->tag; });
  static const char* const titles[] = {"TEMPERATURE TABLES",      "TIME TABLES",
                                       "FREQUENCY TABLES",        "PERIOD TABLES",
                                       "STRESS-STRAIN TABLES",    "FORCE-DISPLACEMENT TABLES",
                                       "MOMENT-CURVATURE TABLES", "MOMENT-ROTATION TABLES"};
  int previous = -1;
  for (const auto& [index, table] : tables) {
    // The kind indexes both the titles and the record words, so a tag outside the range is written
    // as kind 0.
    const int kind = table->tag >= 0 && table->tag < kTableKindCount ? table->tag : 0;
    if (kind != previous)
      Section(out, titles[kind]);
    previous = kind;
    // Every kind with its record line, so that its points are not orphans.
    out << "   " << kTableWords[kind] << " \t" << index + 1 << "\t\"Table " << index + 1 << "\"\n";
    for (const auto& [x, y] : table->points)
      Put(out, "    %20.16e %20.16e\n", x, y);
    out << "\n";
  }
  return true;
}

bool TStreamFilterSt7::WriteTransientData(std::ostream& out)
{
  // The time steps come from the global time object and not from the model, so they must be set
  // there before Write is called.
  const std::vector<TFemTime::Interval>& intervals = GlobalTime().Intervals();
  if (intervals.empty())
    return false;
  Section(out, "TRANSIENT DYNAMIC AND TRANSIENT HEAT SOLVER DATA");
  out << "   TransientTimesteps\n";
  // One line for each interval: number of steps, step size and weight, in the order in which the
  // intervals are run through.
  for (const TFemTime::Interval& interval : intervals)
    Put(out, "%7d %18.12e %8d\n", interval.steps, interval.stepSize, interval.weight);
  return true;
}

} // namespace Tarq
