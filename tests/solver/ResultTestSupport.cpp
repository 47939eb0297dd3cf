#include "ResultTestSupport.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "solver/core/FemCases.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/io/ResultManager.h"

using namespace Tarq;

namespace TarqTest {

bool RecordLayoutIntegrator::Prepare(TFemElement*, TFemProblem*)
{
  ++prepared;
  ++bound;
  return true;
}

bool RecordLayoutIntegrator::Release()
{
  --bound;
  return true;
}

bool RecordLayoutIntegrator::BuildResultRecord(TFemElement* element, int family, int,
                                               std::vector<unsigned char>& buffer)
{
  ++built;
  int kind, count, values, header;
  if (m_brick) {
    kind = family == 0 ? 6 : 7;
    count = 8;
    values = 6;
    header = 20;
  } else {
    kind = family == 0 ? 4 : 5;
    count = points ? points(element->index) : 4;
    values = family == 0 ? 8 : 6;
    header = 36;
  }
  const int size = header + 8 * count * values;
  buffer.assign(static_cast<size_t>(size), 0);
  const int32_t words[5] = {kind, size, count, values, element->GetNodeCount()};
  std::memcpy(buffer.data(), words, sizeof words);
  if (!m_brick) {
    const auto* property = dynamic_cast<const TPlateElasticProperty*>(element->GetProperty());
    const double thickness[2] = {property->membraneThickness, property->bendingThickness};
    std::memcpy(buffer.data() + 20, thickness, sizeof thickness);
  }
  return true;
}

bool BeamRecordIntegrator::BuildResultRecord(TFemElement* element, int family, int loadCase,
                                             std::vector<unsigned char>& buffer)
{
  BeamLoadSummary summary;
  std::vector<double> stations = {0.0, element->GetLength()};
  if (describe)
    describe(element->index, loadCase, summary, stations);
  summary.BuildRecord(family, stations, buffer);
  return true;
}

ResultModel::ResultModel()
{
  model.Initialize(true);
  problem.SetModel(&model);
  auto plate = std::make_unique<TPlateElasticProperty>();
  plate->analysis = kNormalAnalysis;
  plate->membraneThickness = 0.2;
  plate->bendingThickness = 0.25;
  model.plateProperties.push_back(std::move(plate));
  model.brickProperties.push_back(std::make_unique<TElasticProperty>());
}

ResultModel::~ResultModel() = default;

int ResultModel::AddNode(double x, double y, double z)
{
  model.nodes.push_back(std::make_unique<TFemNode>(x, y, z));
  const int index = static_cast<int>(model.nodes.size()) - 1;
  model.nodes.back()->index = index;
  return index;
}

int ResultModel::AddPlate(int n0, int n1, int n2, int n3)
{
  model.plates.push_back(std::make_unique<TFemPlate>());
  TFemPlate& plate = *model.plates.back();
  const int nodes[4] = {n0, n1, n2, n3};
  plate.SetNodes(nodes, 4);
  plate.propertyIndex = 0;
  plate.index = static_cast<int>(model.plates.size()) - 1;
  plate.integrator = &plateIntegrator;
  return plate.index;
}

int ResultModel::AddBrick(const std::vector<int>& nodes)
{
  model.bricks.push_back(std::make_unique<TFemBrick>());
  TFemBrick& brick = *model.bricks.back();
  brick.SetNodes(nodes.data(), static_cast<int>(nodes.size()));
  brick.propertyIndex = 0;
  brick.index = static_cast<int>(model.bricks.size()) - 1;
  brick.integrator = &brickIntegrator;
  return brick.index;
}

int ResultModel::AddBeam(int n0, int n1)
{
  model.beams.push_back(std::make_unique<TFemBeam>());
  TFemBeam& beam = *model.beams.back();
  const int nodes[2] = {n0, n1};
  beam.SetNodes(nodes, 2);
  beam.index = static_cast<int>(model.beams.size()) - 1;
  beam.integrator = &beamIntegrator;
  return beam.index;
}

void ResultModel::AddLoadCases(int count)
{
  for (int c = 0; c < count; ++c) {
    const int index = static_cast<int>(model.loadCases.size());
    model.loadCases.push_back(std::make_unique<TFemLoadCase>("Case " + std::to_string(index + 1), index));
  }
}

void ResultModel::Solve(const std::vector<int>& restrained)
{
  int free = 0, constrained = 0;
  for (auto& node : model.nodes) {
    node->dof->AddFreedoms(0x3F, nullptr);
    bool fixed = false;
    for (int r : restrained)
      fixed = fixed || r == node->index;
    node->dof->SetRestraint(fixed ? 0x3F : 0);
    node->dof->AllocateEquations(nullptr);
    node->dof->NumberEquations(nullptr, free, constrained);
  }
  for (auto& node : model.nodes)
    node->dof->ShiftConstrainedNumbers(free - 1);
  const int cases = static_cast<int>(model.loadCases.size());
  problem.solution.Resize(free, cases);
  problem.nodalForces.Resize(free - constrained, cases);
  for (auto& node : model.nodes) {
    const std::vector<int>& equations = node->dof->EquationNumbers();
    for (int f = 0; f < 6; ++f)
      for (int c = 0; c < cases; ++c) {
        const int e = equations[static_cast<size_t>(f)];
        if (e >= 0)
          problem.solution(e, c) = nodeValue ? nodeValue(node->index, f, c) : Value(node->index, f, c);
        problem.nodalForces(e >= 0 ? e : -e, c) = Force(node->index, f, c);
      }
  }
}

bool ResultModel::Write(const std::string& path, const std::function<void(TFemResultsManager&)>& fill,
                        int optionWord)
{
  TFemResultsManager manager(optionWord, &problem);
  int cases = 0;
  if (!manager.Open(path, false, cases) || !manager.CreateFile() || !manager.WriteInitialRecords())
    return false;
  if (fill)
    fill(manager);
  const bool written = manager.WriteResults();
  return manager.CloseResultFile() && written;
}

ScratchFolder::ScratchFolder()
{
  static std::atomic<int> counter{0};
  m_path = std::filesystem::temp_directory_path() /
           ("tarq-results-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder()
{
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int32_t IntAt(const std::vector<unsigned char>& bytes, size_t position)
{
  // Little-endian, byte by byte, as the file format states it.
  uint32_t u = 0;
  for (int k = 3; k >= 0; --k)
    u = (u << 8) | bytes.at(position + static_cast<size_t>(k));
  return static_cast<int32_t>(u);
}

double DoubleAt(const std::vector<unsigned char>& bytes, size_t position)
{
  uint64_t u = 0;
  for (int k = 7; k >= 0; --k)
    u = (u << 8) | bytes.at(position + static_cast<size_t>(k));
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

void PutInt(std::vector<unsigned char>& bytes, size_t position, int32_t value)
{
  const auto u = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k)
    bytes.at(position + static_cast<size_t>(k)) = static_cast<unsigned char>(u >> (8 * k));
}

} // namespace TarqTest
