// Result files: the byte layout read back by an independent reader, the
// blocks of 4096 entities (a file being read takes a small case area
// whole), reading through the managers, write failures, damaged files and
// the 2 GiB limit, and time-step files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "ResultTestSupport.h"
#include "solver/core/Callbacks.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemTime.h"
#include "solver/elements/FemEntities.h"
#include "solver/io/ResultFile.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

using namespace Tarq;
using namespace TarqTest;

namespace {

// Known values of the plate records: family, point, value.
double Known(int family, int point, int k, int kase = 0)
{
  return (family == 0 ? 1.0 : -1.0) * (100.0 * (point + 1) + k + 0.5) + 1000.0 * kase;
}

void FillPlateRecords(TFemResultsManager& manager, int plate, int kase)
{
  for (int family = 0; family < 2; ++family) {
    ElementResultView view(manager.GetElementRecord(kPlateEntities, family, plate, kase));
    ASSERT_FALSE(view.IsNull());
    for (int i = 0; i < view.GetPointCount(); ++i)
      for (int k = 0; k < view.GetValuesPerPoint(); ++k)
        view.SetPlatePointValue(i, k, Known(family, i, k, kase));
  }
}

// One four-node shell on the unit square, node 0 restrained.
void BuildShell(ResultModel& m, int cases)
{
  m.AddNode(0, 0, 0);
  m.AddNode(1, 0, 0);
  m.AddNode(1, 1, 0);
  m.AddNode(0, 1, 0);
  m.AddPlate(0, 1, 2, 3);
  m.AddLoadCases(cases);
  m.Solve({0});
}

auto FillAllCases(int plates, int cases)
{
  return [plates, cases](TFemResultsManager& manager) {
    for (int c = 0; c < cases; ++c)
      for (int p = 0; p < plates; ++p)
        FillPlateRecords(manager, p, c);
  };
}

bool AllZero(const std::vector<unsigned char>& bytes, size_t from, size_t to)
{
  for (size_t k = from; k < to; ++k)
    if (bytes.at(k) != 0)
      return false;
  return true;
}

// Opens a file for writing and lays out its header.
bool Create(TFemResultsManager& manager, const std::string& path)
{
  int cases = 0;
  return manager.Open(path, false, cases) && manager.CreateFile();
}

bool Reads(TFemResultsManager& manager, const std::string& path)
{
  int cases = 0;
  return manager.Open(path, true, cases);
}

std::string g_output;
void CollectOutput(const char* text)
{
  g_output += text;
}

class OutputCapture {
public:
  OutputCapture()
  {
    g_output.clear();
    SetOutputFunction(CollectOutput);
  }
  ~OutputCapture() { SetOutputFunction(nullptr); }
};

class ResultFileTest : public testing::Test {
protected:
  ScratchFolder folder;
};

TEST_F(ResultFileTest, OneShellAndOneCaseGiveTheLayoutByteForByte)
{
  ResultModel m;
  BuildShell(m, 1);
  const std::string path = folder.File("shell.lsr");
  ASSERT_TRUE(m.Write(path, FillAllCases(1, 1)));
  const std::vector<unsigned char> bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 3076u);

  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Tarq-LSR 02.000");
  EXPECT_EQ(bytes[15], 0);
  const int32_t header[8] = {4, 0, 1, 0, 0, 1, 0xffff, 8};
  for (int w = 0; w < 8; ++w)
    EXPECT_EQ(IntAt(bytes, 16 + 4 * w), header[w]) << "header word " << w;

  // Set table: count, then index, kind, values per item, areas, offsets.
  const int32_t sets[8][3] = {{1, 6, 1024}, {1, 6, 1280}, {2, 1, 1536}, {2, 1, 1792},
                              {2, 1, 2048}, {2, 1, 2560}, {2, 1, 2816}, {2, 1, 3072}};
  EXPECT_EQ(IntAt(bytes, 48), 8);
  for (int s = 0; s < 8; ++s) {
    const size_t at = 52 + 20 * static_cast<size_t>(s);
    EXPECT_EQ(IntAt(bytes, at), s);
    EXPECT_EQ(IntAt(bytes, at + 4), sets[s][0]);
    EXPECT_EQ(IntAt(bytes, at + 8), sets[s][1]);
    EXPECT_EQ(IntAt(bytes, at + 12), 1);
    EXPECT_EQ(IntAt(bytes, at + 16), sets[s][2]);
  }
  // Unused bytes: after the table, and the gaps before every area.
  const size_t gaps[][2] = {{212, 1024},  {1216, 1280}, {1472, 1536}, {1540, 1792},
                            {1796, 2048}, {2348, 2560}, {2796, 2816}, {2820, 3072}};
  for (const auto& gap : gaps)
    EXPECT_TRUE(AllZero(bytes, gap[0], gap[1])) << gap[0] << " to " << gap[1];

  // Node sets: six values per node; the restrained node has no unknowns
  // but its reactions.
  for (int n = 0; n < 4; ++n)
    for (int f = 0; f < 6; ++f) {
      const size_t k = static_cast<size_t>(6 * n + f) * 8;
      EXPECT_EQ(DoubleAt(bytes, 1024 + k), n == 0 ? 0.0 : ResultModel::Value(n, f, 0));
      EXPECT_EQ(DoubleAt(bytes, 1280 + k), ResultModel::Force(n, f, 0));
    }
  // No beams and no bricks: one-entry offset tables.
  for (size_t area : {1536, 1792, 2816, 3072})
    EXPECT_EQ(IntAt(bytes, area), 0);

