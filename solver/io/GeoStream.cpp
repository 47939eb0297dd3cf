/*
 * Loads a sectioned text description of a planar model into a TGeoModel and writes part of such a
 * model back as text. Read first takes the whole input into m_lines, then walks it with the cursor
 * m_next, handing control at each known header to the reader that Sections pairs with it. Readers
 * pull records through NextRecord and change a scratch copy, which replaces the model after the
 * last section succeeds. Since they resolve numbers against what is already in that copy, vertices
 * must come before regions, and cases and tables before the lines that refer to them. Write emits
 * its sections in an order that meets this need.
 */
#include "solver/io/GeoStream.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "solver/core/FemTime.h"
#include "solver/elements/Property.h"

namespace Tarq {

namespace {

// Written as the first line by WriteHeader and compared whole by Read, so a changed character
// makes files written earlier unreadable.
const char* const kFirstLine = "[TARQ 1.0 GEOMETRIC DATA EXCHANGE FILE]";
// Counts characters without the line's end.
constexpr std::size_t kLongestLine = 1023;

// The position of a name is its bit in a freedom mask: DX gives 1, RZ gives 32 and P gives 64. P
// has to stay last, because constraints look up the first six names alone.
const char* const kFreedomNames[] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "P"};
// The position in this list is stored as the table's type, so new names belong at the end, and the
// loop bound in ReadTimeTables must follow the length.
const char* const kTableTypes[] = {"TemperatureTbl",  "TimeTbl",      "FrequencyTbl",  "PeriodTbl",
                                   "StressStrainTbl", "ForceDispTbl", "MomentCurvTbl", "MomentRotationTbl"};
// Bounds the resize in ReadTimeTables, where a single large number in the file would otherwise
// allocate that many empty tables.
constexpr int kMostTables = 100000;
// A vertex number has at most ten digits and is followed by three blanks, so a full line takes 3
// tabs + 50 * 13 = 653 characters, well below kLongestLine.
constexpr std::size_t kLoopNumbersPerLine = 50;
constexpr std::size_t kLongestName = 255;

// Removes leading blanks and tabs only; what trails stays, and therefore counts when Read compares
// a section header.
std::string Trimmed(const std::string& line)
{
  std::size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : line.substr(start);
}

// Knows nothing of quotes: a quoted name with a blank in it becomes two words, which is why case
// names are taken from the raw line by QuotedText. When the last word reaches the end of the line,
// `at` becomes npos and the next search ends the loop.
std::vector<std::string> Words(const std::string& line)
{
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
    std::size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

// Accepts a word only if all of it is a decimal integer: "12" passes, "12a" and "3.0" do not. On
// failure `value` keeps what it had.
bool ParseInt(const std::string& word, int& value)
{
  // strtol would read an empty word as 0 with nothing left over, which the check below would
  // accept.
  if (word.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  long parsed = std::strtol(word.c_str(), &end, 10);
  // ERANGE catches overflow where long is as narrow as int; the comparisons with INT_MIN and
  // INT_MAX catch it where long is wider.
  if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
    return false;
  value = static_cast<int>(parsed);
  return true;
}

bool ParseReal(const std::string& word, double& value)
{
  if (word.empty())
    return false;
  char* end = nullptr;
  double parsed = std::strtod(word.c_str(), &end);
  // strtod turns an overflowing number into infinity and also accepts "inf" and "nan", so this
  // test refuses all three. A number too small to represent is taken as the tiny value or zero
  // that strtod returns.
  if (*end != '\0' || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

// The text between the first pair of double quotes; false when there is none.
bool QuotedText(const std::string& line, std::string& text)
{
  std::size_t open = line.find('"');
  if (open == std::string::npos)
    return false;
  std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos)
    return false;
  text = line.substr(open + 1, close - open - 1);
  return true;
}

// A one-based number of the file as an index below `count`, or -1.
int IndexOf(const std::string& word, std::size_t count)
{
  int number = 0;
  // The test for numbers below 1 comes before the cast, which would turn a negative number into a
  // huge unsigned one. With a count of 3, "3" gives 2 and "4" gives -1; with a count of 0 every
  // word gives -1.
  if (!ParseInt(word, number) || number < 1 || static_cast<std::size_t>(number) > count)
    return -1;
  return number - 1;
}

// Searches the first `known` names and returns 0 for a name not among them, which callers cannot
// tell from a freedom left out.
int FreedomBit(const std::string& name, int known)
{
  for (int i = 0; i < known; ++i)
    if (name == kFreedomNames[i])
      return 1 << i;
  return 0;
}

// Combines the names from word `first` on: "DX RZ" gives 1 | 32 = 33. Unknown names add nothing
// and do not fail; no names at all give 0.
bool FreedomMask(const std::vector<std::string>& words, std::size_t first, int& mask)
{
  // The subtraction is unsigned, so callers must make sure that the line has at least `first`
  // words.
  if (words.size() - first > 7)
    return false;
  mask = 0;
  for (std::size_t i = first; i < words.size(); ++i)
    mask |= FreedomBit(words[i], 7);
  return true;
}

} // namespace

// Headers are matched exactly, and the order of the entries has no effect on reading. The entries
// point to virtual methods, so a derived class that overrides a reader gets called through the
// same table.
const std::vector<TGeoStream::GeoStreamSection>& TGeoStream::Sections()
{
  static const std::vector<GeoStreamSection> table = {
      {"[MODEL INFORMATION]", &TGeoStream::ReadModelInformation},
      {"[LOAD CASE]", &TGeoStream::ReadLoadCases},
      {"[VERTEX]", &TGeoStream::ReadVertices},
      {"[VERTEX FREEDOMS]", &TGeoStream::ReadVertexFreedoms},
      {"[VERTEX FORCES]", &TGeoStream::ReadVertexForces},
      {"[VERTEX MESHSPACE]", &TGeoStream::ReadVertexMeshSpace},
      {"[VERTEX TEMPERATURES]", &TGeoStream::ReadVertexTemperatures},
      {"[BOUNDARY FREEDOMS]", &TGeoStream::ReadBoundaryFreedoms},
      {"[REGION]", &TGeoStream::ReadRegions},
      {"[REGION FORCES]", &TGeoStream::ReadRegionForces},
      {"[REGION PROPERTIES]", &TGeoStream::ReadRegionProperties},
      {"[BOUNDARY PROPERTIES]", &TGeoStream::ReadNothing},
      {"[TIME TABLES]", &TGeoStream::ReadTimeTables},
      {"[TRANSIENT TIME STEPS]", &TGeoStream::ReadTransientTimeSteps},
      {"[VERTEX CONSTRAINTS]", &TGeoStream::ReadVertexConstraints},
      {"[REGION HEAT SOURCES]", &TGeoStream::ReadNothing},
      {"[REGION EDGE CONVECTION]", &TGeoStream::ReadRegionEdgeConvection},
      {"[REGION CONVECTION]", &TGeoStream::ReadNothing},
  };
  return table;
}

// Returns false so that a reader can record the reason and leave in one statement. m_next is the
// zero-based index of the next line, which equals the one-based number of the line last consumed,
// so it is printed without adding 1.
bool TGeoStream::Fail(const std::string& why)
{
  // snprintf rather than std::to_string, whose digit table would be a unique
  // symbol that keeps the library from ever unloading.
  char number[32];
  std::snprintf(number, sizeof number, "%zu", m_next);
  m_error = std::string("Geometric file, line ") + number + ": " + why;
  return false;
}

// A record that is returned has at least one word, so readers use words[0] without a check. When
// the result is false, `words` still holds the previous record.
bool TGeoStream::NextRecord(std::vector<std::string>& words)
{
  while (m_next < m_lines.size()) {
    const std::string line = Trimmed(m_lines[m_next]);
    if (line.empty()) {
      ++m_next;
      continue;
    }
    // The cursor stays on the header, so that Read finds it as the start of the next section.
    if (line[0] == '[')
      return false;
    ++m_next;
    words = Words(line);
    return true;
  }
  return false;
}

bool TGeoStream::Read(std::istream& in)
{
  m_lines.clear();
  m_next = 0;
  m_error.clear();
  m_timeSteps.clear();
  m_resetTime = false;
  // Lines are read into a buffer one character longer than the longest
  // line with its carriage return: a longer one stops the read there, and
  // a file that does not open with the header line is refused at once.
  char buffer[kLongestLine + 3];
  for (;;) {
    in.getline(buffer, sizeof buffer);
    if (in.bad())
      return Fail("file not read");
    if (in.fail()) {
      // Nothing extracted at the end of the input is the normal finish after a last line that had
      // its line end; any other failure here means that the buffer filled up.
      if (in.gcount() == 0 && in.eof())
        break;
      // The refused line is not in m_lines yet, so its number is one more than the lines stored.
      m_next = m_lines.size() + 1;
      return Fail("line too long");
    }
    // The count holds the line's end when there was one.
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // gcount includes the extracted newline, except on a last line that ends with the file: "abc"
    // with a newline counts 4, without one 3.
    std::string line(buffer, in.eof() ? got : got - 1);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    m_lines.push_back(line);
    m_next = m_lines.size();
    if (line.size() > kLongestLine)
      return Fail("line too long");
    if (m_lines.size() == 1 && line != kFirstLine)
      return Fail("not a geometric data file");
    if (in.eof())
      break;
  }
  // Skips the first line, which has been checked above. From here on m_next is the read cursor and
  // no longer the number of lines stored.
  m_next = 1;
  if (m_lines.empty())
    return Fail("not a geometric data file");

  // Readers change this copy alone, so a refusal in a late section leaves nothing of the earlier
  // ones in m_model. The two sizes taken next must come before any reader runs, as they separate
  // what the model held from what the file adds.
  TGeoModel scratch = m_model;
  m_firstCase = scratch.loadCases.size();
  m_firstProperty = scratch.properties.size();
  while (m_next < m_lines.size()) {
    const std::string header = Trimmed(m_lines[m_next++]);
    // Lines outside a known section are passed over here, among them the FileFormat line before
    // the first header and the records of a section that has no reader.
    if (header.empty() || header[0] != '[')
      continue;
    for (const GeoStreamSection& section : Sections())
      if (header == section.header) {
        if (!(this->*section.reader)(scratch))
          return false;
        break;
      }
  }
  m_model = scratch;
  // The global time intervals change only now, after the last point at which the file can be
  // refused. A time step section without steps still resets them.
  if (m_resetTime) {
    GlobalTime().Reset();
    for (const TimeStep& step : m_timeSteps)
      GlobalTime().AddInterval(step.steps, step.size, step.weight);
  }
  return true;
}

// If the model already held 2 cases, case 1 of the file is index 2. Numbers above the cases read
// so far from this file give -1.
int TGeoStream::FileCase(const std::string& word, const TGeoModel& model) const
{
  const int n = IndexOf(word, model.loadCases.size() - m_firstCase);
  return n < 0 ? -1 : static_cast<int>(m_firstCase) + n;
}

// Consumes the section without looking at its records, so nothing in them can refuse the file.
bool TGeoStream::ReadNothing(TGeoModel&)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
  }
  return true;
}

// The header alone refuses the whole file, even when no record follows it.
bool TGeoStream::ReadVertexForces(TGeoModel&)
{
  return Fail("vertex forces are not read");
}

bool TGeoStream::ReadModelInformation(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words))
    if (words[0] == "ModelName" && words.size() > 1)
      model.name = words[1];
  return true;
}

