/*
 * Reads a model, its geometry and its results out of the solver library (ModelAPI and GeoAPI
 * calls) into the program's model. A load first stores the element counts in m_totals, then fills
 * nodes, beams and the other parts in an order where later parts can check their node numbers
 * against earlier ones. Result reads start from the model's current case: GetCurrentCase gives its
 * kind and its index in the open file, switching files when the results are split into slices.
 * Combinations and envelopes are answered by summing cases or by m_envelopes. Opening or closing
 * results ends in ResultsChanged, which notifies the model.
 */
#include "filters/FilterTarq.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <memory>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemEntity.h"
#include "femodel/GeoEntities.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "filters/FilterModelParts.h"
#include "filters/ModelUnits.h"
#include "foundation/TraceOutput.h"
#include "platform/core/BusySink.h"
#include "platform/core/MessageSink.h"
#include "results/BeamCmbResult.h"
#include "results/BeamStationLaw.h"
#include "solver/core/TarqSolver.h"

// Lets an archive create the filter from its class name, which needs the default constructor; 1 is
// the schema number.
IMPLEMENT_SERIAL(TFilterTarq, TFilterFem, 1)

namespace {

// What the library writes into the caller's buffers at most.
constexpr int kLibraryMaterialValues = 128;
constexpr int kLoadCaseDataValues = 5;
constexpr int kAttributeValues = 12;
constexpr int kMaxStations = ModelAPI_MaxBeamStations;
constexpr int kNameLength = 1024;
// Codes of a plate result: one per value written.
constexpr int kPlateCodes = 4096;

// Station scratch shared by all filters: a query allocates nothing.
double g_positions[kMaxStations * 6];
// Six components per station, row after row: component k of station s is at 6 * s + k, so the
// second station's third value is element 8.
double g_values[kMaxStations * 6];

// While this is null, OpenResultFile takes the first file present.
TResultFileChooser g_chooser = nullptr;

// Every format gets the code first and the text second; one without %s simply ignores the text.
// Longer results are cut to fit the buffer, never written past it.
std::string Format(const char* format, int code, const std::string& text = {})
{
  char buffer[1200];
  std::snprintf(buffer, sizeof buffer, format, code, text.c_str());
  return buffer;
}

void ShowError(const std::string& text)
{
  ShowMessage(text, Platform::MB_OK);
}

// The library's text goes to the trace as it is, never as a format.
void SolverOutput(const char* text)
{
  if (text != nullptr)
    PrintMessage("%s", text);
}

} // namespace

// The order matters: the chooser receives and returns positions in this table, and the first file
// present is the default.
const std::vector<SResultFileChoice>& GetTarqResultFiles()
{
  static const std::vector<SResultFileChoice> files = {
      {".lsr", "Analisi statica lineare", kLinearStatic},
      {".shr", "Analisi termica lineare", kLinearSteadyHeat},
      {".qsr", "Analisi quasi statica", kQuasiStatic},
      {".thr", "Analisi termica al passo", kTransientHeat},
  };
  return files;
}

// Turns the program's analysis type into the library's problem number: type 3 gives 2 and type 7
// gives 1. A type outside 0 to 9, or one with no counterpart, gives -1.
int GetTarqProblemKind(int analysisType)
{
  static const int kinds[10] = {0, -1, -1, 2, -1, 3, -1, 1, 5, 4};
  return analysisType >= 0 && analysisType < 10 ? kinds[analysisType] : -1;
}

void SetResultFileChooser(TResultFileChooser chooser)
{
  g_chooser = chooser;
}

// Scans one column of the six-per-station table. With a shear column (0 or more) the search goes
// to FindMomentExtreme, which can use momentAt to ask for values between stations; with -1 only
// the stations themselves count.
bool FindStationExtreme(const double* positions, const double* values, int stations, int column,
                        int wantMaximum, double& value, double& position, int shearColumn, int sense,
                        const std::function<bool(double x, double& moment)>& momentAt)
{
  // No station, no extreme: the start value is not a result.
  if (stations <= 0)
    return false;
  if (shearColumn >= 0)
    return FindMomentExtreme(positions, values, stations, column, shearColumn, sense, wantMaximum, value,
                             position, momentAt);
  // The start value loses against any ordinary number, and the strict comparison keeps the first
  // of equal stations: for 3, 7, 7 the maximum is 7 at the second station.
  double best = wantMaximum ? -DBL_MAX : DBL_MAX;
  for (int s = 0; s < stations; ++s) {
    const double v = values[6 * s + column];
    if (wantMaximum ? v > best : v < best) {
      best = v;
      position = positions[s];
    }
  }
  value = best;
  return true;
}

TFilterTarq::TFilterTarq()
{
  m_resultFile.Reset();
}

// The result file is closed before the model it belongs to.
TFilterTarq::~TFilterTarq()
{
  ModelAPI_CloseResultFile();
  ModelAPI_Close();
}

// The library keeps the model: nothing of the filter is stored.
void TFilterTarq::Serialize(CArchive& ar)
{
  (void)ar;
}

// The library already holds the model in memory, so there is no file to open and the answer is a
// plain success.
int TFilterTarq::OpenModel(const std::string& path, int flag)
{
  (void)path, (void)flag;
  return 1;
}

