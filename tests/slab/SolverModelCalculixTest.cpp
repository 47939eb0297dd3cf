// The slab's solution against CalculiX on the same mesh: the model the slab
// built is read back through the solver's exports and written as a ccx deck
// (S4 shells, one SPRING1 in z per node of k × its tributary area, x, y and
// the drilling rotation held), loaded with the same pressures and forces.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "SlabAnalysisFixture.h"
#include "support/ScratchFolder.h"

namespace {

using namespace SlabTest;

struct TCase {
  const char* name;
  int loadCase;
  double x, y; // where DZ is compared
};

class SlabAgainstCalculix : public SlabAnalysis {
protected:
  // 10 × 10 m on a mud slab (k 1e7), C25/30, t 0.05 (plate 0.07375 m);
  // dead and live load 5 kPa on a 4 × 4 grid, one rack bay with 20 kN legs
  // at (±2, ±2), a 10 kN wheel on a 0.2 × 0.2 m tyre at the centre.
  void BuildAndSolve(int automatic, double mesh)
  {
    m_model->Area.SetSize(10, 10);
    m_model->Area.MudSlabActive = 1;
    ChooseConcrete("C25/30");
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    AddRack(-2, -2, 4.0, 1, 1, 20000);
    AddWheel(0, 0, 10000);
    m_model->SetMeshSize(automatic, mesh);
    Solve();
  }
  // Single cases are read back from the result file.
  TResultFilesRoad m_files;

  // Writes the deck, runs ccx and answers DZ (m) per case at its point.
  std::vector<double> RunCalculix(const std::vector<TCase>& cases)
  {
    int nodes = 0, plates = 0;
    ModelAPI_NumElement(kNodeEntity, &nodes);
    ModelAPI_NumElement(kPlateEntity, &plates);
    std::vector<std::array<double, 3>> xyz(nodes);
    std::vector<std::array<int, 4>> corners(plates);
    for (int n = 0; n < nodes; ++n)
      ModelAPI_NodeCoord(n, xyz[n].data());
    double section[20] = {}, material[128] = {};
    ModelAPI_PlateProperty(0, section, material);

    // Numbers with an exponent: ccx takes a bare integer on a spring's
    // stiffness line for a missing value.
    std::ostringstream deck;
    deck << std::scientific;
    deck.precision(12);
    deck << "*NODE, NSET=NALL\n";
    for (int n = 0; n < nodes; ++n)
      deck << n + 1 << ", " << xyz[n][0] << ", " << xyz[n][1] << ", " << xyz[n][2] << "\n";
    deck << "*ELEMENT, TYPE=S4, ELSET=PLATES\n";
    std::vector<double> tributary(nodes, 0.0);
    std::vector<double> soil(nodes, 0.0);
    for (int p = 0; p < plates; ++p) {
      int count = 0, c[27] = {};
      ModelAPI_ElemConnection(kPlateEntity, p, &count, c);
      std::copy(c, c + 4, corners[p].begin());
      deck << p + 1;
      for (int i = 0; i < 4; ++i)
        deck << ", " << c[i] + 1;
      deck << "\n";
      const double area = std::fabs((xyz[c[2]][0] - xyz[c[0]][0]) * (xyz[c[2]][1] - xyz[c[0]][1]));
      double values[12] = {};
      bool flags[12] = {};
      int table = 0;
      ModelAPI_Attribute(kPlateEntity, p, kFaceSupport, 0, 0, values, flags, &table);
      for (int i = 0; i < 4; ++i)
        soil[c[i]] += values[0] * area / 4;
    }
    // One spring element and one spring property per node.
    for (int n = 0; n < nodes; ++n) {
      deck << "*ELEMENT, TYPE=SPRING1, ELSET=K" << n + 1 << "\n" << plates + n + 1 << ", " << n + 1 << "\n";
      deck << "*SPRING, ELSET=K" << n + 1 << "\n3\n" << soil[n] << "\n";
    }
    deck << "*MATERIAL, NAME=CONCRETE\n*ELASTIC\n" << material[0] << ", " << material[1] << "\n";
    deck << "*SHELL SECTION, ELSET=PLATES, MATERIAL=CONCRETE\n" << section[1] << "\n";
    deck << "*BOUNDARY\nNALL, 1, 2\nNALL, 6, 6\n";
    // A node in the middle of a larger plate's side follows that side: its
    // deflection and turns the mean of the side's ends (the straight side
    // of ccx's own shell).
    int ties = 0;
    ModelAPI_NumTie(&ties);
    if (ties > 0)
      deck << "*EQUATION\n";
    for (int t = 0; t < ties; ++t) {
      int tie[3] = {};
      ModelAPI_Tie(t, tie);
      for (int dof : {3, 4, 5})
        deck << "3\n"
             << tie[0] + 1 << ", " << dof << ", 1.0, " << tie[1] + 1 << ", " << dof << ", -0.5, "
             << tie[2] + 1 << ", " << dof << ", -0.5\n";
    }
    deck << "*NSET, NSET=NOUT\n";
    std::vector<int> probes;
    for (const TCase& c : cases) {
      probes.push_back(NodeAt(c.x, c.y));
      deck << probes.back() + 1 << "\n";
    }
    for (const TCase& c : cases) {
      deck << "*STEP\n*STATIC\n";
      // Pressures: ccx pushes a shell along its normal (+z here), as the
      // slab's pressure values do.
      deck << "*DLOAD, OP=NEW\n";
      for (int p = 0; p < plates; ++p) {
        double values[12] = {};
        bool flags[12] = {};
        int table = 0;
        if (ModelAPI_Attribute(kPlateEntity, p, kFacePressure, 0, c.loadCase, values, flags, &table) == 0 &&
            values[1] != 0)
          deck << p + 1 << ", P, " << values[1] << "\n";
      }
      // Point forces on a plate go to its corners by the bilinear shape
      // functions at the point.
      std::map<int, double> forces;
      for (int p = 0; p < plates; ++p) {
        double values[12] = {};
        bool flags[12] = {};
        int table = 0;
        if (ModelAPI_Attribute(kPlateEntity, p, kPointForce, 0, c.loadCase, values, flags, &table) != 0)
          continue;
        const double xi = values[4], eta = values[5];
        const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
          forces[corners[p][i]] += values[3] * (1 + signs[i][0] * xi) * (1 + signs[i][1] * eta) / 4;
      }
      deck << "*CLOAD, OP=NEW\n";
      for (const auto& [node, force] : forces)
        deck << node + 1 << ", 3, " << force << "\n";
      deck << "*NODE PRINT, NSET=NOUT\nU\n*END STEP\n";
    }
    {
      std::ofstream out(m_folder.Path() + "/slab.inp");
      out << deck.str();
    }
    const std::string command = "cd '" + m_folder.Path() + "' && ccx -i slab > ccx.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << "ccx (package calculix-ccx) did not run; see " << m_folder.Path() << "/ccx.log";

    // The .dat file: per step, a "displacements" header, then one line per
    // node of NOUT: number, ux, uy, uz.
    std::ifstream dat(m_folder.Path() + "/slab.dat");
    std::vector<std::map<int, double>> steps;
    std::string line;
    while (std::getline(dat, line)) {
      if (line.find("displacements") != std::string::npos) {
        steps.emplace_back();
        continue;
      }
      std::istringstream fields(line);
      int node = 0;
      double u[3];
      if (!steps.empty() && fields >> node >> u[0] >> u[1] >> u[2])
        steps.back()[node] = u[2];
    }
    EXPECT_EQ(steps.size(), cases.size());
    std::vector<double> result(cases.size(), NAN);
    for (size_t i = 0; i < cases.size() && i < steps.size(); ++i)
      if (steps[i].count(probes[i] + 1))
        result[i] = steps[i][probes[i] + 1];
    return result;
  }

