// The planar geometric model that the mesher turns into a finite-element
// model: vertices joined by edges, regions bounded by loops of vertices,
// properties, load cases, vertex constraints, value tables and the edge
// attributes. Plain values throughout, so a whole model can be copied: a
// reader fills a copy and hands it over only when the file read whole.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solver/mesher/GeoAttributeTables.h"

namespace Tarq {

// A point of a boundary's discretisation: its fraction along the boundary
// from the first vertex, and the spacing wanted there.
struct TBoundaryPoint {
  double x = 0, y = 0, spacing = 0, param = 0;
};

// The boundary between two vertices; shared by every loop that runs along it.
struct TGeoEdge {
  int vertex[2] = {-1, -1};
  int freedomMask = 0;
  std::vector<TBoundaryPoint> points; // interior points, by growing fraction

  int OtherEnd(int from) const { return vertex[0] == from ? vertex[1] : vertex[0]; }
};

struct TGeoVertex {
  double x = 0, y = 0, z = 0;
  int index = 0;
  int freedomMask = 0;
  double meshSpace = 0;
  int nodeIndex = -1;
  bool madeBySurface = false; // made where surface loops crossed
  std::vector<int> edges;     // every edge that starts or ends here

  void ClearNodeIndex() { nodeIndex = -1; }
};

struct TGeoLoop {
  std::vector<int> vertices; // in loop order; an open loop ends at its last vertex
  std::vector<int> edges;    // edge i runs from vertices[i] to the next
  bool closed = true;
};

class TGeoModel;
class TGeoMesh2D;
class TMeshBoundary;
struct TRegionDomains;

// The face domains and main domain of a region while a build runs
// (MeshDomain.h). They are state of a build, not of the region's
// value: a copy starts without them, so that models stay copyable.
class TRegionDomainsHolder {
public:
  TRegionDomainsHolder();
  // A copy starts empty.
  TRegionDomainsHolder(const TRegionDomainsHolder&);
  TRegionDomainsHolder(TRegionDomainsHolder&&) noexcept;
  TRegionDomainsHolder& operator=(const TRegionDomainsHolder&);
  TRegionDomainsHolder& operator=(TRegionDomainsHolder&&) noexcept;
  ~TRegionDomainsHolder();

  // Made on first use.
  TRegionDomains& Get();
  // Null while nothing was made.
  TRegionDomains* Find() const { return m_domains.get(); }

private:
  std::unique_ptr<TRegionDomains> m_domains;
};

// A region's mesh: nodes with what they stand for, faces of three or four
// nodes counter-clockwise.
struct TRegionMesh {
  struct Node {
    double x = 0, y = 0;
    int vertex = -1;   // geometric vertex, or
    int boundary = -1; // geometric boundary (not at its ends)
    double param = 0;  // fraction along that boundary
    int global = -1;   // node number of the generated model
    double spacing = 0; // the spacing the mesh was made for here
  };
  struct Face {
    int nodes[4] = {-1, -1, -1, -1};
    int count = 3;
    int marker = -1; // the plate made from the face, once the model is generated
  };
  std::vector<Node> nodes;
  std::vector<Face> faces;
  bool built = false;
};

struct TGeoRegion {
  explicit TGeoRegion(TGeoModel& model);

  void SetProperty(int property) { this->property = property; }
  // Joins the vertices by edges (the model's own where two vertices already
  // share one); false when a vertex does not exist, two neighbours are the same
  // vertex, or the loop has too few vertices to bound anything.
  bool AddLoop(const std::vector<int>& vertexIndices, bool closed);
  bool AddVertex(int vertexIndex);

  // Groups the loops into faces (an outer loop counter-clockwise, then the
  // loops directly inside it: clockwise holes and open lines) and gives
  // each face the inner vertices inside it. 0, or 2000 no loop, 2001 loops
  // crossing or touching, 2002 a face's loop open or turned the wrong way,
  // 2003 an inner vertex in no face; 1015 two neighbouring loop vertices
  // closer than 1e-6. Without faces there are no face domains.
  int AssembleFaces();

  // The region mesh pipeline (MeshDomain.cpp), face by face, between face
  // assembly and the region's mesh.
  bool BuildDomainBoundaries(int face, double box[4]);
  bool CreateDomainMeshes();
  bool RecoverDomainBoundaries();
  bool CleanDomainMeshes();
  // references, when given, holds a reference mesh per face (or null).
  // False when the caller's stop function stopped a refinement.
  bool RefineDomainMeshes(bool refine, const std::vector<TGeoMesh2D*>* references);
  bool MergeDomainMeshes();
  // Create, recover, clean and refine again.
  bool Rebuild();
  // The mesh of face domain i; null without one.
  TGeoMesh2D* GetDomainMesh(int face);
  // The main mesh, which the caller then owns; the domain keeps none.
  std::unique_ptr<TGeoMesh2D> TakeMainMesh();
  void ClearMainDomain();
  // The mesh boundary holding the side of model edge `edge` walked from
  // its vertex[direction] (direction 0 along the edge, 1 against it), the
  // side's position in its loop, and the face domain (-1 once merged, when
  // the main domain's boundary with the loop's position is given). False
  // when no loop of the region walks that side.
  bool FindBoundaryMeshNodes(int edge, int direction, TMeshBoundary*& boundary, int& position, int& face);
  // Face domains held now (0 once merged or when no face was found).
  int FaceCount() const;

