#include "solver/core/GeoAdaptiveSpace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "solver/core/ApiErrors.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/FemModel.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/StressErrorIndicator.h"
#include "solver/core/Trace.h"
#include "solver/elements/FemEntities.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

namespace {

constexpr int kMaxSolutions = 10;

// An inspection file of an iteration in a subfolder of the diagnostic
// folder; not open when diagnostics are off or the subfolder is missing,
// and told when it cannot be made or written whole.
bool OpenInspectionFile(TDiagnosticFile& out, const char* folder, const char* pattern, int iteration)
{
  char name[64];
  std::snprintf(name, sizeof name, pattern, iteration);
  return out.OpenInspection(DiagnosticFolder(), folder, name);
}

// (x, y) in the triangle a b c, with its barycentric weights.
bool Barycentric(const TAdaptedSpacing::Mesh& m, const std::array<int, 3>& t, double x, double y, double w[3])
{
  const double x0 = m.x[t[0]], y0 = m.y[t[0]];
  const double x1 = m.x[t[1]] - x0, y1 = m.y[t[1]] - y0;
  const double x2 = m.x[t[2]] - x0, y2 = m.y[t[2]] - y0;
  const double det = x1 * y2 - x2 * y1;
  if (det == 0)
    return false;
  const double px = x - x0, py = y - y0;
  w[1] = (px * y2 - x2 * py) / det;
  w[2] = (x1 * py - px * y1) / det;
  w[0] = 1 - w[1] - w[2];
  // Points on a side belong to both faces; round-off must not lose them.
  constexpr double kOn = -1e-9;
  return w[0] >= kOn && w[1] >= kOn && w[2] >= kOn;
}

// The grid cell along an axis (0 x, 1 y) of a coordinate, clamped.
int CellOf(const TAdaptedSpacing::Mesh& m, double value, int axis)
{
  const int count = axis == 0 ? m.cellsX : m.cellsY;
  const double lo = m.box[axis], hi = m.box[axis + 2];
  const double f = hi > lo ? (value - lo) / (hi - lo) : 0;
  return std::clamp(static_cast<int>(f * count), 0, count - 1);
}

} // namespace

void TAdaptedSpacing::Add(Mesh mesh)
{
  if (mesh.x.empty())
    return;
  mesh.box[0] = *std::min_element(mesh.x.begin(), mesh.x.end());
  mesh.box[1] = *std::min_element(mesh.y.begin(), mesh.y.end());
  mesh.box[2] = *std::max_element(mesh.x.begin(), mesh.x.end());
  mesh.box[3] = *std::max_element(mesh.y.begin(), mesh.y.end());
  const double width = mesh.box[2] - mesh.box[0], height = mesh.box[3] - mesh.box[1];
  const double side =
      std::sqrt(std::max(width * height, 1e-300) / std::max<size_t>(mesh.triangles.size(), 1));
  mesh.cellsX = std::clamp(static_cast<int>(width / side) + 1, 1, 1024);
  mesh.cellsY = std::clamp(static_cast<int>(height / side) + 1, 1, 1024);
  mesh.cells.assign(static_cast<size_t>(mesh.cellsX) * mesh.cellsY, {});
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k : mesh.triangles[t]) {
      lo[0] = std::min(lo[0], mesh.x[k]);
      hi[0] = std::max(hi[0], mesh.x[k]);
      lo[1] = std::min(lo[1], mesh.y[k]);
      hi[1] = std::max(hi[1], mesh.y[k]);
    }
    const int i0 = CellOf(mesh, lo[0], 0), i1 = CellOf(mesh, hi[0], 0);
    const int j0 = CellOf(mesh, lo[1], 1), j1 = CellOf(mesh, hi[1], 1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        mesh.cells[static_cast<size_t>(j) * mesh.cellsX + i].push_back(static_cast<int>(t));
  }
  for (double h : mesh.spacing)
    if (h > 0 && std::isfinite(h) && (m_smallest == 0 || h < m_smallest))
      m_smallest = h;
  m_meshes.push_back(std::move(mesh));
}

