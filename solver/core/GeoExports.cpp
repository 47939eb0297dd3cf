// The geometric-model and mesh exports: vertices, regions and their loops
// or surfaces, the mesh build and its queries, and the finite-element model
// generated from the mesh, which the ModelAPI_ functions then work on.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/ApiState.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/GeoAttributes.h"
#include "solver/core/GeoFileProperty.h"
#include "solver/core/FieldProblems.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoProblems.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/SectionRoad.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/SectionIntegrals.h"
#include "solver/elements/Property.h"
#include "solver/elements/ValueTable.h"
#include "solver/io/GeoStream.h"
#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/MeshStop.h"
#include "solver/mesher/PlanePointIndex.h"
#include "solver/mesher/PlanePredicates.h"
#include "solver/mesher/PlaneTriangulation.h"
#include "solver/mesher/PolygonBoolean.h"
#include "solver/mesher/QuadFront.h"

using namespace Tarq;

namespace {

// The most vertices and regions a table may be given.
constexpr int kMaxGeoVertices = 10000000;
constexpr int kMaxGeoRegions = 1000000;
// Every flag a mesh build knows.
constexpr int kMeshFlagsAll = kMeshRefine | kMeshAtLeastTwo | kMeshQuadraticTriangles | kMeshQuadSmooth |
                              kMeshQuadraticQuads | kMeshQuadSplit;

// Stays null until the first call of Geo() and becomes null again in ReleaseGeometricApi, so a
// later call simply starts a new, empty geometric side.
constinit GeoApi* g_geo = nullptr;

// Takes the geometric side back to empty for GeoAPI_Init and GeoAPI_Close. The mesh flags are not
// part of this: they keep their last value until MeshAPI_BuildAll sets them again.
void ClearGeo(GeoApi& geo)
{
  // First, while the generated model still exists: DropGenerated compares the published pointer
  // with it and withdraws it before the memory goes.
  DropGenerated(geo);
  geo.problem.reset();
  geo.model = TGeoModel();
  geo.surfaces.clear();
  geo.femProperties.clear();
  geo.loadCases.clear();
  geo.tables.clear();
  geo.model.ClearAttributes();
  geo.model.Reset();
}

// 1000 while the interface holds a model of ModelAPI_Init or
// ModelAPI_Load: a generated model must not take its place.
int NoModelOfItsOwn(const GeoApi& geo)
{
  // The generated model is itself published by Generate, so a published model alone proves
  // nothing. Only one that differs from it belongs to the other interface; with none published,
  // the answer is 0.
  const TFemModel* model = ApiState::Instance().Model();
  return model != nullptr && model != geo.generated.get() ? kErrFemModelExists : kOk;
}

bool ValidRegion(const GeoApi& geo, int region)
{
  return region >= 0 && region < static_cast<int>(geo.model.regions.size());
}

bool ValidVertex(const GeoApi& geo, int vertex)
{
  return vertex >= 0 && vertex < static_cast<int>(geo.model.vertices.size());
}

// 0 with a meshed region, else 1002 or 1007.
int MeshedRegion(const GeoApi& geo, int region)
{
  if (!ValidRegion(geo, region))
    return kErrGeoEntityIndex;
  return geo.model.regions[region].mesh.built ? kOk : kErrRegionNotMeshed;
}

// The vertices of surface loops: each point is a vertex at (x, y, 0)
// within 2.220446049250313e-16, or a new one there.
class VertexFinder {
public:
  // The index is filled once with every vertex present, by its x and y alone. Later vertices must
  // go through Add, or the finder would not see them and would make a second one at the same
  // place.
  explicit VertexFinder(TGeoModel& model) : m_model(model), m_index(kTolerance)
  {
    for (const TGeoVertex& v : model.vertices)
      m_index.Add({v.x, v.y}, v.index);
  }

  // Works in three steps: look up every point, with a negative result for those not found; work
  // out a spacing for the missing ones; then add them. Nothing is added before the spacings are
  // known, so these come only from vertices that existed before this loop.
  std::vector<int> LoopVertices(const std::vector<TPlanePoint>& loop)
  {
    const int n = static_cast<int>(loop.size());
    std::vector<int> vertices(loop.size());
    for (int i = 0; i < n; ++i)
      vertices[i] = Find(loop[i]);
    // A point where merged loops crossed takes the spacing of the nearer
    // of the closest found vertices before and after it along the loop.
    std::vector<double> spacing(loop.size(), 0.0), distance(loop.size(), HUGE_VAL);
    // Pass 0 walks the loop forwards, pass 1 backwards, each twice round so that points ahead of
    // the first known vertex are reached across the closing edge. With 4 points and only point 2
    // known, the forward walk skips 0 and 1, meets 2, then serves 3, and serves 0 and 1 on its
    // second round.
    for (int pass = 0; pass < 2; ++pass) {
      int last = -1;
      for (int k = 0; k < 2 * n; ++k) {
        const int i = pass == 0 ? k % n : (2 * n - 1 - k) % n;
        if (vertices[i] >= 0) {
          last = vertices[i];
          continue;
        }
        if (last < 0)
          continue;
        const TGeoVertex& v = m_model.vertices[last];
        const double d = std::hypot(v.x - loop[i].x, v.y - loop[i].y);
        // A point 3 away from the vertex before it and 1 away from the one after it ends with the
        // spacing of the latter. At equal distances the strict comparison keeps the first pass's
        // choice, the vertex before it.
        if (d < distance[i])
          distance[i] = d, spacing[i] = v.meshSpace;
      }
    }
    // A distance still at HUGE_VAL means that both walks met no known vertex, so the whole loop is
    // new and the model is searched instead. Loops keep their order because each new index goes
    // into the slot of its point.
    for (int i = 0; i < n; ++i)
      if (vertices[i] < 0)
        vertices[i] = Add(loop[i], distance[i] < HUGE_VAL ? spacing[i] : NearestSpacing(loop[i]));
    return vertices;
  }

private:
  int Find(const TPlanePoint& p) const
  {
    // The index knows only the plane, so z is tested here: a vertex above or below the point is no
    // match even with the same x and y. Squares are compared to spare the root.
    return m_index.Find(p, [&](int v, const TPlanePoint&) {
      const TGeoVertex& vertex = m_model.vertices[v];
      const double dx = vertex.x - p.x, dy = vertex.y - p.y, dz = vertex.z;
      return dx * dx + dy * dy + dz * dz < kTolerance * kTolerance;
    });
  }

  // Appends a vertex and enters it in the index, so that the next loop through this point shares
  // it. The mark madeBySurface is what later lets RemoveCoveredCrossings delete it; vertices
  // without the mark are kept there.
  int Add(const TPlanePoint& p, double spacing)
  {
    TGeoVertex v;
    v.x = p.x;
    v.y = p.y;
    v.meshSpace = spacing;
    v.madeBySurface = true;
    v.index = static_cast<int>(m_model.vertices.size());
    m_model.vertices.push_back(v);
    m_index.Add(p, v.index);
    return v.index;
  }