  // Plate sets: offset table {0, size}, then the record.
  const int32_t plate[2][3] = {{2048, 4, 8}, {2560, 5, 6}};
  for (int family = 0; family < 2; ++family) {
    const size_t area = static_cast<size_t>(plate[family][0]);
    const int32_t values = plate[family][2];
    const int32_t size = 36 + 4 * values * 8;
    EXPECT_EQ(size, family == 0 ? 292 : 228);
    EXPECT_EQ(IntAt(bytes, area), 0);
    EXPECT_EQ(IntAt(bytes, area + 4), size);
    const size_t record = area + 8;
    const int32_t words[5] = {plate[family][1], size, 4, values, 4};
    for (int w = 0; w < 5; ++w)
      EXPECT_EQ(IntAt(bytes, record + 4 * static_cast<size_t>(w)), words[w]);
    EXPECT_EQ(DoubleAt(bytes, record + 20), 0.2);
    EXPECT_EQ(DoubleAt(bytes, record + 28), 0.25);
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < values; ++k)
        EXPECT_EQ(DoubleAt(bytes, record + 36 + 8 * static_cast<size_t>(i * values + k)),
                  Known(family, i, k));
  }

  // The same model always gives the same file.
  const std::string again = folder.File("again.lsr");
  ASSERT_TRUE(m.Write(again, FillAllCases(1, 1)));
  EXPECT_EQ(ReadBytes(again), bytes);
}

TEST_F(ResultFileTest, FiveCasesStartTheDataAt2048)
{
  ResultModel m;
  BuildShell(m, 5);
  const std::string path = folder.File("five.lsr");
  ASSERT_TRUE(m.Write(path, FillAllCases(1, 5)));
  const std::vector<unsigned char> bytes = ReadBytes(path);
  // Table: 4 + 8 x (16 + 4 x 5) bytes from 48.
  const size_t tableEnd = 48 + 4 + 8 * 36;
  EXPECT_TRUE(AllZero(bytes, tableEnd, 2048));
  for (int s = 0; s < 8; ++s) {
    const size_t at = 52 + 36 * static_cast<size_t>(s);
    EXPECT_EQ(IntAt(bytes, at), s);
    ASSERT_EQ(IntAt(bytes, at + 12), 5);
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(IntAt(bytes, at + 16 + 4 * static_cast<size_t>(c)) % 256, 0);
  }
  EXPECT_EQ(IntAt(bytes, 52 + 16), 2048);
  // Case 3 of node set 0: 192 bytes per area, padded to 256.
  EXPECT_EQ(IntAt(bytes, 52 + 16 + 12), 2048 + 3 * 256);
  EXPECT_EQ(DoubleAt(bytes, 2048 + 3 * 256 + (6 * 2 + 4) * 8), ResultModel::Value(2, 4, 3));
}

TEST_F(ResultFileTest, ManagersReadBackWhatWasWritten)
{
  ResultModel m;
  BuildShell(m, 2);
  const std::string path = folder.File("read.lsr");
  ASSERT_TRUE(m.Write(path, FillAllCases(1, 2), 0x10));

  TFemResultsManager manager(0, &m.problem);
  int cases = -1;
  ASSERT_TRUE(manager.Open(path, true, cases));
  EXPECT_EQ(cases, 2);
  EXPECT_EQ(manager.GetResultCaseCount(), 2);
  std::string name;
  EXPECT_TRUE(manager.GetResultCaseName(1, name));
  EXPECT_EQ(name, "Case 2");
  EXPECT_FALSE(manager.GetResultCaseName(2, name));
  for (int c = 1; c >= 0; --c)
    for (int n = 0; n < 4; ++n) {
      double values[6], forces[6];
      ASSERT_TRUE(manager.GetNodeBlock(0)->GetValues(n, c, values));
      ASSERT_TRUE(manager.GetNodeBlock(1)->GetValues(n, c, forces));
      for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(values[f], n == 0 ? 0.0 : ResultModel::Value(n, f, c));
        EXPECT_EQ(forces[f], ResultModel::Force(n, f, c));
      }
    }
  double none[6];
  EXPECT_FALSE(manager.GetNodeBlock(0)->GetValues(4, 0, none));
  EXPECT_FALSE(manager.GetNodeBlock(0)->GetValues(0, 2, none));
  for (int family = 0; family < 2; ++family) {
    ElementResultView view(manager.GetPlateBlock(family)->GetRecord(0, 1));
    ASSERT_FALSE(view.IsNull());
    EXPECT_EQ(view.Kind(), family == 0 ? 4 : 5);
    EXPECT_EQ(view.GetPlatePointValue(3, 5), Known(family, 3, 5, 1));
  }
  EXPECT_EQ(manager.GetPlateBlock(0)->GetRecord(1, 0), nullptr);
  EXPECT_TRUE(manager.CloseResultFile());
  EXPECT_FALSE(manager.IsOpen());

  // Another model with the same counts reads the file; one with another
  // node count does not.
  ResultModel other;
  BuildShell(other, 2);
  other.model.nodes[2]->x = 7.0;
  TFemResultsManager same(0xffff, &other.problem);
  EXPECT_TRUE(same.Open(path, true, cases));
  other.AddNode(5, 5, 5);
  TFemResultsManager different(0xffff, &other.problem);
  EXPECT_FALSE(different.Open(path, true, cases));
  EXPECT_EQ(cases, 0);
  EXPECT_FALSE(different.IsOpen());
}