  TGeoModel* model;
  int index = 0;
  int property = -1;
  std::vector<TGeoLoop> loops;
  std::vector<int> innerVertices;
  unsigned char pointsInside = 0;
  TRegionMesh mesh;
  TRegionDomainsHolder domains;
};

// Plane type: 1 plane stress, 2 plane strain, 3 axisymmetric.
struct TGeoProperty {
  enum Kind { Elastic2D, CoupleUP2D, Fracture2D };
  Kind kind = Elastic2D;
  int ids[2] = {-1, -1};
  int planeType = 1;
  double modulus = 0, poisson = 0, density = 0, expansion = 0, thermalCond = 0, specificHeat = 0;
  double membraneThickness = 1, bendingThickness = 1; // as a new plate property's
  int modulusTable = -1;
  double fractureStress = 0, criticalWidth = 0;
  double porosity = 0, gammaFluid = 0, bulkSolid = 0, bulkFluid = 0;
  std::array<double, 3> permeability{};
  std::array<double, 2> permType{};
  int permTypeCode = 0;
  std::array<double, 3> fh0{};
};

struct TGeoLoadCase {
  std::string name;
  std::array<double, 3> acceleration{}, angVelocity{}, angAccel{}, origin{};
  double refTemp = 0;
  int timeTable = -1;
};

struct TGeoLink {
  int index = 0;
  int vertex = 0;
  int freedomMask = 0;
  double value = 0;
  int number = 0;
};

struct TGeoValueTable {
  int id = 0;
  int type = 0; // 0 temperature, 1 time, ... 7 moment-rotation
  std::vector<std::pair<double, double>> points;
};

// An attribute on edge `edge` of loop `loop` of region `region`. A file's
// attribute names its case by the model's index; once loaded through the
// exports, by the generated model's.
struct TGeoEdgeForce {
  int region = 0, loop = 0, edge = 0, loadCase = 0;
  double value = 0;
};

struct TGeoEdgeConvection {
  int region = 0, loop = 0, edge = 0, loadCase = 0;
  double values[3] = {0, 0, 0}; // coefficient, coefficient, ambient temperature
};

// Appends; notes when an attribute's region precedes that of the last entry.
template <class T>
struct TGeoAttributeTable {
  std::vector<T> items;
  bool sortedByRegion = true;

  void Add(const T& item)
  {
    if (!items.empty() && item.region < items.back().region)
      sortedByRegion = false;
    items.push_back(item);
  }
};

struct TGeoModelLists {
  std::string name;
  std::vector<TGeoVertex> vertices;
  std::vector<TGeoEdge> edges;
  std::vector<TGeoRegion> regions;
  std::vector<TGeoProperty> properties;
  std::vector<TGeoLoadCase> loadCases;
  std::vector<TGeoLink> links;
  std::vector<TGeoValueTable> tables; // id -1 marks an empty position
  TGeoAttributeTable<TGeoEdgeForce> edgeForces;
  TGeoAttributeTable<TGeoEdgeConvection> edgeConvections;
};

// The attribute tables and kind maps stay with the model object: a copy
// starts without them and assigning the lists keeps them.
class TGeoModel : public TGeoModelLists {
public:
  TGeoModel() = default;
  ~TGeoModel();
  // A copy's regions belong to the copy.
  TGeoModel(const TGeoModel& other) : TGeoModelLists(other) { Rebind(); }
  TGeoModel& operator=(const TGeoModel& other)
  {
    TGeoModelLists::operator=(other);
    Rebind();
    return *this;
  }

  // Makes this the registry's current model and gives each entity type
  // one empty list per registered class, unless its table has lists.
  void BindAttributeTables();
  // Kind to list position per entity type (3, 1 and 4 kinds), -2 where
  // no class is registered.
  void InitAttributeKindMaps();
  // Both of the above.
  void Reset();
  // Deletes the lists and their attributes.
  void ClearAttributes();
  // 1 boundary, 2 region, any other value vertex.
  GeoAttributeTableArray& GetAttributeTable(int entityType);
  const GeoAttributeTableArray& GetAttributeTable(int entityType) const;
  // The list position of (type, kind); kNoGeoAttributeTable for a type or
  // kind out of range.
  int GetAttributeTableIndex(int entityType, int kind) const;
  // The list of (type, kind), or null.
  GeoAttributeTable* FindAttributeList(int entityType, int kind);

  // The edge between two vertices, made when they share none yet.
  int FindOrAddEdge(int a, int b);
  // The edge of vertex a whose other end is b, or -1.
  int FindEdge(int a, int b) const;

  // New positions of the vertices and edges kept by RemoveVertices, -1 for
  // those removed.
  struct Renumbering {
    std::vector<int> vertex, edge;
  };
  // Removes the marked vertices, which no loop, inner vertex or link may
  // name, with every edge that ends at one; the rest keep their order. A
  // region mesh standing on a removed vertex or edge is dropped.
  Renumbering RemoveVertices(const std::vector<bool>& removed);

private:
  GeoAttributeTableArray m_vertexTables, m_boundaryTables, m_regionTables;
  std::vector<int> m_vertexKinds, m_boundaryKinds, m_regionKinds;

  void Rebind()
  {
    for (TGeoRegion& region : regions)
      region.model = this;
  }
};

} // namespace Tarq
