// The failures a host meets, as data beside their Italian lines
// (ModelAPI_Failure): each failing model of FailureScenarios.h gives one
// record a line block the output received after "ERRORE:", whose reason is
// the one the header lists for it and whose fields are what that line says
// (its numbers, its file, the system's cause, the freedom), read from what
// the library really printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "solver/FailureScenarios.h"
#include "solver/SlabMesh.h"
#include "support/ScratchFolder.h"

namespace {

struct Told {
  STarqFailure data{};
  std::string path;
};

std::vector<Told> Failures()
{
  std::vector<Told> told;
  int count = -1;
  EXPECT_EQ(ModelAPI_Failure(0, &count, nullptr, nullptr, 0), 0);
  for (int n = 0; n < count; ++n) {
    Told failure;
    char path[4096] = {};
    EXPECT_EQ(ModelAPI_Failure(n, nullptr, &failure.data, path, sizeof path), 0);
    failure.path = path;
    told.push_back(failure);
  }
  return told;
}

// The line blocks after each error mark of the output.
std::vector<std::string> ErrorBlocks(const std::string& output)
{
  const std::string mark = "\r\nERRORE:";
  std::vector<std::string> blocks;
  for (size_t at = output.find(mark); at != std::string::npos;) {
    const size_t next = output.find(mark, at + mark.size());
    blocks.push_back(output.substr(at + mark.size(),
                                   next == std::string::npos ? std::string::npos : next - at - mark.size()));
    at = next;
  }
  return blocks;
}

// The whole numbers a block says outside its quoted file name, and that name.
std::vector<long long> NumbersOf(const std::string& block, std::string& quoted)
{
  std::string bare = block;
  if (const size_t open = bare.find('"'); open != std::string::npos) {
    const size_t close = bare.find('"', open + 1);
    quoted = bare.substr(open + 1, close - open - 1);
    bare.erase(open, close - open + 1);
  }
  std::vector<long long> numbers;
  for (size_t at = 0; at < bare.size();) {
    if (!std::isdigit(static_cast<unsigned char>(bare[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < bare.size() && (std::isdigit(static_cast<unsigned char>(bare[end])) || bare[end] == '.'))
      ++end;
    // A number with a point is a time, not a count.
    const std::string word = bare.substr(at, end - at);
    if (word.find('.') == std::string::npos || word.back() == '.')
      numbers.push_back(std::stoll(word));
    at = end;
  }
  return numbers;
}

// The numbers a record names, as its line counts them (positions from 1;
// from 0, with the element's family, in the line of an element's
// references).
std::vector<long long> NumbersNamed(const STarqFailure& f)
{
  if (f.reason == ModelAPI_FailureElementReferences)
    return {f.entity, f.entityType};
  std::vector<long long> named;
  if (f.entity >= 0)
    named.push_back(f.entity + 1LL);
  for (int end : f.ends)
    if (end >= 0)
      named.push_back(end + 1LL);
  if (f.count > 0)
    named.push_back(f.count);
  if (f.loadCase >= 0)
    named.push_back(f.loadCase + 1LL);
  for (long long n : f.numbers)
    if (n != 0)
      named.push_back(n);
  return named;
}

std::string CauseText(int error)
{
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strerror_l(error, c);
}

TEST(FailureData, EachFailureIsKeptAsTheLinesSayIt)
{
  TestSupport::ScratchFolder folder;
  for (const FailureScenarios::Scenario& scenario : FailureScenarios::All()) {
    SCOPED_TRACE(scenario.what);
    TarqTest::OutputRecorder output;
    const int code = scenario.run(folder.Path());
    ASSERT_EQ(code, scenario.code) << output.Text();
    const std::vector<Told> told = Failures();
    const std::vector<std::string> blocks = ErrorBlocks(output.Text());
    ASSERT_EQ(told.size(), blocks.size()) << output.Text();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().data.reason, scenario.reason) << output.Text();
    for (size_t k = 0; k < told.size(); ++k) {
      const STarqFailure& f = told[k].data;
      SCOPED_TRACE(blocks[k]);
      EXPECT_EQ(f.code, code);
      std::string quoted;
      std::vector<long long> said = NumbersOf(blocks[k], quoted), named = NumbersNamed(f);
      std::sort(said.begin(), said.end());
      std::sort(named.begin(), named.end());
      EXPECT_EQ(said, named);
      EXPECT_EQ(told[k].path, quoted);
      if (f.systemError != 0 && f.reason != ModelAPI_FailureNoMemory)
        EXPECT_NE(blocks[k].find(CauseText(f.systemError)), std::string::npos);
      static const char* const freedoms[] = {"DX", "DY", "DZ", "RX", "RY", "RZ", "P", "T"};
      if (f.freedom >= 0)
        EXPECT_NE(blocks[k].find(std::string("G.d.L. ") + freedoms[f.freedom]), std::string::npos);
      if (f.reason == ModelAPI_FailureSingularAt)
        EXPECT_GE(f.freedom, 0);
    }
    // Every failing solve keeps a reason; the next call that works keeps none.
    int count = -1;
    EXPECT_EQ(ModelAPI_NumElement(0, &count), 0);
    EXPECT_EQ(ModelAPI_Failure(0, &count, nullptr, nullptr, 0), 0);
    EXPECT_EQ(count, 0);
  }
  ModelAPI_Close();
}

// The query's own arguments, and the failures it keeps across the calls
// that do not work on the model.
TEST(FailureData, TheQueryReadsAndKeepsTheLastCallsFailures)
{
  ASSERT_EQ(FailureScenarios::Square(1, 1.0, true, 0), 0);
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  EXPECT_EQ(ModelAPI_SolveProblem(nullptr), 12);
  // Registrations, the version and the texts of the codes keep them.
  ModelAPI_StdOut(nullptr);
  char text[64];
  ModelAPI_ErrorString(12, text, sizeof text);
  int major = 0;
  ModelAPI_Version(&major, nullptr, nullptr);
  int count = 0;
  EXPECT_EQ(ModelAPI_Failure(0, &count, nullptr, nullptr, 0), 0);
  ASSERT_EQ(count, 1);
  STarqFailure failure{};
  EXPECT_EQ(ModelAPI_Failure(0, nullptr, &failure, nullptr, 0), 0);
  EXPECT_EQ(failure.reason, ModelAPI_FailureNoPath);
  EXPECT_EQ(failure.code, 12);
  EXPECT_EQ(failure.entity, -1);
  EXPECT_EQ(failure.loadCase, -1);
  EXPECT_EQ(ModelAPI_Failure(0, nullptr, nullptr, nullptr, 0), 1);
  EXPECT_EQ(ModelAPI_Failure(1, nullptr, &failure, nullptr, 0), 7);
  EXPECT_EQ(ModelAPI_Failure(-1, &count, nullptr, text, sizeof text), 7);
  // A failure's file cut to the buffer, as the names of the queries are.
  TestSupport::ScratchFolder folder;
  const std::string path = folder / "missing/r.lsr";
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 12);
  char shortPath[8] = {};
  EXPECT_EQ(ModelAPI_Failure(0, nullptr, nullptr, shortPath, sizeof shortPath), 8);
  EXPECT_EQ(std::string(shortPath), path.substr(0, 7));
  // A call refused before any work keeps none either.
  EXPECT_EQ(ModelAPI_SetNumElement(9, 1), 6);
  EXPECT_EQ(ModelAPI_Failure(0, &count, nullptr, nullptr, 0), 0);
  EXPECT_EQ(count, 0);

  // Asked from inside the output function, while a solve runs: busy.
  static int fromInside = -1;
  ModelAPI_StdOut([](const char*) {
    int n = 0;
    fromInside = ModelAPI_Failure(0, &n, nullptr, nullptr, 0);
  });
  EXPECT_EQ(ModelAPI_SolveProblem(nullptr), 12);
  ModelAPI_StdOut(nullptr);
  EXPECT_EQ(fromInside, 24);
  ModelAPI_Close();
}

} // namespace