// Plate records of varying size, each carrying its element's number,
// written a block of 4096 at a time and read back: a case area this small
// is read whole, as one block.
TEST_F(ResultFileTest, ElementBlocksOf4096RecordsReadBack)
{
  for (int n : {4095, 4096, 4097}) {
    SCOPED_TRACE(n);
    ResultModel m;
    for (int k = 0; k < 4; ++k)
      m.AddNode(k % 2, k / 2, 0);
    for (int j = 0; j < n; ++j)
      m.AddPlate(0, 1, 3, 2);
    m.plateIntegrator.points = [](int j) { return 1 + j % 3; };
    m.AddLoadCases(1);
    m.Solve();
    auto size = [](int j) { return 36 + 64 * (1 + j % 3); };
    const std::string path = folder.File("blocks" + std::to_string(n) + ".lsr");
    ASSERT_TRUE(m.Write(path, [n](TFemResultsManager& manager) {
      // Elements in descending order: every block is written back and
      // loaded again at least once.
      for (int j = n - 1; j >= 0; --j)
        ElementResultView(manager.GetElementRecord(kPlateEntities, 0, j, 0)).SetPlatePointValue(0, 7, j);
    }));
    EXPECT_EQ(m.plateIntegrator.bound, 0);

    TFemResultsManager manager(0, &m.problem);
    int cases = 0;
    ASSERT_TRUE(manager.Open(path, true, cases));
    TPlateResult* block = manager.GetPlateBlock(0);
    int bytes = 0;
    for (int j = 0; j < n; ++j)
      bytes += size(j);
    EXPECT_EQ(block->LoadBlock(0, 0), bytes);
    EXPECT_EQ(block->LoadBlock(1, 0), 0);
    for (int j : {0, 1, 4094, n - 1, 4095, 2}) {
      if (j >= n)
        continue;
      ElementResultView view(block->GetRecord(j, 0));
      ASSERT_FALSE(view.IsNull()) << j;
      EXPECT_EQ(view.Length(), size(j));
      EXPECT_EQ(view.GetPlatePointValue(0, 7), j);
    }
    EXPECT_EQ(block->GetRecord(n, 0), nullptr);
  }
}

// Whether the plate and brick integrators say their records are the same
// for every case (measured once) or not (measured case by case).
class ElementAreaTest : public ResultFileTest, public testing::WithParamInterface<bool> {};

// Records that differ by element and by case, some filled and some not,
// with the cases held two at a time as a static solve holds them (half the
// plates looking their records of a pass up at once and writing them
// after): every area must hold its offset table and the records the
// integrators lay out, the filled values in place, and nothing else.
TEST_P(ElementAreaTest, EveryElementAreaHoldsItsRecordsOnceWritten)
{
  ResultModel m;
  m.plateIntegrator.caseFree = m.brickIntegrator.caseFree = GetParam();
  for (int k = 0; k < 8; ++k)
    m.AddNode(k % 2, (k / 2) % 2, k / 4);
  const int plates = 4100;
  for (int j = 0; j < plates; ++j)
    m.AddPlate(0, 1, 3, 2);
  m.plateIntegrator.points = [](int j) { return 1 + j % 3; };
  for (int j = 0; j < 5; ++j)
    m.AddBeam(j % 8, (j + 1) % 8);
  // A station more where beam and case are both odd: each case lays out
  // its own beam records.
  m.beamIntegrator.describe = [](int beam, int kase, BeamLoadSummary&, std::vector<double>& stations) {
    if (beam % 2 == 1 && kase % 2 == 1)
      stations.insert(stations.begin() + 1, 0.5 * stations.back());
  };
  m.AddBrick({0, 1, 3, 2, 4, 5, 7, 6});
  m.AddBrick({4, 5, 7, 6, 0, 1, 3, 2});
  const int cases = 3;
  m.AddLoadCases(cases);
  m.Solve({0});
  auto filled = [](int plate, int kase) { return kase != 1 && plate % 7 != 3; };
  auto value = [](int family, int plate, int kase) {
    return 10.0 * plate + kase + (family == 0 ? 0.5 : 0.25);
  };
  // The last value of a plate's first point, in both families.
  auto last = [](int family) { return family == 0 ? 7 : 5; };

  const std::string path = folder.File("areas.lsr");
  ASSERT_TRUE(m.Write(path, [&](TFemResultsManager& manager) {
    for (int first = 0; first < cases; first += 2) {
      const int count = std::min(2, cases - first);
      ASSERT_TRUE(manager.HoldElementCases(count));
      // More cases than are held cannot be handed out together.
      unsigned char* found[2][3] = {};
      EXPECT_FALSE(manager.GetElementRecords(kPlateEntities, 0, 0, first, count + 1, found[0]));
      for (int j = 0; j < plates; ++j) {
        const bool together = j % 2 == 0;
        for (int family = 0; family < 2 && together; ++family)
          ASSERT_TRUE(manager.GetElementRecords(kPlateEntities, family, j, first, count, found[family]));
        for (int c = first; c < first + count; ++c)
          for (int family = 0; family < 2 && filled(j, c); ++family) {
            ElementResultView view(together ? found[family][c - first]
                                            : manager.GetElementRecord(kPlateEntities, family, j, c));
            ASSERT_FALSE(view.IsNull()) << j;
            view.SetPlatePointValue(0, last(family), value(family, j, c));
          }
      }
    }
    ASSERT_TRUE(manager.HoldElementCases(1));
  }));
  EXPECT_EQ(m.plateIntegrator.bound, 0);

  // The expected areas, from the integrators' records and the byte
  // positions of the filled values.
  const std::vector<unsigned char> bytes = ReadBytes(path);
  size_t end = 52 + 8 * (16 + 4 * static_cast<size_t>(cases)); // the set table's
  std::vector<size_t> beamAreaBytes;
  for (int set = 0; set < 8; ++set) {
    const size_t entry = 52 + static_cast<size_t>(set) * (16 + 4 * cases);
    ASSERT_EQ(IntAt(bytes, entry + 12), cases);
    for (int c = 0; c < cases; ++c) {
      SCOPED_TRACE(testing::Message() << "set " << set << " case " << c);
      const size_t area = static_cast<size_t>(IntAt(bytes, entry + 16 + 4 * static_cast<size_t>(c)));
      ASSERT_EQ(area % 256, 0u);
      ASSERT_GT(area, end);
      EXPECT_TRUE(AllZero(bytes, end, area));
      if (set < 2) {
        end = area + 8 * 6 * 8;
        continue;
      }
      const int kind = set / 2;
      const int family = set % 2;
      const int n = m.model.GetElementCount(kind);
      std::vector<unsigned char> expected(4 * (static_cast<size_t>(n) + 1), 0);
      std::vector<unsigned char> record;
      for (int j = 0; j < n; ++j) {
        TFemElement* element = m.model.GetElement(kind, j);
        ASSERT_TRUE(element->integrator->BuildResultRecord(element, family, c, record));
        if (kind == kPlateEntities && filled(j, c)) {
          const double v = value(family, j, c);
          std::memcpy(record.data() + 36 + 8 * last(family), &v, sizeof v);
        }
        expected.insert(expected.end(), record.begin(), record.end());
        const int32_t offset = static_cast<int32_t>(expected.size() - 4 * (static_cast<size_t>(n) + 1));
        std::memcpy(expected.data() + 4 * (static_cast<size_t>(j) + 1), &offset, sizeof offset);
      }
      ASSERT_LE(area + expected.size(), bytes.size());
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<ptrdiff_t>(area)));
      end = area + expected.size();
      if (set == 2)
        beamAreaBytes.push_back(expected.size());
    }
  }
  EXPECT_EQ(bytes.size(), end);
  EXPECT_EQ(beamAreaBytes[0], beamAreaBytes[2]);
  EXPECT_NE(beamAreaBytes[0], beamAreaBytes[1]);

  // A solve stopped before its results were written leaves a file that no
  // reader takes, whatever of its areas went to the file.
  const std::string stopped = folder.File("stopped.lsr");
  {
    TFemResultsManager manager(0xffff, &m.problem);
    ASSERT_TRUE(Create(manager, stopped));
    ASSERT_TRUE(manager.WriteInitialRecords());
    for (int j = plates - 1; j >= 0; j -= 1000)
      ElementResultView(manager.GetElementRecord(kPlateEntities, 0, j, 0)).SetPlatePointValue(0, 1, 1.0);
    EXPECT_TRUE(manager.CloseResultFile());
  }
  TFemResultsManager reader(0, &m.problem);
  EXPECT_FALSE(Reads(reader, stopped));
}