// The extension selects the source: "geo" loads geometry only, "txt" loads a model file into the
// library, and any other extension loads nothing and reads the model the library already holds.
// The comparison ignores case, so "frame.TXT" is a text model and m_filePath becomes "frame".
int TFilterTarq::LoadModel(const std::string& path, int options)
{
  (void)options;
  // A dot and three letters need four characters; a shorter path would make the subtractions below
  // wrap around.
  if (path.size() < 4)
    return 0;
  std::string extension = path.substr(path.size() - 3);
  for (char& c : extension)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  m_filePath = path.substr(0, path.size() - 4);
  if (extension == "geo") {
    m_analysisType = 0;
    GeoAPI_Init();
    if (GeoAPI_Load(path.c_str()) != 0)
      return 0;
    ModelAPI_StdOut(&SolverOutput);
    return ReadGeometry();
  }
  if (extension == "txt") {
    ModelAPI_Init();
    ModelAPI_StdOut(&SolverOutput);
    if (ModelAPI_Load(path.c_str(), 0) != 0)
      return 0;
  }
  // Called through the virtual function, so a derived filter can do its own opening here; this
  // class does nothing.
  OpenModel({}, 1);
  CWaitCursor wait;
  // The order is needed: the counts size every later read, nodes must exist before beams, bricks
  // and plates check and link them, and beams ask the model for their properties before the
  // catalogue is read. The first step that returns 0 stops the chain, and what was read before it
  // stays in the model.
  return ReadElementCounts() && ReadUnits(GetAppUnitTables(), 1) && ReadNodes() && ReadNodeRestraints() &&
         ReadBeams() && ReadBeamProperties() && ReadBricks() && ReadPlates() &&
         ReadLoadCaseTitles(nullptr, 0);
}

int TFilterTarq::ExportModel(const std::string& path, int options)
{
  (void)path, (void)options;
  return 1;
}

int TFilterTarq::OpenResults(int analysisType)
{
  (void)analysisType;
  return 1;
}

int TFilterTarq::ChooseAnalysisType(const std::string& basePath)
{
  (void)basePath;
  return 1;
}

// The same chain as LoadModel without loading a file or reading units, for a model that is already
// in the library.
int TFilterTarq::ReadModel()
{
  ModelAPI_StdOut(&SolverOutput);
  CWaitCursor wait;
  return ReadElementCounts() && ReadNodes() && ReadNodeRestraints() && ReadBeams() && ReadBeamProperties() &&
         ReadBricks() && ReadPlates() && ReadLoadCaseTitles(nullptr, 0);
}

int TFilterTarq::ReadGeometry()
{
  CWaitCursor wait;
  // Vertices come first, because the regions' loops are checked against the number of vertices in
  // the model.
  return ReadGeoVertices() && ReadGeoRegions();
}

namespace {

// The array owns its entities; it is emptied at once so that no deleted pointer stays in it.
template <class T> void DeleteEntities(std::vector<T*>& entities)
{
  for (T* e : entities)
    delete e;
  entities.clear();
}

} // namespace

// The regions' loops hold positions in the vertex array, which must match
// the library's vertex indices: a new read replaces the whole geometry.
int TFilterTarq::ReadGeoVertices()
{
  TModelFem* model = GetModel();
  int n = 0;
  if (model == nullptr || GeoAPI_NumElement(0, &n) != 0)
    return 0;
  // Regions go before the vertices, since their loops refer to positions in the vertex array.
  DeleteEntities(model->GetGeoRegions());
  auto& vertices = model->GetGeoVertices();
  DeleteEntities(vertices);
  vertices.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    SVertexCoord record(0, 0, 0, 0);
    GeoAPI_VertexCoord(i, &record);
    auto* vertex = new TGeoVertex(record.x, record.y, record.z);
    // The size before the push is the position the vertex is about to take, so number, position
    // and library index agree.
    vertex->SetNumber(int(vertices.size()));
    vertex->m_meshSpacing = record.spacing;
    vertices.push_back(vertex);
  }
  // A geometry without vertices counts as a failed read; the previous one has been deleted by
  // then.
  return n > 0 ? 1 : 0;
}

// Rebuilds the regions from the library's loops. A region the library refuses is skipped and
// numbers follow the kept ones: if region 1 of 0, 1, 2 fails, library region 2 gets number 1. A
// loop that fails is left out while its region stays.
int TFilterTarq::ReadGeoRegions()
{
  TModelFem* model = GetModel();
  int n = 0;
  if (model == nullptr || GeoAPI_NumElement(2, &n) != 0)
    return 0;
  auto& regions = model->GetGeoRegions();
  DeleteEntities(regions);
  const int vertexCount = int(model->GetGeoVertices().size());
  std::vector<int> buffer;
  for (int i = 0; i < n; ++i) {
    int loops = 0, largest = 0, flag = 0;
    if (GeoAPI_GetRegionLoop(i, &loops, &largest, &flag) != 0)
      continue;
    auto* region = new TGeoRegion();
    region->SetNumber(int(regions.size()));
    regions.push_back(region);
    // A negative largest index would give the buffer no valid size, so such a region keeps no
    // loops.
    for (int j = 0; j < loops && largest >= 0; ++j) {
      // The library gives no loop length: the buffer starts with no
      // vertex in it, and the loop is what it wrote at the front.
      buffer.assign(size_t(largest) + 1, -1);
      int spare = 0, kind = 0;
      if (GeoAPI_GetLoop(i, j, &spare, buffer.data(), &kind) != 0)
        continue;
      // The first entry that is not a vertex of the model ends the loop: with 10 vertices, a
      // buffer of 4, 7, 2, -1, -1 gives the loop 4, 7, 2.
      const auto end = std::find_if(buffer.begin(), buffer.end(),
                                    [vertexCount](int v) { return v < 0 || v >= vertexCount; });
      // Only the lowest bit of the kind is passed on with the loop; the other bits are dropped.
      region->AddLoop(std::vector<int>(buffer.begin(), end), kind & 1);
    }
  }
  return n > 0 ? 1 : 0;
}

