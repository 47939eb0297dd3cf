// A stand-in for the Straus7 API library, built with the tests as
// libSt7API.so: its ".st7" model file is exchange text that TarqSolver
// reads, and each answer comes from the matching ModelAPI_ call (vendor
// numbers count from 1). A function it does not yet serve answers
// kNotServed, so a caller sees an error rather than made-up data.
// ST7_TEST_WITHOUT_NODE_XYZ builds the variant that lacks St7GetNodeXYZ,
// ST7_TEST_REFUSING_INIT the one whose St7Init always fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "solver/core/TarqSolver.h"

#define ST7_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum : int {
  kOk = 0,
  kNotInitialised = 1,
  kUnknownModel = 2,
  kFileNotFound = 3,
  kFileUnreadable = 4,
  kModelNotOpen = 5,
  kInvalidIndex = 6,
  kSolverError = 7,
  kAttributeAbsent = 10,
  kPositionPastEnd = 19,
  kResultNotOpen = 12,
  kNotServed = 99,
};

bool g_initialised = false;
// What St7Init answers next (tests make it fail through St7TestSetInitResult).
#if defined(ST7_TEST_REFUSING_INIT)
int g_initResult = kSolverError;
#else
int g_initResult = kOk;
#endif
// The open model: its vendor id (0 none) and file.
int g_model = 0;
std::string g_path;
bool g_resultsOpen = false;

// What the solver does not hold, set by the tests as lines of text:
//   group <id> <parent id, -1 at the top> <name>
//   element-group <entity> <element> <group id>
//   inactive <load case>
//   seismic <name>
//   combination <name>
//   loop <property> <x> <y> <x> <y> ...
//   ucs <number> <type> <nine values: three defining points>
//   moments-reversed (beam moments of the opposite sign to the solver's,
//   so that they fall where their shears are positive)
struct Group {
  int id = 0, parent = -1;
  std::string name;
};
struct SideTable {
  std::vector<Group> groups;
  std::map<std::pair<int, int>, int> elementGroups;
  std::vector<int> inactive;
  std::vector<std::string> seismic, combinations;
  std::map<int, std::vector<std::vector<double>>> loops;
  std::map<int, std::pair<int, std::vector<double>>> ucs;
  bool momentsReversed = false;
  // Beam results without their shears, as a file that leaves them out.
  bool shearsCleared = false;
};
SideTable g_side;

std::string RestOfLine(std::istringstream& in)
{
  std::string rest;
  std::getline(in >> std::ws, rest);
  return rest;
}

// False for a line it does not know.
bool ReadSideLine(const std::string& line, SideTable& side)
{
  std::istringstream in(line);
  std::string word;
  if (!(in >> word))
    return true;
  if (word == "group") {
    Group g;
    if (!(in >> g.id >> g.parent))
      return false;
    g.name = RestOfLine(in);
    side.groups.push_back(g);
  } else if (word == "element-group") {
    int entity = 0, element = 0, group = 0;
    if (!(in >> entity >> element >> group))
      return false;
    side.elementGroups[{entity, element}] = group;
  } else if (word == "inactive") {
    int loadCase = 0;
    if (!(in >> loadCase))
      return false;
    side.inactive.push_back(loadCase);
  } else if (word == "seismic") {
    side.seismic.push_back(RestOfLine(in));
  } else if (word == "combination") {
    side.combinations.push_back(RestOfLine(in));
  } else if (word == "loop") {
    int property = 0;
    if (!(in >> property))
      return false;
    std::vector<double> xy;
    for (double v = 0; in >> v;)
      xy.push_back(v);
    if (xy.size() % 2 != 0)
      return false;
    side.loops[property].push_back(xy);
  } else if (word == "ucs") {
    int number = 0, type = 0;
    std::vector<double> points(9);
    in >> number >> type;
    for (double& v : points)
      in >> v;
    if (!in)
      return false;
    side.ucs[number] = {type, points};
  } else if (word == "moments-reversed") {
    side.momentsReversed = true;
  } else if (word == "shears-cleared") {
    side.shearsCleared = true;
  } else {
    return false;
  }
  return true;
}

