/*
 * Fills the program's finite-element model from a Straus7 model through the vendor's library, and
 * reads beam and node results from its result files. Connect loads the library, LoadModel opens
 * the model and reads its parts in dependency order, and OpenResults works on copies of the result
 * files until CloseResults removes them. Result queries take the manager's current case: a plain
 * load case goes to the vendor, combinations and envelopes to the shared envelope code, which
 * calls back here for single cases. Vendor numbers start at 1 and the program's at 0, hence the
 * many additions of one.
 */
#include "filters/FilterSt7.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "femodel/Beam.h"
#include "filters/BxsSectionFile.h"
#include "sections/PolygonalRegions.h"
#include "femodel/BeamEnds.h"
#include "femodel/BeamProperty.h"
#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemEntity.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "femodel/PlateProperty.h"
#include "filters/FilterModelParts.h"
#include "filters/ModelUnits.h"
#include "filters/St7Api.h"
#include "filters/St7Installation.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/TraceOutput.h"
#include "graphics/TrfMatrix.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveFile.h"
#include "platform/core/BusySink.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "results/BeamCmbResult.h"
#include "results/BeamStationLaw.h"

IMPLEMENT_SERIAL(TFilterSt7, TFilterFem, 1)

namespace {

// File versions of the finite-element classes that brought each item of
// the filter's archive.
constexpr int kVersionModelTime = 0x050719;
constexpr int kVersionStressUnit = 0x061010;
constexpr int kVersionResultTimes = 0x071130;

constexpr int kNameLength = 1024;
// Connections hold a count and up to 27 nodes (the vendor's largest brick).
constexpr int kConnectionSize = 32;
// Attribute reads return up to twelve doubles.
constexpr int kAttributeDoubles = 12;
constexpr int kAbsent = 10;

// The vendor's working folder: private to this process, made on first use
// and removed with everything in it when the program ends.
class TScratchFolder {
public:
  // A failure leaves m_path empty, so the caller gets an empty string and the next call tries
  // again. mkdtemp overwrites the X characters of the pattern in place, which is why it is given
  // the string's own buffer.
  const std::string& Path()
  {
    if (m_path.empty()) {
      std::error_code error;
      std::string pattern = (std::filesystem::temp_directory_path(error) / "mirandel-st7-XXXXXX").string();
      if (!error && ::mkdtemp(pattern.data()))
        m_path = pattern;
    }
    return m_path;
  }
  // The error code overload keeps remove_all from throwing out of a destructor. The empty test
  // matters because nothing was created in that case.
  ~TScratchFolder()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }

private:
  std::string m_path;
};

const std::string& ScratchFolder()
{
  // Being a function-local static, the folder object is built at the first call and destroyed at
  // normal program exit, which is when the directory goes.
  static TScratchFolder folder;
  return folder.Path();
}

// Takes the last three characters without looking for a dot: "ponte.ST7" gives "st7", and a path
// shorter than three characters gives an empty string.
std::string LowerExtension(const std::string& path)
{
  std::string extension = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
  for (char& c : extension)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// On failure time keeps what the caller put there. TimeOrZero relies on this to turn a missing
// file into 0. The value is a raw clock count, fit for comparing for equality with another one and
// not for display.
bool FileTime(const std::string& path, std::int64_t& time)
{
  std::error_code error;
  const auto stamp = std::filesystem::last_write_time(path, error);
  if (error)
    return false;
  time = std::int64_t(stamp.time_since_epoch().count());
  return true;
}

std::string Format(const char* format, int number)
{
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, number);
  return buffer;
}

// Stress values of the model file in the application's base stress unit.
double StressScale(const TUnitsType& fileStress)
{
  // A zero factor means no stress unit has been set, and it counts as 1 so that the moduli are not
  // multiplied down to zero.
  return GetBaseUnitInverse(uqStress) * (fileStress.factor != 0.0 ? fileStress.factor : 1.0);
}

} // namespace

// Translates the vendor's section number, counted from 1, into the program's own. Vendor type 5
// becomes 8, 9 becomes 7 and 11 becomes 14, the type ReadSectionLoops looks for. Numbers outside 1
// to 16 give 0.
int MapSt7SectionType(int vendorType)
{
  static const int kTypes[16] = {1, 2, 3, 4, 8, 9, 10, 11, 7, 12, 14, 15, 16, 17, 18, 13};
  return vendorType >= 1 && vendorType <= 16 ? kTypes[vendorType - 1] : 0;
}

void RegisterSt7FilterClass()
{
  InstallFemClass(fcFilterSt7, RUNTIME_CLASS(TFilterSt7));
}

// The results are closed while the library is still loaded, since CloseResults calls into it and
// deletes the copied files. The loads are then released one for one with the successful calls of
// Connect.
TFilterSt7::~TFilterSt7()
{
  CloseResults();
  for (const int load : m_loads)
    St7::FreeSt7Api(load);
}

// Fields are read in the order they are written, and the later ones are skipped for archives older
// than the version that introduced them. A new field therefore has to go at the end of both
// branches with its own version test.
void TFilterSt7::Serialize(CArchive& ar)
{
  TFilterFem::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_modelPath << m_modelFileTime;
    m_stressUnit.Serialize(ar);
    ar << m_resultFileTime << m_spectralFileTime;
    return;
  }
  const int version = GetFemFileVersion();
  ar >> m_modelPath;
  if (version >= kVersionModelTime)
    ar >> m_modelFileTime;
  if (version >= kVersionStressUnit)
    m_stressUnit.Serialize(ar);
  if (version >= kVersionResultTimes)
    ar >> m_resultFileTime >> m_spectralFileTime;
  // A project refers to the Straus7 model of its own name beside it.
  const std::string own = Platform::GetArchiveFilePath(ar);
  // The stored path gives way to that of the archive being read, less its last four characters, so
  // a project moved together with its model still finds it. An archive with a shorter path or none
  // keeps the stored one.
  if (own.size() >= 4)
    m_modelPath = own.substr(0, own.size() - 4);
  // An archive without a stress unit leaves all three fields at zero; the display unit for
  // stresses then stands in, so that StressScale has a usable factor.
  if (m_stressUnit.code == 0 && m_stressUnit.factor == 0.0 && m_stressUnit.offset == 0.0)
    m_stressUnit = GetAppUnitTables().display[uqStress];
  m_envelopes.Attach(this, GetModel());
}

// Has to succeed before the model can be opened, because the St7 entry points come from the
// library loaded here. Each success adds an entry to m_loads, which the destructor frees.
// m_installation later decides which vendor call ReadBeamValuesAt uses.
int TFilterSt7::Connect()
{
  // The model occupies the vendor's file slot 1; DetectVerticalAxis opens its file in slot 2 to
  // leave this one alone.
  m_modelId = 1;
  const int load = St7::ConnectSt7Api(GetSelectedSt7BinPath());
  if (load == 0)
    return 0;
  m_loads.push_back(load);
  // The same default as the installation settings: release 2.4.
  m_installation = Platform::GetProfileInt("Product", "Straus7", 1);
  m_envelopes.Attach(this, GetModel());
  return 1;
}

// An empty name reopens the path already held, which is how LoadModel calls it after splitting
// path and extension. With storeTime the file's time is remembered for IsModelFileUnchanged.
int TFilterSt7::OpenModel(const std::string& name, int storeTime)
{
  if (!name.empty())
    m_modelPath = name;
  if (m_modelPath.empty() || !St7::St7OpenFile)
    return 0;
  const std::string file = ModelFile();
  const int result = St7::St7OpenFile(m_modelId, file.c_str(), ScratchFolder().c_str());
  if (result != 0 && result != 1) {
    ShowMessage("File del modello " + file + " non presente.", Platform::MB_OK);
    return 0;
  }
  if (storeTime)
    StoreModelFileTime();
  return 1;
}

std::string TFilterSt7::ModelFile() const
{
  return m_modelPath + m_modelExtension;
}