  // A loop none of whose points was a vertex: the nearest vertex's spacing.
  double NearestSpacing(const TPlanePoint& p) const
  {
    // The search also covers vertices added a moment ago for the same loop. With no vertex in the
    // model at all, the spacing is 0.
    double nearest = HUGE_VAL, spacing = 0;
    for (const TGeoVertex& other : m_model.vertices) {
      const double d = std::hypot(other.x - p.x, other.y - p.y);
      if (d < nearest)
        nearest = d, spacing = other.meshSpace;
    }
    return spacing;
  }

  // From 1 upwards neighbouring doubles lie at least this far apart, and the comparison is strict,
  // so there only equal coordinates match. It joins points that are the same, not points that are
  // merely close.
  static constexpr double kTolerance = 2.220446049250313e-16;
  TGeoModel& m_model;
  PlanePointIndex m_index;
};

// A vertex made where surface loops crossed goes once a later union covers
// it: no loop or inner vertex of any region, link or attribute names it any
// more, and it would otherwise become a node on no plate.
void RemoveCoveredCrossings(GeoApi& geo)
{
  TGeoModel& model = geo.model;
  // One flag per vertex, set for each use found below. What is left unset and was made by a
  // surface is removed in one step, after which the attribute entries are renumbered.
  std::vector<bool> named(model.vertices.size(), false);
  // Attribute entries and links may carry an index that fits no vertex; those are passed over
  // rather than used to address the flags.
  auto name = [&](int v) {
    if (v >= 0 && v < static_cast<int>(named.size()))
      named[v] = true;
  };
  for (const TGeoRegion& region : model.regions) {
    for (const TGeoLoop& loop : region.loops)
      for (int v : loop.vertices)
        name(v);
    for (int v : region.innerVertices)
      name(v);
  }
  for (const TGeoLink& link : model.links)
    name(link.vertex);
  // Tables of type 0 and 1 hold the entries on vertices and edges. An edge entry keeps both ends
  // of its edge, because losing either vertex would take away the edge the load or restraint
  // stands on.
  for (int type = 0; type < 2; ++type)
    for (const auto& table : model.GetAttributeTable(type))
      for (const TGeoAttributeEntry& entry : table->items)
        if (entry.entity == 0)
          name(entry.index);
        else if (entry.entity == 1 && entry.index < static_cast<int>(model.edges.size()))
          name(model.edges[entry.index].vertex[0]), name(model.edges[entry.index].vertex[1]);
  std::vector<bool> removed(model.vertices.size(), false);
  bool any = false;
  // The assignment stands left of the || so that it runs for every vertex. With any first, the
  // evaluation would stop at the first hit and leave all later vertices unmarked.
  for (size_t v = 0; v < removed.size(); ++v)
    any = (removed[v] = model.vertices[v].madeBySurface && !named[v]) || any;
  if (!any)
    return;
  // Deleting vertices shifts the positions of those behind them. The returned maps give the new
  // position for each old vertex and edge, and the attribute entries, which refer by position, are
  // moved over with them below.
  const TGeoModel::Renumbering to = model.RemoveVertices(removed);
  for (int type = 0; type < 2; ++type)
    for (auto& table : model.GetAttributeTable(type))
      for (TGeoAttributeEntry& entry : table->items)
        if (entry.entity == 0 && entry.index < static_cast<int>(to.vertex.size()))
          entry.index = to.vertex[entry.index];
        else if (entry.entity == 1 && entry.index < static_cast<int>(to.edge.size()))
          entry.index = to.edge[entry.index];
}

} // namespace

// The boundary loops of every surface changed since its loops were last
// made take the place of those loops, so a surface is never converted twice
// and loops added after a conversion still unite with it.
void Tarq::SurfacesToLoops(GeoApi& geo)
{
  // Made at the first pending surface and shared by all that follow, so that surfaces of different
  // regions meeting at a point get one vertex there. When nothing is pending, no index is built
  // and no vertex is looked at.
  std::unique_ptr<VertexFinder> finder;
  for (size_t r = 0; r < geo.surfaces.size() && r < geo.model.regions.size(); ++r) {
    RegionSurface& surface = geo.surfaces[r];
    if (!surface.pending)
      continue;
    surface.pending = false;
    TGeoRegion& region = geo.model.regions[r];
    // Highest position first, since each erase moves the loops behind it. For loops 1 and 3,
    // erasing 1 first would move the other to position 2, and erasing position 3 would then hit a
    // wrong loop or none.
    std::sort(surface.madeLoops.rbegin(), surface.madeLoops.rend());
    for (size_t position : surface.madeLoops)
      if (position < region.loops.size())
        region.loops.erase(region.loops.begin() + static_cast<std::ptrdiff_t>(position));
    surface.madeLoops.clear();
    if (finder == nullptr)
      finder = std::make_unique<VertexFinder>(geo.model);
    // AddLoop puts an accepted loop at the end, so its position is the size less one. Only these
    // positions are noted: loops given directly to the region are not in the list and survive the
    // next conversion.
    for (const std::vector<TPlanePoint>& loop : surface.loops)
      if (region.AddLoop(finder->LoopVertices(loop), true))
        surface.madeLoops.push_back(region.loops.size() - 1);
  }
  // After the last surface, because removal renumbers the vertices and the finder's index would
  // still hold the old positions.
  if (finder != nullptr)
    RemoveCoveredCrossings(geo);
}