// Fills m_totals by the library's element kind: 0 nodes, 1 beams, 2 plates, 3 bricks. The readers
// below take their loop limits from it, so it must run before them.
int TFilterTarq::ReadElementCounts()
{
  for (int kind = 0; kind < 4; ++kind) {
    int n = 0;
    if (ModelAPI_NumElement(kind, &n) != 0)
      return 0;
    m_totals[kind] = n;
  }
  return 1;
}

int TFilterTarq::ReadNodes()
{
  TModelFem* model = GetModel();
  if (model == nullptr)
    return 0;
  // A model without nodes is refused, whereas one without beams, plates or bricks is accepted by
  // their readers.
  if (m_totals[0] <= 0) {
    PrintMessage("Il modello non contiene nodi");
    return 0;
  }
  auto& nodes = MakeNodes(*model, m_totals[0]);
  for (int i = 0; i < m_totals[0]; ++i) {
    double xyz[3] = {};
    if (const int r = ModelAPI_NodeCoord(i, xyz); r != 0) {
      ShowError(Format("*** Node Read Error # %d\n", r));
      return 0;
    }
    TNode* node = nodes[size_t(i)];
    node->x = xyz[0], node->y = xyz[1], node->z = xyz[2];
  }
  return 1;
}

// Packs the six freedom flags of each node into a mask, flag f into bit f: flags 0 and 5 give 1 +
// 32 = 33. A node whose attribute cannot be read keeps the restraints it had, and the read still
// succeeds.
int TFilterTarq::ReadNodeRestraints()
{
  TModelFem* model = GetModel();
  if (model == nullptr)
    return 0;
  auto& nodes = model->GetNodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    double values[kAttributeValues] = {};
    bool flags[kAttributeValues] = {};
    int id = 0;
    if (ModelAPI_Attribute(0, int(i), 0, 0, 0, values, flags, &id) != 0 || nodes[i] == nullptr)
      continue;
    int mask = 0;
    for (int f = 0; f < 6; ++f)
      if (flags[f])
        mask |= 1 << f;
    nodes[i]->m_restraints = mask;
  }
  return 1;
}

// Builds the release mask from one attribute read per beam end. Flag 0 tells rotations from
// translations and flags 1 to 3 are the directions. Start translations with direction 1 give group
// 0, shift 9 and bit 11; end rotations with direction 3 give group 3, shift 0 and bit 0. An end
// that cannot be read counts as not released.
int TFilterTarq::ReadBeamReleaseFlags(TBeam* beam)
{
  beam->m_releases = 0;
  bool flags[kAttributeValues] = {};
  for (int end = 0; end < 2; ++end) {
    double values[kAttributeValues] = {};
    // Cleared before every read: a failing read leaves nothing behind.
    std::fill(std::begin(flags), std::end(flags), false);
    int id = 0;
    if (ModelAPI_Attribute(1, beam->GetNumber(), 3, end, 0, values, flags, &id) != 0)
      continue;
    // Groups from the top: start translations, start rotations, end
    // translations, end rotations; the group's high bit is direction 1.
    const int group = end * 2 + (flags[0] ? 1 : 0);
    const int shift = 9 - 3 * group;
    for (int d = 1; d <= 3; ++d)
      if (flags[d])
        beam->m_releases |= 1 << (shift + 3 - d);
  }
  return 1;
}

// Replaces the model's beams with the library's. The first beam with invalid nodes or no length
// stops the read with a message and 0. Nodes must have been read before, since connections are
// checked against their number.
int TFilterTarq::ReadBeams()
{
  TModelFem* model = GetModel();
  if (model == nullptr)
    return 0;
  if (m_totals[1] <= 0)
    return 1;
  auto& beams = model->GetBeams();
  TakeOver(*model, beams, fmBeams);
  beams.assign(size_t(m_totals[1]), nullptr);
  // All beams are made before any is filled, so a read that stops halfway leaves no null pointer
  // in the array.
  for (int i = 0; i < m_totals[1]; ++i)
    beams[size_t(i)] = new TBeam();
  const int nodeCount = int(model->GetNodes().size());
  for (int i = 0; i < m_totals[1]; ++i) {
    TBeam* beam = beams[size_t(i)];
    // The number is the library's zero-based index, which later result calls pass back to it;
    // messages to the user show i + 1.
    beam->SetNumber(i);
    beam->SetStoredNumber(i);
    int n = 0, nodes[3] = {-1, -1, -1}, p = 0;
    // The count first, so that no more nodes are read than fit; a failed
    // read leaves n at 0 and the beam is refused below.
    if (ModelAPI_ElemConnection(1, i, &n, nullptr) != 0 || n < 2 || n > 3 ||
        ModelAPI_ElemConnection(1, i, &n, nodes) != 0 || ModelAPI_ElementProperty(1, i, &p) != 0)
      n = 0;
    double angle[kAttributeValues] = {};
    bool flags[kAttributeValues] = {};
    int id = 0;
    // A beam without a readable angle attribute gets angle 0 rather than whatever the failed call
    // left.
    if (ModelAPI_Attribute(1, i, 0, 1, 1, angle, flags, &id) != 0)
      angle[0] = 0.0;
    ReadBeamReleaseFlags(beam);
    // A beam must join two nodes of the model; a reference node outside
    // it is dropped.
    if (n < 2 || n > 3 || nodes[0] < 0 || nodes[0] >= nodeCount || nodes[1] < 0 || nodes[1] >= nodeCount) {
      PrintMessage("\r\nIl beam %d ha nodi non validi", i + 1);
      return 0;
    }
    beam->m_startNode = nodes[0];
    beam->m_endNode = nodes[1];
    beam->m_refNode = n == 3 && nodes[2] >= 0 && nodes[2] < nodeCount ? nodes[2] : -1;
    beam->m_angle = angle[0];
    beam->m_property = model->AddBeamProperty(p);
    // The length needs the end nodes assigned above. A beam of no length is refused before its
    // axes are computed, as it has no direction to take them from.
    if (!beam->ComputeLength()) {
      PrintMessage("\r\nIl beam %d ha lunghezza nulla", i + 1);
      return 0;
    }
    beam->LinkNodes();
    beam->ComputeLocalAxes();
    beam->ComputeRotationMatrix();
  }
  return 1;
}