double TAdaptedSpacing::SpacingAt(double x, double y) const
{
  for (const Mesh& m : m_meshes) {
    const double slack = 1e-9 * std::max(m.box[2] - m.box[0], m.box[3] - m.box[1]);
    if (x < m.box[0] - slack || x > m.box[2] + slack || y < m.box[1] - slack || y > m.box[3] + slack)
      continue;
    double w[3];
    const int i = CellOf(m, x, 0), j = CellOf(m, y, 1);
    for (int index : m.cells[static_cast<size_t>(j) * m.cellsX + i])
      if (const std::array<int, 3>& t = m.triangles[static_cast<size_t>(index)]; Barycentric(m, t, x, y, w))
        return w[0] * m.spacing[t[0]] + w[1] * m.spacing[t[1]] + w[2] * m.spacing[t[2]];
  }
  return 0;
}

std::vector<TBoundaryPoint> TAdaptedSpacing::Samples() const
{
  std::vector<TBoundaryPoint> samples;
  for (const Mesh& m : m_meshes)
    for (std::size_t i = 0; i < m.spacing.size() && i < m.x.size() && i < m.y.size(); ++i)
      if (m.spacing[i] > 0 && std::isfinite(m.spacing[i]))
        samples.push_back({m.x[i], m.y[i], m.spacing[i], 0.0});
  return samples;
}

bool TGeoAdaptiveSpacePbm::SetOutputPath(const char* path)
{
  m_path = path != nullptr ? path : "";
  return true;
}

double TGeoAdaptiveSpacePbm::SpacingFactor(double error, double admissible)
{
  return admissible < error ? admissible / error : 1.0;
}

bool TGeoAdaptiveSpacePbm::Finish()
{
  if (m_model == nullptr || m_model->model.regions.empty())
    return false;
  GeoApi& geo = *m_model;
  SurfacesToLoops(geo);
  m_solutions = 0;
  m_field = TAdaptedSpacing();
  for (m_iteration = 0; m_iteration < kMaxSolutions; ++m_iteration) {
    PrintOut("\r\n");
    PrintOut("\r\n Iter.: %3d\r\n", m_iteration + 1);
    DropGenerated(geo);
    // Refinement carries the spacing inside the regions; the caller's
    // flags stay as they were for its own meshes.
    if (BuildMesh(geo.model, geo.meshFlags | kMeshRefine, m_field.Empty() ? nullptr : &m_field) != 0)
      return false;
    if (geo.meshFlags & kMeshQuadSmooth)
      SplitToQuadrilaterals(geo.model, true);
    else if (geo.meshFlags & kMeshQuadSplit)
      SplitToQuadrilaterals(geo.model, false);
    if (Generate(geo) != kOk || geo.generated == nullptr || geo.generated->GetElementCount(kPlateFamily) == 0)
      return false;
    TFemModel& fem = *geo.generated;
    WriteModelFile(fem);

    auto owned = std::make_unique<TStaticProblem>();
    TStaticProblem& problem = *owned;
    fem.SetProblem(std::move(owned), true);
    problem.InitTimeScheme();
    if (!problem.SetOutputPath(m_path, false) || !problem.BuildProblem() || !problem.Solve())
      return false;
    ++m_solutions;

    // The bound is a twentieth of the mean.
    TStressErrors measured;
    if (problem.GetSolutionMatrix() == nullptr ||
        !ComputeStressErrors(fem, problem, *problem.GetSolutionMatrix(), 0.05, measured))
      return false;
    if (!measured.AnyPlateAbove(fem))
      break;
    Adapt(fem, measured.errors, measured.admissible);
  }
  return true;
}

namespace {

// A region mesh's nodes and faces (quadrilaterals as two triangles), its
// spacings left to the caller.
TAdaptedSpacing::Mesh OutlineOf(const TRegionMesh& mesh)
{
  TAdaptedSpacing::Mesh outline;
  for (const TRegionMesh::Node& node : mesh.nodes) {
    outline.x.push_back(node.x);
    outline.y.push_back(node.y);
  }
  for (const TRegionMesh::Face& face : mesh.faces) {
    outline.triangles.push_back({face.nodes[0], face.nodes[1], face.nodes[2]});
    if (face.count == 4)
      outline.triangles.push_back({face.nodes[0], face.nodes[2], face.nodes[3]});
  }
  return outline;
}

} // namespace

TAdaptedSpacing MeshSpacings(const TGeoModel& model)
{
  TAdaptedSpacing field;
  for (const TGeoRegion& region : model.regions) {
    TAdaptedSpacing::Mesh outline = OutlineOf(region.mesh);
    for (const TRegionMesh::Node& node : region.mesh.nodes)
      outline.spacing.push_back(node.spacing);
    field.Add(std::move(outline));
  }
  return field;
}