// A case takes its place from the order of the LoadCase lines; the number on the line must be
// readable but is not stored. The lines after it fill that case, and a line with an unknown key is
// skipped.
bool TGeoStream::ReadLoadCases(TGeoModel& model)
{
  std::vector<std::string> words;
  TGeoLoadCase* current = nullptr;
  while (NextRecord(words)) {
    if (words[0] == "LoadCase") {
      int number = 0;
      if (words.size() < 2 || !ParseInt(words[1], number))
        return Fail("load case without a number");
      TGeoLoadCase loadCase;
      // The name is searched in the raw line, as it may contain blanks. A case without a quoted
      // name takes that of the case before it, which can be one the model held before the file;
      // quotes with nothing between them count as a name.
      if (!QuotedText(CurrentLine(), loadCase.name) && !model.loadCases.empty())
        loadCase.name = model.loadCases.back().name;
      if (loadCase.name.size() > kLongestName)
        return Fail("load case name too long");
      model.loadCases.push_back(loadCase);
      // Taken again after each push_back, which may move the cases and leave the old pointer
      // dangling.
      current = &model.loadCases.back();
      continue;
    }
    std::array<double, 3>* vector = nullptr;
    if (words[0] == "Acceleration")
      vector = current ? &current->acceleration : nullptr;
    else if (words[0] == "AngVelocity")
      vector = current ? &current->angVelocity : nullptr;
    else if (words[0] == "AngAccel")
      vector = current ? &current->angAccel : nullptr;
    else if (words[0] == "Origin")
      vector = current ? &current->origin : nullptr;
    else if (words[0] == "RefTemp") {
      if (!current || words.size() < 2 || !ParseReal(words[1], current->refTemp))
        return Fail("reference temperature without a case or a number");
      continue;
    } else
      continue;
    // A null vector means that the line came before the first LoadCase.
    if (!vector || words.size() < 4)
      return Fail(words[0] + " without a case or three numbers");
    for (int i = 0; i < 3; ++i)
      if (!ParseReal(words[i + 1], (*vector)[i]))
        return Fail("unreadable number");
  }
  return true;
}

