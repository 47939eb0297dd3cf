// The envelopes formed a block of load cases at a time against the ones
// read from the whole result file at the end: a real project solved by the
// solver library, its results written again in files of one block each,
// every block read through the filter as the solve hands it over. Whatever
// the blocks, every envelope holds the same bits.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "SlabAnalysisFixture.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "slab/Results.h"
#include "slab/SolverFailure.h"
#include "slab/SolverModel.h"
#include "slab/TempFolder.h"
#include "support/ScratchFolder.h"

namespace {

using namespace SlabTest;

// What the library's block function works on: the envelopes, the filter
// that reads the block, the blocks seen, and how many it takes before it
// stops the solve.
struct SBlockFormer {
  TOrvnEnvelopeBlocks* blocks = nullptr;
  TFilterTarq* filter = nullptr;
  std::vector<std::pair<int, int>> seen;
  size_t stopAfter = SIZE_MAX;
};
SBlockFormer g_former;

int FormBlock(int first, int count)
{
  g_former.seen.emplace_back(first, count);
  if (g_former.seen.size() > g_former.stopAfter)
    return 1;
  g_former.filter->SetResultBlock(first, count);
  return g_former.blocks->AddCases(first, count) ? 0 : 1;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

template <class T>
void ExpectSameBits(const std::vector<T>& expected, const std::vector<T>& actual, const char* what,
                    bool filled = true)
{
  ASSERT_EQ(expected.size(), actual.size()) << what;
  ASSERT_EQ(expected.empty(), !filled) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    if (std::memcmp(&expected[i], &actual[i], sizeof(T)) != 0) {
      ADD_FAILURE() << what << " differs first at " << i;
      return;
    }
}

void ExpectSamePiers(const TOrvnPierResults& expected, const TOrvnPierResults& actual)
{
  for (size_t e = 0; e < expected.Envelopes.size(); ++e)
    ExpectSameBits(expected.Envelopes[e], actual.Envelopes[e], "pier envelope");
}

class EnvelopeBlocks : public SlabAnalysis {
protected:
  // The default project with a rack, a wheel and the live load on every
  // cell: 4 × 4 cells, 2 × 3 bays and a wheel, 24 cases.
  void SolveProject(int alternate, int smooth)
  {
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    m_model->AlternateLoads = alternate;
    m_model->SmoothMoments = smooth;
    AddRack(-2, -2, 1.0, 2, 3, 20000);
    AddWheel(0.3, 0.6, 10000);
    m_model->SetMeshSize(0, 0.25);
    Solve();
    ASSERT_EQ(ModelAPI_NumLoadCase(&m_cases), 0);
  }

  // The solved model's results written again, a file per block of the
  // plan, then the first `read` blocks (every block without it) read block
  // by block into the envelopes.
  void FormInBlocks(const std::vector<int>& plan, TOrvnEnvelopeBlocks& blocks, size_t read = SIZE_MAX)
  {
    std::vector<std::string> paths;
    std::vector<const char*> names;
    for (size_t b = 0; b < plan.size(); ++b)
      paths.push_back(m_folder / ("block-" + std::to_string(b) + ".lsr"));
    for (const std::string& path : paths)
      names.push_back(path.c_str());
    m_model->Analysis.Filter->CloseResults();
    ASSERT_EQ(ModelAPI_SolveProblemInFiles(int(plan.size()), names.data(), plan.data()), 0);
    int first = 0;
    for (size_t b = 0; b < std::min(read, plan.size()); ++b) {
      int cases = 0;
      ModelAPI_CloseResultFile();
      ASSERT_EQ(ModelAPI_SetResultCases(first, plan[b]), 0);
      ASSERT_EQ(ModelAPI_OpenResultFile(names[b], 0, &cases), 0);
      ASSERT_EQ(cases, plan[b]);
      m_model->Analysis.Filter->SetResultBlock(first, plan[b]);
      ASSERT_EQ(blocks.AddCases(first, plan[b]), 1) << "block " << b;
      first += plan[b];
    }
    m_model->Analysis.Filter->SetResultBlock(0, 0);
    ModelAPI_CloseResultFile();
    ModelAPI_SetResultCases(0, 0);
  }

  // The envelopes of the whole result file (every node taken as a pier's).
  void ReadTheWholeFile()
  {
    m_whole.Bind(m_model.get());
    ASSERT_EQ(m_whole.EnsureDZ(), 1);
    ASSERT_EQ(m_whole.EnsurePrincipalStresses(), 1);
    ASSERT_EQ(m_whole.EnsureSectionStresses(), 1);
    ASSERT_EQ(BuildEnvelopes(*m_model, *m_model->Analysis.ModelFem, m_wholeA, m_wholeB, kEveryNode), 1);
  }

  // Every envelope of the blocks, and what follows from them, against the
  // whole file's, bit for bit.
  void ExpectAsTheWholeFile(TOrvnEnvelopeBlocks& blocks)
  {
    TOrvnDZPair dz;
    TOrvnMomentSet moments;
    ASSERT_EQ(blocks.FinishSlab(dz, moments), 1);
    TOrvnPierResults A, B;
    ASSERT_EQ(blocks.FinishPiers(A, B), 1);

    TOrvnSlabResults formed;
    formed.Bind(m_model.get());
    formed.Adopt(std::move(dz), std::move(moments));
    ExpectSameBits(m_whole.GetDZ().Max, formed.GetDZ().Max, "DZ max");
    ExpectSameBits(m_whole.GetDZ().Min, formed.GetDZ().Min, "DZ min");
    for (size_t e = 0; e < 6; ++e)
      ExpectSameBits(m_whole.GetMoments().Env[e], formed.GetMoments().Env[e], "moment envelope");
    ASSERT_EQ(formed.EnsurePrincipalStresses(), 1);
    ASSERT_EQ(formed.EnsureSectionStresses(), 1);
    ExpectSameBits(m_whole.GetPrincipalStresses(), formed.GetPrincipalStresses(), "principal stress");
    ExpectSameBits(m_whole.GetSectionStresses().ConcreteMin, formed.GetSectionStresses().ConcreteMin,
                   "concrete stress");
    ExpectSameBits(m_whole.GetSectionStresses().BarMax, formed.GetSectionStresses().BarMax, "bar stress");
    ExpectSamePiers(m_wholeA, A);
    ExpectSamePiers(m_wholeB, B);
    ExpectSameBits(m_wholeA.DeadDZ, A.DeadDZ, "dead-load settlement");
    ExpectSameBits(m_wholeA.WorstDZ, A.WorstDZ, "worst settlement");
    ExpectSameBits(m_wholeB.DeadDZ, B.DeadDZ, "characteristic dead-load settlement", false);
    // Every point's ground stress is read from the settlement formed.
    for (int p : {0, int(m_model->Analysis.ModelFem->GetPlates().size()) - 1}) {
      double expected[kSlabPointsPerPlate], actual[kSlabPointsPerPlate];
      ASSERT_EQ(m_whole.GetPointValues(kSlabGroundStress, p, expected), 1);
      ASSERT_EQ(formed.GetPointValues(kSlabGroundStress, p, actual), 1);
      EXPECT_EQ(std::memcmp(expected, actual, sizeof expected), 0) << "plate " << p;
    }
  }

  // Blocks of one case, of odd sizes, and one of every case.
  std::vector<std::vector<int>> Plans() const
  {
    std::vector<int> single(size_t(m_cases), 1), odd;
    for (int left = m_cases, k = 0; left > 0; ++k) {
      const int size = std::min(left, (k % 2 == 0) ? 5 : 3);
      odd.push_back(size);
      left -= size;
    }
    return {single, odd, {m_cases}};
  }

  static inline const TOrvnPierNodeTest kEveryNode = [](int) { return true; };
  int m_cases = 0;
  // The whole file the blocks are held against.
  TResultFilesRoad m_road;
  TestSupport::ScratchFolder m_folder;
  TOrvnSlabResults m_whole;
  TOrvnPierResults m_wholeA, m_wholeB;
};

// Settlement, moments (smoothed or not, alternate loads or not), the
// stresses that follow from them, and the pier node envelopes (every node
// taken as a pier's) come out as the whole file's envelopes to the bit.
TEST_F(EnvelopeBlocks, EveryEnvelopeAsFromTheWholeFile)
{
  struct SRow {
    int alternate, smooth;
  };
  for (const SRow row : {SRow{0, 0}, SRow{1, 1}, SRow{0, 1}, SRow{1, 0}}) {
    SCOPED_TRACE(testing::Message() << "alternate " << row.alternate << ", smooth " << row.smooth);
    ResetModel(kStandardEC2);
    SolveProject(row.alternate, row.smooth);
    ASSERT_EQ(m_cases, 24);
    TModelFem& fem = *m_model->Analysis.ModelFem;
    ReadTheWholeFile();

    for (const std::vector<int>& plan : Plans()) {
      SCOPED_TRACE(testing::Message() << plan.size() << " blocks");
      TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab | TOrvnEnvelopeBlocks::kPiers,
                                 kEveryNode);
      FormInBlocks(plan, blocks);
      EXPECT_EQ(blocks.GetCasesAdded(), m_cases);
      ExpectAsTheWholeFile(blocks);
    }
  }
}

// The library's block solve hands each block to the envelopes as it holds
// it: blocks of one case (a budget of a byte), of a few cases, or one
// block (the default budget) give the whole file's envelopes to the bit,
// and nothing is written, in the program's scratch folder or elsewhere. A
// block function that answers stop ends the solve there.
TEST_F(EnvelopeBlocks, FormedWhileTheLibrarySolvesInBlocks)
{
  SolveProject(1, 1);
  ReadTheWholeFile();
  TModelFem& fem = *m_model->Analysis.ModelFem;
  m_model->Analysis.Filter->CloseResults();
  const std::string scratch = GetSlabTempFolder();
  const std::vector<std::string> before = FilesIn(scratch);
  // About what the library holds for a case while it forms its results:
  // its records (twice), its right-hand side, solution and node forces.
  int nodes = 0, plates = 0;
  ModelAPI_NumElement(kNodeEntity, &nodes);
  ModelAPI_NumElement(kPlateEntity, &plates);
  const long long perCase = 2 * GetSlabResultBytesPerCase(nodes, plates) + 2 * 8 * 6 * nodes;
  struct SRow {
    long long budget;
    size_t blocks; // 0: more than one and fewer than the cases
  };
  for (const SRow row : {SRow{1, size_t(m_cases)}, SRow{5 * perCase, 0}, SRow{0, 1}}) {
    SCOPED_TRACE(testing::Message() << "budget " << row.budget);
    TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab | TOrvnEnvelopeBlocks::kPiers,
                               kEveryNode);
    g_former = {&blocks, m_model->Analysis.Filter, {}, SIZE_MAX};
    ASSERT_EQ(ModelAPI_SolveProblemInBlocks(row.budget, &FormBlock), 0);
    m_model->Analysis.Filter->SetResultBlock(0, 0);
    EXPECT_EQ(blocks.GetCasesAdded(), m_cases);
    if (row.blocks != 0) {
      EXPECT_EQ(g_former.seen.size(), row.blocks);
    } else {
      EXPECT_GT(g_former.seen.size(), 1u);
      EXPECT_LT(g_former.seen.size(), size_t(m_cases));
    }
    ExpectAsTheWholeFile(blocks);
    EXPECT_EQ(FilesIn(scratch), before);
    EXPECT_TRUE(FilesIn(m_folder.Path()).empty());
  }

  TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab);
  g_former = {&blocks, m_model->Analysis.Filter, {}, 2};
  EXPECT_NE(ModelAPI_SolveProblemInBlocks(1, &FormBlock), 0);
  m_model->Analysis.Filter->SetResultBlock(0, 0);
  EXPECT_EQ(g_former.seen.size(), 3u);
  EXPECT_EQ(blocks.GetCasesAdded(), 2);
  TOrvnDZPair dz;
  TOrvnMomentSet moments;
  EXPECT_EQ(blocks.FinishSlab(dz, moments), 0);
  g_former = {};
}

// Blocks that skip or repeat cases, or stop short, give no envelopes; a
// case outside the block the filter holds reads nothing.
TEST_F(EnvelopeBlocks, CasesOutOfTurnGiveNoEnvelopes)
{
  SolveProject(0, 0);
  TModelFem& fem = *m_model->Analysis.ModelFem;
  TOrvnDZPair dz;
  TOrvnMomentSet moments;
  {
    SCOPED_TRACE("a block that skips a case");
    TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab);
    EXPECT_EQ(blocks.AddCases(1, 3), 0);
    EXPECT_EQ(blocks.FinishSlab(dz, moments), 0);
  }
  {
    SCOPED_TRACE("the last block missing");
    TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab);
    FormInBlocks({m_cases - 1, 1}, blocks, 1);
    EXPECT_EQ(blocks.GetCasesAdded(), m_cases - 1);
    EXPECT_EQ(blocks.FinishSlab(dz, moments), 0);
    EXPECT_TRUE(dz.IsEmpty());
  }
  {
    SCOPED_TRACE("a case read twice");
    TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab);
    FormInBlocks({2, m_cases - 2}, blocks, 1);
    EXPECT_EQ(blocks.AddCases(1, 1), 0);
    EXPECT_EQ(blocks.AddCases(2, 1), 0);
    EXPECT_EQ(blocks.FinishSlab(dz, moments), 0);
  }
}