namespace {

// The boundary from v1 to v2 in a meshed region: the region's node
// positions along it, v1 first. 1011 when no boundary joins them, 1 when no
// region mesh runs along it.
int BoundaryNodes(const GeoApi& geo, int v1, int v2, std::vector<int>& positions, std::vector<int>& globals)
{
  // The edge supplies the order and the region mesh the nodes: each node on the edge is put into
  // the slot of the edge point it was made from. Callers check both vertex indices before they
  // come here.
  const int e = geo.model.FindEdge(v1, v2);
  if (e < 0)
    return kErrBoundaryEnds;
  const TGeoEdge& edge = geo.model.edges[e];
  for (const TGeoRegion& region : geo.model.regions) {
    if (!region.mesh.built)
      continue;
    const TRegionMesh& mesh = region.mesh;
    // One slot for each end and one for each point between them, with -1 for not found. An edge
    // with 3 inner points has 5 slots: the first and last are matched by vertex, slots 1 to 3 by
    // the parameter along the edge, within 1e-9.
    std::vector<int> along(edge.points.size() + 2, -1);
    for (int i = 0; i < static_cast<int>(mesh.nodes.size()); ++i) {
      const TRegionMesh::Node& n = mesh.nodes[i];
      if (n.vertex == edge.vertex[0])
        along.front() = i;
      else if (n.vertex == edge.vertex[1])
        along.back() = i;
      else if (n.boundary == e)
        for (size_t k = 0; k < edge.points.size(); ++k)
          if (std::fabs(edge.points[k].param - n.param) < 1e-9)
            along[k + 1] = i;
    }
    // A region that merely touches one end of the edge fills one slot and leaves the rest at -1.
    // It is passed over, and the next meshed region is tried.
    bool whole = true;
    for (int p : along)
      whole = whole && p >= 0;
    if (!whole)
      continue;
    // The edge is stored in one direction but may be asked for in the other. With slots 7, 12, 9
    // and v1 at the far end, the answer is 9, 12, 7.
    if (edge.vertex[0] != v1)
      std::reverse(along.begin(), along.end());
    // Positions count within this one region's node list, global numbers across the model. The
    // first region with the whole edge answers, so for an edge shared by two regions the positions
    // belong to the one earlier in the list.
    positions = along;
    globals.clear();
    for (int p : along)
      globals.push_back(mesh.nodes[p].global);
    return kOk;
  }
  return kErrUnknown;
}

// A surface loop added to a region's surface: an outline apart from the
// others, or a hole inside one outline and apart from the rest, joins as it
// is; a loop that overlaps or touches the surface is united with it
// (counter-clockwise) or cut from it (clockwise). 1014 when the merged
// boundaries do not close.
bool JoinsAsItIs(const Surface& surface, const std::vector<TPlanePoint>& loop)
{
  std::vector<std::vector<TPlanePoint>> all = surface;
  all.push_back(loop);
  if (ContoursCrossOrTouch(all, std::vector<bool>(all.size(), true)))
    return false;
  // The contours are known not to cross or touch by now, so one point of a loop tells where all of
  // it lies. A new outline must neither lie in another contour nor hold one; if it does, the
  // caller unites them.
  if (SignedArea(loop) > 0) {
    for (const auto& other : surface)
      if (PointInContour(other, loop[0]) != 0 || PointInContour(loop, other[0]) != 0)
        return false;
    return true;
  }
  // Each outline around the point counts 1, each hole around it takes 1 off. Inside an outline the
  // sum is 1 and the hole joins; inside an outline and also inside its hole it is 1 - 1 = 0, and
  // outside everything 0, where there is no material to take away.
  int inside = 0;
  for (const auto& other : surface)
    inside += PointInContour(other, loop[0]) == 1 ? (SignedArea(other) > 0 ? 1 : -1) : 0;
  return inside == 1;
}

// The direction of the loop carries the meaning: counter-clockwise adds area and clockwise removes
// it. An empty surface takes the loop without a test, so the caller must have made sure that the
// first one is an outline.
int AddToSurface(Surface& surface, std::vector<TPlanePoint> loop)
{
  if (surface.empty() || JoinsAsItIs(surface, loop)) {
    surface.push_back(std::move(loop));
    return kOk;
  }
  // The result is built apart and moved in only on success, so a loop that cannot be merged leaves
  // the surface as it was.
  Surface combined;
  if (!CombineWithLoop(surface, loop, combined))
    return kErrInvalidLoop;
  surface = std::move(combined);
  return kOk;
}

// What a geometric file added to the model, counted before it was read.
struct FileStart {
  // Each count is also the position of the first item the file adds, since reading appends. With 2
  // tables before and 5 after, tables 2, 3 and 4 are the file's. It must be built before the
  // stream reads.
  std::size_t cases, tables, properties, forces, convections;

  explicit FileStart(const TGeoModel& model)
      : cases(model.loadCases.size()), tables(model.tables.size()), properties(model.properties.size()),
        forces(model.edgeForces.items.size()), convections(model.edgeConvections.items.size())
  {
  }
};

// The load cases, tables and properties a file adds join those of the
// exports, which the generated model takes: a case keeps its time table, a
// property its table, and the file's attributes land on the file's own
// cases, wherever the exports' cases put them.
void AdoptFileContents(GeoApi& geo, const FileStart& start)
{
  // Tables go first because cases and properties refer to them, and cases go before the edge
  // forces and convections that name them. Each step leaves a map from position in the model to
  // position in the exports' list for the next one.
  TGeoModel& model = geo.model;
  // With 3 tables already among the exports, a file's first table goes to 3 and its second to 4.
  // Slots of tables read earlier stay at -1, as do those of tables skipped below.
  std::vector<int> tableIndex(model.tables.size(), -1);
  for (std::size_t i = start.tables; i < model.tables.size(); ++i) {
    const TGeoValueTable& read = model.tables[i];
    // A table with a negative id is not taken over. Its slot stays at -1, so a case that names it
    // ends up without a time table.
    if (read.id < 0)
      continue;
    auto table = std::make_unique<ValueTable>();
    table->tag = read.type;
    table->points = read.points;
    table->id = static_cast<int>(geo.tables.size());
    tableIndex[i] = table->id;
    geo.tables.push_back(std::move(table));
  }
  std::vector<int> caseIndex(model.loadCases.size(), -1);
  for (std::size_t i = start.cases; i < model.loadCases.size(); ++i) {
    const TGeoLoadCase& read = model.loadCases[i];
    caseIndex[i] = static_cast<int>(geo.loadCases.size());
    auto kase = std::make_unique<TFemLoadCase>(read.name, caseIndex[i]);
    for (int j = 0; j < 3; ++j) {
      kase->acceleration[j] = read.acceleration[j];
      kase->angularVelocity[j] = read.angVelocity[j];
      kase->angularAcceleration[j] = read.angAccel[j];
      kase->origin[j] = read.origin[j];
    }
    kase->referenceTemperature = read.refTemp;
    // A table number outside the list means no time table, the same as a negative one; without the
    // test it would be read past the end of the map.
    const bool ownTable = read.timeTable >= 0 && static_cast<std::size_t>(read.timeTable) < tableIndex.size();
    kase->tableIndex = ownTable ? tableIndex[static_cast<std::size_t>(read.timeTable)] : -1;
    geo.loadCases.push_back(std::move(kase));
  }
  // Translates a case number as the file counts into the exports' numbering; anything the file
  // does not define becomes -1.
  auto generatedCase = [&](int fileCase) {
    return fileCase >= 0 && static_cast<std::size_t>(fileCase) < caseIndex.size() ? caseIndex[fileCase] : -1;
  };
  // Starts at the file's own items. Those in front already carry translated numbers from an
  // earlier load, and a second translation would move them to a wrong case.
  for (std::size_t i = start.forces; i < model.edgeForces.items.size(); ++i)
    model.edgeForces.items[i].loadCase = generatedCase(model.edgeForces.items[i].loadCase);
  for (std::size_t i = start.convections; i < model.edgeConvections.items.size(); ++i)
    model.edgeConvections.items[i].loadCase = generatedCase(model.edgeConvections.items[i].loadCase);
  // Kept as long as the model's property list, so that one position serves both. A property added
  // without section and material data has a null here, which Generate allows for.
  geo.femProperties.resize(model.properties.size());
  for (std::size_t i = start.properties; i < model.properties.size(); ++i)
    geo.femProperties[i] = MakeGeoFileProperty(model.properties[i], tableIndex);
}

} // namespace