bool TGeoStream::ReadVertices(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    int number = 0;
    TGeoVertex vertex;
    if (words.size() < 4 || !ParseInt(words[0], number) || !ParseReal(words[1], vertex.x) ||
        !ParseReal(words[2], vertex.y) || !ParseReal(words[3], vertex.z))
      return Fail("a vertex needs a number and three coordinates");
    // Vertex numbers have to run without gaps, continuing after the vertices the model already
    // holds: with 4 present the next must be 5. This keeps number - 1 equal to the position in the
    // list, on which IndexOf relies.
    if (static_cast<std::size_t>(number) != model.vertices.size() + 1 || number < 1)
      return Fail("vertex " + words[0] + " out of order");
    vertex.index = number - 1;
    model.vertices.push_back(vertex);
  }
  return true;
}

bool TGeoStream::ReadVertexFreedoms(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    const int v = IndexOf(words[0], model.vertices.size());
    int mask = 0;
    if (v < 0)
      return Fail("no vertex " + words[0]);
    if (!FreedomMask(words, 1, mask))
      return Fail("more than seven freedoms");
    // Replaces the earlier mask, so the last line for a vertex counts, and a line without freedoms
    // clears it.
    model.vertices[v].freedomMask = mask;
  }
  return true;
}

bool TGeoStream::ReadVertexMeshSpace(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    const int v = IndexOf(words[0], model.vertices.size());
    if (v < 0)
      return Fail("no vertex " + words[0]);
    if (words.size() < 2 || !ParseReal(words[1], model.vertices[v].meshSpace))
      return Fail("unreadable mesh spacing");
  }
  return true;
}