namespace {

// The node counts of the plate and brick families the model draws.
bool IsKnownNodeCount(int kind, int n)
{
  // Kind 2 is plates; any other kind is judged by the brick counts.
  return kind == 2 ? n == 3 || n == 4 || n == 6 || n == 8 || n == 9 : n == 4 || n == 6 || n == 8;
}

} // namespace

// Shared by plates (2) and bricks (3); the kind is also the index into m_totals. The first invalid
// element stops the read with a message and 0, leaving those before it filled and linked.
int TFilterTarq::ReadElements(int kind)
{
  TModelFem* model = GetModel();
  if (model == nullptr)
    return 0;
  const int total = m_totals[kind];
  if (total <= 0)
    return 1;
  const int nodeCount = int(model->GetNodes().size());
  const std::vector<TFemElement*> made = MakeElements(*model, kind, total);
  for (int i = 0; i < total; ++i) {
    TFemElement* element = made[size_t(i)];
    // The accepted counts go up to 9, so a connection that passes the check fits well inside the
    // 32 places.
    int n = 0, nodes[32] = {}, p = 0;
    // The count first, so that no more nodes are read than fit.
    bool valid = ModelAPI_ElemConnection(kind, i, &n, nullptr) == 0 && IsKnownNodeCount(kind, n) &&
                 ModelAPI_ElemConnection(kind, i, &n, nodes) == 0 &&
                 ModelAPI_ElementProperty(kind, i, &p) == 0;
    // Every node number is checked before the element receives it, because LinkNodes works on the
    // model's nodes.
    for (int k = 0; valid && k < n; ++k)
      valid = nodes[k] >= 0 && nodes[k] < nodeCount;
    if (!valid) {
      PrintMessage(kind == 2 ? "\r\nIl plate %d ha nodi non validi" : "\r\nIl brick %d ha nodi non validi",
                   i + 1);
      return 0;
    }
    element->SetNodes(nodes, n);
    element->SetPropertyNumber(p);
    element->LinkNodes();
  }
  return 1;
}

int TFilterTarq::ReadPlates()
{
  return ReadElements(2);
}

int TFilterTarq::ReadBricks()
{
  return ReadElements(3);
}

int TFilterTarq::ReadBeamProperties()
{
  TModelFem* model = GetModel();
  if (model == nullptr)
    return 0;
  return ReadBeamPropertyCatalogue(*model,
                                   [this](TBeamProperty* property) { return ReadBeamProperty(property); });
}

// Needs m_number set, as it is the key of both library calls. When the values cannot be read the
// property stays unchanged and the answer is 0; a missing name only gives a message. With the
// Poisson flag set, a modulus of 210000 and a Poisson ratio of 0.3 give a shear modulus of 210000
// / 2.6, about 80769.
int TFilterTarq::ReadBeamProperty(TBeamProperty* property)
{
  const int p = property->m_number;
  int elementType = 0, sectionType = 0;
  double section[kSectionValueCount] = {};
  double library[kLibraryMaterialValues] = {};
  if (ModelAPI_BeamProperty(p, &elementType, &sectionType, section, library) != 0)
    return 0;
  // Converts the section values in place, so it must come before Set takes them.
  ToPropertyDimensions(sectionType, section);
  // The library's order is modulus, Poisson, density, shear modulus; the
  // property's modulus, shear modulus, -, density.
  double material[kMaterialValueCount] = {};
  material[0] = library[0];
  // With the Poisson flag the library derives the shear modulus itself.
  material[1] = library[4] != 0.0 ? library[0] / (2.0 * (1.0 + library[1])) : library[3];
  material[3] = library[2];
  property->Set(section, material, sectionType, 0, elementType);
  // Puts back the number taken at the top, so that it holds whatever Set does to it.
  property->m_number = p;
  char name[kNameLength] = {};
  int id = 0;
  if (ModelAPI_NameProperty(1, p, name, kNameLength, &id) == 0)
    property->m_name = name;
  else
    PrintMessage("\r\nErrore nella lettura del nome della  prop. %d", p);
  return 1;
}