// Opens the file without reading anything into the program's model. Path and extension are kept
// apart, because result files are named from the path alone: "ponte.st7" leaves "ponte", from
// which "ponte.lsa" is built.
int TFilterSt7::OpenModelFile(const std::string& path)
{
  if (LowerExtension(path) != "st7" || !St7::St7OpenFile)
    return 0;
  m_modelPath = path.substr(0, path.size() - 4);
  m_modelExtension = path.substr(path.size() - 4);
  return St7::St7OpenFile(m_modelId, path.c_str(), ScratchFolder().c_str()) == 0 ? 1 : 0;
}

int TFilterSt7::CloseModel()
{
  return St7::St7CloseFile && St7::St7CloseFile(m_modelId) == 0 ? 1 : 0;
}

void TFilterSt7::StoreModelFileTime()
{
  FileTime(ModelFile(), m_modelFileTime);
}

// The times are compared for equality, not for order, so a model replaced by an older copy counts
// as changed too. A file whose time cannot be read gives 0.
int TFilterSt7::IsModelFileUnchanged()
{
  std::int64_t time = 0;
  if (m_modelPath.empty() || !FileTime(ModelFile(), time))
    return 0;
  return time == m_modelFileTime ? 1 : 0;
}

// The order of the steps carries dependencies. Totals size the later loops, and units set the
// stress scale used for beam properties. Nodes must exist before elements are checked against
// them, and beams and plates enter their properties in the catalogues that the property steps then
// walk. A failing step returns at once and leaves the earlier parts in the model.
int TFilterSt7::LoadModel(const std::string& path, int parts)
{
  const std::string extension = LowerExtension(path);
  if (extension == "txt" || extension == "asc") {
    ShowMessage("I file di scambio testo di Straus7 non vengono importati: aprire il modello (*.st7).",
                Platform::MB_OK);
    return 0;
  }
  if (extension != "st7" || path.size() < 4)
    return 0;
  m_modelPath = path.substr(0, path.size() - 4);
  // Names differing in case are different files here: the extension is
  // kept as the path gives it.
  m_modelExtension = path.substr(path.size() - 4);
  m_analysisType = 0;
  if (!OpenModel("", 1))
    return 0;
  CWaitCursor wait;
  if (!ReadTotals())
    return 0;
  if ((parts & kUnits) && !ReadUnits(GetAppUnitTables(), 1))
    return 0;
  if ((parts & kNodes) && !ReadNodes())
    return 0;
  if ((parts & kRestraints) && !ReadNodeRestraints())
    return 0;
  if ((parts & kBeams) && !ReadBeams())
    return 0;
  if ((parts & kBeamProperties) && !ReadBeamProperties())
    return 0;
  if ((parts & kPlates) && !ReadPlates())
    return 0;
  if ((parts & kPlateProperties) && !ReadPlateProperties())
    return 0;
  if ((parts & kBricks) && !ReadBricks())
    return 0;
  return 1;
}

// Counts 0 to 3 are nodes, beams, plates and bricks, the vendor's own entity numbers, so m_totals
// can be indexed by entity. The last two are the number of beam properties and the last number in
// use. A query that fails without filling its count leaves zero there.
int TFilterSt7::GetTotals(int counts[6])
{
  for (int entity = 0; entity < 4; ++entity) {
    counts[entity] = 0;
    St7::St7GetTotal(m_modelId, entity, &counts[entity]);
  }
  counts[4] = counts[5] = 0;
  GetPropertyCounts(1, counts[4], counts[5]);
  return 1;
}

int TFilterSt7::ReadTotals()
{
  return GetTotals(m_totals);
}

// Kind 1 is beams, 2 plates and 3 bricks. On a refused kind or a vendor error both outputs keep
// the caller's values, which is why GetTotals zeroes them first.
int TFilterSt7::GetPropertyCounts(int kind, int& count, int& last)
{
  // Beams, plates, bricks, plies and links: room for every kind.
  int counts[8] = {}, lastNumbers[8] = {};
  if (kind < 1 || kind > 3 || St7::St7GetTotalProperties(m_modelId, counts, lastNumbers) != 0)
    return 0;
  count = counts[kind - 1];
  last = lastNumbers[kind - 1];
  return 1;
}

int TFilterSt7::HasUnits()
{
  int units[8] = {};
  return St7::St7GetUnits(m_modelId, units) == 0 && units[0] != -1 ? 1 : 0;
}

// m_stressUnit is handed over only with keepStressUnit. Otherwise the unit that StressScale reads
// later stays as it was.
int TFilterSt7::ReadUnits(TAppUnitTables& tables, int keepStressUnit)
{
  static const SModelUnitSymbols symbols = {
      {"m", "cm", "mm"}, {"N", "kN", "MN", "kgf"}, {"kg", "t", "g"}, {"Pa", "kPa", "MPa", "kgf/cm\u00b2"}};
  int units[8] = {};
  if (St7::St7GetUnits(m_modelId, units) != 0)
    return 0;
  return ApplyModelUnits(tables, units, symbols, keepStressUnit ? &m_stressUnit : nullptr);
}

// The index counts from 0, so index 0 asks for the vendor's node 1. The element queries below
// shift their index in the same way.
int TFilterSt7::GetNodeXYZ(int index, double xyz[3])
{
  return St7::St7GetNodeXYZ(m_modelId, index + 1, xyz) == 0 ? 1 : 0;
}

int TFilterSt7::GetElementProperty(int entity, int index, int& property)
{
  return St7::St7GetElementProperty(m_modelId, entity, index + 1, &property) == 0 ? 1 : 0;
}

// The array comes back in the vendor's form: the node count first, then node numbers counted from
// 1. The caller has to allow for the largest element, as kConnectionSize does, and subtract one
// from each number before using it as an index.
int TFilterSt7::GetElementConnection(int entity, int index, int* connection)
{
  return St7::St7GetElementConnection(m_modelId, entity, index + 1, connection) == 0 ? 1 : 0;
}

// Types 10 and 11 are the program's codes for vendor types 21 and 22; others pass through. An
// attribute the element does not have is a success, with the first two values and the six flags
// cleared, so the caller need not tell absent from zero. In that case extra is not set here.
int TFilterSt7::GetAttribute(int entity, int index, int type, int a, int b, double* values,
                             unsigned char* flags, int& extra)
{
  const int vendorType = type == 10 ? 21 : type == 11 ? 22 : type;
  const int result =
      St7::St7GetAttribute(m_modelId, entity, index + 1, vendorType, a, b, values, flags, &extra);
  if (result == kAbsent) {
    values[0] = values[1] = 0;
    std::fill(flags, flags + 6, 0);
    return 1;
  }
  return result == 0 ? 1 : 0;
}

// Unlike beams, plates and bricks, a model with no nodes is an error. The new nodes replace the
// old ones before any coordinate is read, so a failure midway leaves the model with the remaining
// nodes unfilled.
int TFilterSt7::ReadNodes()
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  if (m_totals[0] <= 0) {
    PrintMessage("Il modello non contiene nodi");
    return 0;
  }
  auto& nodes = MakeNodes(*model, m_totals[0]);
  for (int i = 0; i < m_totals[0]; ++i) {
    double xyz[3] = {};
    if (const int code = St7::St7GetNodeXYZ(m_modelId, i + 1, xyz); code != 0) {
      ShowMessage(Format("*** Node Read Error # %d\n", code), Platform::MB_OK);
      return 0;
    }
    TNode* node = nodes[size_t(i)];
    node->x = xyz[0], node->y = xyz[1], node->z = xyz[2];
  }
  return 1;
}

// Direction k sets bit k of the mask: flags on directions 0 and 2 give 1 + 4 = 5. A node whose
// attribute cannot be read is passed over and keeps its present mask. The coordinate system is
// stored counted from 0, and only once EnsureCoordSystem has made sure it exists in the model.
int TFilterSt7::ReadNodeRestraints()
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  auto& nodes = model->GetNodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    double values[kAttributeDoubles] = {};
    unsigned char flags[6] = {};
    int ucs = 0;
    if (!nodes[i] || St7::St7GetAttribute(m_modelId, 0, int(i) + 1, 1, 1, 1, values, flags, &ucs) != 0)
      continue;
    int mask = 0;
    for (int k = 0; k < 6; ++k)
      if (flags[k])
        mask |= 1 << k;
    nodes[i]->m_restraints = mask;
    if (EnsureCoordSystem(ucs))
      nodes[i]->m_coordSystem = ucs - 1;
  }
  return 1;
}