// Records are checked for two integers and a real but not stored; unlike in ReadNothing, an
// unreadable one refuses the file.
bool TGeoStream::ReadVertexTemperatures(TGeoModel&)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    int a = 0, b = 0;
    double t = 0;
    if (words.size() < 3 || !ParseInt(words[0], a) || !ParseInt(words[1], b) || !ParseReal(words[2], t))
      return Fail("unreadable vertex temperature");
  }
  return true;
}

bool TGeoStream::ReadBoundaryFreedoms(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    if (words.size() < 2)
      return Fail("a boundary needs two vertices");
    const int a = IndexOf(words[0], model.vertices.size());
    const int b = IndexOf(words[1], model.vertices.size());
    int mask = 0;
    if (a < 0 || b < 0)
      return Fail("no such vertex");
    if (!FreedomMask(words, 2, mask))
      return Fail("more than seven freedoms");
    // A pair of vertices that is not an edge at this point is passed over without an error.
    const int edge = model.FindEdge(a, b);
    if (edge >= 0)
      model.edges[edge].freedomMask = mask;
  }
  return true;
}

// Each region line is followed by as many loop and inner vertex entries as it announces. The
// region's own number must be readable but is not used: the region takes the next place in the
// list.
bool TGeoStream::ReadRegions(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    int number = 0, property = 0, loops = 0, inner = 0;
    if (words.size() < 6 || words[0] != "Region" || !ParseInt(words[1], number) ||
        !ParseInt(words[2], property) || !ParseInt(words[3], loops) || !ParseInt(words[4], inner))
      return Fail("not a region line");
    if (words[5] != "PointsInside" && words[5] != "NoPointsInside")
      return Fail("unknown region flag " + words[5]);
    // Keeps both the shifted property index and loops + inner within int. Whether the property
    // exists is not checked, so the property section may follow the regions.
    if (property < 1 || static_cast<std::size_t>(property) > INT_MAX - m_firstProperty || loops < 0 ||
        inner < 0 || loops > INT_MAX - inner)
      return Fail("bad region counts");
    TGeoRegion region(model);
    // Shifts the file's numbering past the properties already held: with 2 of them, property 1
    // becomes 2 + 1 - 1 = 2.
    region.SetProperty(static_cast<int>(m_firstProperty) + property - 1);
    region.pointsInside = words[5] == "PointsInside";
    // Counts entries of both kinds together, in any order. A loop is one entry however many lines
    // its vertex numbers fill, and an entry of another kind uses up one turn.
    for (int line = 0; line < loops + inner; ++line) {
      if (!NextRecord(words))
        return Fail("region ends early");
      if (words[0] == "RegionLoop") {
        int count = 0;
        if (words.size() < 3 || !ParseInt(words[1], count) || count < 0 ||
            (words[2] != "Open" && words[2] != "Close"))
          return Fail("not a loop line");
        const bool closed = words[2] == "Close";
        std::vector<int> vertices;
        // Numbers are gathered across lines until the count is reached; any left over on the last
        // line are ignored. No space is reserved from the count, so a huge one fails at the end of
        // the section and not in an allocation.
        while (static_cast<int>(vertices.size()) < count) {
          if (!NextRecord(words))
            return Fail("loop ends early");
          for (std::size_t i = 0; i < words.size() && static_cast<int>(vertices.size()) < count; ++i) {
            const int v = IndexOf(words[i], model.vertices.size());
            if (v < 0)
              return Fail("no vertex " + words[i]);
            vertices.push_back(v);
          }
        }
        if (!region.AddLoop(vertices, closed))
          return Fail("loop bounds nothing");
      } else if (words[0] == "InnerVertex") {
        if (words.size() < 2 || !region.AddVertex(IndexOf(words[1], model.vertices.size())))
          return Fail("no such inner vertex");
      }
    }
    model.regions.push_back(std::move(region));
  }
  return true;
}