// Fills a manager with one load case per library case. A null target means the model's own
// manager: number 1 when a result file is recorded, number 0 otherwise. Without any manager there
// is nothing to fill and the answer is 1. After a failure the manager stays empty or partly
// filled.
int TFilterTarq::ReadLoadCaseTitles(TCombiManager* target, int flag)
{
  (void)flag;
  if (target == nullptr && GetModel() != nullptr)
    target = GetModel()->GetLoadCaseManager(m_resultFile.IsEmpty() ? 0 : 1);
  if (target == nullptr)
    return 1;
  // Every fill starts from an empty manager, the model's own as well.
  target->Clear();
  int n = 0;
  if (ModelAPI_NumLoadCase(&n) != 0)
    return 0;
  // The index kept in each case is the zero-based one the library expects; GetCurrentCase reads it
  // back for every result query.
  auto add = [&](const std::string& name, int index) {
    auto loadCase = std::make_unique<TLoadCase>();
    loadCase->m_resultIndex = index;
    target->AddLoadCase(name, std::move(loadCase));
  };
  if (n == 0) {
    // The library counts its cases from 0.
    add("LoadCase 1", 0);
    target->SetCurrentIndex(0);
    return 1;
  }
  char text[kNameLength] = {};
  // Other analyses have one case per result step, counted when the file was opened: three steps
  // give indices 0, 1 and 2. Linear static takes the model's load cases instead.
  if (m_analysisType != kLinearStatic) {
    for (int j = 0; j < m_resultFile.primaryCases; ++j) {
      // Emptied first, so that a title the library cannot give does not repeat the previous one.
      text[0] = 0;
      ModelAPI_ResultCaseData(j, text, kNameLength);
      add(text, j);
    }
  } else {
    for (int i = 0; i < n; ++i) {
      double data[kLoadCaseDataValues] = {};
      if (ModelAPI_LoadCaseData(i, text, kNameLength, data) != 0) {
        ShowError("Problemi nella lettura dei titoli delle condizioni di carico");
        return 0;
      }
      add(text, i);
    }
  }
  target->SetCurrentIndex(0);
  target->OnCasesRead();
  return 1;
}

int TFilterTarq::SetProblem(int analysisType, int option)
{
  ModelAPI_SetProblem(GetTarqProblemKind(analysisType), option);
  return 1;
}

int TFilterTarq::SolveProblem(const std::string& path)
{
  ModelAPI_StdOut(&SolverOutput);
  return ModelAPI_SolveProblem(path.c_str()) == 0 ? 1 : 0;
}

// Opens a result file named in full; the last four characters decide the analysis type and must
// match the table exactly, case included. Here m_filePath keeps the extension. An unknown
// extension returns 0 before the open file is touched, but the analysis type is then already -1.
int TFilterTarq::OpenResultFileForType(const std::string& path)
{
  m_analysisType = -1;
  if (path.size() >= 4) {
    const std::string tail = path.substr(path.size() - 4);
    for (const auto& choice : GetTarqResultFiles())
      if (tail == choice.extension)
        m_analysisType = choice.analysisType;
  }
  if (m_analysisType == -1)
    return 0;
  m_filePath = path;
  m_slices.clear();
  m_openSlice = -1;
  ModelAPI_CloseResultFile();
  // An earlier slice may have left its case range set in the library, so it is put back to 0, 0
  // before a whole file opens.
  ModelAPI_SetResultCases(0, 0);
  int cases = 0;
  if (const int r = ModelAPI_OpenResultFile(path.c_str(), m_analysisType, &cases); r != 0) {
    ShowError(Format("Errore %d nell'apertura del file %s\n", r, path));
    return 0;
  }
  m_resultFile.fileName = path;
  m_resultFile.primaryCases = cases;
  m_resultFile.secondaryCases = 0;
  ResultsChanged();
  return 1;
}

// Presents several linear static files as one run of cases. The slices must start at case 0 and
// follow each other without gaps: first 0 count 3, then first 3 count 2 gives five cases, while a
// second slice starting at 4 is refused. A single slice opens as an ordinary file.
int TFilterTarq::OpenResultSlices(const std::vector<SResultSlice>& slices)
{
  int next = 0;
  for (const SResultSlice& slice : slices) {
    if (slice.firstCase != next || slice.caseCount <= 0)
      return 0;
    next += slice.caseCount;
  }
  if (slices.size() <= 1)
    return slices.empty() ? 0 : OpenResultFileForType(slices.front().path);
  // The analysis type, the slice list and the closed state must be set before SelectSliceOf, which
  // opens the first file from them.
  ModelAPI_CloseResultFile();
  m_analysisType = kLinearStatic;
  m_filePath = slices.front().path;
  m_slices = slices;
  m_openSlice = -1;
  // Case 0 is the first of the first slice, so success gives 0; failure gives -1 and drops the
  // list.
  if (SelectSliceOf(0) != 0) {
    m_slices.clear();
    return 0;
  }
  m_resultFile.fileName = m_filePath;
  m_resultFile.primaryCases = next;
  m_resultFile.secondaryCases = 0;
  ResultsChanged();
  return 1;
}

// Makes results without a file readable as a slice with an empty path. With first 10 and count 5,
// case 12 is asked from the library as index 2, and a case outside 10 to 14 gives nothing. A count
// of 0 ends the block.
void TFilterTarq::SetResultBlock(int first, int count)
{
  m_slices.clear();
  m_openSlice = -1;
  if (count > 0) {
    // The block has no file to open: it is open while it lasts.
    m_analysisType = kLinearStatic;
    m_slices.push_back({std::string(), first, count});
    m_openSlice = 0;
  }
  ResultsChanged();
}

