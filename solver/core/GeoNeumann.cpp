// The section problem: torsion and shear constants of a plane outline.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "solver/core/ApiErrors.h"
#include "solver/core/FieldProblems.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoProblems.h"
#include "solver/core/SectionRoad.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeFactory.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/mesher/GeoMesher.h"

namespace Tarq {

namespace {

constexpr char kSectionResultFile[] = "~tmpNeumann.shr";

bool ValidVertex(const GeoApi& geo, int vertex)
{
  return vertex >= 0 && vertex < static_cast<int>(geo.model.vertices.size());
}

// Area, centroid and principal frame from the regions' closed loops; every
// vertex moves into that frame and takes the spacing of the wanted
// triangle count. False when the loops enclose no positive, finite area.
bool PrepareSection(GeoApi& geo, SectionValues& values)
{
  std::vector<SectionContour> contours;
  for (const TGeoRegion& region : geo.model.regions)
    for (const TGeoLoop& loop : region.loops) {
      if (!loop.closed)
        continue;
      SectionContour contour;
      for (int v : loop.vertices) {
        if (!ValidVertex(geo, v))
          return false;
        contour.emplace_back(geo.model.vertices[v].x, geo.model.vertices[v].y);
      }
      contours.push_back(std::move(contour));
    }
  if (!ComputeSectionFromContours(contours, values, true, true) || !std::isfinite(values.area) ||
      values.area <= 0.0 || !std::isfinite(values.xg) || !std::isfinite(values.yg))
    return false;
  const double spacing = std::sqrt(values.area / SectionRoadSetup().triangles * 4.0 / std::sqrt(3.0));
  // Every vertex, inner ones and those of open lines too, so that the
  // whole description moves as one.
  const double c = std::cos(values.angle), s = std::sin(values.angle);
  for (TGeoVertex& v : geo.model.vertices) {
    const double x = v.x - values.xg, y = v.y - values.yg;
    v.x = x * c + y * s;
    v.y = y * c - x * s;
    v.z = 0.0;
    v.meshSpace = spacing;
  }
  return true;
}

// The warping function is fixed up to a constant: node 0 holds it at 0.
bool HoldFirstNode(TFemModel& fem)
{
  constexpr int kNodeTemperatureKind = 6;
  CreatedAttribute held = CreateAttribute(kNodeEntity, 0, kNodeTemperatureKind);
  const int row = KindCodeRow(kNodeEntity, kNodeTemperatureKind);
  const AttributeClassInfo* info = row >= 0 ? AttributeClassOfRow(row) : nullptr;
  const int position = info != nullptr ? info->tableIndex : -1;
  AttributeTableArray& tables = fem.GetAttributeTables(kNodeEntity);
  if (held.attribute == nullptr || !held.owned || position < 0 || position >= static_cast<int>(tables.size()))
    return false;
  const double fixedZero[3] = {TFemNodeTemp::kFixedTemperature, 0.0, -1.0};
  held.attribute->SetValues(0, 0, fixedZero, nullptr, -1);
  tables[position]->Add(std::move(held.owned));
  return true;
}

} // namespace

// The solve moves the outline into its principal frame, gives it its own
// spacing, property and three cases; the caller's description must read
// back as given and solve again the same way.
struct TGeoNeumann::CallerModel {
  TGeoModelLists lists;
  std::vector<RegionSurface> surfaces;
  std::vector<std::unique_ptr<TFemProperty>> femProperties;
  std::vector<std::unique_ptr<TFemLoadCase>> loadCases;
};

TGeoNeumann::TGeoNeumann(GeoApi* model) : TGeoProblem(model) {}

TGeoNeumann::~TGeoNeumann()
{
  RestoreCallerModel();
}

void TGeoNeumann::KeepCallerModel()
{
  GeoApi& geo = *m_model;
  m_caller = std::make_unique<CallerModel>();
  m_caller->lists = geo.model;
  m_caller->surfaces = geo.surfaces;
  m_caller->femProperties = std::move(geo.femProperties);
  m_caller->loadCases = std::move(geo.loadCases);
  geo.femProperties.clear();
  geo.loadCases.clear();
}

void TGeoNeumann::RestoreCallerModel()
{
  if (m_caller == nullptr || m_model == nullptr)
    return;
  GeoApi& geo = *m_model;
  // Assigning the lists keeps the model's attribute tables and rebinds
  // its regions.
  static_cast<TGeoModelLists&>(geo.model) = std::move(m_caller->lists);
  for (TGeoRegion& region : geo.model.regions)
    region.model = &geo.model;
  geo.surfaces = std::move(m_caller->surfaces);
  geo.femProperties = std::move(m_caller->femProperties);
  geo.loadCases = std::move(m_caller->loadCases);
  m_caller.reset();
}

bool TGeoNeumann::SetOutputPath(const char* path)
{
  // The result file goes beside the given path, so that a caller can keep
  // it in a folder of its own.
  const std::string given = path ? path : "";
  const size_t slash = given.rfind('/');
  m_resultPath = slash == std::string::npos ? std::string(kSectionResultFile)
                                            : given.substr(0, slash + 1) + kSectionResultFile;
  return true;
}

bool TGeoNeumann::Run()
{
  if (m_resultPath.empty())
    m_resultPath = kSectionResultFile;
  // A file of an earlier run must never pass for this one's, even when
  // this solve fails; removing a link of that name removes the link only.
  std::remove(m_resultPath.c_str());
  m_prepared = false;
  RestoreCallerModel();
  GeoApi& geo = *m_model;
  KeepCallerModel();
  // Surface loops become region loops before the outline moves.
  SurfacesToLoops(geo);
  SectionValues values;
  if (geo.model.regions.empty() || !PrepareSection(geo, values)) {
    RestoreCallerModel();
    return false;
  }
  // The three cases of the analysis, alone, and a unit conducting material.
  for (const char* name : {"Torsion", "ShearX", "ShearY"})
    geo.loadCases.push_back(
        std::make_unique<TFemLoadCase>(std::string(name), static_cast<int>(geo.loadCases.size())));
  geo.model.properties.emplace_back();
  const int property = static_cast<int>(geo.model.properties.size()) - 1;
  geo.model.properties.back().ids[0] = property;
  auto material = std::make_unique<TPlateElasticProperty>();
  material->conductivity = 1.0;
  material->membraneThickness = 1.0;
  material->poisson = SectionRoadSetup().poisson;
  geo.femProperties.resize(geo.model.properties.size());
  geo.femProperties[property] = std::move(material);
  for (TGeoRegion& region : geo.model.regions)
    region.SetProperty(property);
  m_pending = values;
  m_prepared = true;
  return true;
}

bool TGeoNeumann::Finish()
{
  if (!m_prepared)
    return false;
  m_prepared = false;
  struct Restore {
    TGeoNeumann& self;
    ~Restore() { self.RestoreCallerModel(); }
  } restore{*this};
  GeoApi& geo = *m_model;
  geo.meshFlags = kMeshRefine | kMeshQuadraticTriangles;
  m_times = StepTimes();
  double seconds[2] = {};
  if (MeshAndGenerate(geo, seconds) != kOk || geo.generated == nullptr)
    return false;
  m_times.meshing = seconds[0];
  m_times.generation = seconds[1];
  TFemModel& fem = *geo.generated;
  if (fem.GetElementCount(kPlateFamily) == 0 || !HoldFirstNode(fem))
    return false;

  auto problem = std::make_unique<TFemSteadyField>();
  TFemSteadyField* field = problem.get();
  field->SetSectionMode(true, SectionRoadSetup().poisson);
  fem.SetProblem(std::move(problem), true);
  field->SetResultMask(0xffff);
  field->InitTimeScheme();
  const auto solveStart = std::chrono::steady_clock::now();
  const bool solved = field->SetOutputPath(m_resultPath, false) && field->BuildProblem() && field->Solve();
  m_times.results = field->ResultSeconds();
  m_times.solve =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - solveStart).count() - m_times.results;
  if (!solved)
    return false;
  const SteadySectionResults& r = field->SectionResults();
  m_values = m_pending;
  m_values.i11 = r.ixx;
  m_values.i22 = r.iyy;
  m_values.j = r.j;
  m_xc = r.xc;
  m_yc = r.yc;
  m_const = r.constant;
  m_iwarp = r.iwarp;
  return true;
}

SSteadyData TGeoNeumann::GetData() const
{
  SSteadyData data;
  data.Area = m_values.area;
  data.I11 = m_values.i11;
  data.I22 = m_values.i22;
  data.J = m_values.j;
  data.Xg = m_values.xg;
  data.Yg = m_values.yg;
  data.Angle = m_values.angle;
  data.Xc = m_xc;
  data.Yc = m_yc;
  data.Const = m_const;
  data.Iwarp = m_iwarp;
  return data;
}

} // namespace Tarq