// Each force takes two lines: case, region, loop and edge, then a line whose second word is the
// value. The lookups go in that order because the loop's range depends on the region and the
// edge's on the loop.
bool TGeoStream::ReadRegionForces(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    if (words[0] != "BoundaryForce" || words.size() < 5)
      return Fail("not a boundary force");
    TGeoEdgeForce force;
    force.loadCase = FileCase(words[1], model);
    force.region = IndexOf(words[2], model.regions.size());
    if (force.loadCase < 0 || force.region < 0)
      return Fail("no such case or region");
    const TGeoRegion& region = model.regions[force.region];
    force.loop = IndexOf(words[3], region.loops.size());
    if (force.loop < 0)
      return Fail("no such loop");
    force.edge = IndexOf(words[4], region.loops[force.loop].edges.size());
    if (force.edge < 0)
      return Fail("no such edge");
    if (!NextRecord(words) || words.size() < 2 || !ParseReal(words[1], force.value))
      return Fail("boundary force without its value");
    model.edgeForces.Add(force);
  }
  return true;
}

// A line naming a kind starts a new property and the following lines fill it. Lines before the
// first kind and lines with unknown keys store nothing.
bool TGeoStream::ReadRegionProperties(TGeoModel& model)
{
  std::vector<std::string> words;
  TGeoProperty* property = nullptr;
  while (NextRecord(words)) {
    const std::string& key = words[0];
    if (key == "Elastic2D" || key == "Couple_UP_2D" || key == "Fracture2D") {
      TGeoProperty made;
      made.kind = key == "Elastic2D"      ? TGeoProperty::Elastic2D
                  : key == "Couple_UP_2D" ? TGeoProperty::CoupleUP2D
                                          : TGeoProperty::Fracture2D;
      model.properties.push_back(made);
      // Taken again for each new property, since push_back may move the ones before it.
      property = &model.properties.back();
      continue;
    }
    if (!property)
      continue;
    // Each key names the values that follow it: reals, then an optional integer.
    struct Key {
      const char* name;
      std::vector<double*> reals;
      int* integer;
    };
    // Receives the values of keys that do not apply to the property's kind. Such a line must still
    // be readable, but it changes nothing.
    double ignored = 0;
    // True for Fracture2D as well, which shares these values and adds two of its own.
    const bool elastic = property->kind != TGeoProperty::CoupleUP2D;
    const bool fracture = property->kind == TGeoProperty::Fracture2D;
    // Built anew for each line, because the targets depend on the current property and its kind.
    const Key keys[] = {
        {"Modulus", {&property->modulus}, nullptr},
        {"Poisson", {&property->poisson}, nullptr},
        {"Density", {&property->density}, nullptr},
        {"Expansion", {elastic ? &property->expansion : &ignored}, nullptr},
        {"ThermalCond", {elastic ? &property->thermalCond : &ignored}, nullptr},
        {"SpecificHeat", {elastic ? &property->specificHeat : &ignored}, nullptr},
        {"Thickness", {elastic ? &property->membraneThickness : &ignored}, nullptr},
        {"SigmaFracture", {fracture ? &property->fractureStress : &ignored}, nullptr},
        {"CriticalWidth", {fracture ? &property->criticalWidth : &ignored}, nullptr},
        {"Porosity", {elastic ? &ignored : &property->porosity}, nullptr},
        {"GammaFluid", {elastic ? &ignored : &property->gammaFluid}, nullptr},
        {"BulkSolid", {elastic ? &ignored : &property->bulkSolid}, nullptr},
        {"BulkFluid", {elastic ? &ignored : &property->bulkFluid}, nullptr},
        {"Permeability",
         {&property->permeability[0], &property->permeability[1], &property->permeability[2]},
         nullptr},
        {"PermType", {&property->permType[0], &property->permType[1]}, &property->permTypeCode},
        {"FH0", {&property->fh0[0], &property->fh0[1], &property->fh0[2]}, nullptr},
    };
    if (key == "Analysis") {
      if (words.size() > 1 && words[1] == "Stress2D")
        property->planeType = 1;
      else if (words.size() > 1 && words[1] == "Strain2D")
        property->planeType = 2;
      else if (words.size() > 1 && words[1] == "Axisymmetric")
        property->planeType = 3;
      continue;
    }
    if (key == "ModVsTempTbl") {
      int table = 0;
      if (!elastic)
        continue;
      if (words.size() < 2 || !ParseInt(words[1], table) || table < 1)
        return Fail("unreadable table number");
      // Stored as an index without looking the table up, so the tables may come later in the file.
      property->modulusTable = table - 1;
      continue;
    }
    for (const Key& known : keys) {
      if (key != known.name)
        continue;
      // For PermType this is 2 reals + 1 integer = 3, so the line needs four words with its key,
      // and the integer is words[3].
      const std::size_t needed = known.reals.size() + (known.integer ? 1 : 0);
      if (words.size() < needed + 1)
        return Fail(key + " without its values");
      for (std::size_t i = 0; i < known.reals.size(); ++i)
        if (!ParseReal(words[i + 1], *known.reals[i]))
          return Fail("unreadable " + key);
      if (known.integer && !ParseInt(words[needed], *known.integer))
        return Fail("unreadable " + key);
    }
    // The file gives one thickness, which serves for both membrane and bending.
    if (key == "Thickness" && elastic)
      property->bendingThickness = property->membraneThickness;
    // A coupled property's values are refused on the line that gives them
    // (those still to come are 0, which passes).
    if (!elastic)
      if (const char* fault =
              CoupledValuesFault(property->modulus, property->porosity, property->gammaFluid,
                                 property->bulkSolid, property->bulkFluid, property->permeability.data()))
        return Fail(fault);
  }
  return true;
}