TSpacingAdaptation AdaptSpacing(TGeoModel& model, const TFemModel& fem, const std::vector<double>& errors,
                                const std::function<double(double)>& factorOf,
                                const std::function<double(double, double)>& finestAt)
{
  const int beams = fem.GetElementCount(kBeamFamily);
  const size_t nodes = fem.nodes.size();
  // By the model's node and plate numbers, so that several regions fill
  // one list each.
  TSpacingAdaptation result;
  result.oldSpacing.assign(nodes, 0.0);
  result.newSpacing.assign(nodes, 0.0);
  std::vector<bool> seen(nodes, false);
  size_t plate = static_cast<size_t>(beams);
  for (TGeoRegion& region : model.regions) {
    TRegionMesh& mesh = region.mesh;
    const size_t n = mesh.nodes.size();
    std::vector<double> sum(n, 0.0);
    std::vector<int> faces(n, 0);
    TAdaptedSpacing::Mesh adapted = OutlineOf(mesh);
    for (const TRegionMesh::Face& face : mesh.faces) {
      const double e = plate < errors.size() ? errors[plate] : 0.0;
      ++plate;
      result.plateErrors.push_back(e);
      const double factor = factorOf(e);
      for (int k = 0; k < face.count; ++k) {
        const int c = face.nodes[k];
        sum[static_cast<size_t>(c)] += factor * mesh.nodes[static_cast<size_t>(c)].spacing;
        ++faces[static_cast<size_t>(c)];
      }
    }
    for (size_t k = 0; k < n; ++k) {
      TRegionMesh::Node& node = mesh.nodes[k];
      double h = faces[k] > 0 ? sum[k] / faces[k] : node.spacing;
      // The floor stops refinement; it never coarsens a node.
      if (finestAt)
        h = std::max(h, std::min(node.spacing, finestAt(node.x, node.y)));
      if (node.spacing > 0 && h > 0)
        result.finestRatio = std::min(result.finestRatio, h / node.spacing);
      adapted.spacing.push_back(h);
      if (node.global >= 0 && static_cast<size_t>(node.global) < nodes &&
          !seen[static_cast<size_t>(node.global)]) {
        seen[static_cast<size_t>(node.global)] = true;
        result.oldSpacing[static_cast<size_t>(node.global)] = node.spacing;
        result.newSpacing[static_cast<size_t>(node.global)] = h;
      }
      node.spacing = h;
    }
    result.field.Add(std::move(adapted));
  }
  return result;
}

namespace {

// Nodes the generation added (midside nodes) carry no spacing of their own
// and are written as 0.
void WriteNodeSpacings(std::ostream& out, const std::vector<double>& values)
{
  out << "TITLE Space function\n";
  for (size_t k = 0; k < values.size(); ++k)
    out << k + 1 << ' ' << values[k] << '\n';
}

} // namespace

void WriteSpacingContours(const TSpacingAdaptation& adaptation, int number)
{
  TDiagnosticFile out;
  if (OpenInspectionFile(out, "Out", "NodalSpaceContour-%d.txt", number))
    WriteNodeSpacings(out, adaptation.newSpacing);
  if (OpenInspectionFile(out, "Out", "ErrorContour-%d.txt", number)) {
    out << "TITLE Error function\n";
    const std::vector<double>& e = adaptation.plateErrors;
    for (size_t p = 0; p < e.size(); ++p)
      out << p + 1 << ' ' << e[p] << ' ' << e[p] << ' ' << e[p] << '\n';
  }
}

void TGeoAdaptiveSpacePbm::Adapt(const TFemModel& fem, const std::vector<double>& errors, double admissible)
{
  TSpacingAdaptation adaptation = AdaptSpacing(
      m_model->model, fem, errors, [admissible](double e) { return SpacingFactor(e, admissible); });
  if (TDiagnosticFile out; OpenInspectionFile(out, "Sol", "NodalSpace-%d.txt", m_iteration))
    WriteNodeSpacings(out, adaptation.oldSpacing);
  WriteSpacingContours(adaptation, m_iteration);
  m_field = std::move(adaptation.field);
}

void TGeoAdaptiveSpacePbm::WriteModelFile(TFemModel& fem) const
{
  if (TDiagnosticFile out; OpenInspectionFile(out, "Out", "FileOut%d.txt", m_iteration))
    fem.Write(out, nullptr);
}

std::unique_ptr<TGeoProblem> NewAdaptiveSpacingProblem(GeoApi& model)
{
  return std::make_unique<TGeoAdaptiveSpacePbm>(&model);
}

} // namespace Tarq