// Prepares for blocks: drops any slice, forgets the last failure, closes the result file and fills
// the model's result load cases. The linear static type is set first because it makes the titles
// come from the model's load cases.
int TFilterTarq::BeginResultBlocks()
{
  SetResultBlock(0, 0);
  m_blockReadFailure = {};
  ModelAPI_CloseResultFile();
  m_analysisType = kLinearStatic;
  TModelFem* model = GetModel();
  return model != nullptr && ReadLoadCaseTitles(model->GetLoadCaseManager(1), 0);
}

// While a block is active the first failure is stored silently and later ones are dropped, so the
// original cause survives; otherwise the user gets a message at once.
void TFilterTarq::FailedRead(SResultReadFailure::EKind kind, int number, int code)
{
  if (m_slices.size() == 1 && m_slices[0].path.empty()) {
    if (m_blockReadFailure.kind == SResultReadFailure::kNone)
      m_blockReadFailure = {kind, number, code};
    return;
  }
  ShowError(Format(kind == SResultReadFailure::kNode ? "Errore nella lettura dei risultati. Nodo %d"
                                                     : "Errore nella lettura dei risultati. Elemento %d",
                   number));
}

// Translates a case number into the index within the open file, opening the right slice when
// needed. With slices of 3 and 2 cases, case 4 opens the second file and gives 1. Without slices
// the number passes unchanged; a case in no slice, or a file that fails, gives -1.
int TFilterTarq::SelectSliceOf(int kase)
{
  if (m_slices.empty())
    return kase;
  for (int s = 0; s < int(m_slices.size()); ++s) {
    const SResultSlice& slice = m_slices[size_t(s)];
    if (kase < slice.firstCase || kase >= slice.firstCase + slice.caseCount)
      continue;
    // A block has no file to reopen, so once closed its cases cannot be read.
    if (s != m_openSlice && slice.path.empty())
      return -1;
    if (s != m_openSlice) {
      // Cleared before the switch, so that a failed open leaves no slice marked as open and the
      // next query tries again.
      m_openSlice = -1;
      ModelAPI_CloseResultFile();
      int cases = 0;
      // The case range must be set before the file is opened, and the file must hold exactly the
      // slice's number of cases, or the indices would be shifted.
      if (ModelAPI_SetResultCases(slice.firstCase, slice.caseCount) != 0 ||
          ModelAPI_OpenResultFile(slice.path.c_str(), m_analysisType, &cases) != 0 ||
          cases != slice.caseCount) {
        ShowError("Errore nell'apertura del file " + slice.path + "\n");
        return -1;
      }
      m_openSlice = s;
    }
    return kase - slice.firstCase;
  }
  return -1;
}

// Looks for each known extension beside m_filePath, which must carry none here, and opens the
// chosen file. The answer is 1 when open and -1 otherwise, so a caller must not test it for zero.
int TFilterTarq::OpenResultFile()
{
  const auto& files = GetTarqResultFiles();
  std::vector<int> available;
  for (int i = 0; i < int(files.size()); ++i)
    if (std::FILE* f = std::fopen((m_filePath + files[size_t(i)].extension).c_str(), "rb")) {
      std::fclose(f);
      available.push_back(i);
    }
  if (available.empty()) {
    ShowError("Nessun file di risultati presente");
    return -1;
  }
  // A dismissed choice opens nothing.
  const int chosen = g_chooser != nullptr ? g_chooser(available) : available.front();
  if (chosen < 0 || chosen >= int(files.size()))
    return -1;
  const std::string fullName = m_filePath + files[size_t(chosen)].extension;
  m_slices.clear();
  m_openSlice = -1;
  int cases = 0;
  if (const int r = ModelAPI_OpenResultFile(fullName.c_str(), files[size_t(chosen)].analysisType, &cases);
      r != 0) {
    ShowError(Format("Errore %d nell'apertura del file %s\n", r, fullName));
    return -1;
  }
  // Type and file information change only after the open succeeded; a failure keeps the earlier
  // values.
  m_analysisType = files[size_t(chosen)].analysisType;
  m_resultFile.fileName = fullName;
  m_resultFile.primaryCases = cases;
  m_resultFile.secondaryCases = 0;
  ResultsChanged();
  return 1;
}

int TFilterTarq::IsResultFileOpen()
{
  bool open = false;
  ModelAPI_IsOpenResultFile(&open);
  return open ? 1 : 0;
}

int TFilterTarq::CloseResults()
{
  // A later read opens its slice's file again.
  m_openSlice = -1;
  ResultsChanged();
  return ModelAPI_CloseResultFile() == 0 ? 1 : 0;
}

void TFilterTarq::ResultsChanged()
{
  if (TModelFem* model = GetModel())
    model->ResultsChanged();
}

// Gives the kind of the current case (0 load case, 1 combination, 2 envelope) and its index. For a
// load case in slices the index becomes the one within the slice, so the call may close one file
// and open another. A load case with a negative index gives false; other kinds pass with any
// index.
bool TFilterTarq::GetCurrentCase(int& kind, int& index)
{
  TModelFem* model = GetModel();
  TCombiManager* cases = model != nullptr ? model->GetLoadCaseManager(1) : nullptr;
  const TGenLoadCase* current = cases != nullptr ? cases->GetCase(-1) : nullptr;
  if (current == nullptr)
    return false;
  kind = current->GetKind();
  index = current->m_resultIndex;
  if (kind == 0 && !m_slices.empty())
    index = SelectSliceOf(index);
  return index >= 0 || kind != 0;
}

