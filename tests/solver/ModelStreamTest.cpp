// Reading and writing the model through exchange-stream filters.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/elements/StreamFilter.h"

using namespace Tarq;

namespace {

// Notes the cases the model holds when asked to read, adds the file's one
// load case and one line of text, and answers as told.
class RecordingFilter : public TStreamFilter {
public:
  // Model() later gives back the model passed here, which is how Read reaches the cases. The one
  // answer serves both Read and Write, so a test can see it come back from the model's own Read
  // and Write.
  RecordingFilter(TFemModel* model, bool answer) : TStreamFilter(model), m_answer(answer) {}
  bool Read(std::istream& in) override
  {
    // Both counts are taken before the push below, so they show what the model held at the moment
    // it called the filter.
    loadCasesSeen = static_cast<int>(Model()->loadCases.size());
    freedomCasesSeen = static_cast<int>(Model()->freedomCases.size());
    std::getline(in, line);
    Model()->loadCases.push_back(std::make_unique<TFemLoadCase>(line, 0));
    return m_answer;
  }
  bool Write(std::ostream& out) override
  {
    out << "written\n";
    return m_answer;
  }
  // No size can be -1, so a count still at -1 proves that Read was never called.
  int loadCasesSeen = -1;
  int freedomCasesSeen = -1;
  std::string line;

private:
  bool m_answer;
};

// A model with two load cases and its default freedom case.
void FillCases(TFemModel& model)
{
  model.Initialize(true);
  model.loadCases.push_back(std::make_unique<TFemLoadCase>("LC1", 0));
  model.loadCases.push_back(std::make_unique<TFemLoadCase>("LC2", 1));
}

TEST(ModelStreams, ReadingThroughAFilterReplacesTheCases)
{
  // The cases are replaced whichever way the filter answers: after a false answer LC1 and LC2 do
  // not come back.
  for (bool answer : {true, false}) {
    TFemModel model;
    FillCases(model);
    RecordingFilter filter(&model, answer);
    std::istringstream in("Case of the file\n");
    EXPECT_EQ(model.Read(in, &filter), answer);
    // FillCases left two load cases and one freedom case, so the zeros show that the model drops
    // both kinds before it calls a filter passed to it.
    EXPECT_EQ(filter.loadCasesSeen, 0);
    EXPECT_EQ(filter.freedomCasesSeen, 0);
    ASSERT_EQ(model.loadCases.size(), 1u);
    EXPECT_EQ(model.loadCases[0]->name, "Case of the file");
    // The filter adds no freedom case, and the model does not put its default one back after
    // reading.
    EXPECT_TRUE(model.freedomCases.empty());
  }
}

TEST(ModelStreams, WritingAnswersTheFilter)
{
  for (bool answer : {true, false}) {
    TFemModel model;
    FillCases(model);
    RecordingFilter filter(&model, answer);
    std::ostringstream out;
    EXPECT_EQ(model.Write(out, &filter), answer);
    EXPECT_EQ(out.str(), "written\n");
    EXPECT_EQ(model.loadCases.size(), 2u);
  }
}

// The default filter's maker for one test.
class DefaultFilterScope {
public:
  // The maker is shared by the whole process. The destructor sets it to null instead of the maker
  // that was there before, so an inner scope would also end the outer one's setting.
  explicit DefaultFilterScope(StreamFilterMaker maker) { SetDefaultStreamFilterMaker(maker); }
  ~DefaultFilterScope() { SetDefaultStreamFilterMaker(nullptr); }
  // A copy would reset the maker when it is destroyed, while the first scope is still in use.
  DefaultFilterScope(const DefaultFilterScope&) = delete;
  DefaultFilterScope& operator=(const DefaultFilterScope&) = delete;
};

TEST(ModelStreams, NoFilterOrAnotherModelsFilterChangesNothing)
{
  // The library registers its exchange filter: none here.
  DefaultFilterScope none(nullptr);
  TFemModel other;
  TFemModel model;
  FillCases(model);
  // This filter is tied to the other model, so the calls below must refuse it before running it:
  // its count stays -1, the output stays empty and neither model's load cases change.
  RecordingFilter foreign(&other, true);
  std::istringstream in("Case of the file\n");
  std::ostringstream out;
  EXPECT_FALSE(model.Read(in, nullptr));
  EXPECT_FALSE(model.Write(out, nullptr));
  EXPECT_FALSE(model.Read(in, &foreign));
  EXPECT_FALSE(model.Write(out, &foreign));
  EXPECT_EQ(foreign.loadCasesSeen, -1);
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(model.loadCases.size(), 2u);
  EXPECT_EQ(model.freedomCases.size(), 1u);
  EXPECT_TRUE(other.loadCases.empty());
}

TEST(ModelStreams, DefaultFilterAddsToTheCases)
{
  // The maker receives the model being read or written, so the filter it returns belongs to that
  // model and is not refused as foreign.
  DefaultFilterScope scope([](TFemModel* model) -> std::unique_ptr<TStreamFilter> {
    return std::make_unique<RecordingFilter>(model, true);
  });
  TFemModel model;
  FillCases(model);
  std::istringstream in("Case of the file\n");
  ASSERT_TRUE(model.Read(in, nullptr));
  // Two cases from FillCases and one from the file make three. Unlike a filter passed in, the
  // default one finds the old cases still there, so the new one lands at index 2.
  ASSERT_EQ(model.loadCases.size(), 3u);
  EXPECT_EQ(model.loadCases[2]->name, "Case of the file");
  EXPECT_EQ(model.freedomCases.size(), 1u);
  std::ostringstream out;
  EXPECT_TRUE(model.Write(out, nullptr));
  EXPECT_EQ(out.str(), "written\n");
}

} // namespace