// Builds a new finite-element model from the mesh and the stored cases, tables, properties,
// attributes and links, and then publishes it. Everything is copied or cloned, so the model can be
// solved or changed without touching what the next generation starts from.
int Tarq::Generate(GeoApi& geo)
{
  // The model it replaces goes first, so that the two never coexist.
  DropGenerated(geo);
  geo.generated = std::make_unique<TFemModel>();
  geo.generated->Initialize(true);
  TFemModel& fem = *geo.generated;
  // Emptied before filling so that case i here is case i of the exports. The attributes and edge
  // loads refer to cases by that number; the tables below are handled in the same way.
  fem.loadCases.clear();
  for (size_t i = 0; i < geo.loadCases.size(); ++i) {
    fem.loadCases.push_back(std::make_unique<TFemLoadCase>(*geo.loadCases[i]));
    fem.loadCases.back()->index = static_cast<int>(i);
  }
  fem.valueTables.clear();
  for (const auto& table : geo.tables)
    fem.valueTables.push_back(std::make_unique<ValueTable>(*table));
  // Region properties become plate properties in their order; one without
  // a finite-element property gets none, and its plates refer to none.
  std::vector<int> femIndex(geo.model.properties.size(), -1);
  // Only properties with data are copied, so the positions close up. If property 1 of three has
  // none, the map reads 0, -1, 1, and a region with property 2 refers to plate property 1.
  for (size_t i = 0; i < geo.femProperties.size() && i < femIndex.size(); ++i)
    if (geo.femProperties[i] != nullptr) {
      femIndex[i] = static_cast<int>(fem.plateProperties.size());
      fem.plateProperties.push_back(geo.femProperties[i]->Clone());
    }
  std::vector<int> regionProperty;
  // While the model is generated the regions carry plate property positions; their own are set
  // aside here and put back further down. Left translated, they would be translated a second time
  // by the next generation.
  for (TGeoRegion& region : geo.model.regions) {
    regionProperty.push_back(region.property);
    region.property = region.property >= 0 && region.property < static_cast<int>(femIndex.size())
                          ? femIndex[region.property]
                          : -1;
  }
  GenerateFemModel(geo.model, fem, geo.meshFlags);
  // The kind maps are filled by ModelAPI_Init, which this road never calls;
  // attributes given here and through ModelAPI_AddAttribute need them.
  ApiState::Instance().FillKindMaps();
  // After the mesh has become nodes and elements, because attributes and links are placed on
  // these. The kind maps must be filled before this line as well.
  GenerateGeoAttributes(geo.model, fem);
  GenerateGeoLinks(geo.model, fem);
  for (size_t r = 0; r < regionProperty.size(); ++r)
    geo.model.regions[r].property = regionProperty[r];
  // The generated model is the geometric side's until GeoAPI_Close, also
  // on a road that did not begin with GeoAPI_Init.
  ApiState::Instance().PublishModel(geo.generated.get());
  ApiState::Instance().SetLockedByGeometry(true);
  return kOk;
}

// The whole way from loops to a published model. If given, seconds receives two values: the time
// for loops, mesh and quadrilaterals, and the time for generating. A failed build or a stop leaves
// both untouched.
int Tarq::MeshAndGenerate(GeoApi& geo, double* seconds, const TMeshSpacingField* field, bool refine)
{
  if (geo.model.regions.empty())
    return kErrNoRegion;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  StartMeshStops();
  // The mesher works on the regions' loops, so surfaces still pending must be turned into loops
  // before it starts.
  SurfacesToLoops(geo);
  // The old model belongs to the mesh about to be replaced. Dropping it now also means that a
  // failed build leaves no model which no longer fits the geometry.
  DropGenerated(geo);
  // A spacing field is carried inside the regions by refinement.
  const int flags = field != nullptr || refine ? geo.meshFlags | kMeshRefine : geo.meshFlags;
  if (const int code = BuildMesh(geo.model, flags, field))
    return code;
  Clock::time_point meshed;
  int code = kOk;
  try {
    // The first branch wins when both quadrilateral flags are set. These steps look at the stored
    // flags, not at the local ones, which differ only by the added refinement.
    if (geo.meshFlags & kMeshQuadSmooth) {
      // Triangles the front left where it met itself are paired where they
      // can be before the split.
      for (TGeoRegion& region : geo.model.regions) {
        // Raises an int when a stop has been asked for; the catch below turns it into a return
        // code. Asking once per region lets a model of many regions stop between two of them.
        PollMeshStop();
        ConvertToQuadrilaterals(geo.model, region.mesh);
        FormFrontQuadrilaterals(region.mesh);
      }
      SplitToQuadrilaterals(geo.model, true);
    } else if (geo.meshFlags & kMeshQuadSplit)
      SplitToQuadrilaterals(geo.model, false);
    meshed = Clock::now();
    code = Generate(geo);
  } catch (int thrown) {
    // A stop asked after the triangles were made: neither they nor a model
    // half generated stay.
    DropGenerated(geo);
    // With empty meshes the queries answer 1007 again instead of giving triangles that were only
    // partly converted. The loops remain, so the build can be repeated.
    for (TGeoRegion& region : geo.model.regions)
      region.mesh = TRegionMesh{};
    return thrown == kMeshErrorStopped     ? kErrRegionNotMeshed
           : thrown == kMeshErrorPlacement ? kErrSpacing
                                           : kErrUnknown;
  }
  if (seconds != nullptr) {
    seconds[0] = std::chrono::duration<double>(meshed - start).count();
    seconds[1] = std::chrono::duration<double>(Clock::now() - meshed).count();
  }
  return code;
}

namespace Tarq {

// The same Reset that ends ClearGeo, so that calls made without GeoAPI_Init also find a model in
// its starting state.
GeoApi::GeoApi()
{
  model.Reset();
}

// Defaulted here because destroying the objects held by unique_ptr needs their complete types.
GeoApi::~GeoApi() = default;

// The one geometric side of the process, made at the first call. References to it hold until
// ReleaseGeometricApi and must not be kept beyond that.
GeoApi& Geo()
{
  if (g_geo == nullptr)
    g_geo = new GeoApi;
  return *g_geo;
}

// Withdraws the generated model from the interface before freeing it, so that no pointer to freed
// memory stays published. A model published by the other interface is left in place, and with
// nothing generated the call changes nothing.
void DropGenerated(GeoApi& geo)
{
  ApiState& state = ApiState::Instance();
  if (geo.generated != nullptr && state.Model() == geo.generated.get())
    state.PublishModel(nullptr);
  geo.generated.reset();
}

void ReleaseGeometricApi()
{
  if (g_geo == nullptr)
    return;
  // Before the delete, because destroying the object frees the model without telling ApiState,
  // which would go on pointing to it.
  DropGenerated(*g_geo);
  delete g_geo;
  g_geo = nullptr;
}

} // namespace Tarq