int CheckModel(int model)
{
  if (!g_initialised)
    return kNotInitialised;
  if (model != g_model || g_model == 0)
    return g_model == 0 ? kModelNotOpen : kUnknownModel;
  return kOk;
}

// The check of a call on element `element` (from 1) of an entity from
// `firstEntity` to 3.
int CheckElement(int model, int entity, int element, const void* answer, int firstEntity = 1)
{
  if (const int check = CheckModel(model))
    return check;
  int count = 0;
  if (entity < firstEntity || entity > 3 || ModelAPI_NumElement(entity, &count) != 0 || element < 1 ||
      element > count || answer == nullptr)
    return kInvalidIndex;
  return kOk;
}

void CopyText(const char* text, char* buffer, int length)
{
  if (buffer == nullptr || length <= 0)
    return;
  std::snprintf(buffer, size_t(length), "%s", text);
}

// Uniform stations the solver adds between a beam's ends for St7GetBeamResult.
constexpr int kUniformStations = 3;

// The length of beam `beam` (from 1), or a negative value when there is none.
double BeamLength(int beam)
{
  int count = 0, n = 0, nodes[32] = {};
  if (ModelAPI_NumElement(1, &count) != 0 || beam < 1 || beam > count ||
      ModelAPI_ElemConnection(1, beam - 1, &n, nodes) != 0 || n < 2)
    return -1.0;
  double a[3] = {}, b[3] = {};
  if (ModelAPI_NodeCoord(nodes[0], a) != 0 || ModelAPI_NodeCoord(nodes[n - 1], b) != 0)
    return -1.0;
  return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                   (b[2] - a[2]) * (b[2] - a[2]));
}

// The check of a beam result query: 0, or the code to answer.
int CheckBeamResult(int model, int beam, const void* answer)
{
  if (const int check = CheckModel(model))
    return check;
  if (!g_resultsOpen)
    return kResultNotOpen;
  return BeamLength(beam) < 0.0 || answer == nullptr ? kInvalidIndex : kOk;
}

// The side table's sign convention on `count` six-force records, and its
// shears left out.
void ApplyMomentSign(int count, double* values)
{
  if (g_side.momentsReversed)
    for (int i = 0; i < count; ++i)
      for (int column : {1, 3})
        values[6 * i + column] = -values[6 * i + column];
  if (g_side.shearsCleared)
    for (int i = 0; i < count; ++i)
      for (int column : {0, 2})
        values[6 * i + column] = 0.0;
}

// The six forces at abscissae from the beam's first node; a position at
// or past the end is not accepted.
int ForcesAt(int beam, int resultCase, int count, const double* positions, double* values)
{
  const double length = BeamLength(beam);
  std::vector<double> at(positions, positions + count);
  for (double x : at)
    if (!(x >= 0.0 && x < length))
      return kPositionPastEnd;
  if (ModelAPI_BeamPosResult(beam - 1, 0, resultCase - 1, count, at.data(), values) != 0)
    return kInvalidIndex;
  ApplyMomentSign(count, values);
  return kOk;
}

} // namespace

// The solver keeps one beam block, the forces: every quantity reads it
// (the filter asks forces as 2, the envelope callers pass a station count).
ST7_EXPORT int St7GetBeamResult(int model, int /*kind*/, int beam, int /*quantity*/, int resultCase,
                                int* stations, int* columns, double* positions, double* values)
{
  if (const int check = CheckBeamResult(model, beam, values))
    return check;
  if (stations == nullptr || columns == nullptr || positions == nullptr)
    return kInvalidIndex;
  if (ModelAPI_BeamResult(beam - 1, 0, resultCase - 1, kUniformStations, stations, columns, positions,
                          values) != 0)
    return kInvalidIndex;
  ApplyMomentSign(*stations, values);
  return kOk;
}

ST7_EXPORT int St7GetBeamResultPos(int model, int /*kind*/, int beam, int resultCase, int count,
                                   double* positions, int* n, double* values)
{
  if (const int check = CheckBeamResult(model, beam, values))
    return check;
  if (count < 0 || (count > 0 && positions == nullptr) || n == nullptr)
    return kInvalidIndex;
  *n = count;
  return ForcesAt(beam, resultCase, count, positions, values);
}