// While a block is held, its cases read as the whole file's and the
// others read nothing.
TEST_F(EnvelopeBlocks, TheFilterReadsTheBlocksCasesOnly)
{
  SolveProject(0, 0);
  // A node beside the wheel.
  const int node = NodeAt(0.25, 0.5);
  std::vector<double> whole;
  for (int c = 0; c < m_cases; ++c)
    whole.push_back(Dz(node, c));
  const std::vector<int> plan = {3, m_cases - 3};
  std::vector<std::string> paths = {m_folder / "a.lsr", m_folder / "b.lsr"};
  std::vector<const char*> names = {paths[0].c_str(), paths[1].c_str()};
  m_model->Analysis.Filter->CloseResults();
  ASSERT_EQ(ModelAPI_SolveProblemInFiles(2, names.data(), plan.data()), 0);
  ASSERT_EQ(ModelAPI_SetResultCases(3, m_cases - 3), 0);
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(names[1], 0, &cases), 0);
  m_model->Analysis.Filter->SetResultBlock(3, m_cases - 3);
  TModelFem& fem = *m_model->Analysis.ModelFem;
  double d[6] = {};
  for (int c = 0; c < m_cases; ++c) {
    SCOPED_TRACE(c);
    fem.GetLoadCaseManager(1)->SetCurrentFlatIndex(c);
    const int read = m_model->Analysis.Filter->ReadNodeResults(fem.GetNodes()[size_t(node)], 0, d);
    EXPECT_EQ(read, c >= 3 ? 1 : 0);
    if (read)
      EXPECT_EQ(d[2], whole[size_t(c)]);
  }
  m_model->Analysis.Filter->SetResultBlock(0, 0);
  ModelAPI_CloseResultFile();
  ModelAPI_SetResultCases(0, 0);
}