// Systems are read on demand and kept at index ucs - 1, so a second request finds the first one's
// result. Asking for number 3 in an empty list makes three entries, of which the first two stay
// null: code that walks the list must expect gaps.
bool TFilterSt7::EnsureCoordSystem(int ucs)
{
  TModelFem* model = GetModel();
  // Numbers beyond this are no coordinate system a model holds.
  if (!model || ucs < 1 || ucs > 1000000)
    return false;
  auto& systems = model->GetCoordSystems();
  if (int(systems.size()) >= ucs && systems[size_t(ucs - 1)])
    return true;
  int type = 0;
  double p[kAttributeDoubles] = {};
  // The system is read before the list grows, so a failed read leaves the list as it was.
  if (St7::St7GetUCS(m_modelId, ucs, &type, p) != 0)
    return false;
  auto system = std::make_unique<TCoordSystem>();
  system->m_matrix.SetFromPoints(T3DPoint(p[0], p[1], p[2]), T3DPoint(p[3], p[4], p[5]),
                                 T3DPoint(p[6], p[7], p[8]));
  if (int(systems.size()) < ucs)
    systems.resize(size_t(ucs));
  systems[size_t(ucs - 1)] = std::move(system);
  return true;
}

// Builds a mask of twelve bits, six for each end, with a set bit meaning released. The stored
// number must already be set, since it names the vendor's beam.
int TFilterSt7::ReadBeamEndReleases(TBeam* beam)
{
  const int number = beam->GetStoredNumber() + 1;
  // Types 23 (translations) and 24 (rotations) at end 1, then at end 2;
  // the bits of directions 1, 2, 3 of each.
  static const struct {
    int type, end, bits[3];
  } kReads[4] = {{23, 1, {0x800, 0x400, 0x200}},
                 {24, 1, {0x100, 0x80, 0x40}},
                 {23, 2, {0x20, 0x10, 0x8}},
                 {24, 2, {0x4, 0x2, 0x1}}};
  int releases = 0;
  unsigned char flags[6] = {};
  for (const auto& read : kReads) {
    double values[kAttributeDoubles] = {};
    int extra = 0;
    if (St7::St7GetAttribute(m_modelId, 1, number, read.type, read.end, 0, values, flags, &extra) != 0)
      continue;
    // Each direction has two flags and either one sets its bit, so a partial release counts as a
    // release here. For type 24 at end 1, flags[2] or flags[3] belongs to d = 1 and sets 0x80.
    for (int d = 0; d < 3; ++d)
      if (flags[2 * d] || flags[2 * d + 1])
        releases |= read.bits[d];
  }
  return releases;
}

// A model without beams succeeds and leaves the beam array alone. Otherwise the old beams are
// replaced first, and the first invalid beam ends the read with the rest still blank.
int TFilterSt7::ReadBeams()
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  if (m_totals[1] <= 0)
    return 1;
  auto& beams = model->GetBeams();
  TakeOver(*model, beams, fmBeams);
  beams.assign(size_t(m_totals[1]), nullptr);
  // The objects are all made before any is read, so an early return further down leaves no null
  // entries in the array.
  for (int i = 0; i < m_totals[1]; ++i)
    beams[size_t(i)] = new TBeam();
  const int nodeCount = int(model->GetNodes().size());
  auto isNode = [nodeCount](int n) { return n >= 0 && n < nodeCount; };
  for (int i = 0; i < m_totals[1]; ++i) {
    TBeam* beam = beams[size_t(i)];
    beam->SetNumber(i);
    beam->SetStoredNumber(i);
    int connection[kConnectionSize] = {};
    int property = 0;
    St7::St7GetElementConnection(m_modelId, 1, i + 1, connection);
    St7::St7GetElementProperty(m_modelId, 1, i + 1, &property);
    double values[kAttributeDoubles] = {};
    unsigned char flags[6] = {};
    int extra = 0;
    if (St7::St7GetAttribute(m_modelId, 1, i + 1, 21, 1, 1, values, flags, &extra) != 0)
      values[0] = 0;
    // The vendor gives the angle in degrees and the beam holds radians: 90 becomes about 1.5708. A
    // failed read counts as no rotation.
    beam->m_angle = values[0] / 180.0 * M_PI;
    beam->m_releases = ReadBeamEndReleases(beam);
    // The array starts zeroed, so a connection read that fills nothing leaves a count of 0 and
    // node indices of -1, which the test below rejects. With more than two nodes the third is the
    // reference node; with two, the reference is -1.
    const int start = connection[1] - 1, end = connection[2] - 1;
    const int reference = connection[0] == 2 ? -1 : connection[3] - 1;
    // A beam must join two nodes of the model.
    if (connection[0] < 2 || !isNode(start) || !isNode(end) || (reference != -1 && !isNode(reference))) {
      PrintMessage("\r\nIl beam %d ha nodi non validi", i + 1);
      return 0;
    }
    beam->m_startNode = start;
    beam->m_endNode = end;
    beam->m_refNode = reference;
    // AddBeamProperty enters the vendor's number in the model's catalogue; ReadBeamProperties
    // later visits the entries gathered this way.
    beam->m_property = model->AddBeamProperty(property);
    std::fill(std::begin(values), std::end(values), 0.0);
    if (St7::St7GetAttribute(m_modelId, 1, i + 1, 22, 1, 1, values, flags, &extra) == 0)
      beam->m_offsets = T2DPoint(values[0], values[1]);
    // The length is worked out from the end nodes set above, and a beam of no length is refused
    // here because its axes would have no direction.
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

// Serves plates (2) and bricks (3), the numbers by which both the vendor and m_totals know them.
int TFilterSt7::ReadElements(int entity)
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  const int total = m_totals[entity];
  if (total <= 0)
    return 1;
  const int nodeCount = int(model->GetNodes().size());
  const std::vector<TFemElement*> made = MakeElements(*model, entity, total);
  for (int i = 0; i < total; ++i) {
    TFemElement* element = made[size_t(i)];
    int connection[kConnectionSize] = {};
    int property = 0;
    St7::St7GetElementConnection(m_modelId, entity, i + 1, connection);
    St7::St7GetElementProperty(m_modelId, entity, i + 1, &property);
    const int n = connection[0];
    // The upper bound keeps the loop inside the array, whose first place holds the count. The loop
    // also turns the numbers into indices as it checks them: in a model of 5 nodes, number 5
    // becomes 4 and passes, while 6 becomes 5 and fails.
    bool valid = n >= 1 && n < kConnectionSize;
    for (int k = 1; valid && k <= n; ++k)
      valid = --connection[k] >= 0 && connection[k] < nodeCount;
    if (!valid) {
      PrintMessage(entity == 2 ? "\r\nIl plate %d ha nodi non validi" : "\r\nIl brick %d ha nodi non validi",
                   i + 1);
      return 0;
    }
    element->AssignNodes(connection + 1, n);
    // Plates hold what the catalogue returns for their property, and ReadPlateProperties looks it
    // up by that value. Bricks keep the vendor's property number itself.
    element->SetPropertyNumber(entity == 2 ? model->AddPlateProperty(property) : property);
    element->LinkNodes();
  }
  return 1;
}

int TFilterSt7::ReadPlates()
{
  return ReadElements(2);
}

int TFilterSt7::ReadBricks()
{
  return ReadElements(3);
}

// Works on the catalogue that ReadBeams filled, so it has to run after it. Beams are linked to
// their properties once every record has been read; a failure before that links none.
int TFilterSt7::ReadBeamProperties()
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  if (!ReadBeamPropertyCatalogue(*model,
                                 [this](TBeamProperty* property) { return ReadBeamProperty(property); }))
    return 0;
  for (TBeam* beam : model->GetBeams())
    if (beam)
      if (TBeamProperty* property = beam->GetProperty())
        property->AddLink(beam, 1);
  return 1;
}