ST7_EXPORT int St7GetBeamResultSinglePos(int model, int /*kind*/, int /*sub*/, int beam, int resultCase,
                                         double x, int* count, double* values)
{
  if (const int check = CheckBeamResult(model, beam, values))
    return check;
  if (count == nullptr)
    return kInvalidIndex;
  *count = 6;
  return ForcesAt(beam, resultCase, 1, &x, values);
}

ST7_EXPORT int St7GetBeamForceResultPos(int model, int beam, int resultCase, double x, double* values)
{
  if (const int check = CheckBeamResult(model, beam, values))
    return check;
  return ForcesAt(beam, resultCase, 1, &x, values);
}

ST7_EXPORT int St7TestSetInitResult(int code)
{
  g_initResult = code;
  return kOk;
}

ST7_EXPORT int St7Init()
{
  if (g_initResult != kOk)
    return g_initResult;
  int major = 0, minor = 0, release = 0;
  if (ModelAPI_Version(&major, &minor, &release) != 0)
    return kSolverError;
  g_initialised = true;
  return kOk;
}

ST7_EXPORT int St7GetAPIErrorString(int code, char* buffer, int length)
{
  static const struct {
    int code;
    const char* text;
  } texts[] = {
      {kNotInitialised, "API not initialised"},
      {kUnknownModel, "Unknown model id"},
      {kFileNotFound, "File not found"},
      {kFileUnreadable, "File could not be read"},
      {kModelNotOpen, "No model file open"},
      {kInvalidIndex, "Index out of range"},
      {kSolverError, "Solver error"},
      {kAttributeAbsent, "Attribute not present"},
      {kResultNotOpen, "No result file open"},
      {kPositionPastEnd, "Position not on the beam"},
      {kNotServed, "Function not served by the test library"},
  };
  for (const auto& t : texts)
    if (t.code == code) {
      CopyText(t.text, buffer, length);
      return kOk;
    }
  CopyText("Unknown error", buffer, length);
  return kOk;
}

ST7_EXPORT int St7OpenFile(int model, const char* path, const char* /*scratchFolder*/)
{
  if (!g_initialised)
    return kNotInitialised;
  if (model <= 0 || path == nullptr)
    return kUnknownModel;
  if (FILE* file = std::fopen(path, "rb"))
    std::fclose(file);
  else
    return kFileNotFound;
  if (ModelAPI_Init() != 0 || ModelAPI_Load(path, 0) != 0) {
    ModelAPI_Close();
    return kFileUnreadable;
  }
  g_model = model;
  g_path = path;
  return kOk;
}

ST7_EXPORT int St7CloseFile(int model)
{
  if (const int check = CheckModel(model))
    return check;
  if (g_resultsOpen)
    ModelAPI_CloseResultFile();
  g_resultsOpen = false;
  ModelAPI_Close();
  g_model = 0;
  g_path.clear();
  return kOk;
}

ST7_EXPORT int St7SaveFile(int model)
{
  if (const int check = CheckModel(model))
    return check;
  return ModelAPI_Save(g_path.c_str(), 0) == 0 ? kOk : kSolverError;
}

ST7_EXPORT int St7GetTotal(int model, int entity, int* count)
{
  if (const int check = CheckModel(model))
    return check;
  if (entity < 0 || entity > 3 || count == nullptr)
    return kInvalidIndex;
  return ModelAPI_NumElement(entity, count) == 0 ? kOk : kSolverError;
}

#if !defined(ST7_TEST_WITHOUT_NODE_XYZ)
ST7_EXPORT int St7GetNodeXYZ(int model, int node, double* xyz)
{
  if (const int check = CheckModel(model))
    return check;
  int count = 0;
  ModelAPI_NumElement(0, &count);
  if (node < 1 || node > count || xyz == nullptr)
    return kInvalidIndex;
  return ModelAPI_NodeCoord(node - 1, xyz) == 0 ? kOk : kSolverError;
}
#endif