int TFilterTarq::ReadNodeResults(TNode* node, int quantity, double* values)
{
  int kind = -1, c = -1;
  // Combinations and envelopes hold no node results: nothing is read.
  if (node == nullptr || !GetCurrentCase(kind, c) || kind != 0)
    return 0;
  if (const int code = ModelAPI_NodeResult(node->GetNumber(), quantity, c, values); code != 0) {
    FailedRead(SResultReadFailure::kNode, node->GetNumber(), code);
    return 0;
  }
  return 1;
}

// Combinations and envelopes are built by ReadEnvelopeStations, load cases come straight from the
// library. The caller's arrays must hold what the station count brings.
int TFilterTarq::ReadBeamResults(TBeam* beam, int quantity, int* count, double* positions, double* values,
                                 double* secondValues)
{
  int kind = -1, c = -1;
  if (beam == nullptr || !GetCurrentCase(kind, c))
    return 0;
  if (kind == 1 || kind == 2)
    return ReadEnvelopeStations(*beam, kMaxStations, count, positions, values, secondValues, quantity);
  if (kind != 0)
    return 0;
  // Set by the library and used to size the copy into the second array: 5 stations of 6 values
  // copy 30 numbers.
  int perStation = 0;
  if (const int code =
          ModelAPI_BeamResult(beam->GetNumber(), 0, c, quantity, count, &perStation, positions, values);
      code != 0) {
    FailedRead(SResultReadFailure::kElement, beam->GetNumber(), code);
    return 0;
  }
  // A load case has one record per station: it is both the upper and the
  // lower one.
  if (secondValues && *count > 0 && perStation > 0)
    std::copy(values, values + std::size_t(*count) * std::size_t(perStation), secondValues);
  return 1;
}

int TFilterTarq::GetBeamResult(TBeam* beam, int kase, int quantity, int* count, double* positions,
                               double* values)
{
  int perStation = 0;
  // The caller passes the overall case number; this finds its slice and index. A failure here
  // gives 0 without a message, unlike the reads of the current case.
  kase = SelectSliceOf(kase);
  return beam != nullptr && kase >= 0 &&
         ModelAPI_BeamResult(beam->GetNumber(), 0, kase, quantity, count, &perStation, positions, values) ==
             0;
}

int TFilterTarq::GetBeamResultPositions(TBeam* beam, int kase, int count, double* positions, int* spare,
                                        double* values)
{
  (void)spare;
  // Here the positions are input: the caller lists count places along the beam and gets the values
  // there.
  kase = SelectSliceOf(kase);
  return beam != nullptr && kase >= 0 &&
         ModelAPI_BeamPosResult(beam->GetNumber(), 0, kase, count, positions, values) == 0;
}

int TFilterTarq::ReadBeamEndReleaseResults(TBeam* beam, bool* flags, double* values)
{
  int kind = -1, c = -1;
  if (beam == nullptr || !GetCurrentCase(kind, c) || kind != 0)
    return 0;
  if (const int code = ModelAPI_BeamEndRelResult(beam->GetNumber(), c, flags, values); code != 0) {
    FailedRead(SResultReadFailure::kElement, beam->GetNumber(), code);
    return 0;
  }
  return 1;
}

int TFilterTarq::ReadPlateResults(TPlate* plate, int a, int b, int d, int e, int f, int* outA, int* outB,
                                  double* values)
{
  int kind = -1, c = -1;
  if (plate == nullptr || !GetCurrentCase(kind, c) || kind != 0)
    return 0;
  // Room for the codes the library writes beside the values; static, so the 4096 integers stay off
  // the stack and are overwritten at each call.
  static int codes[kPlateCodes];
  if (const int code = ModelAPI_PlateResult(plate->GetNumber(), a, b, d, c, e, f, outA, outB, codes, values);
      code != 0) {
    FailedRead(SResultReadFailure::kElement, plate->GetNumber(), code);
    return 0;
  }
  return 1;
}

int TFilterTarq::ReadBrickResults(TBrick* brick, int a, int b, int d, int* outA, int* outB, double* values)
{
  int kind = -1, c = -1;
  if (brick == nullptr || !GetCurrentCase(kind, c) || kind != 0)
    return 0;
  if (const int code = ModelAPI_BrickResult(brick->GetNumber(), a, b, c, d, outA, outB, values); code != 0) {
    FailedRead(SResultReadFailure::kElement, brick->GetNumber(), code);
    return 0;
  }
  return 1;
}

int TFilterTarq::ReadBeamValuesAt(const TBeam& beam, double x, double values[6])
{
  int kind = -1, c = -1;
  if (!GetCurrentCase(kind, c))
    return 0;
  // Read into a local array first, so that a failed call leaves the caller's values as they were.
  double read[6] = {};
  if (const int code = ModelAPI_BeamPosResult(beam.GetNumber(), 0, c, 1, &x, read); code != 0) {
    FailedRead(SResultReadFailure::kElement, beam.GetNumber() + 1, code);
    return 0;
  }
  std::copy(read, read + 6, values);
  return 1;
}