// Both vendor calls are given the same material array, so what the second writes there is what
// counts. Section dimensions are reordered before Set, which needs them in the property's order
// and takes the mapped type. A missing name is reported but does not fail the property.
int TFilterSt7::ReadBeamProperty(TBeamProperty* property)
{
  const int number = property->m_number;
  int elementType = 0, sectionType = 0, sectionOption = 0;
  double section[kSectionValueCount] = {};
  double material[kMaterialValueCount] = {};
  if (St7::St7GetBeamProperty(m_modelId, number, &elementType, &sectionType, &sectionOption, section,
                              material) != 0 ||
      St7::St7GetBeamMaterialData(m_modelId, number, material) != 0)
    return 0;
  const double scale = StressScale(m_stressUnit);
  // The first two material values are stresses in the model file's unit. They go to the base unit
  // before Set, using the unit that ReadUnits or the archive left in m_stressUnit.
  material[0] *= scale;
  material[1] *= scale;
  const int type = MapSt7SectionType(sectionType);
  // The vendor's record is the solver's: the rectangle's D and B turned
  // into the property's order, so that the region bends as I11 and I22 say.
  ToPropertyDimensions(type, section);
  property->Set(section, material, type, sectionOption, elementType);
  // The number is written again after Set, so that it is the vendor's whatever Set does to the
  // property.
  property->m_number = number;
  char name[kNameLength] = {};
  if (St7::St7GetPropertyName(m_modelId, 1, number, name, kNameLength) == 0)
    property->m_name = name;
  else
    PrintMessage("\r\nErrore nella lettura del nome della  prop. %d", number);
  return 1;
}

// Plates hold the value that AddPlateProperty returned, which serves here as the position in the
// catalogue. As with beams, the links are made after the whole catalogue has been read.
int TFilterSt7::ReadPlateProperties()
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  auto& catalogue = model->GetPlateProperties();
  for (int i = 0; i < model->GetPlatePropertyCount(); ++i) {
    TPlateProperty* property = catalogue.GetAt(i);
    if (!property || !ReadPlateProperty(property))
      return 0;
  }
  for (TPlate* plate : model->GetPlates())
    if (plate)
      if (TPlateProperty* property = catalogue.GetAt(plate->GetPropertyNumber()))
        property->AddLink(plate, 1);
  return 1;
}

int TFilterSt7::ReadPlateProperty(TPlateProperty* property)
{
  const int number = property->m_number;
  int integers[4] = {};
  double values[3] = {};
  if (St7::St7GetPlateProperty(m_modelId, number, integers, values) != 0)
    return 0;
  int colour = 0;
  // The colour is optional: a library without this entry point, or a failed call, leaves the
  // property's present colour.
  if (St7::St7GetPropertyColour && St7::St7GetPropertyColour(m_modelId, 2, number, &colour) == 0)
    property->m_colour = colour;
  values[0] *= GetBaseUnitInverse(uqStress);
  values[1] *= GetBaseUnitInverse(uqStress);
  property->SetData(integers, values);
  property->m_number = number;
  char name[kNameLength] = {};
  if (St7::St7GetPropertyName(m_modelId, 2, number, name, kNameLength) == 0)
    property->m_name = name;
  else
    PrintMessage("\r\nErrore nella lettura del nome della  prop. %d", number);
  return 1;
}

namespace {

// One end's release of one kind as the vendor sets it: codes 0 released,
// 1 fixed, 2 partial with the value as its stiffness.
struct SRelease {
  // Fixed is the starting value in all three directions, so an end whose attribute cannot be read
  // is written back as fixed.
  int codes[3] = {1, 1, 1};
  double values[3] = {};
};

} // namespace

// Reverses the listed beams in the vendor's model: the two end nodes change places, and releases
// and offset are rewritten so that they still describe the same physical beam. The list holds
// vendor numbers, counted from 1, and a null list means nothing to do. The file is saved once
// after the last beam, so an early return leaves the changes made so far unsaved by this method.
int TFilterSt7::WriteBack(const std::vector<int>* beamNumbers)
{
  if (!beamNumbers)
    return 1;
  CloseResults();
  // The copy comes first: without it nothing is changed.
  std::error_code error;
  std::filesystem::copy_file(ModelFile(), ModelFile() + ".bak",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    ShowMessage("Impossibile copiare il file del modello " + ModelFile() + ".", Platform::MB_OK);
    return 0;
  }
  for (const int n : *beamNumbers) {
    int connection[kConnectionSize] = {};
    if (St7::St7GetElementConnection(1, 1, n, connection) != 0 || connection[0] < 2)
      return 0;
    // [end 0, 1][translational, rotational]
    SRelease releases[2][2];
    for (int end = 0; end < 2; ++end)
      for (int kind = 0; kind < 2; ++kind) {
        double doubles[kAttributeDoubles] = {};
        unsigned char flags[6] = {};
        int extra = 0;
        if (St7::St7GetAttribute(m_modelId, 1, n, 23 + kind, end + 1, 0, doubles, flags, &extra) != 0)
          continue;
        SRelease& r = releases[end][kind];
        for (int d = 0; d < 3; ++d) {
          // Two flags describe a direction: both set means released, one means partial with a
          // stiffness, none means fixed. Flags {1,1, 1,0, 0,0} give codes {0, 2, 1}, and only the
          // middle direction takes its stiffness.
          const int set = (flags[2 * d] ? 1 : 0) + (flags[2 * d + 1] ? 1 : 0);
          r.codes[d] = set == 2 ? 0 : set == 1 ? 2 : 1;
          if (set == 1)
            r.values[d] = doubles[d];
        }
      }
    for (int end = 0; end < 2; ++end) {
      // What was read at one end is written to the other. The connection is swapped further down,
      // so the release stays at the node where it was.
      SRelease& t = releases[1 - end][0];
      SRelease& r = releases[1 - end][1];
      St7::St7SetBeamTRelease3(m_modelId, n, end + 1, t.codes, t.values);
      St7::St7SetBeamRRelease3(m_modelId, n, end + 1, r.codes, r.values);
    }
    double doubles[kAttributeDoubles] = {};
    unsigned char flags[6] = {};
    int extra = 0;
    double ox = 0, oy = 0;
    if (St7::St7GetAttribute(m_modelId, 1, n, 22, 1, 1, doubles, flags, &extra) == 0)
      ox = doubles[0], oy = doubles[1];
    const int reference = connection[0] == 2 ? -1 : connection[3] - 1;
    // A temporary beam outside the model serves to work out the axes before and after the swap.
    // The old axes have to be taken now, while its nodes are still in the original order.
    TBeam beam(connection[1] - 1, connection[2] - 1, reference, -1, 0, 0.0);
    beam.ComputeLocalAxes();
    beam.ComputeRotationMatrix();
    double oldAxes[9];
    beam.GetRotationMatrix(oldAxes);
    std::swap(connection[1], connection[2]);
    std::swap(beam.m_startNode, beam.m_endNode);
    beam.ComputeLocalAxes();
    beam.ComputeRotationMatrix();
    double newAxes[9];
    beam.GetRotationMatrix(newAxes);
    if (St7::St7SetElementConnection(1, 1, n, -1, connection) != 0)
      return 0;
    // Reversing a beam turns its local axes, so the same offset has other components afterwards.
    // Each new one is the dot product of a new axis with the global offset: an axis of (-1, 0, 0)
    // and a global offset of (5, 0, 0) give -5. A zero offset needs no rewriting.
    if (ox != 0 || oy != 0) {
      // The offset's global direction, then its components on the reversed
      // beam's axes.
      const double local[3] = {ox, oy, 0};
      double global[3];
      TransformVector(global, oldAxes, local);
      double offsets[2];
      for (int i = 0; i < 2; ++i)
        offsets[i] =
            newAxes[3 * i] * global[0] + newAxes[3 * i + 1] * global[1] + newAxes[3 * i + 2] * global[2];
      St7::St7SetBeamOffset2(m_modelId, n, offsets);
    }
  }
  St7::St7SaveFile(1);
  return 1;
}

