// Slabs of four-node plates handed to the solver through its exports, the
// way the program builds them: one plate property, Winkler soil, in-plane
// freedoms restrained on every plate node, loads per case. Shared by the
// white-box tests and those of the shared library.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace TarqTest {

struct SlabMesh {
  double modulus = 30e9; // Pa
  double poisson = 0.2;
  double thickness = 0.2; // m
  double soil = 5e7;      // N/m³; 0 leaves the slab without soil

  std::vector<std::array<double, 3>> nodes;
  std::vector<std::array<int, 4>> plates;

  // nx × ny square plates of side h, corner (0, 0) at (x0, y0). Answers the
  // grid's first node: node (i, j) of the grid is first + j (nx + 1) + i,
  // plate (i, j) is the grid's first plate + j nx + i.
  int AddGrid(double x0, double y0, int nx, int ny, double h);
  int AddNode(double x, double y);

  // Every export the slab needs, in the program's order: nodes, plates,
  // property, DX DY RZ restrained on every plate node (in the coordinate
  // system `axes`), soil, load cases. Answers the first non-zero code.
  int Send(int loadCases, int axes = 0) const;
};

// A plate property of the given material and thickness (membrane and
// bending alike); answers the export's code and the property's index.
int AddPlateProperty(double modulus, double poisson, double thickness, double expansion, int& index);
// A node attribute of kind 0 in a coordinate system and freedom case: the
// freedoms given are restrained when value is 0, enforced at value otherwise.
int Restrain(int node, const std::vector<int>& freedoms, int axes = 0, double value = 0.0,
             int freedomCase = 0);
// A vertical force on a plate at (xi, eta), its first corner by default.
int PointLoad(int plate, int loadCase, double fz, double xi = -1.0, double eta = -1.0);
int Pressure(int plate, int loadCase, double q);
// A master-slave link, every freedom of the mask tied with equal sign.
int Tie(int link, int master, int slave, int freedoms);
// Quadrilaterals 0 .. count-1 along a strip of node pairs (2i, 2i + 1),
// all of the given property; the first non-zero code.
int ConnectStrip(int count, int property);
// DX DY DZ RX RY RZ of a node, from the open result file.
std::array<double, 6> NodeDisplacement(int node, int loadCase);
// The forces the supports and links put on a node, same order.
std::array<double, 6> NodeReaction(int node, int loadCase);

// The slab of the determinism tests: grid × grid plates of 0.25 m, sent in
// one case, with a point load of its own on every seventh plate; large
// enough that the factorisation reaches the BLAS with sizable blocks.
int SendLoadedGrid(SlabMesh& slab, int grid);
// DX DY DZ RX RY RZ of every node of the slab, node after node, in a case
// of the result file at path (opened and closed again).
std::vector<double> ReadDisplacements(const SlabMesh& slab, const std::string& path, int loadCase);

// Collects the solver's output texts while it lives.
class OutputRecorder {
public:
  OutputRecorder();
  ~OutputRecorder();
  OutputRecorder(const OutputRecorder&) = delete;
  OutputRecorder& operator=(const OutputRecorder&) = delete;
  const std::vector<std::string>& Texts() const;
  // All of them, one after the other.
  std::string Text() const;
};

} // namespace TarqTest