INSTANTIATE_TEST_SUITE_P(CaseFreeRecords, ElementAreaTest, testing::Bool());

// Passes of held cases as a static solve makes them, each element asking
// for every case of its pass, the last pass as wide as its room: each area
// of every case reaches the record sink (through which a solve for plates
// takes the moments) once. The area loaded when a pass ended once kept a
// room of the next pass, whose last two areas were then written and read
// back for every element, and handed over again.
TEST_F(ResultFileTest, EachAreaOfHeldCasesIsHandedOverOnce)
{
  ResultModel m;
  for (int k = 0; k < 4; ++k)
    m.AddNode(k % 2, k / 2, 0);
  const int plates = 9, cases = 7, width = 4;
  for (int j = 0; j < plates; ++j)
    m.AddPlate(0, 1, 3, 2);
  m.AddLoadCases(cases);
  m.Solve({0});
  std::vector<int> handed(cases, 0);
  ASSERT_TRUE(m.Write(folder.File("handed.lsr"), [&](TFemResultsManager& manager) {
    manager.SetRecordSink(
        [&](TBlockResult& block, int first, int, int kase, const int32_t*, const unsigned char*) {
          if (&block == manager.GetPlateBlock(0) && first == 0 && kase >= 0 && kase < cases)
            ++handed[kase];
          return true;
        });
    for (int first = 0; first < cases; first += width) {
      const int count = std::min(width, cases - first);
      ASSERT_TRUE(manager.HoldElementCases(count));
      for (int j = 0; j < plates; ++j)
        for (int c = first; c < first + count; ++c)
          ASSERT_NE(manager.GetElementRecord(kPlateEntities, 0, j, c), nullptr) << j << " " << c;
    }
    ASSERT_TRUE(manager.HoldElementCases(1));
  }));
  EXPECT_EQ(handed, std::vector<int>(cases, 1));
}