bool TGeoStream::ReadTimeTables(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    int type = -1;
    for (int i = 0; i < 8; ++i)
      if (words[0] == kTableTypes[i])
        type = i;
    if (type < 0) {
      // The result can be ignored: at a header or the end of the file the outer loop stops as
      // well.
      NextRecord(words); // a table of another kind: its line and the next
      continue;
    }
    int number = 0;
    if (words.size() < 2 || !ParseInt(words[1], number) || number < 1 || number > kMostTables)
      return Fail("bad table number");
    TGeoValueTable table;
    table.id = number - 1;
    table.type = type;
    // Points until the first line that is not two numbers, read again after.
    while (m_next < m_lines.size()) {
      const std::size_t at = m_next;
      std::pair<double, double> point;
      if (!NextRecord(words) || words.size() != 2 || !ParseReal(words[0], point.first) ||
          !ParseReal(words[1], point.second)) {
        // The line that ended the points usually begins the next table, so the cursor goes back
        // for the outer loop to read it. Blank lines skipped on the way are simply skipped again.
        m_next = at;
        break;
      }
      table.points.push_back(point);
    }
    // Tables are stored by number, not by order. In a model without tables, number 3 makes three
    // slots, of which the first two keep id -1, the mark of an empty slot. A number used before,
    // even by the model's own tables, replaces that table.
    if (model.tables.size() < static_cast<std::size_t>(number)) {
      TGeoValueTable empty;
      empty.id = -1;
      model.tables.resize(number, empty);
    }
    model.tables[number - 1] = std::move(table);
  }
  return true;
}