// Begins a new geometric model: it empties the geometric side, locks the interface to it and
// clears the time steps. The check for a foreign model comes first, so a refusal changes nothing.
TARQ_API int GeoAPI_Init()
{
  return GuardedExport([]() -> int {
    ApiState& state = ApiState::Instance();
    GeoApi& geo = Geo();
    if (const int code = NoModelOfItsOwn(geo))
      return code;
    ClearGeo(geo);
    state.SetLockedByGeometry(true);
    GlobalTime().Clear();
    return kOk;
  });
}

TARQ_API int GeoAPI_SetTimeTable(int count, int* steps, double* increments)
{
  return GuardedExport([&]() -> int {
    // The whole table is checked before the old one is cleared, so wrong values leave the previous
    // time steps in force. The steps are global and not part of the geometric model, which is why
    // GeoAPI_Init clears them separately.
    if (const int code = CheckTimeTable(count, steps, increments))
      return code;
    TFemTime& time = GlobalTime();
    time.Clear();
    time.Reset();
    for (int i = 0; i < count; ++i)
      time.AddInterval(steps[i], increments[i]);
    return kOk;
  });
}

TARQ_API int GeoAPI_Close()
{
  return GuardedExport([]() -> int {
    ClearGeo(Geo());
    ApiState& state = ApiState::Instance();
    // Unlike DropGenerated, this withdraws whatever model is published, so after closing the
    // interface has none.
    state.PublishModel(nullptr);
    state.SetLockedByGeometry(false);
    return kOk;
  });
}

// Replaces all vertices (type 0) or all regions (type 2) by count new ones; nothing of the old
// ones is kept. Type 1 is refused, since edges come from loops and are not given by number.
TARQ_API int GeoAPI_SetNumElement(int type, int count)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (type != 0 && type != 2)
      return kErrGeoEntityType;
    if (count < 0 || count > (type == 0 ? kMaxGeoVertices : kMaxGeoRegions))
      return kErrGeoEntityIndex;
    if (type == 0) {
      // Loops refer to the vertices being replaced.
      geo.model.vertices.assign(static_cast<size_t>(count), TGeoVertex());
      for (int i = 0; i < count; ++i)
        geo.model.vertices[i].index = i;
      geo.model.edges.clear();
      // Surfaces hold coordinates, not vertex numbers, so they outlive the change. Their loops in
      // the regions are cleared just below, so they are marked to be converted again, onto the new
      // vertices.
      for (RegionSurface& surface : geo.surfaces) {
        surface.madeLoops.clear();
        surface.pending = !surface.loops.empty();
      }
      for (TGeoRegion& region : geo.model.regions) {
        region.loops.clear();
        region.innerVertices.clear();
        region.mesh = TRegionMesh{};
      }
    } else {
      geo.model.regions.clear();
      geo.model.regions.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i)
        geo.model.regions.emplace_back(geo.model);
      // One entry per region, in step with the list above: GeoAPI_AddLoop addresses the surfaces
      // by the region number after checking only the regions.
      geo.surfaces.assign(static_cast<size_t>(count), RegionSurface());
    }
    return kOk;
  });
}

TARQ_API int GeoAPI_NumElement(int type, int* count)
{
  return GuardedExport([&]() -> int {
    if (type != 0 && type != 2)
      return kErrGeoEntityType;
    if (count == nullptr)
      return kErrUnknown;
    const GeoApi& geo = Geo();
    *count = static_cast<int>(type == 0 ? geo.model.vertices.size() : geo.model.regions.size());
    return kOk;
  });
}

TARQ_API int GeoAPI_SetVertexCoord(int vertex, SVertexCoord* coord)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (!ValidVertex(geo, vertex) || coord == nullptr)
      return kErrGeoEntityIndex;
    const double place[3] = {coord->x, coord->y, coord->z};
    if (!AllFinite(place, 3))
      return kErrUnknown;
    // Loops refer to the vertex and follow the change. Surface loops copied the coordinates when
    // they were given and keep the old place, and an existing mesh stays as it is until the next
    // build.
    TGeoVertex& v = geo.model.vertices[vertex];
    v.x = coord->x;
    v.y = coord->y;
    v.z = coord->z;
    v.meshSpace = coord->spacing;
    return kOk;
  });
}

TARQ_API int GeoAPI_VertexCoord(int vertex, SVertexCoord* coord)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (!ValidVertex(geo, vertex) || coord == nullptr)
      return kErrGeoEntityIndex;
    const TGeoVertex& v = geo.model.vertices[vertex];
    *coord = SVertexCoord(v.x, v.y, v.z, v.meshSpace);
    return kOk;
  });
}

namespace {

// One vertex means a point inside the region, more mean a loop. All indices are checked before the
// region is touched, so a bad one in the middle leaves no partial loop.
int AddLoopOrVertex(int region, int count, const int* vertices, bool closed)
{
  GeoApi& geo = Geo();
  if (!ValidRegion(geo, region))
    return kErrGeoEntityIndex;
  if (count <= 0 || count > kMaxGeoVertices)
    return kErrLoopVertexCount;
  if (vertices == nullptr)
    return kErrGeoEntityIndex;
  for (int i = 0; i < count; ++i)
    if (!ValidVertex(geo, vertices[i]))
      return kErrGeoEntityIndex;
  TGeoRegion& r = geo.model.regions[region];
  if (count == 1) {
    const TGeoVertex& v = geo.model.vertices[vertices[0]];
    // Compares places and not only indices: two different vertices with equal coordinates would
    // otherwise ask for two mesh nodes at one point.
    for (int other : r.innerVertices) {
      const TGeoVertex& o = geo.model.vertices[other];
      if (o.x == v.x && o.y == v.y && o.z == v.z)
        return kErrDuplicateVertex;
    }
    return r.AddVertex(vertices[0]) ? kOk : kErrDuplicateVertex;
  }
  return r.AddLoop(std::vector<int>(vertices, vertices + count), closed) ? kOk : kErrInvalidLoop;
}

} // namespace

TARQ_API int GeoAPI_AddLoop2(int region, int count, int* vertices, int closed, int*)
{
  return GuardedExport([&]() -> int { return AddLoopOrVertex(region, count, vertices, closed != 0); });
}