// Held areas whose records are asked for out of order and only in part (a
// block's first record, one in the middle, none past it): each area must
// still go to the file whole, the records never asked for as laid out.
TEST_F(ResultFileTest, AreasAskedInPartAreWrittenWhole)
{
  ResultModel m;
  for (int k = 0; k < 4; ++k)
    m.AddNode(k % 2, k / 2, 0);
  const int plates = 4100;
  for (int j = 0; j < plates; ++j)
    m.AddPlate(0, 1, 3, 2);
  m.plateIntegrator.points = [](int j) { return 1 + j % 3; };
  m.plateIntegrator.caseFree = true;
  const int cases = 3;
  m.AddLoadCases(cases);
  m.Solve();
  // Plate and case pairs given a value, in the order they are asked for:
  // back and forth over blocks, on both sides of block edges (of the
  // smaller blocks built while writing too), the last plate, and an area
  // asked again after it went to the file.
  const std::vector<std::pair<int, int>> asked = {{2000, 0}, {0, 1},    {2000, 1}, {4096, 2},
                                                  {17, 0},   {4098, 0}, {127, 2},  {128, 2},
                                                  {4099, 1}, {2001, 0}, {255, 1},  {256, 1}};
  const std::string path = folder.File("partial.lsr");
  ASSERT_TRUE(m.Write(path, [&](TFemResultsManager& manager) {
    ASSERT_TRUE(manager.HoldElementCases(cases));
    for (const auto& [plate, kase] : asked) {
      ElementResultView view(manager.GetElementRecord(kPlateEntities, 1, plate, kase));
      ASSERT_FALSE(view.IsNull()) << plate;
      view.SetPlatePointValue(0, 5, plate + 0.5 + kase);
    }
    ASSERT_TRUE(manager.HoldElementCases(1));
  }));

  TFemResultsManager reader(0, &m.problem);
  ASSERT_TRUE(Reads(reader, path));
  TPlateResult* block = reader.GetPlateBlock(1);
  for (int kase = 0; kase < cases; ++kase)
    for (int j = 0; j < plates; ++j) {
      ElementResultView view(block->GetRecord(j, kase));
      ASSERT_FALSE(view.IsNull()) << j << " case " << kase;
      ASSERT_EQ(view.Kind(), 5);
      ASSERT_EQ(view.Length(), 36 + 48 * (1 + j % 3)) << j;
      const bool given = std::find(asked.begin(), asked.end(), std::pair{j, kase}) != asked.end();
      ASSERT_EQ(view.GetPlatePointValue(0, 5), given ? j + 0.5 + kase : 0.0) << j << " case " << kase;
    }
}

// One case, and enough cases that the nodes are written a few hundred at a
// time, each case's part of a run at its place in the case's area.
TEST_F(ResultFileTest, NodeBlocksHold4096Nodes)
{
  for (int loadCases : {1, 60}) {
    SCOPED_TRACE(loadCases);
    ResultModel m;
    for (int k = 0; k < 5000; ++k)
      m.AddNode(k, 0, 0);
    m.AddLoadCases(loadCases);
    m.Solve();
    const std::string path = folder.File("nodes" + std::to_string(loadCases) + ".lsr");
    ASSERT_TRUE(m.Write(path));
    const std::vector<unsigned char> bytes = ReadBytes(path);
    const int last = loadCases - 1;
    for (int kase : {0, last}) {
      const size_t area = static_cast<size_t>(IntAt(bytes, 52 + 16 + 4 * static_cast<size_t>(kase)));
      // Node 4500: 4096 nodes of block 0, then 404 nodes into block 1.
      EXPECT_EQ(DoubleAt(bytes, area + 4096 * 48 + 404 * 48 + 3 * 8), ResultModel::Value(4500, 3, kase));
    }

    TFemResultsManager manager(0, &m.problem);
    int cases = 0;
    ASSERT_TRUE(manager.Open(path, true, cases));
    for (int kase : {0, last / 2, last})
      for (int node : {4500, 10, 4999, 4096, 4095, 727, 728, 729, 1456}) {
        double values[6];
        ASSERT_TRUE(manager.GetNodeBlock(0)->GetValues(node, kase, values));
        for (int f = 0; f < 6; ++f)
          EXPECT_EQ(values[f], ResultModel::Value(node, f, kase)) << node << " case " << kase;
      }
  }
}

// How often the output names the failed write of a file and its cause.
size_t FailedWriteLines(const std::string& path, const std::string& cause)
{
  const std::string line =
      "ERRORE:\r\nScrittura del file dei risultati \"" + path + "\" fallita: " + cause + ".";
  size_t count = 0;
  for (size_t at = g_output.find(line); at != std::string::npos; at = g_output.find(line, at + 1))
    ++count;
  return count;
}

TEST_F(ResultFileTest, AFullDiskIsReportedNotHidden)
{
  ResultModel m;
  BuildShell(m, 1);
  {
    OutputCapture output;
    TFemResultsManager manager(0, &m.problem);
    int cases = 0;
    ASSERT_TRUE(manager.Open("/dev/full", false, cases));
    EXPECT_FALSE(manager.CreateFile());
    EXPECT_FALSE(manager.CloseResultFile());
    EXPECT_EQ(FailedWriteLines("/dev/full", "No space left on device"), 1u) << g_output;
  }
  {
    // A file that cannot be made at all is told as well.
    OutputCapture output;
    TFemResultsManager manager(0, &m.problem);
    int cases = 0;
    const std::string missing = folder.File("none/x.lsr");
    EXPECT_FALSE(manager.Open(missing, false, cases));
    EXPECT_EQ(FailedWriteLines(missing, "No such file or directory"), 1u) << g_output;
  }
  // The disk fills once the file is laid out: the results and the close
  // fail, and the file left behind is refused.
  const std::string path = folder.File("full.lsr");
  OutputCapture output;
  TFemResultsManager manager(0, &m.problem);
  ASSERT_TRUE(Create(manager, path));
  ASSERT_TRUE(manager.WriteInitialRecords());
  FillPlateRecords(manager, 0, 0);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_GE(dup2(full, fileno(manager.File().Stream())), 0);
  close(full);
  EXPECT_FALSE(manager.WriteResults());
  EXPECT_FALSE(manager.CloseResultFile());
  EXPECT_EQ(FailedWriteLines(path, "No space left on device"), 1u) << g_output;
  TFemResultsManager reader(0, &m.problem);
  EXPECT_FALSE(Reads(reader, path));
}