// The two keyword lines switch between step records and load factor records; records before either
// are ignored. Steps wait in m_timeSteps until Read has accepted the file.
bool TGeoStream::ReadTransientTimeSteps(TGeoModel& model)
{
  std::vector<std::string> words;
  enum { None, Steps, Factors } mode = None;
  m_resetTime = true;
  while (NextRecord(words)) {
    if (words[0] == "TransientTimesteps") {
      mode = Steps;
      continue;
    }
    if (words[0] == "TransientLoadFactor") {
      mode = Factors;
      continue;
    }
    if (mode == Steps) {
      TimeStep step{};
      if (words.size() < 3 || !ParseInt(words[0], step.steps) || !ParseReal(words[1], step.size) ||
          !ParseInt(words[2], step.weight) || step.steps < 0)
        return Fail("unreadable time step");
      m_timeSteps.push_back(step);
    } else if (mode == Factors) {
      if (words.size() < 3)
        return Fail("load factor without case and table");
      const int loadCase = FileCase(words[1], model);
      const int table = IndexOf(words[2], model.tables.size());
      // An id of -1 marks a slot that was only made to fill a gap in the table numbers, so it
      // counts as missing.
      if (loadCase < 0 || table < 0 || model.tables[table].id < 0)
        return Fail("no such case or table");
      model.loadCases[loadCase].timeTable = table;
    }
  }
  return true;
}

bool TGeoStream::ReadVertexConstraints(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    TGeoLink link;
    link.index = static_cast<int>(model.links.size());
    link.vertex = IndexOf(words[0], model.vertices.size());
    int number = 0;
    if (link.vertex < 0)
      return Fail("no vertex " + words[0]);
    if (words.size() < 4 || !ParseReal(words[2], link.value) || !ParseInt(words[3], number))
      return Fail("unreadable constraint");
    // Limited to the first six names: P, like an unknown name, gives a mask of 0.
    link.freedomMask = FreedomBit(words[1], 6);
    link.number = number - 1;
    model.links.push_back(link);
  }
  return true;
}

bool TGeoStream::ReadRegionEdgeConvection(TGeoModel& model)
{
  std::vector<std::string> words;
  while (NextRecord(words)) {
    if (words.size() < 5)
      return Fail("unreadable edge convection");
    TGeoEdgeConvection convection;
    convection.loadCase = FileCase(words[0], model);
    convection.region = IndexOf(words[1], model.regions.size());
    // Edges are looked up in the region's first loop, so a region without loops has to be refused
    // before loops[0] is used.
    if (convection.loadCase < 0 || convection.region < 0 || model.regions[convection.region].loops.empty())
      return Fail("no such case or region");
    convection.edge = IndexOf(words[2], model.regions[convection.region].loops[0].edges.size());
    if (convection.edge < 0)
      return Fail("no such edge");
    if (!ParseReal(words[3], convection.values[0]) || !ParseReal(words[4], convection.values[2]))
      return Fail("unreadable edge convection");
    // The first number fills two of the three values: a line ending in "10 20" gives 10, 10, 20.
    convection.values[1] = convection.values[0];
    model.edgeConvections.Add(convection);
  }
  return true;
}