// With surface 0 the vertices form an open loop of the region. Otherwise they form a closed
// contour that is merged into the region's surface and reaches the region's loops only at
// GeoAPI_SurfaceToLoop or the next build. A single vertex is an inner point in both cases.
TARQ_API int GeoAPI_AddLoop(int region, int count, int* vertices, int surface, int*)
{
  return GuardedExport([&]() -> int {
    if (surface == 0 || count == 1)
      return AddLoopOrVertex(region, count, vertices, false);
    GeoApi& geo = Geo();
    if (!ValidRegion(geo, region))
      return kErrGeoEntityIndex;
    if (count <= 0 || count > kMaxGeoVertices)
      return kErrLoopVertexCount;
    if (vertices == nullptr)
      return kErrGeoEntityIndex;
    // Only x and y are taken, as copies: from here on the contour is independent of the vertices
    // it was given by.
    std::vector<TPlanePoint> loop;
    for (int i = 0; i < count; ++i) {
      if (!ValidVertex(geo, vertices[i]))
        return kErrGeoEntityIndex;
      loop.push_back({geo.model.vertices[vertices[i]].x, geo.model.vertices[vertices[i]].y});
    }
    // Fewer than three points, an area of 0 or a contour that meets itself has no clear inside,
    // and the merging depends on one.
    if (count < 3 || SignedArea(loop) == 0 || ContoursCrossOrTouch({loop}, {true}))
      return kErrInvalidLoop;
    RegionSurface& surface = geo.surfaces[region];
    // The first loop is an outline: a clockwise one would cut from nothing
    // and leave a wrong-way outline, so the surface stays empty. Later
    // clockwise loops are holes or cuts.
    if (surface.loops.empty() && SignedArea(loop) < 0)
      return kErrInvalidLoop;
    if (surface.loops.empty()) {
      surface.loops.push_back(std::move(loop));
      surface.pending = true;
      return kOk;
    }
    const int code = AddToSurface(surface.loops, std::move(loop));
    // A refused loop must not clear the mark: an earlier accepted one may still be waiting for
    // conversion.
    surface.pending = surface.pending || code == kOk;
    return code;
  });
}

// The build does this by itself. Called on its own, it lets GeoAPI_GetRegionLoop and
// GeoAPI_GetLoop show the merged loops before there is a mesh.
TARQ_API int GeoAPI_SurfaceToLoop()
{
  return GuardedExport([]() -> int {
    GeoApi& geo = Geo();
    if (geo.model.regions.empty())
      return kErrNoRegion;
    SurfacesToLoops(geo);
    return kOk;
  });
}

// Gives the sizes needed before calling GeoAPI_GetLoop. Loops of 4 and 7 vertices give loops = 2
// and largest = 7, so an array of 7 holds either. The three values are set to 0 first and stay so
// for a region that does not exist.
TARQ_API int GeoAPI_GetRegionLoop(int region, int* loops, int* largest, int* flag)
{
  return GuardedExport([&]() -> int {
    if (loops == nullptr || largest == nullptr || flag == nullptr)
      return kErrUnknown;
    *loops = *largest = *flag = 0;
    const GeoApi& geo = Geo();
    if (!ValidRegion(geo, region))
      return kErrGeoEntityIndex;
    const TGeoRegion& r = geo.model.regions[region];
    *loops = static_cast<int>(r.loops.size());
    for (const TGeoLoop& loop : r.loops)
      *largest = std::max(*largest, static_cast<int>(loop.vertices.size()));
    *flag = r.pointsInside;
    return kOk;
  });
}

// Writes as many numbers as the loop has vertices and is not told the length of the array, so the
// caller must provide at least the largest value of GeoAPI_GetRegionLoop. One of vertices and kind
// may be null, but not both.
TARQ_API int GeoAPI_GetLoop(int region, int loop, int*, int* vertices, int* kind)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (!ValidRegion(geo, region))
      return kErrGeoEntityIndex;
    const TGeoRegion& r = geo.model.regions[region];
    if (loop < 0 || loop >= static_cast<int>(r.loops.size()))
      return kErrLoopIndex;
    if (vertices == nullptr && kind == nullptr)
      return kErrUnknown;
    const TGeoLoop& l = r.loops[loop];
    if (kind != nullptr)
      *kind = l.closed ? 1 : 0;
    // Every vertex: an open loop has one edge fewer than vertices.
    if (vertices != nullptr)
      for (size_t i = 0; i < l.vertices.size(); ++i)
        vertices[i] = l.vertices[i];
    return kOk;
  });
}

// Adds an empty region property whose id is its position. Until GeoAPI_SetRegionProperty gives it
// data, regions using it produce plates that refer to no property.
TARQ_API int GeoAPI_AddProperty(int type, int* id, int* index)
{
  return GuardedExport([&]() -> int {
    if (type != 2)
      return kErrUnknown;
    GeoApi& geo = Geo();
    geo.model.properties.emplace_back();
    const int position = static_cast<int>(geo.model.properties.size()) - 1;
    geo.model.properties.back().ids[0] = position;
    if (id != nullptr)
      *id = position;
    if (index != nullptr)
      *index = position;
    return kOk;
  });
}

TARQ_API int GeoAPI_SetRegionProperty(int property, double* section, double* material)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (property < 0 || property >= static_cast<int>(geo.model.properties.size()))
      return kErrGeoProperty;
    auto plate = std::make_unique<TPlateElasticProperty>();
    if (const int code = SetPropertyRecords(*plate, section, material, ApplyPlateRecords))
      return code;
    // The list may be shorter than the model's, as GeoAPI_AddProperty does not extend it; the gaps
    // become null. The plate is then replaced as a whole, and table links set on the old one go
    // with it, so tables are to be linked afterwards.
    geo.femProperties.resize(geo.model.properties.size());
    geo.femProperties[property] = std::move(plate);
    return kOk;
  });
}

// The new case is the last one and its number is the count before the call: the first is 0. The
// pointer argument is not written, so the caller has to count along.
TARQ_API int GeoAPI_AddLoadCase(int*)
{
  return GuardedExport([]() -> int {
    GeoApi& geo = Geo();
    const int position = static_cast<int>(geo.loadCases.size());
    if (position >= kMaxCases)
      return kErrLoadCase;
    geo.loadCases.push_back(std::make_unique<TFemLoadCase>(std::string(), position));
    return kOk;
  });
}

TARQ_API int GeoAPI_SetLoadCaseName(int loadCase, const char* name)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (loadCase < 0 || loadCase >= static_cast<int>(geo.loadCases.size()))
      return kErrLoadCase;
    if (name == nullptr)
      return kErrUnknown;
    geo.loadCases[loadCase]->name = name;
    return kOk;
  });
}

TARQ_API int GeoAPI_SetLoadCaseData(int loadCase, double* data)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (loadCase < 0 || loadCase >= static_cast<int>(geo.loadCases.size()))
      return kErrLoadCase;
    if (data == nullptr)
      return kErrUnknown;
    // Checked before SetData, so that refused data leaves the case with its earlier values.
    if (const int code = CheckLoadCaseData(data))
      return code;
    geo.loadCases[loadCase]->SetData(data);
    return kOk;
  });
}