// One component of one load case at x, whatever the current case is. k must be 0 to 5, which the
// caller checks. Failure gives 0 silently and leaves the value alone.
int TFilterTarq::ReadCaseBeamValue(const TBeam& beam, const TLoadCase* loadCase, int k, double x,
                                   double& value)
{
  if (loadCase == nullptr)
    return 0;
  // The cases of a combination may lie in different slices, so successive reads can switch files.
  const int c = m_slices.empty() ? loadCase->m_resultIndex : SelectSliceOf(loadCase->m_resultIndex);
  double read[6] = {};
  if (c < 0 || ModelAPI_BeamPosResult(beam.GetNumber(), 0, c, 1, &x, read) != 0)
    return 0;
  value = read[k];
  return 1;
}

int TFilterTarq::Connect()
{
  // Passes on the model the filter has at this moment, so it must be set before connecting.
  m_envelopes.Attach(this, GetModel());
  return 1;
}

// An envelope comes from the envelope file. The files hold nothing for a
// combination, so its factored cases are summed here from their own
// results.
int TFilterTarq::GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x,
                                  double& smallest, double& largest)
{
  TModelFem* model = GetModel();
  const TCombiManager* cases = model != nullptr ? model->GetLoadCaseManager(1) : nullptr;
  const TGenLoadCase* current = cases != nullptr ? cases->GetCase(-1) : nullptr;
  // Component numbers 5 to 10 are the six force columns 0 to 5: number 8 is column 3, the moment
  // M2.
  const int k = component.m_id - 5;
  if (current == nullptr || k < 0 || k > 5)
    return 0;
  // The envelope file takes the largest before the smallest, the reverse of this method's
  // parameters.
  if (current->GetKind() == 2)
    return m_envelopes.GetEnvelopeValue(beam, component, x, &largest, &smallest);
  // A plain load case is not a combination and ends here with 0, as does a combination without
  // items or without open results.
  const auto* combination = dynamic_cast<const TCombiCase*>(current);
  if (!combination || combination->m_items.empty() || !IsResultFileOpen())
    return 0;
  // Each case adds its factor times its value: 1.3 * 100 + 1.5 * 40 = 190. One unreadable case
  // gives 0 with the outputs untouched, never a partial sum. A combination has a single value, so
  // smallest and largest are equal.
  double sum = 0;
  for (const SCombiItem& item : combination->m_items) {
    double v = 0;
    if (!ReadCaseBeamValue(beam, cases->GetLoadCase(item.loadCase), k, x, v))
      return 0;
    sum += item.factor * v;
  }
  smallest = largest = sum;
  return 1;
}

// Sends the query by the kind of the current case: combinations and envelopes to m_envelopes, load
// cases to the station search.
int TFilterTarq::GetBeamComponentValues(const TBeam& beam, const TElementValue& component, int which,
                                        double& value, double& position)
{
  int kind = -1, c = -1;
  const int k = component.m_id - 5;
  if (k < 0 || k > 5 || !GetCurrentCase(kind, c))
    return 0;
  if (kind == 1 || kind == 2)
    return m_envelopes.GetExtremeForCase(beam, component, which, &value, &position);
  if (kind != 0)
    return 0;
  return ReadBeamResultsAt(&beam, k, which, &value, &position);
}

// Extreme of column k for the current case, read into the shared scratch arrays, so the next query
// overwrites them. A beam without stations gives 0.
int TFilterTarq::ReadBeamResultsAt(const TBeam* beam, int k, int wantMaximum, double* value, double* position)
{
  int kind = -1, c = -1;
  if (beam == nullptr || k < 0 || k > 5 || !GetCurrentCase(kind, c))
    return 0;
  int count = 0, perStation = 0;
  if (const int code =
          ModelAPI_BeamResult(beam->GetNumber(), 0, c, 2, &count, &perStation, g_positions, g_values);
      code != 0) {
    FailedRead(SResultReadFailure::kElement, beam->GetNumber() + 1, code);
    return 0;
  }
  // A moment (M1 after V1, M2 after V2) may peak between the stations,
  // where the solver answers too.
  auto momentAt = [&](double x, double& moment) {
    double read[6] = {};
    if (ModelAPI_BeamPosResult(beam->GetNumber(), 0, c, 1, &x, read) != 0)
      return false;
    moment = read[k];
    return true;
  };
  // The shear sits one column before its moment, so k 1 uses column 0 and k 3 uses column 2; other
  // columns pass -1 and only their stations are compared. The count is capped at what the scratch
  // arrays hold.
  return FindStationExtreme(g_positions, g_values, std::min(count, kMaxStations), k, wantMaximum, *value,
                            *position, k == 1 || k == 3 ? k - 1 : -1, GetMomentSense(), momentAt);
}

// Applies the library's unit codes to the program's tables through the symbol lists. Only a
// non-zero keepStressUnit passes m_stressUnit along; when the units cannot be read the tables are
// not touched.
int TFilterTarq::ReadUnits(TAppUnitTables& tables, int keepStressUnit)
{
  static const SModelUnitSymbols symbols = {{"m", "cm", "mm", "ft", "in"},
                                            {"N", "kN", "MN", "kgf", "lbf"},
                                            {"kg", "t", "g", "lb"},
                                            {"Pa", "kPa", "MPa", "kgf/cm\u00b2", "psi", "psf"}};
  int units[6] = {};
  if (ModelAPI_Units(units) != 0)
    return 0;
  return ApplyModelUnits(tables, units, symbols, keepStressUnit ? &m_stressUnit : nullptr);
}