ST7_EXPORT int St7GetElementConnection(int model, int entity, int element, int* connection)
{
  if (const int check = CheckElement(model, entity, element, connection))
    return check;
  int nodes[32] = {};
  int n = 0;
  if (ModelAPI_ElemConnection(entity, element - 1, &n, nodes) != 0 || n < 0 || n > 31)
    return kSolverError;
  connection[0] = n;
  for (int i = 0; i < n; ++i)
    connection[i + 1] = nodes[i] + 1;
  return kOk;
}

ST7_EXPORT int St7GetElementProperty(int model, int entity, int element, int* property)
{
  if (const int check = CheckElement(model, entity, element, property))
    return check;
  int index = 0;
  if (ModelAPI_ElementProperty(entity, element - 1, &index) != 0)
    return kSolverError;
  *property = index + 1;
  return kOk;
}

ST7_EXPORT int St7OpenResultFile(int model, const char* resultFile, const char* /*spectralFile*/,
                                 int /*flag*/, int* primary, int* secondary)
{
  if (const int check = CheckModel(model))
    return check;
  if (resultFile == nullptr || primary == nullptr || secondary == nullptr)
    return kInvalidIndex;
  if (g_resultsOpen)
    ModelAPI_CloseResultFile();
  int cases = 0;
  g_resultsOpen = ModelAPI_OpenResultFile(resultFile, 0, &cases) == 0;
  if (!g_resultsOpen)
    return kFileNotFound;
  *primary = cases;
  *secondary = int(g_side.combinations.size());
  return kOk;
}

ST7_EXPORT int St7CloseResultFile(int model)
{
  if (const int check = CheckModel(model))
    return check;
  if (!g_resultsOpen)
    return kResultNotOpen;
  g_resultsOpen = false;
  return ModelAPI_CloseResultFile() == 0 ? kOk : kSolverError;
}

ST7_EXPORT int St7GetResultCaseName(int model, int resultCase, char* buffer, int length)
{
  if (const int check = CheckModel(model))
    return check;
  if (!g_resultsOpen)
    return kResultNotOpen;
  return ModelAPI_ResultCaseData(resultCase - 1, buffer, length) == 0 ? kOk : kInvalidIndex;
}

// The quantity is the solver's result block, as the program's callers
// pass it.
ST7_EXPORT int St7GetNodeResult(int model, int quantity, int node, int resultCase, double* values)
{
  if (const int check = CheckModel(model))
    return check;
  if (!g_resultsOpen)
    return kResultNotOpen;
  int count = 0;
  ModelAPI_NumElement(0, &count);
  if (node < 1 || node > count || values == nullptr)
    return kInvalidIndex;
  return ModelAPI_NodeResult(node - 1, quantity, resultCase - 1, values) == 0 ? kOk : kInvalidIndex;
}

ST7_EXPORT int St7GetNumLoadCase(int model, int* count)
{
  if (const int check = CheckModel(model))
    return check;
  return count != nullptr && ModelAPI_NumLoadCase(count) == 0 ? kOk : kInvalidIndex;
}

ST7_EXPORT int St7GetLoadCaseName(int model, int loadCase, char* buffer, int length)
{
  if (const int check = CheckModel(model))
    return check;
  double data[8] = {};
  return ModelAPI_LoadCaseData(loadCase - 1, buffer, length, data) == 0 ? kOk : kInvalidIndex;
}

ST7_EXPORT int St7GetUnits(int model, int* units)
{
  if (const int check = CheckModel(model))
    return check;
  return units != nullptr && ModelAPI_Units(units) == 0 ? kOk : kSolverError;
}

// Counts and last numbers of beam, plate, brick and ply properties.
ST7_EXPORT int St7GetTotalProperties(int model, int* counts, int* lastNumbers)
{
  if (const int check = CheckModel(model))
    return check;
  if (counts == nullptr || lastNumbers == nullptr)
    return kInvalidIndex;
  for (int kind = 1; kind <= 4; ++kind) {
    int count = 0;
    if (kind < 4 && ModelAPI_NumProperty(kind, &count) != 0)
      return kSolverError;
    counts[kind - 1] = count;
    lastNumbers[kind - 1] = count;
  }
  return kOk;
}