// Builds the region of a general section from the outlines the vendor holds for it. Loops that
// cannot be read are left out and the rest still used. Null means the property is of another type,
// the library lacks the call, or the contours form no valid section, and the last case alone shows
// a message.
std::unique_ptr<TRegion> TFilterSt7::ReadSectionLoops(TBeamProperty& property, int keepFrame)
{
  // Without a library in use there are no loops to read.
  if (property.m_sectionType != 14 || !St7::St7GetNumBXSLoopsAndPlates)
    return nullptr;
  const int number = property.m_number;
  int loops = 0, plates = 0;
  TPolygonArray contours;
  if (St7::St7GetNumBXSLoopsAndPlates(m_modelId, number, &loops, &plates) == 0)
    for (int loop = 1; loop <= loops; ++loop) {
      int n = 0;
      // A loop of more points than this is no section outline.
      if (St7::St7GetNumBXSLoopPoints(m_modelId, number, loop, &n) != 0 || n <= 0 || n > 1000000)
        continue;
      // Every point takes two doubles, so the vendor is told the capacity as 2 * n. The count it
      // returns is capped at n when the points are copied.
      std::vector<double> xy(2 * size_t(n));
      int read = n;
      if (St7::St7GetBXSLoop(m_modelId, number, loop, 2 * n, &read, xy.data()) != 0)
        continue;
      auto contour = std::make_unique<TPolygon2D>();
      for (int i = 0; i < std::min(read, n); ++i)
        contour->Add(T2DPoint(xy[2 * size_t(i)], xy[2 * size_t(i) + 1]));
      contours.push_back(std::move(contour));
    }
  const int check = CheckSectionContours(contours);
  // Contours that pass the check but contain no outline are cleared, and so end in the same
  // message as having none.
  if (check == 0 && !OrientSectionContours(contours))
    contours.clear();
  if (check != 0 || contours.empty()) {
    char heading[1200];
    std::snprintf(heading, sizeof heading, "Errore di lettura nella propriet\u00e0 %d [%s]:\n", number,
                  property.m_name.c_str());
    ShowMessage(std::string(heading) +
                    (check == 2 ? "Auto intersezione dei contorni BXS" : "Nessun contorno"),
                Platform::MB_OK);
    return nullptr;
  }
  return MakeSectionRegion(contours, keepFrame);
}

// Opens another model file beside the current one and looks at entries 4 to 6 of its first load
// case's defaults as a vector. The axis is 1 when that vector points along -Y, 2 along -Z, and -1
// with a false result for any other direction.
bool TFilterSt7::DetectVerticalAxis(const std::string& path, int& axis)
{
  axis = -1;
  constexpr int kSecondSlot = 2;
  bool found = false;
  double defaults[16] = {};
  if (St7::St7OpenFile(kSecondSlot, path.c_str(), ScratchFolder().c_str()) == 0 &&
      St7::St7GetLoadCaseDefaults(kSecondSlot, 1, defaults) == 0) {
    const double length =
        std::sqrt(defaults[4] * defaults[4] + defaults[5] * defaults[5] + defaults[6] * defaults[6]);
    const double tolerance = 1.1920928955078125e-07;
    // Components are compared after division by the length, so the magnitude has no effect: (0,
    // -9.81, 0) becomes (0, -1, 0) and gives axis 1. A zero vector stops at the length test,
    // before the division.
    auto along = [&](double x, double y, double z) {
      return length > 0.0 && std::fabs(defaults[4] / length - x) < tolerance &&
             std::fabs(defaults[5] / length - y) < tolerance &&
             std::fabs(defaults[6] / length - z) < tolerance;
    };
    if (along(0, -1, 0))
      axis = 1;
    else if (along(0, 0, -1))
      axis = 2;
    found = axis != -1;
  }
  St7::St7CloseFile(kSecondSlot);
  return found;
}

// Rebuilds the vendor's group tree under root and, with assign, moves root's entities into the
// parts of their groups. A group that cannot be read is passed over without failing the whole.
int TFilterSt7::ReadGroups(TPart* root, int assign)
{
  int count = 0;
  if (root == nullptr || St7::St7GetNumGroups(m_modelId, &count) != 0)
    return 0;
  ICadDocument* document = GetGlobalDocument();
  std::map<int, TPart*> parts;
  for (int index = 1; index <= count; ++index) {
    char buffer[kNameLength] = {};
    int id = 0;
    if (St7::St7GetGroupByIndex(m_modelId, index, buffer, kNameLength, &id) != 0)
      continue;
    buffer[kNameLength - 1] = 0;
    std::string name = buffer;
    // Only the text after the last backslash is kept, so "Ponte\Pila" becomes "Pila"; the nesting
    // comes from the parent numbers.
    if (const auto slash = name.rfind('\\'); slash != std::string::npos)
      name.erase(0, slash + 1);
    int parent = -1;
    St7::St7GetGroupParent(m_modelId, id, &parent);
    // A group without a parent is the top of the tree and gets no part of its own: root stands for
    // it. Its entities therefore find no part below and stay where they are.
    if (parent == -1)
      continue;
    auto* part = new TPart(name, document ? document->AllocatePartId() : -1, root->GetImageIndex(), 1);
    // The parent is looked up among the groups already met, and a group whose parent is not there
    // goes directly under root.
    const auto owner = parts.find(parent);
    (owner != parts.end() ? owner->second : root)->AddSubPart(part);
    parts[id] = part;
  }
  if (!assign)
    return 1;
  // Collected first: moving an entity changes the root's list.
  std::vector<std::pair<TFemEntity*, int>> entities;
  for (TEntity* entity : root->GetEntities()) {
    // The kinds are the vendor's entity numbers, used as such in St7GetElementGroup. Entities of
    // other classes get -1 and remain in root.
    const int kind = dynamic_cast<TNode*>(entity)    ? 0
                     : dynamic_cast<TBeam*>(entity)  ? 1
                     : dynamic_cast<TPlate*>(entity) ? 2
                     : dynamic_cast<TBrick*>(entity) ? 3
                                                     : -1;
    if (kind >= 0)
      entities.emplace_back(static_cast<TFemEntity*>(entity), kind);
  }
  for (const auto& [entity, kind] : entities) {
    int group = 0;
    if (St7::St7GetElementGroup(m_modelId, kind, entity->GetNumber() + 1, &group) != 0)
      continue;
    if (const auto found = parts.find(group); found != parts.end())
      root->MoveEntity(found->second, entity);
  }
  return 1;
}

// Results ----------------------------------------------------------------