TEST_F(ResultFileTest, WritesAtPositionsLandWhereAskedWhateverComesBetween)
{
  // Three areas filled in turn a piece at a time, as the element results
  // fill each case's area block after block: pieces that end inside a page
  // and pieces that cross several, a piece written twice, a read and a
  // plain write between them, and the file's size asked for on the way.
  const std::string path = folder.File("pieces.lsr");
  ResultFile file;
  ASSERT_TRUE(file.Open(path, false));
  std::vector<unsigned char> expected(100000, 0);
  auto put = [&](int64_t at, size_t bytes, unsigned char seed) {
    std::vector<unsigned char> piece(bytes);
    for (size_t i = 0; i < bytes; ++i)
      piece[i] = static_cast<unsigned char>(seed + 7 * i);
    std::copy(piece.begin(), piece.end(), expected.begin() + at);
    return file.WriteAt(at, piece.data(), bytes);
  };
  const unsigned char header[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(file.Write(header, sizeof header));
  std::copy(header, header + sizeof header, expected.begin());
  const int64_t areas[3] = {256, 30000, 61000};
  const size_t pieces[] = {1000, 5000, 3, 9000, 4096, 1};
  int64_t ends[3] = {areas[0], areas[1], areas[2]};
  for (size_t k = 0; k < std::size(pieces); ++k)
    for (int a = 0; a < 3; ++a) {
      ASSERT_TRUE(put(ends[a], pieces[k], static_cast<unsigned char>(17 * k + a)));
      ends[a] += static_cast<int64_t>(pieces[k]);
    }
  // Pieces again, out of turn: the last area's first one, and the end of
  // the first area, whose last page is still to be written.
  ASSERT_TRUE(put(areas[2], 1000, 99));
  ASSERT_TRUE(put(ends[0] - 3000, 3000, 98));
  EXPECT_EQ(file.Size(), ends[2]);
  // A read sees every byte written so far.
  unsigned char back[64];
  ASSERT_TRUE(file.Seek(areas[1] + 990) && file.Read(back, sizeof back));
  EXPECT_TRUE(std::equal(back, back + sizeof back, expected.begin() + areas[1] + 990));
  ASSERT_TRUE(put(ends[0], 2000, 201));
  ASSERT_TRUE(file.Seek(90000));
  ASSERT_TRUE(file.Write(header, sizeof header));
  std::copy(header, header + sizeof header, expected.begin() + 90000);
  ASSERT_TRUE(put(ends[1], 7000, 202));
  ASSERT_TRUE(file.Close());
  expected.resize(90000 + sizeof header);
  EXPECT_TRUE(ReadBytes(path) == expected);
}

TEST_F(ResultFileTest, SeeksAndWritesLandWhereAskedWhateverComesBetween)
{
  // A block's values written case by case, each case's piece after a seek
  // to its place in the case's area (as the node values are), over a
  // layout of zeros the file system leaves unwritten; between them the
  // position asked for, a read, a word that continues a piece, a piece
  // written again in part, the size, and writes at the end.
  const std::string path = folder.File("seeks.lsr");
  ResultFile file;
  ASSERT_TRUE(file.Open(path, false));
  std::vector<unsigned char> expected(16 + 200000, 0);
  auto put = [&](int64_t at, size_t bytes, unsigned char seed) {
    std::vector<unsigned char> piece(bytes);
    for (size_t i = 0; i < bytes; ++i)
      piece[i] = static_cast<unsigned char>(seed + 13 * i);
    expected.resize(std::max(expected.size(), static_cast<size_t>(at) + bytes), 0);
    std::copy(piece.begin(), piece.end(), expected.begin() + at);
    return file.Seek(at) && file.Tell() == at && file.Write(piece.data(), bytes) &&
           file.Tell() == at + static_cast<int64_t>(bytes);
  };
  const unsigned char header[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(file.Write(header, sizeof header));
  std::copy(header, header + sizeof header, expected.begin());
  ASSERT_TRUE(file.WriteZeros(200000));
  EXPECT_EQ(file.Tell(), 16 + 200000);
  const int64_t areas[3] = {300, 70001, 140000};
  const size_t pieces[] = {17472, 1000, 3, 9000, 4096, 1};
  int64_t ends[3] = {areas[0], areas[1], areas[2]};
  for (size_t k = 0; k < std::size(pieces); ++k) {
    for (int a = 0; a < 3; ++a) {
      ASSERT_TRUE(put(ends[a], pieces[k], static_cast<unsigned char>(31 * k + a)));
      ends[a] += static_cast<int64_t>(pieces[k]);
    }
    if (k == 2) {
      unsigned char back[40];
      ASSERT_TRUE(file.Seek(areas[1] + 17460) && file.Read(back, sizeof back));
      EXPECT_TRUE(std::equal(back, back + sizeof back, expected.begin() + areas[1] + 17460));
      EXPECT_EQ(file.Tell(), areas[1] + 17460 + static_cast<int64_t>(sizeof back));
    }
  }
  const int32_t word = 0x01020304;
  ASSERT_TRUE(file.Seek(ends[0]) && file.WriteInt(word));
  std::memcpy(expected.data() + ends[0], &word, sizeof word);
  ASSERT_TRUE(put(ends[1] - 5000, 6000, 77));
  EXPECT_EQ(file.Size(), 16 + 200000);
  // Plain writes at the end follow whatever waited.
  ASSERT_TRUE(file.SeekEnd());
  EXPECT_EQ(file.Tell(), 16 + 200000);
  ASSERT_TRUE(file.Write(header, sizeof header));
  expected.insert(expected.end(), header, header + sizeof header);
  ASSERT_TRUE(put(static_cast<int64_t>(expected.size()) + 5000, 5000, 78));
  ASSERT_TRUE(file.Close());
  EXPECT_TRUE(ReadBytes(path) == expected);
}

TEST_F(ResultFileTest, AWriteAfterASeekThatFailsIsReported)
{
  // Less than a page waits for what would continue it; it must still fail
  // the file when it cannot be written.
  for (const size_t bytes : {size_t{100}, size_t{9000}}) {
    const std::string path = folder.File("failed.lsr");
    ResultFile file;
    ASSERT_TRUE(file.Open(path, false));
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_GE(dup2(full, fileno(file.Stream())), 0);
    close(full);
    const std::vector<unsigned char> piece(bytes, 7);
    const bool written = file.Seek(4096) && file.Write(piece.data(), bytes);
    EXPECT_FALSE(written && file.Close()) << bytes;
    EXPECT_TRUE(file.HasFailed()) << bytes;
  }
}

TEST_F(ResultFileTest, DamagedFilesAreRefused)
{
  ResultModel m;
  BuildShell(m, 1);
  const std::string good = folder.File("good.lsr");
  ASSERT_TRUE(m.Write(good, FillAllCases(1, 1)));
  const std::vector<unsigned char> original = ReadBytes(good);
  ASSERT_EQ(original.size(), 3076u);

  struct Damage {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> apply;
  };
  auto cut = [](size_t size) { return [size](std::vector<unsigned char>& b) { b.resize(size); }; };
  auto put = [](size_t at, int32_t value) {
    return [at, value](std::vector<unsigned char>& b) { PutInt(b, at, value); };
  };
  const Damage damages[] = {
      {"last byte cut", cut(3075)},
      {"brick areas cut", cut(2900)},
      {"plate record cut", cut(2200)},
      {"data cut", cut(1024)},
      {"set table cut", cut(100)},
      {"header cut", cut(10)},
      {"empty", cut(0)},
      {"time-step magic",
       [](std::vector<unsigned char>& b) { std::memcpy(b.data(), "Tarq-QSR 02.000", 16); }},
      {"node count", put(16, 5)},
      {"set count in header", put(44, 9)},
      {"set count in table", put(48, 7)},
      {"set index", put(52, 1)},
      {"node set kind", put(56, 2)},
      {"values per node", put(60, 7)},
      {"case areas", put(64, 2)},
      {"node area past the end", put(68, 3072)},
      {"node area in the table", put(68, 0)},
      {"node area off its boundary", put(68, 1030)},
      {"plate table start", put(2048, 4)},
      {"plate table falling", put(2052, -4)},
      {"plate record past the end", put(2052, 100000)},
      {"plate record size off a word", put(2052, 290)},
      {"results never written",
       [](std::vector<unsigned char>& b) { std::fill(b.begin() + 48, b.begin() + 1024, 0); }},
  };
  for (const Damage& damage : damages) {
    std::vector<unsigned char> bytes = original;
    damage.apply(bytes);
    const std::string path = folder.File("damaged.lsr");
    WriteBytes(path, bytes);
    TFemResultsManager manager(0, &m.problem);
    int cases = -1;
    EXPECT_FALSE(manager.Open(path, true, cases)) << damage.what;
    EXPECT_EQ(cases, 0) << damage.what;
    EXPECT_FALSE(manager.IsOpen()) << damage.what;
    double values[6];
    EXPECT_FALSE(manager.GetNodeBlock(0)->GetValues(1, 0, values)) << damage.what;
    EXPECT_EQ(manager.GetPlateBlock(0)->GetRecord(0, 0), nullptr) << damage.what;
  }

  // A record that contradicts its offset table is not handed out.
  std::vector<unsigned char> bytes = original;
  PutInt(bytes, 2056 + 4, 300);
  const std::string path = folder.File("record.lsr");
  WriteBytes(path, bytes);
  TFemResultsManager manager(0, &m.problem);
  int cases = 0;
  ASSERT_TRUE(manager.Open(path, true, cases));
  EXPECT_EQ(manager.GetPlateBlock(0)->GetRecord(0, 0), nullptr);
  EXPECT_NE(manager.GetPlateBlock(1)->GetRecord(0, 0), nullptr);
}

TEST_F(ResultFileTest, ResultsBeyondTwoGigabytesAreRefusedBeforeWriting)
{
  // 20000 nodes x 48 bytes x 1200 cases x 2 node sets: 2.3e9 bytes.
  ResultModel m;
  for (int k = 0; k < 20000; ++k)
    m.AddNode(k, 0, 0);
  m.AddLoadCases(1200);
  const std::string path = folder.File("huge.lsr");
  OutputCapture output;
  TFemResultsManager manager(0xffff, &m.problem);
  ASSERT_TRUE(Create(manager, path));
  int64_t bytes = 0;
  ASSERT_TRUE(manager.MeasureFile(bytes));
  EXPECT_GT(bytes, int64_t{2304000000});
  EXPECT_FALSE(manager.WriteInitialRecords());
  EXPECT_NE(g_output.find("File dei risultati troppo grande"), std::string::npos) << g_output;
  EXPECT_TRUE(manager.CloseResultFile());
  // Nothing but the header was written, and no reader takes it.
  EXPECT_EQ(ReadBytes(path).size(), 1024u);
  TFemResultsManager reader(0, &m.problem);
  EXPECT_FALSE(Reads(reader, path));
}

TEST_F(ResultFileTest, TimeStepFilesAppendOneCasePerStep)
{
  ResultModel m;
  BuildShell(m, 1);
  const std::string path = folder.File("steps.qsr");
  TFemTime time;
  time.AddInterval(2, 0.1);
  time.Reset();
  {
    TFemQSResultsManager manager(0xffff, &m.problem);
    ASSERT_TRUE(Create(manager, path));
    for (int step = 0; step < 2; ++step) {
      ASSERT_TRUE(manager.BeginCase(time));
      ASSERT_TRUE(manager.WriteInitialRecords());
      // Each step's solution in column 0.
      for (int r = 0; r < m.problem.solution.Rows(); ++r)
        m.problem.solution(r, 0) += 100000.0 * step;
      ElementResultView(manager.GetElementRecord(kPlateEntities, 0, 0, 0))
          .SetPlatePointValue(1, 2, 7.0 + step);
      ASSERT_TRUE(manager.WriteResults());
      time.Advance();
    }
    ASSERT_TRUE(manager.CloseResultFile());
  }
  const std::vector<unsigned char> bytes = ReadBytes(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "Tarq-QSR 02.000");
  EXPECT_EQ(IntAt(bytes, 16 + 4 * 5), 0);
  EXPECT_EQ(IntAt(bytes, 16 + 4 * 6), 0xffff);
  // Case headers: length, position, label, step, time.
  const size_t first = 48;
  EXPECT_EQ(IntAt(bytes, first + 4), 48);
  const size_t second = first + static_cast<size_t>(IntAt(bytes, first));
  EXPECT_EQ(second % 1024, 0u);
  EXPECT_EQ(IntAt(bytes, second + 4), static_cast<int32_t>(second));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[first + 8])), "t = 0.00e+00");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[second + 8])), "t = 1.00e-01");
  EXPECT_EQ(IntAt(bytes, second + 72), 1);
  EXPECT_DOUBLE_EQ(DoubleAt(bytes, second + 80), 0.1);
  EXPECT_TRUE(AllZero(bytes, first + 8 + 13, first + 72));
  EXPECT_TRUE(AllZero(bytes, first + 76, first + 80));
  // Set table after the header: (0, 5, 6, 1, area) and (2, 6, 1, 1, area).
  EXPECT_EQ(IntAt(bytes, first + 88), 8);
  EXPECT_EQ(IntAt(bytes, first + 92 + 4), 5);
  EXPECT_EQ(IntAt(bytes, first + 92 + 8), 6);
  EXPECT_EQ(IntAt(bytes, first + 92 + 12), 1);
  EXPECT_EQ(IntAt(bytes, first + 92 + 2 * 20 + 4), 6);

  TFemQSResultsManager reader(0, &m.problem);
  int cases = 0;
  ASSERT_TRUE(reader.Open(path, true, cases));
  EXPECT_EQ(cases, 2);
  std::string name;
  ASSERT_TRUE(reader.GetResultCaseName(1, name));
  EXPECT_EQ(name, "t = 1.00e-01");
  for (int step : {1, 0, 1}) {
    double values[6];
    ASSERT_TRUE(reader.GetNodeBlock(0)->GetValues(2, step, values));
    EXPECT_EQ(values[4], ResultModel::Value(2, 4, 0) + 100000.0 * (step == 0 ? 0 : 1));
    ElementResultView view(reader.GetPlateBlock(0)->GetRecord(0, step));
    ASSERT_FALSE(view.IsNull());
    EXPECT_EQ(view.GetPlatePointValue(1, 2), 7.0 + step);
  }
  double values[6];
  EXPECT_FALSE(reader.GetNodeBlock(0)->GetValues(2, 2, values));

  // Each manager takes only its own kind of file.
  TFemResultsManager linear(0, &m.problem);
  EXPECT_FALSE(Reads(linear, path));
  const std::string lsr = folder.File("linear.lsr");
  ASSERT_TRUE(m.Write(lsr));
  TFemQSResultsManager steps(0, &m.problem);
  EXPECT_FALSE(Reads(steps, lsr));
}

} // namespace

