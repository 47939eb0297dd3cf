/*
 * Builds slab models in memory, hands them to the solver through its ModelAPI exports and reads
 * nodal results back. AddGrid and AddNode only grow the arrays of a SlabMesh; Send then replays
 * those arrays to the solver, and loads that name a plate follow it, as in SendLoadedGrid. Codes
 * travel back unchanged, zero meaning success. Displacements and reactions come from the result
 * file that is open at the time, so ReadDisplacements opens and closes one around its loop.
 * Recorded output goes to one global list, which makes overlapping recorders share and clear the
 * same texts.
 */
#include "SlabMesh.h"

#include <gtest/gtest.h>

#include "solver/Cp1252Text.h"
#include "solver/core/TarqSolver.h"

namespace TarqTest {

namespace {

// Attribute kinds are numbered per entity: kRestraint is used with nodes, the other three with
// plates, so a kind means nothing without its entity.
constexpr int kNodeEntity = 0, kPlateEntity = 2;
constexpr int kRestraint = 0, kWinkler = 3, kFacePressure = 5, kPointForce = 6;

std::vector<std::string> g_output;

// A null text is stored as an empty entry, so the list keeps one entry per call. The encoding
// check is non-fatal and recording goes on after a failure.
void RecordOutput(const char* text)
{
  // Kept as the program shows them: decoded from code page 1252.
  g_output.push_back(FromCp1252(text != nullptr ? text : ""));
  EXPECT_FALSE(LooksMisencoded(g_output.back())) << "not a code page 1252 text: " << g_output.back();
}

} // namespace

int AddPlateProperty(double modulus, double poisson, double thickness, double expansion, int& index)
{
  // The first export supplies the index that the second one needs, so the values are sent only
  // after a successful add.
  int id = 0;
  int code = ModelAPI_AddProperty(kPlateEntity, &id, &index);
  std::vector<double> material(128, 0.0), section(20, 0.0);
  material[0] = modulus;
  material[1] = poisson;
  material[5] = expansion;
  section[0] = section[1] = thickness;
  if (code == 0)
    code = ModelAPI_SetPlateProperty(index, section.data(), material.data());
  return code;
}

int SlabMesh::AddGrid(double x0, double y0, int nx, int ny, double h)
{
  // Taken before any node is added, so a second grid gets its own nodes even where it touches the
  // first.
  const int first = static_cast<int>(nodes.size());
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      nodes.push_back({x0 + i * h, y0 + j * h, 0.0});
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Corners run around the plate, not row by row. With first = 0, nx = 2 and ny = 1, plate 0
      // is {0, 1, 4, 3} and plate 1 is {1, 2, 5, 4}.
      const int corner = first + j * (nx + 1) + i;
      plates.push_back({corner, corner + 1, corner + nx + 2, corner + nx + 1});
    }
  return first;
}

int SlabMesh::AddNode(double x, double y)
{
  // Such a node belongs to no plate, so Send gives it coordinates but no restraint.
  nodes.push_back({x, y, 0.0});
  return static_cast<int>(nodes.size()) - 1;
}

int SlabMesh::Send(int loadCases, int axes) const
{
  const int nodeCount = static_cast<int>(nodes.size()), plateCount = static_cast<int>(plates.size());
  // Every later step is guarded by code == 0, so the first failure skips the rest and is what the
  // caller gets.
  int code = ModelAPI_SetNumElement(kNodeEntity, nodeCount);
  for (int n = 0; n < nodeCount && code == 0; ++n) {
    double xyz[3] = {nodes[n][0], nodes[n][1], nodes[n][2]};
    code = ModelAPI_SetNodeCoord(n, xyz);
  }
  if (code == 0)
    code = ModelAPI_SetNumElement(kPlateEntity, plateCount);
  for (int p = 0; p < plateCount && code == 0; ++p) {
    int corners[4] = {plates[p][0], plates[p][1], plates[p][2], plates[p][3]};
    code = ModelAPI_SetElemConnection(kPlateEntity, p, 4, corners);
  }
  int id = 0, property = 0;
  if (code == 0)
    code = AddPlateProperty(modulus, poisson, thickness, 0.0, property);
  // Marking nodes first restrains a node shared by several plates once and leaves loose nodes
  // free.
  std::vector<bool> onPlate(nodes.size(), false);
  for (int p = 0; p < plateCount && code == 0; ++p) {
    code = ModelAPI_SetElementProperty(kPlateEntity, p, property);
    for (int n : plates[p])
      onPlate[n] = true;
  }
  for (int n = 0; n < nodeCount && code == 0; ++n)
    if (onPlate[n])
      code = Restrain(n, {0, 1, 5}, axes);
  for (int p = 0; p < plateCount && code == 0 && soil > 0.0; ++p) {
    double k[1] = {soil};
    code = ModelAPI_AddAttribute(kPlateEntity, p, kWinkler, 0, 0, k, nullptr, 0, &id);
  }
  return code == 0 ? ModelAPI_SetNumLoadCase(loadCases) : code;
}