// Stops at the first section whose stream fails; the final flush brings out errors that buffering
// had held back. Failure shows in the result alone, as Error() is not set here.
bool TGeoStream::Write(std::ostream& out)
{
  return WriteHeader(out) && WriteLoadCases(out) && WriteVertices(out) && WriteRegions(out) &&
         WriteMeshSpace(out) && out.flush();
}

bool TGeoStream::WriteHeader(std::ostream& out)
{
  out << kFirstLine << "\nFileFormat          1.0.0\n\n[MODEL INFORMATION]\n"
      << "ModelName           \"Modello geometrico\"\n\n";
  return bool(out);
}

// Writes numbers and names, not the accelerations or reference temperatures of the cases.
bool TGeoStream::WriteLoadCases(std::ostream& out)
{
  if (m_model.loadCases.empty())
    return true;
  out << "[LOAD CASE]\n\n";
  for (std::size_t i = 0; i < m_model.loadCases.size(); ++i)
    out << "  LoadCase               " << i + 1 << "  \"" << m_model.loadCases[i].name << "\"\n";
  out << "\n";
  return bool(out);
}

bool TGeoStream::WriteVertices(std::ostream& out)
{
  if (m_model.vertices.empty())
    return true;
  out << "[VERTEX]\n\n";
  char text[128];
  for (const TGeoVertex& v : m_model.vertices) {
    // Twelve decimals keep 13 significant digits, fewer than a double can hold, so a coordinate
    // read back may differ slightly. The index must match the vertex's place in the list, or
    // ReadVertices refuses the order.
    std::snprintf(text, sizeof text, "%d  %15.12e  %15.12e  %15.12e\n", v.index + 1, v.x, v.y, v.z);
    out << text;
  }
  out << "\n";
  return bool(out);
}

bool TGeoStream::WriteRegions(std::ostream& out)
{
  if (m_model.regions.empty())
    return true;
  out << "\n[REGION]\n";
  char text[128];
  for (std::size_t r = 0; r < m_model.regions.size(); ++r) {
    const TGeoRegion& region = m_model.regions[r];
    std::snprintf(text, sizeof text, "   Region %d %d %d %d %s\n", static_cast<int>(r) + 1,
                  region.property + 1, static_cast<int>(region.loops.size()),
                  static_cast<int>(region.innerVertices.size()),
                  region.pointsInside ? "PointsInside" : "NoPointsInside");
    out << text;
    for (const TGeoLoop& loop : region.loops) {
      out << "      RegionLoop " << loop.vertices.size() << (loop.closed ? " Close" : " Open") << "\n\t\t\t";
      // Long loops go on several lines, which the reader takes alike, so
      // that no line reaches the reader's length limit.
      const std::size_t last = loop.vertices.size() - 1;
      for (std::size_t i = 0; i <= last; ++i) {
        out << loop.vertices[i] + 1;
        if (i < last || loop.closed)
          out << "   ";
        // The break comes after every 50th number except the last one, so 120 vertices give lines
        // of 50, 50 and 20, and 100 vertices leave no empty line behind.
        if (i < last && (i + 1) % kLoopNumbersPerLine == 0)
          out << "\n\t\t\t";
      }
      out << "\n";
    }
    for (int v : region.innerVertices)
      out << "      InnerVertex " << v + 1 << "\n";
  }
  return bool(out);
}

// Comes after the vertices in the file, because ReadVertexMeshSpace accepts numbers of vertices
// already read and no others.
bool TGeoStream::WriteMeshSpace(std::ostream& out)
{
  if (m_model.vertices.empty())
    return true;
  out << "[VERTEX MESHSPACE]\n\n";
  char text[64];
  for (const TGeoVertex& v : m_model.vertices) {
    std::snprintf(text, sizeof text, "%d  %15.12e  \n", v.index + 1, v.meshSpace);
    out << text;
  }
  out << "\n";
  return bool(out);
}

} // namespace Tarq