TARQ_API int GeoAPI_AddTable(int kind, int count, double* x, double* y, int* index)
{
  return GuardedExport([&]() -> int {
    std::unique_ptr<ValueTable> table;
    if (const int code = MakeValueTable(kind, count, x, y, table))
      return code;
    GeoApi& geo = Geo();
    // The id is the position in the list. Generate copies the tables in the same order, so the
    // number returned here also holds in the generated model.
    table->id = static_cast<int>(geo.tables.size());
    geo.tables.push_back(std::move(table));
    if (index != nullptr)
      *index = static_cast<int>(geo.tables.size()) - 1;
    return kOk;
  });
}

// Links one of the three slots, 0 to 2, of a plate property to a table. Both must exist already:
// the table through GeoAPI_AddTable or a file, the plate property through GeoAPI_SetRegionProperty
// or a file.
TARQ_API int GeoAPI_SetPropertyTable(int type, int property, int slot, int table)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (table < 0 || table >= static_cast<int>(geo.tables.size()))
      return kErrTableIndex;
    if (type == 1)
      return kErrProperty; // no boundary properties exist
    if (type != 2)
      return kErrGeoEntityType;
    // A region property without a plate property yet has nothing to link.
    if (property < 0 || property >= static_cast<int>(geo.femProperties.size()) ||
        geo.femProperties[property] == nullptr)
      return kErrProperty;
    if (slot < 0 || slot > 2)
      return kErrProperty;
    geo.femProperties[property]->SetTableIndex(slot, table);
    return kOk;
  });
}

TARQ_API int GeoAPI_SetElementProperty(int type, int element, int property)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (type != 1 && type != 2)
      return kErrGeoEntityType;
    if (type == 1)
      return kErrGeoProperty; // no boundary properties exist
    if (property < 0 || property >= static_cast<int>(geo.model.properties.size()))
      return kErrGeoProperty;
    if (!ValidRegion(geo, element))
      return kErrGeoEntityIndex;
    // The property needs only to exist; its data may follow later, since Generate looks it up at
    // generation time.
    geo.model.regions[element].SetProperty(property);
    return kOk;
  });
}

// Makes the model anew from the existing mesh, so that changed cases, properties and attributes
// take effect without meshing again. It needs a model from an earlier build, and changes made to
// that one through the ModelAPI_ functions are lost with it.
TARQ_API int GeoAPI_GenerateFem()
{
  return GuardedExport([]() -> int {
    GeoApi& geo = Geo();
    if (geo.generated == nullptr)
      return kErrNoGeneratedModel;
    return Generate(geo);
  });
}

TARQ_API int GeoAPI_ExportFemModel(const char* path, int)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (geo.generated == nullptr)
      return kErrNoGeneratedModel;
    return SaveExchangeFile(*geo.generated, path);
  });
}

TARQ_API int GeoAPI_Load(const char* path)
{
  return GuardedExport([&]() -> int {
    if (path == nullptr)
      return kErrFileRead;
    std::ifstream in(path, std::ios::binary);
    if (!in)
      return kErrFileRead;
    GeoApi& geo = Geo();
    TGeoStream stream(geo.model);
    // Counted before Read, which adds to the model in place; afterwards the file's items could no
    // longer be told from those already there.
    const FileStart start(geo.model);
    if (!stream.Read(in))
      return kErrFileRead;
    AdoptFileContents(geo, start);
    // One empty surface per region, since the file may have changed their number. Loops already in
    // the regions count as given directly from now on and are not replaced by a later conversion.
    geo.surfaces.assign(geo.model.regions.size(), RegionSurface());
    return kOk;
  });
}

TARQ_API int MeshAPI_BuildAll(int flags)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (const int code = NoModelOfItsOwn(geo))
      return code;
    if (flags < 0 || flags > kMeshFlagsAll)
      return kErrUnknown;
    if (geo.model.regions.empty())
      return kErrNoRegion;
    // Stored and not just passed on, because GeoAPI_GenerateFem uses the same flags later when it
    // turns the mesh into a model again.
    geo.meshFlags = flags;
    return MeshAndGenerate(geo);
  });
}

namespace {

// The node (faces false) or face count of a meshed region.
int MeshCount(int region, int* count, bool faces)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (const int code = MeshedRegion(geo, region))
      return code;
    if (count == nullptr)
      return kErrUnknown;
    const TRegionMesh& mesh = geo.model.regions[region].mesh;
    *count = static_cast<int>(faces ? mesh.faces.size() : mesh.nodes.size());
    return kOk;
  });
}

} // namespace

TARQ_API int MeshAPI_GetNumCoord(int region, int* count)
{
  return MeshCount(region, count, false);
}

TARQ_API int MeshAPI_GetNumElement(int region, int* count)
{
  return MeshCount(region, count, true);
}

TARQ_API int MeshAPI_GetCoord(int region, int node, SMeshCoord* coord)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (const int code = MeshedRegion(geo, region))
      return code;
    const TRegionMesh& mesh = geo.model.regions[region].mesh;
    if (node < 0 || node >= static_cast<int>(mesh.nodes.size()))
      return kErrMeshNode;
    if (coord == nullptr)
      return kErrUnknown;
    coord->x = mesh.nodes[node].x;
    coord->y = mesh.nodes[node].y;
    // The mesh lies in the plane, so its nodes carry no z of their own. The number below is the
    // model-wide one, while the node argument counts within the region.
    coord->z = 0;
    coord->number = mesh.nodes[node].global;
    return kOk;
  });
}

TARQ_API int MeshAPI_GetConnection(int region, int face, SMeshConnection* connection, int global)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (const int code = MeshedRegion(geo, region))
      return code;
    const TRegionMesh& mesh = geo.model.regions[region].mesh;
    if (face < 0 || face >= static_cast<int>(mesh.faces.size()))
      return kErrMeshElement;
    if (connection == nullptr)
      return kErrUnknown;
    const TRegionMesh::Face& f = mesh.faces[face];
    // Only the first count entries are written; for a triangle in a structure with room for more
    // nodes, the others keep what the caller had there.
    for (int k = 0; k < f.count; ++k)
      connection->nodes[k] = global != 0 ? mesh.nodes[f.nodes[k]].global : f.nodes[k];
    connection->marker = f.marker;
    return kOk;
  });
}

TARQ_API int MeshAPI_GetBoundaryNumNode(int vertex1, int vertex2, int* count)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (!ValidVertex(geo, vertex1) || !ValidVertex(geo, vertex2))
      return kErrGeoEntityIndex;
    if (count == nullptr)
      return kErrUnknown;
    // A vertex joined to itself is no edge and would be answered with 1011; it counts as a
    // boundary of one node instead.
    if (vertex1 == vertex2) {
      *count = 1;
      return kOk;
    }
    std::vector<int> positions, globals;
    if (const int code = BoundaryNodes(geo, vertex1, vertex2, positions, globals))
      return code;
    *count = static_cast<int>(positions.size());
    return kOk;
  });
}