// Point and value counts of a plate or general record as a hostile file may
// give them: their product overflows 64 bits unless bounded first. Every
// such record is refused; the one whose counts fit its length is kept.
TEST(ResultRecordCounts, HugeCountsAreRefusedNotMultiplied)
{
  struct Case {
    int32_t kind, length, points, values;
    bool consistent;
  };
  const Case cases[] = {
      {kBrickStressRecord, kGeneralRecordHeader + 8 * 6, 2, 3, true},
      {kPlaneStressRecord, kPlateRecordHeader + 8 * 4, 4, 1, true},
      {kBrickStressRecord, 1024, 2000699822, 2000699822, false},
      {kBrickStressRecord, 1024, INT32_MAX, INT32_MAX, false},
      {kPlaneStressRecord, 1024, INT32_MAX, 2, false},
      {kPlaneStressRecord, kPlateRecordHeader, 0, INT32_MAX, true},
      {kBrickStressRecord, 1024, -1, 3, false},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> record(static_cast<size_t>(c.length), 0);
    const int32_t words[] = {c.kind, c.length, c.points, c.values};
    std::memcpy(record.data(), words, sizeof words);
    EXPECT_EQ(ElementResultView(record.data()).IsConsistent(c.length), c.consistent)
        << c.kind << " " << c.points << " x " << c.values;
  }
}