ST7_EXPORT int St7GetPropertyName(int model, int kind, int property, char* buffer, int length)
{
  if (const int check = CheckModel(model))
    return check;
  int id = 0;
  return ModelAPI_NameProperty(kind, property - 1, buffer, length, &id) == 0 ? kOk : kInvalidIndex;
}

namespace {
int GetRelease(int beam, int end, bool rotational, double* doubles, unsigned char* flags);
} // namespace

// Node restraints (1), beam angles (21) and beam offsets (22): the solver's
// attribute of the matching kind, with the freedom case b for restraints;
// beam end releases (23 translational, 24 rotational) at end a.
ST7_EXPORT int St7GetAttribute(int model, int entity, int element, int type, int a, int b, double* doubles,
                               unsigned char* flags, int* extra)
{
  if (const int check = CheckModel(model))
    return check;
  struct Kind {
    int entity, type, kind, values;
  };
  static const Kind kinds[] = {{0, 1, 0, 6}, {1, 21, 0, 1}, {1, 22, 1, 2}};
  const Kind* found = nullptr;
  for (const Kind& k : kinds)
    if (k.entity == entity && k.type == type)
      found = &k;
  int count = 0;
  if (ModelAPI_NumElement(entity, &count) != 0 || element < 1 || element > count || doubles == nullptr ||
      flags == nullptr || extra == nullptr)
    return kInvalidIndex;
  if (entity == 1 && (type == 23 || type == 24))
    return GetRelease(element, a, type == 24, doubles, flags);
  if (found == nullptr)
    return kNotServed;
  double values[16] = {};
  bool set[16] = {};
  int table = 0;
  const int loadCase = entity == 0 ? b - 1 : 0;
  if (ModelAPI_Attribute(entity, element - 1, found->kind, 0, loadCase, values, set, &table) != 0)
    return kAttributeAbsent;
  for (int i = 0; i < found->values; ++i)
    doubles[i] = values[i];
  // The solver keeps beam angles in radians, the vendor gives degrees.
  if (type == 21)
    doubles[0] *= 180.0 / M_PI;
  for (int i = 0; i < 6; ++i)
    flags[i] = set[i] ? 1 : 0;
  *extra = table;
  return kOk;
}

// Replaces the side table; 1 (nothing changed) for a line it does not know.
ST7_EXPORT int St7TestSetSideTable(const char* text)
{
  SideTable side;
  std::istringstream lines(text != nullptr ? text : "");
  for (std::string line; std::getline(lines, line);)
    if (!ReadSideLine(line, side))
      return 1;
  g_side = std::move(side);
  return kOk;
}

ST7_EXPORT int St7GetLoadCaseStatus(int model, int loadCase, int* status)
{
  if (const int check = CheckModel(model))
    return check;
  int count = 0;
  if (status == nullptr || ModelAPI_NumLoadCase(&count) != 0 || loadCase < 1 || loadCase > count)
    return kInvalidIndex;
  *status = 1;
  for (int inactive : g_side.inactive)
    if (inactive == loadCase)
      *status = 0;
  return kOk;
}

namespace {

int NameFrom(const std::vector<std::string>& names, int number, char* buffer, int length)
{
  if (number < 1 || number > int(names.size()))
    return kInvalidIndex;
  CopyText(names[size_t(number - 1)].c_str(), buffer, length);
  return kOk;
}

} // namespace

ST7_EXPORT int St7GetSeismicCaseName(int model, int seismicCase, char* buffer, int length)
{
  if (const int check = CheckModel(model))
    return check;
  return NameFrom(g_side.seismic, seismicCase, buffer, length);
}

// Asked with model 1 whatever the slot, as the program does.
ST7_EXPORT int St7GetLSACombinationName(int model, int combination, char* buffer, int length)
{
  if (const int check = CheckModel(model))
    return check;
  return NameFrom(g_side.combinations, combination, buffer, length);
}