  TestSupport::ScratchFolder m_folder;
};

// Cases: 0 dead load, 1-16 cells (cell 6 read under the leg, which stands
// in it), 17 the rack bay, 18 the wheel. The references are CalculiX
// 2.20's values for these meshes, which follow the leg and the tyre where
// they stand; the deck must reproduce them to 1 % before the slab is
// compared with it.
TEST_F(SlabAgainstCalculix, QuarterMetreMesh)
{
  BuildAndSolve(0, 0.25);
  ASSERT_EQ(TOrvnGrid::GetElementSize(), 0.25);
  const std::vector<TCase> cases = {
      {"uniform", 0, 0, 0}, {"cell 6", 6, -2, -2}, {"rack leg", 17, -2, -2}, {"wheel", 18, 0, 0}};
  const double reference[] = {-0.500e-3, -0.3182e-3, -0.7246e-3, -0.3625e-3};
  const double tolerance[] = {0.02, 0.02, 0.06, 0.06};
  const std::vector<double> ccx = RunCalculix(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(ccx[i], reference[i], 0.01 * std::fabs(reference[i]));
    const double dz = Dz(NodeAt(cases[i].x, cases[i].y), cases[i].loadCase);
    EXPECT_NEAR(dz, ccx[i], tolerance[i] * std::fabs(ccx[i]));
  }
}

TEST_F(SlabAgainstCalculix, EighthMetreMesh)
{
  BuildAndSolve(0, 0.125);
  ASSERT_EQ(TOrvnGrid::GetElementSize(), 0.125);
  const std::vector<TCase> cases = {{"rack leg", 17, -2, -2}, {"wheel", 18, 0, 0}};
  const double reference[] = {-0.7425e-3, -0.3714e-3};
  const std::vector<double> ccx = RunCalculix(cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(ccx[i], reference[i], 0.01 * std::fabs(reference[i]));
    const double dz = Dz(NodeAt(cases[i].x, cases[i].y), cases[i].loadCase);
    EXPECT_NEAR(dz, ccx[i], 0.03 * std::fabs(ccx[i]));
  }
}

} // namespace