namespace {

TResultFileChooser g_st7Chooser = nullptr;

// The beam-force scratch of every filter: a query allocates nothing.
constexpr int kMaxStations = 512;
// Shared by all filters, the contents last only until the next station query. VoteMomentSense and
// ReadBeamForces both fill these arrays, so neither may run while the other still needs its
// stations.
double g_stationPositions[kMaxStations * 6];
double g_stationValues[kMaxStations * 6];

std::string Format(const char* format, int number, const std::string& text)
{
  char buffer[1400];
  std::snprintf(buffer, sizeof buffer, format, number, text.c_str());
  return buffer;
}

bool FileExists(const std::string& path)
{
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

void RemoveFile(const std::string& path)
{
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// An unknown type gives an empty extension, so ResultFile then returns the bare model path.
std::string ExtensionOf(int type)
{
  for (const auto& f : GetSt7ResultFiles())
    if (f.analysisType == type)
      return f.extension;
  return {};
}

std::int64_t TimeOrZero(const std::string& path)
{
  std::int64_t time = 0;
  FileTime(path, time);
  return time;
}

} // namespace

const std::vector<SResultFileChoice>& GetSt7ResultFiles()
{
  // The order matters: without a chooser OpenResults takes the first of these files that exists,
  // and a chooser answers with a position in this list.
  static const std::vector<SResultFileChoice> files = {
      {".lsa", "Analisi statica lineare", kLinearStatic},
      {".nla", "Analisi statica non-lineare", kNonLinearStatic},
      {".lta", "Analisi dinamica lineare", kLinearDynamic},
      {".nta", "Analisi dinamica non-lineare", kNonLinearDynamic},
  };
  return files;
}

void SetSt7ResultFileChooser(TResultFileChooser chooser)
{
  g_st7Chooser = chooser;
}

std::string TFilterSt7::ResultFile(int type) const
{
  return m_modelPath + ExtensionOf(type);
}

// Answers whether at least one known result file exists for basePath. It picks none and leaves
// m_analysisType alone.
int TFilterSt7::ChooseAnalysisType(const std::string& basePath)
{
  for (const auto& f : GetSt7ResultFiles())
    if (FileExists(basePath + f.extension))
      return 1;
  return 0;
}

// Type -1 looks for the result files beside the model and asks the chooser only when several
// exist. The vendor is given copies marked "~~", so that a new analysis can rewrite the originals
// meanwhile. Success records the copies, the case counts and the originals' times, then examines
// the beam results; failure removes the copies and sets the analysis type to -1.
int TFilterSt7::OpenResults(int type)
{
  if (type == -1) {
    const auto& files = GetSt7ResultFiles();
    std::vector<int> available;
    for (int i = 0; i < int(files.size()); ++i)
      if (FileExists(m_modelPath + files[size_t(i)].extension))
        available.push_back(i);
    if (available.empty()) {
      ShowMessage("Nessun file di risultati presente", Platform::MB_OK);
      return 0;
    }
    // The chooser receives positions in the full list and must return one of them, not a position
    // within the available ones.
    const int chosen =
        available.size() > 1 && g_st7Chooser != nullptr ? g_st7Chooser(available) : available.front();
    // A dismissed choice opens nothing.
    if (chosen < 0 || chosen >= int(files.size()))
      return 0;
    type = files[size_t(chosen)].analysisType;
  }
  // Copies left by an earlier opening are never what the vendor opens.
  CloseResults();
  m_analysisType = type;
  const std::string file = ResultFile(type), spectral = m_modelPath + ".sra";
  const std::string copy = m_modelPath + "~~" + ExtensionOf(type), spectralCopy = m_modelPath + "~~.sra";
  RemoveFile(copy);
  RemoveFile(spectralCopy);
  std::error_code error;
  std::filesystem::copy_file(file, copy, error);
  // A model without spectral results has no spectral file.
  std::filesystem::copy_file(spectral, spectralCopy, error);
  int primary = -1, secondary = -1;
  if (const int code =
          St7::St7OpenResultFile(m_modelId, copy.c_str(), spectralCopy.c_str(), 1, &primary, &secondary);
      code != 0) {
    ShowMessage(Format("Errore %d nell'apertura del file %s\n", code, copy), Platform::MB_OK);
    m_analysisType = -1;
    RemoveFile(copy);
    RemoveFile(spectralCopy);
    m_resultFile.Reset();
    return 0;
  }
  m_resultFile.fileName = copy;
  m_resultFile.secondFileName = spectralCopy;
  m_resultFile.primaryCases = primary;
  m_resultFile.secondaryCases = secondary;
  // The times are those of the originals, not of the copies, because IsResultFileUnchanged looks
  // at the originals again. A missing spectral file is recorded as 0.
  m_resultFile.fileTime = m_resultFileTime = TimeOrZero(file);
  m_resultFile.secondFileTime = m_spectralFileTime = TimeOrZero(spectral);
  // The vote needs the case count stored above and sets m_shearsGiven as it goes, so the flag is
  // cleared just before it.
  m_shearsGiven = false;
  m_momentSense = VoteMomentSense();
  const bool italian = Platform::GetTraceLanguage() == Platform::ELanguage::Italian;
  if (m_momentSense == 0 && GetModel() && !GetModel()->GetBeams().empty())
    PrintMessage(italian ? "\r\nIl verso dei momenti delle beam non si ricava dai risultati: le verifiche "
                           "prendono il lato pi\u00f9 sfavorevole"
                         : "\r\nThe sense of the beams' moments cannot be told from the results: the checks "
                           "take the worse side");
  // Without shears the moments between the file's stations cannot follow
  // the loads.
  if (!m_shearsGiven && GetModel() && !GetModel()->GetBeams().empty())
    PrintMessage(italian
                     ? "\r\nIl file dei risultati non d\u00e0 i tagli delle beam: il taglio non si "
                       "verifica (le travi che reggono la flessione sono \"Verificato (*avvisi)\"), tra le "
                       "sue stazioni i momenti sono interpolati linearmente e i diagrammi ne mostrano i soli "
                       "valori"
                     : "\r\nThe result file gives no beam shears: the shear is not checked (beams that bear "
                       "the bending read \"Verificato (*avvisi)\"), between its stations the moments are "
                       "interpolated linearly and the diagrams show its stations' values alone");
  if (TModelFem* model = GetModel())
    model->ResultsChanged();
  return 1;
}

// Finds from the results whether moments grow with their shears (1) or against them (-1), with 0
// for a tie or no evidence. M1 is compared with V1 and M2 with V2 over the stations of each beam
// and case. Further beams are skipped once the lead reaches 64, as with 70 votes to 6. The same
// pass notes whether the file holds any shear that is not zero.
int TFilterSt7::VoteMomentSense()
{
  TModelFem* model = GetModel();
  if (!model)
    return 0;
  int with = 0, against = 0;
  for (TBeam* beam : model->GetBeams()) {
    // A clear majority is enough: the convention is the solver's, not the
    // beam's.
    if (!beam || std::abs(with - against) >= 64)
      continue;
    for (int c = 1; c <= m_resultFile.primaryCases; ++c) {
      int stations = 0, columns = 0;
      if (St7::St7GetBeamResult(m_modelId, 1, beam->GetNumber() + 1, 2, c, &stations, &columns,
                                g_stationPositions, g_stationValues) != 0 ||
          stations < 2 || stations > kMaxStations)
        continue;
      for (const int k : {1, 3}) {
        // MapResultType turns the program's component into the vendor's column. A slope that gives
        // no sign adds to neither count.
        const int sign = MomentSlopeSign(g_stationPositions, g_stationValues, stations, MapResultType(k),
                                         MapResultType(k - 1));
        with += sign > 0;
        against += sign < 0;
      }
      for (int i = 0; i < stations && !m_shearsGiven; ++i)
        m_shearsGiven =
            g_stationValues[6 * i + MapResultType(0)] != 0 || g_stationValues[6 * i + MapResultType(2)] != 0;
    }
  }
  return with > against ? 1 : against > with ? -1 : 0;
}

int TFilterSt7::OpenResultFile()
{
  return OpenResults(-1) ? m_analysisType : -1;
}

// With results open, the answer is their stored record, which names the copies. Otherwise the
// original files are opened just long enough to read the counts and closed again, leaving
// m_resultFile untouched. That path needs m_analysisType to name the kind of file.
int TFilterSt7::GetResultFileInfo(TResultFileInfo& info)
{
  if (IsResultFileOpen()) {
    info = m_resultFile;
    return 1;
  }
  const std::string file = ResultFile(m_analysisType), spectral = m_modelPath + ".sra";
  int primary = -1, secondary = -1;
  if (St7::St7OpenResultFile == nullptr ||
      St7::St7OpenResultFile(m_modelId, file.c_str(), spectral.c_str(), 0, &primary, &secondary) != 0)
    return 0;
  info.fileName = file;
  info.secondFileName = spectral;
  info.primaryCases = primary;
  info.secondaryCases = secondary;
  info.fileTime = TimeOrZero(file);
  info.secondFileTime = TimeOrZero(spectral);
  St7::St7CloseResultFile(m_modelId);
  return 1;
}

int TFilterSt7::IsResultFileUnchanged()
{
  // Open results are compared with the files on disk as well: a new
  // analysis rewrites them while the copies stay open.
  TResultFileInfo info;
  if (IsResultFileOpen()) {
    info.fileTime = TimeOrZero(ResultFile(m_analysisType));
    info.secondFileTime = TimeOrZero(m_modelPath + ".sra");
  } else if (!GetResultFileInfo(info)) {
    return 0;
  }
  // Both times must match. A model that had no spectral file compares 0 with 0 and counts as
  // unchanged, while one that has gained or lost the file does not.
  return info.fileTime == m_resultFileTime && info.secondFileTime == m_spectralFileTime ? 1 : 0;
}

// With nothing open it succeeds at once, so it can be called freely, as OpenResults and the
// destructor do. The vendor closes the files before the copies are deleted. Dropping the results
// also clears the moment sense and tells the model that what it derived from them is out of date.
int TFilterSt7::CloseResults()
{
  if (!IsResultFileOpen())
    return 1;
  const int code = St7::St7CloseResultFile != nullptr ? St7::St7CloseResultFile(m_modelId) : 0;
  RemoveFile(m_resultFile.fileName);
  RemoveFile(m_resultFile.secondFileName);
  m_resultFile.Reset();
  m_momentSense = 0;
  if (TModelFem* model = GetModel())
    model->ResultsChanged();
  return code == 0 || code == 12 ? 1 : 0;
}

// Refills the manager with one case for each result the file holds. m_resultIndex is the number by
// which results are later asked for, while m_number is the case's number in the model, and the two
// can differ. The first case becomes current, and OnCasesRead is called once the list is complete.
int TFilterSt7::ReadLoadCaseTitles(TCombiManager* manager, int noDefault)
{
  if (manager == nullptr)
    return 0;
  manager->Clear();
  int primary = m_resultFile.primaryCases, secondary = m_resultFile.secondaryCases;
  if (!IsResultFileOpen()) {
    TResultFileInfo info;
    GetResultFileInfo(info);
    primary = info.primaryCases;
    secondary = info.secondaryCases;
  }
  char buffer[kNameLength] = {};
  auto name = [&buffer] {
    buffer[kNameLength - 1] = 0;
    return std::string(buffer);
  };
  auto add = [manager](const std::string& text, int resultIndex, int number) {
    auto loadCase = std::make_unique<TLoadCase>();
    loadCase->m_resultIndex = resultIndex;
    loadCase->m_number = number;
    TLoadCase* added = loadCase.get();
    manager->AddLoadCase(text, std::move(loadCase));
    return added;
  };
  // Without any result case a single default one is supplied, unless noDefault asks for failure
  // instead.
  if (primary == 0) {
    if (noDefault)
      return 0;
    add("LoadCase 1", 1, 1);
    manager->SetCurrentIndex(0);
    manager->OnCasesRead();
    return 1;
  }
  if (m_analysisType == kLinearStatic) {
    int seismic = 0;
    // There is no count to ask for, so seismic cases are counted by asking for names until one
    // fails.
    while (St7::St7GetSeismicCaseName(m_modelId, seismic + 1, buffer, kNameLength) == 0)
      ++seismic;
    int loadCases = 0;
    St7::St7GetNumLoadCase(m_modelId, &loadCases);
    int active = 0;
    for (int j = 0; j < loadCases + seismic; ++j) {
      const int code = j < loadCases
                           ? St7::St7GetLoadCaseName(m_modelId, j + 1, buffer, kNameLength)
                           : St7::St7GetSeismicCaseName(m_modelId, j - loadCases + 1, buffer, kNameLength);
      int status = 1;
      // Seismic cases follow the load cases in this numbering. Status 0 means the case was not
      // solved, so it takes no result index: of three cases with the second inactive, the list
      // gets result indices 1 and 2 with numbers 1 and 3. A status that is not filled in counts as
      // active.
      St7::St7GetLoadCaseStatus(m_modelId, j + 1, &status);
      if (status == 0)
        continue;
      if (code != 0) {
        ShowMessage("Problemi nella lettura dei titoli delle condizioni di carico", Platform::MB_OK);
        return 0;
      }
      add(name(), ++active, j + 1);
    }
    manager->SetCurrentIndex(0);
    for (int i = 0; i < secondary; ++i) {
      const bool named = St7::St7GetLSACombinationName != nullptr &&
                         St7::St7GetLSACombinationName(1, i + 1, buffer, kNameLength) == 0;
      // The solver's combinations follow the primary cases in the result numbering: with 2 primary
      // cases the first combination has result index 3 and number 1.
      TLoadCase* combination = add(named ? name() : Format("Combinazione %d", i + 1), primary + i + 1, i + 1);
      combination->m_combination = i + 1;
    }
  } else if (m_analysisType == kNonLinearStatic || m_analysisType == kLinearDynamic ||
             m_analysisType == kNonLinearDynamic) {
    for (int j = 0; j < primary; ++j) {
      const bool named = St7::St7GetResultCaseName(m_modelId, j + 1, buffer, kNameLength) == 0;
      add(named ? name() : Format("Incremento %d", j + 1), j + 1, j + 1)->m_flags |= 4;
    }
    manager->SetCurrentIndex(0);
  } else {
    return 0;
  }
  manager->OnCasesRead();
  return 1;
}

// Kind 0 is a plain load case, 1 a combination and 2 an envelope. The index is m_resultIndex,
// which already counts from 1 and goes to the vendor unchanged, unlike the kase arguments below.
// On false neither output is set.
bool TFilterSt7::GetCurrentCase(int& kind, int& index) const
{
  TModelFem* model = GetModel();
  TCombiManager* cases = model != nullptr ? model->GetLoadCaseManager(1) : nullptr;
  const TGenLoadCase* current = cases != nullptr ? cases->GetCase(-1) : nullptr;
  if (current == nullptr)
    return false;
  kind = current->GetKind();
  index = current->m_resultIndex;
  return true;
}

// For combinations and envelopes it returns 1 without touching values, so the caller must have set
// them beforehand.
int TFilterSt7::ReadNodeResults(TNode* node, int quantity, double* values)
{
  int kind = -1, index = -1;
  if (node == nullptr || !GetCurrentCase(kind, index))
    return 0;
  // Combinations and envelopes hold no node results: nothing to read.
  if (kind == 1 || kind == 2)
    return 1;
  if (kind != 0)
    return 0;
  if (St7::St7GetNodeResult(m_modelId, quantity, node->GetNumber() + 1, index, values) != 0) {
    ShowMessage(Format("Errore nella lettura dei risultati. Nodo %d", node->GetNumber() + 1),
                Platform::MB_OK);
    return 0;
  }
  return 1;
}

// kase counts from 0 and does not depend on the current case, which lets the envelope and
// combination code read any case while another is selected.
int TFilterSt7::GetBeamResult(TBeam* beam, int kase, int quantity, int* count, double* positions,
                              double* values)
{
  int columns = 0;
  return beam != nullptr && St7::St7GetBeamResult(m_modelId, 1, beam->GetNumber() + 1, quantity, kase + 1,
                                                  count, &columns, positions, values) == 0;
}

// The envelope builder asks every station, the beam's end included, which
// the vendor refuses as it does for a single position: the end is asked
// again just before it, as ReadBeamValuesAt does. Its callers pass no
// count to fill.
int TFilterSt7::GetBeamResultPositions(TBeam* beam, int kase, int count, double* positions, int* n,
                                       double* values)
{
  if (beam == nullptr || count < 0 || (count > 0 && positions == nullptr))
    return 0;
  int ignored = 0;
  int* answered = n != nullptr ? n : &ignored;
  const int number = beam->GetNumber() + 1;
  constexpr int kPositionRefused = 19;
  const int code =
      St7::St7GetBeamResultPos(m_modelId, 1, number, kase + 1, count, positions, answered, values);
  // An empty request is never retried, because the search for the largest position below needs at
  // least one element.
  if (code != kPositionRefused || count == 0)
    return code == 0;
  // The retry uses a copy, so the caller's positions keep the true end. Every entry equal to the
  // largest is moved: 5 becomes 4.99999995.
  std::vector<double> shortened(positions, positions + count);
  const double end = *std::max_element(shortened.begin(), shortened.end());
  for (double& x : shortened)
    if (x == end)
      x *= 0.99999999;
  return St7::St7GetBeamResultPos(m_modelId, 1, number, kase + 1, count, shortened.data(), answered,
                                  values) == 0;
}

// Gives the current case's stations, with intermediate ones added where possible. The buffers must
// hold kMaxStations positions and six values for each, whatever the file's own count, because
// AddStationsBetween extends them in place. A plain load case has one record, so secondValues
// receives a copy of it.
int TFilterSt7::ReadBeamResults(TBeam* beam, int quantity, int* count, double* positions, double* values,
                                double* secondValues)
{
  int kind = -1, index = -1;
  if (beam == nullptr || !GetCurrentCase(kind, index))
    return 0;
  if (kind == 1 || kind == 2) {
    if (!ReadEnvelopeStations(*beam, kMaxStations, count, positions, values, secondValues, quantity))
      return 0;
    AddStationsBetween(*beam, kind == 2, count, positions, values, secondValues);
    return 1;
  }
  if (kind != 0)
    return 0;
  int columns = 0;
  const int code = St7::St7GetBeamResult(m_modelId, 1, beam->GetNumber() + 1, quantity, index, count,
                                         &columns, positions, values);
  // The callers' buffers hold 512 stations.
  if (code != 0 || *count < 0 || *count > kMaxStations) {
    ShowMessage(Format("Errore nella lettura dei risultati. Elemento %d", beam->GetNumber() + 1),
                Platform::MB_OK);
    return 0;
  }
  AddStationsBetween(*beam, false, count, positions, values, nullptr);
  if (secondValues)
    std::copy(values, values + 6 * *count, secondValues);
  return 1;
}

// The file's stations are few (the vendor's own, four on a span): a
// diagram drawn through them alone cuts a moment's peak between them. Where
// the file gives the shears, stations are added between its own, at which
// the moments follow the loads: each record's by the law of its shears, an
// envelope's bounds as the envelope makes them between stations (the other
// forces by the straight line). Without shears the file's stations stay as
// they are, and the output has said so.
void TFilterSt7::AddStationsBetween(const TBeam& beam, bool envelope, int* count, double* positions,
                                    double* values, double* secondValues)
{
  const int n = *count;
  if (!m_shearsGiven || n < 2)
    return;
  // The division keeps the result within kMaxStations. Four stations give 8 parts and 3 * 8 + 1 =
  // 25 stations; a hundred give 511 / 99 = 5 parts and 496. From 257 stations on a single part is
  // left and nothing is added.
  const int parts = std::min(8, (kMaxStations - 1) / (n - 1));
  const TBeamQuantityLookup lookup = GetBeamQuantityLookup();
  if (parts < 2 || (envelope && !lookup))
    return;
  // The new list is gathered apart, since the old stations are still being read from the arrays it
  // will overwrite.
  std::vector<double> at, upper, lower;
  for (int i = 0; i < n; ++i) {
    // Two stations at the same position mark a jump: nothing is put between them, and both are
    // kept.
    for (int j = 1; i > 0 && j < parts && positions[i] > positions[i - 1]; ++j) {
      const double t = double(j) / parts, x = positions[i - 1] + t * (positions[i] - positions[i - 1]);
      double hi[6], lo[6];
      for (int c = 0; c < 6; ++c) {
        const double a = values[6 * (i - 1) + c], b = values[6 * i + c];
        // The straight line is the starting value for all six components, and the cases below
        // replace it where something better is known. A quarter of the way from 10 to 20 it gives
        // 12.5.
        hi[c] = lo[c] = a + (b - a) * t;
        if (!envelope && (c == 1 || c == 3))
          hi[c] = lo[c] = MomentBetweenStations(positions, values, n, i, c, c - 1, m_momentSense, t);
        if (envelope && lookup(c))
          m_envelopes.GetEnvelopeValue(beam, *lookup(c), x, &hi[c], &lo[c]);
        else if (secondValues) {
          const double la = secondValues[6 * (i - 1) + c], lb = secondValues[6 * i + c];
          // Outside an envelope the lower record repeats the upper one, so the two stay equal at
          // added stations as well.
          lo[c] = envelope ? la + (lb - la) * t : hi[c];
        }
      }
      at.push_back(x);
      upper.insert(upper.end(), hi, hi + 6);
      lower.insert(lower.end(), lo, lo + 6);
    }
    at.push_back(positions[i]);
    upper.insert(upper.end(), values + 6 * i, values + 6 * i + 6);
    const double* own = secondValues ? secondValues : values;
    lower.insert(lower.end(), own + 6 * i, own + 6 * i + 6);
  }
  *count = int(at.size());
  std::copy(at.begin(), at.end(), positions);
  std::copy(upper.begin(), upper.end(), values);
  if (secondValues)
    std::copy(lower.begin(), lower.end(), secondValues);
}

// Component ids 5 to 10 stand for the six beam forces, 0 to 5. Under a combination the value is
// summed from its cases at x, and as it is a single value it serves as both bounds. Other cases
// and components go to the envelope manager, which takes the two bounds in the opposite order.
int TFilterSt7::GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x,
                                 double& smallest, double& largest)
{
  const int k = component.m_id - 5;
  if (CurrentCombination() == nullptr || k < 0 || k > 5)
    return m_envelopes.GetEnvelopeValue(beam, component, x, &largest, &smallest);
  double values[6] = {};
  if (!ReadCombinationValuesAt(beam, x, values))
    return 0;
  smallest = largest = values[k];
  return 1;
}

// Asks the vendor for the forces at one position and puts its columns in the program's order. Its
// scratch is local, so it can be called while the shared station arrays are in use, as
// ReadBeamForces does.
int TFilterSt7::ReadBeamValuesAt(const TBeam& beam, double x, double values[6])
{
  int kind = -1, index = -1;
  if (!GetCurrentCase(kind, index))
    return 0;
  double raw[16] = {};
  auto read = [&](double at) {
    int count = 0;
    return m_installation != 0
               ? St7::St7GetBeamResultSinglePos(m_modelId, 1, 0, beam.GetNumber() + 1, index, at, &count, raw)
               : St7::St7GetBeamForceResultPos(m_modelId, beam.GetNumber() + 1, index, at, raw);
  };
  constexpr int kPositionRefused = 19;
  int code = read(x);
  // The vendor refuses the beam's very end, so the position is asked again slightly before it. A
  // second failure returns 0 without a message, while other errors show one.
  if (code == kPositionRefused) {
    if (read(x * 0.99999999) != 0)
      return 0;
  } else if (code != 0) {
    ShowMessage(Format("Errore nella lettura dei risultati. Elemento %d", beam.GetNumber() + 1),
                Platform::MB_OK);
    return 0;
  }
  for (int k = 0; k < 6; ++k)
    values[k] = raw[MapResultType(k)];
  return 1;
}

// Finds the largest or smallest value of force k and its position along the beam. The stations
// come from the shared arrays, which must stay intact until FindStationExtreme returns.
int TFilterSt7::ReadBeamForces(const TBeam& beam, int k, int wantMaximum, double& value, double& position)
{
  int kind = -1, index = -1;
  if (k < 0 || k > 5 || !GetCurrentCase(kind, index))
    return 0;
  int stations = 0, columns = 0;
  if (St7::St7GetBeamResult(m_modelId, 1, beam.GetNumber() + 1, 2, index, &stations, &columns,
                            g_stationPositions, g_stationValues) != 0 ||
      stations > kMaxStations) {
    ShowMessage(Format("Errore nella lettura dei risultati. Elemento %d", beam.GetNumber() + 1),
                Platform::MB_OK);
    return 0;
  }
  // A moment (M1, M2) may peak between stations by its shear (V1, V2), in
  // whichever sense the vendor's convention gives; the vendor answers
  // there too.
  auto momentAt = [&](double x, double& moment) {
    double values[6] = {};
    if (!ReadBeamValuesAt(beam, x, values))
      return false;
    moment = values[k];
    return true;
  };
  // For a moment, k 1 or 3, the column of its shear k - 1 is passed too, with the sense found by
  // the vote, and momentAt supplies values between stations. Other forces pass -1 as they have no
  // such companion.
  return FindStationExtreme(g_stationPositions, g_stationValues, stations, MapResultType(k), wantMaximum,
                            value, position, k == 1 || k == 3 ? MapResultType(k - 1) : -1, GetMomentSense(),
                            momentAt)
             ? 1
             : 0;
}

// Chooses the source by the kind of the current case: a load case is searched through its
// stations, while combinations and envelopes are answered by the envelope manager. The argument
// which selects the maximum or minimum.
int TFilterSt7::GetBeamComponentValues(const TBeam& beam, const TElementValue& component, int which,
                                       double& value, double& position)
{
  int kind = -1, index = -1;
  if (!GetCurrentCase(kind, index))
    return 0;
  if (kind == 0)
    return ReadBeamForces(beam, component.m_id - 5, which, value, position);
  if (kind == 1 || kind == 2)
    return m_envelopes.GetExtremeForCase(beam, component, which, &value, &position);
  return 0;
}