ST7_EXPORT int St7GetNumGroups(int model, int* count)
{
  if (const int check = CheckModel(model))
    return check;
  if (count == nullptr)
    return kInvalidIndex;
  *count = int(g_side.groups.size());
  return kOk;
}

ST7_EXPORT int St7GetGroupByIndex(int model, int index, char* buffer, int length, int* group)
{
  if (const int check = CheckModel(model))
    return check;
  if (index < 1 || index > int(g_side.groups.size()) || group == nullptr)
    return kInvalidIndex;
  const Group& g = g_side.groups[size_t(index - 1)];
  CopyText(g.name.c_str(), buffer, length);
  *group = g.id;
  return kOk;
}

ST7_EXPORT int St7GetGroupParent(int model, int group, int* parent)
{
  if (const int check = CheckModel(model))
    return check;
  for (const Group& g : g_side.groups)
    if (g.id == group && parent != nullptr) {
      *parent = g.parent;
      return kOk;
    }
  return kInvalidIndex;
}

ST7_EXPORT int St7GetElementGroup(int model, int entity, int element, int* group)
{
  if (const int check = CheckElement(model, entity, element, group, 0))
    return check;
  const auto found = g_side.elementGroups.find({entity, element});
  *group = found != g_side.elementGroups.end() ? found->second
           : g_side.groups.empty()             ? 0
                                               : g_side.groups[0].id;
  return kOk;
}

namespace {

const std::vector<std::vector<double>>* LoopsOf(int property)
{
  const auto found = g_side.loops.find(property);
  return found != g_side.loops.end() ? &found->second : nullptr;
}

} // namespace

ST7_EXPORT int St7GetNumBXSLoopsAndPlates(int model, int property, int* loops, int* plates)
{
  if (const int check = CheckModel(model))
    return check;
  if (loops == nullptr || plates == nullptr)
    return kInvalidIndex;
  const auto* found = LoopsOf(property);
  *loops = found != nullptr ? int(found->size()) : 0;
  *plates = 0;
  return kOk;
}

ST7_EXPORT int St7GetNumBXSLoopPoints(int model, int property, int loop, int* points)
{
  if (const int check = CheckModel(model))
    return check;
  const auto* found = LoopsOf(property);
  if (found == nullptr || loop < 1 || loop > int(found->size()) || points == nullptr)
    return kInvalidIndex;
  *points = int((*found)[size_t(loop - 1)].size() / 2);
  return kOk;
}

ST7_EXPORT int St7GetBXSLoop(int model, int property, int loop, int capacity, int* points, double* xy)
{
  if (const int check = CheckModel(model))
    return check;
  const auto* found = LoopsOf(property);
  if (found == nullptr || loop < 1 || loop > int(found->size()) || points == nullptr || xy == nullptr)
    return kInvalidIndex;
  const std::vector<double>& values = (*found)[size_t(loop - 1)];
  if (int(values.size()) > capacity)
    return kInvalidIndex;
  std::copy(values.begin(), values.end(), xy);
  *points = int(values.size() / 2);
  return kOk;
}

// Gravity: the load case's acceleration in values 4-6.
ST7_EXPORT int St7GetLoadCaseDefaults(int model, int loadCase, double* values)
{
  if (const int check = CheckModel(model))
    return check;
  char name[256] = {};
  double data[8] = {};
  if (values == nullptr || ModelAPI_LoadCaseData(loadCase - 1, name, int(sizeof name), data) != 0)
    return kInvalidIndex;
  for (int i = 0; i < 3; ++i)
    values[4 + i] = data[i];
  return kOk;
}

ST7_EXPORT int St7GetUCS(int model, int ucs, int* type, double* values)
{
  if (const int check = CheckModel(model))
    return check;
  const auto found = g_side.ucs.find(ucs);
  if (found == g_side.ucs.end() || type == nullptr || values == nullptr)
    return kInvalidIndex;
  *type = found->second.first;
  std::copy(found->second.second.begin(), found->second.second.end(), values);
  return kOk;
}