// A block whose results the library refuses (here it holds none: no file
// is open) forms no envelopes and shows no message of the filter's own,
// which is Italian, over the slab's window: the slab tells it in English,
// naming the read refused and the library's code. Outside a block the
// filter tells its other hosts itself, as before.
TEST_F(EnvelopeBlocks, ARefusedBlockReadIsToldByTheSlabInEnglish)
{
  SolveProject(0, 0);
  TModelFem& fem = *m_model->Analysis.ModelFem;
  TFilterTarq& filter = *m_model->Analysis.Filter;
  ASSERT_EQ(filter.BeginResultBlocks(), 1);
  m_messages.entries.clear();
  filter.SetResultBlock(0, m_cases);
  {
    TOrvnEnvelopeBlocks blocks(*m_model, fem, TOrvnEnvelopeBlocks::kSlab);
    EXPECT_EQ(blocks.AddCases(0, m_cases), 0);
  }
  filter.SetResultBlock(0, 0);
  EXPECT_TRUE(m_messages.entries.empty());
  const SResultReadFailure failure = filter.GetBlockReadFailure();
  ASSERT_EQ(failure.kind, SResultReadFailure::kElement);
  EXPECT_EQ(failure.number, fem.GetPlates()[0]->GetNumber());
  EXPECT_EQ(GetBlockReadFailureMessage(failure),
            "The results of the solve could not be read: the envelopes were not formed.\n"
            "The solver refused the results of element " +
                std::to_string(failure.number) + ": The result file could not be opened.");
  // The next solve starts with no failure of its own.
  ASSERT_EQ(filter.BeginResultBlocks(), 1);
  EXPECT_EQ(filter.GetBlockReadFailure().kind, SResultReadFailure::kNone);
  EXPECT_EQ(GetBlockReadFailureMessage(filter.GetBlockReadFailure()),
            "The results of the solve could not be read: the envelopes were not formed.");
  // Outside a block the refusal is the filter's to tell.
  fem.GetLoadCaseManager(1)->SetCurrentFlatIndex(0);
  double values[6] = {};
  EXPECT_EQ(filter.ReadNodeResults(fem.GetNodes()[0], 0, values), 0);
  ASSERT_EQ(m_messages.entries.size(), 1u);
  EXPECT_EQ(m_messages.entries[0].text,
            "Errore nella lettura dei risultati. Nodo " + std::to_string(fem.GetNodes()[0]->GetNumber()));
}

} // namespace