// Here count is an input: the length the caller obtained from MeshAPI_GetBoundaryNumNode. It has
// to equal the number of nodes exactly, so after a new build with 9 nodes instead of 5 the call is
// refused and nothing is written past the array.
TARQ_API int MeshAPI_GetBoundaryConnection(int vertex1, int vertex2, int* nodes, int* count, int global)
{
  return GuardedExport([&]() -> int {
    const GeoApi& geo = Geo();
    if (!ValidVertex(geo, vertex1) || !ValidVertex(geo, vertex2))
      return kErrGeoEntityIndex;
    if (nodes == nullptr || count == nullptr)
      return kErrUnknown;
    if (vertex1 == vertex2) {
      if (*count != 1)
        return kErrBoundaryNodeCount;
      nodes[0] = geo.model.vertices[vertex1].index;
      return kOk;
    }
    std::vector<int> positions, globals;
    if (const int code = BoundaryNodes(geo, vertex1, vertex2, positions, globals))
      return code;
    if (*count != static_cast<int>(positions.size()))
      return kErrBoundaryNodeCount;
    const std::vector<int>& out = global != 0 ? globals : positions;
    std::copy(out.begin(), out.end(), nodes);
    return kOk;
  });
}

// Stores the entry with the geometry and leaves a model already generated as it is; the attribute
// appears with the next build or GeoAPI_GenerateFem.
TARQ_API int GeoAPI_AddAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                 bool* flags, int table)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    TGeoAttributeEntry entry;
    if (const int code = MakeGeoAttribute(geo.model, entity, index, kind, sub, loadCase, values, flags, table,
                                          Count(geo.loadCases), Count(geo.tables), entry))
      return code;
    const int position = geo.model.GetAttributeTableIndex(entity, kind);
    // A kind whose table index is -1 has no list to go into: the call answers 0 and keeps nothing.
    // Any other index outside the tables is an error.
    if (position == -1)
      return kOk;
    GeoAttributeTableArray& tables = geo.model.GetAttributeTable(entity);
    if (position < 0 || position >= static_cast<int>(tables.size()))
      return kErrGeoAttribute;
    tables[position]->Add(std::move(entry));
    return kOk;
  });
}

TARQ_API int GeoAPI_SetAttribute(int entity, int index, int kind, int sub, int loadCase, double* values,
                                 bool* flags, long table)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    TGeoAttributeEntry entry;
    // A plain cast could turn a large number into a valid table: where long has 64 bits,
    // 4294967299 would be cut to 3. Outside the range of int it becomes -1 instead. Where long has
    // 32 bits the test holds for every value.
    const int tableIndex = table >= INT_MIN && table <= INT_MAX ? static_cast<int>(table) : -1;
    if (const int code = MakeGeoAttribute(geo.model, entity, index, kind, sub, loadCase, values, flags,
                                          tableIndex, Count(geo.loadCases), Count(geo.tables), entry))
      return code;
    // Answering 0 without a change would hide a lost edit: the attribute
    // must exist, as for the finite-element model's attributes.
    GeoAttributeTable* list = geo.model.FindAttributeList(entity, kind);
    // The new entry takes the place of the first that stands for the same attribute, values and
    // table included, rather than being merged with it. Its position in the list does not change.
    if (list != nullptr)
      for (TGeoAttributeEntry& existing : list->items)
        if (SameGeoAttribute(existing, entry)) {
          existing = std::move(entry);
          return kOk;
        }
    return kErrAttributeNotFound;
  });
}

// Kept for callers of the interface: they do nothing, and say so.
TARQ_API int GeoAPI_SetLink(int, int, int*, int)
{
  return kErrUnknown;
}

TARQ_API int GeoAPI_SetNameProperty(int, int, const char*, int)
{
  return kErrUnknown;
}

TARQ_API int MeshAPI_Smooth(int, double*)
{
  return kErrUnknown;
}

TARQ_API int MeshAPI_Init(int)
{
  return kErrUnknown;
}

TARQ_API int MeshAPI_Build(int)
{
  return kErrUnknown;
}

// ------------------------------------------------------ geometric problems

SectionRoadSettings& Tarq::SectionRoadSetup()
{
  // Made at the first call and kept to the end of the process; ClearGeo and ReleaseGeometricApi do
  // not touch it, so settings carry over from one geometric model to the next.
  static SectionRoadSettings settings;
  return settings;
}

const SteadySectionResults* Tarq::CurrentSectionResults()
{
  // Both sides must agree: the published model has to hold a steady field problem and the
  // geometric side has to be set to a TGeoNeumann. In all other cases the answer is null. The
  // pointer leads into the model's problem and ends with it.
  const TFemModel* model = ApiState::Instance().Model();
  const auto* field = model != nullptr ? dynamic_cast<const TFemSteadyField*>(model->GetProblem()) : nullptr;
  return field != nullptr && dynamic_cast<const TGeoNeumann*>(Geo().problem.get()) != nullptr
             ? &field->SectionResults()
             : nullptr;
}

TARQ_API int GeoAPI_SetProblem(int code, int)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (const int code = NoModelOfItsOwn(geo))
      return code;
    // The inner code of the test above is out of scope here, so this is the argument again. The
    // new problem is made before the old one is released, and an unknown code therefore leaves the
    // earlier problem set.
    std::unique_ptr<TGeoProblem> problem = MakeGeoProblem(code, geo);
    if (problem == nullptr)
      return kErrProblemType;
    geo.problem = std::move(problem);
    return kOk;
  });
}

TARQ_API int GeoAPI_SolveProblem(const char* path)
{
  return GuardedExport([&]() -> int {
    GeoApi& geo = Geo();
    if (const int code = NoModelOfItsOwn(geo))
      return code;
    if (geo.problem == nullptr)
      return kErrProblemNotInitialised;
    if (path == nullptr)
      return kErrNotSolved;
    // A problem that could not prepare the model is not run on it; one
    // that fails leaves no result file behind.
    TGeoProblem& problem = *geo.problem;
    const OutputFileWatch output(path);
    // The three steps depend on each other in this order, and the || stops at the first that
    // fails. Whichever it is, the output is discarded, so a result file that remains comes from a
    // run that finished.
    if (!problem.SetOutputPath(path) || !problem.Run() || !problem.Finish()) {
      output.Discard();
      return kErrNotSolved;
    }
    return kOk;
  });
}

TARQ_API int NeumannAPI_GetData(SSteadyData* data)
{
  return GuardedExport([&]() -> int {
    // The cast gives null both for another kind of problem and when none is set, so one test
    // covers the two.
    const auto* section = dynamic_cast<const TGeoNeumann*>(Geo().problem.get());
    if (section == nullptr || data == nullptr)
      return kErrUnknown;
    *data = section->GetData();
    return kOk;
  });
}