// A beam's nodes replaced (the property argument -1 keeps its property).
ST7_EXPORT int St7SetElementConnection(int model, int entity, int element, int /*property*/, int* connection)
{
  if (const int check = CheckElement(model, entity, element, connection))
    return check;
  const int n = connection[0];
  if (n < 2 || n > 31)
    return kInvalidIndex;
  int nodes[32] = {};
  for (int i = 0; i < n; ++i)
    nodes[i] = connection[i + 1] - 1;
  return ModelAPI_SetElemConnection(entity, element - 1, n, nodes) == 0 ? kOk : kInvalidIndex;
}

ST7_EXPORT int St7SetBeamOffset2(int model, int beam, double* offsets)
{
  if (const int check = CheckElement(model, 1, beam, offsets))
    return check;
  return ModelAPI_SetAttribute(1, beam - 1, 1, 0, 0, offsets, nullptr, 0, 0) == 0 ? kOk : kSolverError;
}

namespace {

// The vendor's section type of the solver's (program) one: the inverse of
// the map the program reads them through; 0 for a section of values only.
int VendorSectionType(int programType)
{
  static const int program[16] = {1, 2, 3, 4, 8, 9, 10, 11, 7, 12, 14, 15, 16, 17, 18, 13};
  for (int v = 0; v < 16; ++v)
    if (program[v] == programType)
      return v + 1;
  return 0;
}

// The solver's property record: kind, section type, 20 section values and
// the vendor's 9 material values (modulus, shear modulus, Poisson's ratio,
// density).
int BeamPropertyRecord(int property, int& kind, int& sectionType, double section[20], double material[9])
{
  int count = 0;
  if (ModelAPI_NumProperty(1, &count) != 0 || property < 1 || property > count)
    return kInvalidIndex;
  double values[32] = {}, library[128] = {};
  if (ModelAPI_BeamProperty(property - 1, &kind, &sectionType, values, library) != 0)
    return kSolverError;
  std::copy(values, values + 20, section);
  std::fill(material, material + 9, 0.0);
  material[0] = library[0];
  // With the Poisson flag the solver derives the shear modulus itself.
  material[1] = library[4] != 0.0 ? library[0] / (2.0 * (1.0 + library[1])) : library[3];
  material[2] = library[1];
  material[3] = library[2];
  return kOk;
}

} // namespace

ST7_EXPORT int St7GetBeamProperty(int model, int property, int* elementType, int* sectionType,
                                  int* sectionOption, double* section, double* material)
{
  if (const int check = CheckModel(model))
    return check;
  if (elementType == nullptr || sectionType == nullptr || sectionOption == nullptr || section == nullptr ||
      material == nullptr)
    return kInvalidIndex;
  int kind = 0, type = 0;
  if (const int code = BeamPropertyRecord(property, kind, type, section, material))
    return code;
  *elementType = kind;
  *sectionType = VendorSectionType(type);
  *sectionOption = 0;
  return kOk;
}

ST7_EXPORT int St7GetBeamMaterialData(int model, int property, double* material)
{
  if (const int check = CheckModel(model))
    return check;
  if (material == nullptr)
    return kInvalidIndex;
  int kind = 0, type = 0;
  double section[20] = {};
  return BeamPropertyRecord(property, kind, type, section, material);
}