int Restrain(int node, const std::vector<int>& freedoms, int axes, double value, int freedomCase)
{
  // Freedoms index these arrays directly and must lie in 0 to 11. One call makes one attribute,
  // with the same value for every freedom listed.
  double values[12] = {};
  bool flags[12] = {};
  for (int f : freedoms) {
    flags[f] = true;
    values[f] = value;
  }
  int id = 0;
  return ModelAPI_AddAttribute(kNodeEntity, node, kRestraint, 0, freedomCase, values, flags, axes, &id);
}

int PointLoad(int plate, int loadCase, double fz, double xi, double eta)
{
  double values[6] = {0, 0, 0, fz, xi, eta};
  int id = 0;
  return ModelAPI_AddAttribute(kPlateEntity, plate, kPointForce, 0, loadCase, values, nullptr, 0, &id);
}

int Pressure(int plate, int loadCase, double q)
{
  double values[3] = {1, q, 0};
  int id = 0;
  return ModelAPI_AddAttribute(kPlateEntity, plate, kFacePressure, 0, loadCase, values, nullptr, 0, &id);
}

int Tie(int link, int master, int slave, int freedoms)
{
  int nodes[2] = {master, slave};
  return ModelAPI_SetLink(link, 1, nodes, freedoms);
}

int ConnectStrip(int count, int property)
{
  if (const int code = ModelAPI_SetNumElement(2, count))
    return code;
  for (int e = 0; e < count; ++e) {
    // Plate 0 is {0, 2, 3, 1} and plate 1 is {2, 4, 5, 3}: neighbours share a node pair, and count
    // plates need nodes 0 to 2 count + 1.
    int corners[4] = {2 * e, 2 * e + 2, 2 * e + 3, 2 * e + 1};
    if (const int code = ModelAPI_SetElemConnection(2, e, 4, corners))
      return code;
    if (const int code = ModelAPI_SetElementProperty(2, e, property))
      return code;
  }
  return 0;
}

namespace {

std::array<double, 6> NodeBlock(int node, int block, int loadCase)
{
  // The export gets room for 12 values, of which six are kept. A failed read answers zeros, which
  // look the same as a node at rest.
  double values[12] = {};
  std::array<double, 6> d{};
  if (ModelAPI_NodeResult(node, block, loadCase, values) == 0)
    for (int k = 0; k < 6; ++k)
      d[k] = values[k];
  return d;
}

} // namespace

std::array<double, 6> NodeDisplacement(int node, int loadCase)
{
  return NodeBlock(node, 0, loadCase);
}

std::array<double, 6> NodeReaction(int node, int loadCase)
{
  return NodeBlock(node, 1, loadCase);
}

int SendLoadedGrid(SlabMesh& slab, int grid)
{
  // The slab should arrive without plates, because the loads below number them from 0.
  slab.AddGrid(0.0, 0.0, grid, grid, 0.25);
  if (const int code = slab.Send(1))
    return code;
  // Each load differs by its plate number: plates 0, 7 and 14 get -1000, -1007 and -1014.
  for (int plate = 0; plate < grid * grid; plate += 7)
    if (const int code = PointLoad(plate, 0, -1e3 - plate, 0.3, -0.2))
      return code;
  return 0;
}

std::vector<double> ReadDisplacements(const SlabMesh& slab, const std::string& path, int loadCase)
{
  std::vector<double> all;
  // A failed opening is reported without leaving the function, so the vector still has six values
  // per node.
  EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, nullptr), 0);
  for (int node = 0; node < static_cast<int>(slab.nodes.size()); ++node)
    for (double d : NodeDisplacement(node, loadCase))
      all.push_back(d);
  ModelAPI_CloseResultFile();
  return all;
}

OutputRecorder::OutputRecorder()
{
  // Emptied before the callback is set, so texts of an earlier recorder do not show up in this
  // one.
  g_output.clear();
  ModelAPI_StdOut(RecordOutput);
}

OutputRecorder::~OutputRecorder()
{
  ModelAPI_StdOut(nullptr);
}

const std::vector<std::string>& OutputRecorder::Texts() const
{
  return g_output;
}

std::string OutputRecorder::Text() const
{
  std::string all;
  for (const std::string& text : g_output)
    all += text;
  return all;
}

} // namespace TarqTest