namespace {

constexpr int kEndReleaseKind = 3;

// The solver's table position of the beam's translational or rotational
// release at an end (0 or 1), -1 when there is none; loadCase receives the
// case the attribute was given with.
int FindRelease(int beam, int end, bool rotational, int* loadCase = nullptr)
{
  int id = -1;
  if (ModelAPI_AttributeID(1, beam, kEndReleaseKind, end, 0, &id) != 0)
    return -1;
  for (;; ++id) {
    int sub = -1, kase = 0, table = 0;
    double values[4] = {};
    bool flags[4] = {};
    if (ModelAPI_AttributeFromID(1, beam, kEndReleaseKind, id, &sub, &kase, values, flags, &table) != 0)
      return -1;
    if (sub == end && flags[0] == rotational) {
      if (loadCase != nullptr)
        *loadCase = kase;
      return id;
    }
  }
}

// A release's three codes (0 released, 1 fixed, 2 partial with the
// stiffness of its value) kept as the solver's released axes with their
// stiffnesses (0 for a free axis).
int SetRelease(int model, int beam, int end, const int* codes, const double* values, bool rotational)
{
  if (const int check = CheckElement(model, 1, beam, codes))
    return check;
  if (values == nullptr || (end != 1 && end != 2))
    return kInvalidIndex;
  bool flags[4] = {rotational, codes[0] != 1, codes[1] != 1, codes[2] != 1};
  double stiffness[3] = {};
  for (int i = 0; i < 3; ++i)
    stiffness[i] = codes[i] == 2 ? values[i] : 0.0;
  int id = 0;
  int loadCase = -1;
  const int found = FindRelease(beam - 1, end - 1, rotational, &loadCase);
  // A fixed end holds no release: an empty one would stand first among the
  // end's releases, and the solver keeps a release's axes when given none.
  // (The solver removes only a beam's first release: enough for the
  // models the tests build.)
  if (!flags[1] && !flags[2] && !flags[3]) {
    if (found < 0)
      return kOk;
    return ModelAPI_RemoveAttribute(1, beam - 1, kEndReleaseKind, end - 1, loadCase) == 0 ? kOk
                                                                                          : kSolverError;
  }
  const int code =
      found < 0
          ? ModelAPI_AddAttribute(1, beam - 1, kEndReleaseKind, end - 1, -1, stiffness, flags, 0, &id)
          : ModelAPI_SetAttribute(1, beam - 1, kEndReleaseKind, end - 1, loadCase, stiffness, flags, 0, 0);
  return code == 0 ? kOk : kSolverError;
}

// The release of attribute type 23 (translational) or 24 (rotational) at
// an end, a pair of flags per direction: both set for a free axis, the
// first alone for a partial one (its stiffness in doubles), none for a
// fixed one.
int GetRelease(int beam, int end, bool rotational, double* doubles, unsigned char* flags)
{
  const int id = FindRelease(beam - 1, end - 1, rotational);
  if (id < 0)
    return kAttributeAbsent;
  int sub = 0, loadCase = 0, table = 0;
  double values[4] = {};
  bool set[4] = {};
  ModelAPI_AttributeFromID(1, beam - 1, kEndReleaseKind, id, &sub, &loadCase, values, set, &table);
  std::fill(flags, flags + 6, 0);
  for (int i = 0; i < 3; ++i) {
    doubles[i] = values[i];
    if (set[1 + i]) {
      flags[2 * i] = 1;
      flags[2 * i + 1] = values[i] == 0.0 ? 1 : 0;
    }
  }
  return kOk;
}

} // namespace

ST7_EXPORT int St7SetBeamTRelease3(int model, int beam, int end, int* codes, double* values)
{
  return SetRelease(model, beam, end, codes, values, false);
}

ST7_EXPORT int St7SetBeamRRelease3(int model, int beam, int end, int* codes, double* values)
{
  return SetRelease(model, beam, end, codes, values, true);
}

// A plate property: integers plate type (1, shell) and material type (1,
// isotropic); doubles the elastic and shear moduli, then the membrane
// thickness.
ST7_EXPORT int St7GetPlateProperty(int model, int property, int* integers, double* doubles)
{
  if (const int check = CheckModel(model))
    return check;
  int count = 0;
  if (integers == nullptr || doubles == nullptr || ModelAPI_NumProperty(2, &count) != 0 || property < 1 ||
      property > count)
    return kInvalidIndex;
  double section[32] = {}, material[128] = {};
  if (ModelAPI_PlateProperty(property - 1, section, material) != 0)
    return kSolverError;
  const int types[4] = {1, 1, 0, 0};
  std::copy(types, types + 4, integers);
  doubles[0] = material[0];
  doubles[1] = material[0] / (2.0 * (1.0 + material[1]));
  doubles[2] = section[0];
  return kOk;
}

// Optional for the program: left unserved, so the program keeps its own
// property colours.
ST7_EXPORT int St7GetPropertyColour(int, int, int, int*)
{
  return g_initialised ? kNotServed : kNotInitialised;
}
