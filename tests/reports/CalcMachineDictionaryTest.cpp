/*
 * Runs report text held in memory through the resolution of #if, #else and #endif markers and
 * compares what is left. Process gives a Conditions dictionary to a MemoryReport, runs
 * ProcessReport and returns both the remaining text and the names asked, so tests can check what
 * was evaluated as well as what was kept. The structure tests call BuildStructureTree directly,
 * which must leave the text alone.
 */
#include <gtest/gtest.h>

#include <set>

#include "reports/CalcMachineDictionary.h"
#include "reports/CalcMachineReport.h"
#include "reports/MemoryReport.h"

namespace {

// Conditions true by name; records every name asked.
class Conditions : public CCalcMachineDictionary {
public:
  explicit Conditions(std::set<std::string> trueNames) : trueNames(std::move(trueNames)) {}
  bool GetCondition(const std::string& name) override
  {
    // Logged before the answer and in order, so false names and repeated questions show up too.
    asked.push_back(name);
    return trueNames.count(name) > 0;
  }
  std::set<std::string> trueNames;
  std::vector<std::string> asked;
};

struct Outcome {
  std::string text;
  std::vector<std::string> asked;
};

Outcome Process(const std::string& text, std::set<std::string> trueNames)
{
  MemoryReport report(text);
  auto owned = std::make_unique<Conditions>(std::move(trueNames));
  // The report takes ownership, so this pointer is good only while report lives; the returned
  // Outcome holds copies.
  Conditions* dictionary = owned.get();
  report.Attach(std::move(owned));
  EXPECT_EQ(dictionary->GetReport(), &report);
  EXPECT_EQ(dictionary->ProcessReport(), 1);
  return {report.text, dictionary->asked};
}

} // namespace

TEST(TemplateConditionals, BlocksResolveByTheirConditions)
{
  // With only A true, "a" stays, B's block gives " c" and " d" follows, hence "p a c d q". The
  // blank after #else belongs to the text and is kept.
  const std::string nested = "p #if{A}a#if{B}b#else c#endif d#else e#endif q";
  // A surplus #endif between two complete blocks leaves the whole text untouched, the good blocks
  // included.
  struct Case {
    std::string text;
    std::set<std::string> conditions;
    std::string result;
  } cases[] = {
      {"a #if{A}x#endif b", {"A"}, "a x b"},
      {"a #if{A}x#endif b", {}, "a  b"},
      {"#if{A}x#else y#endif", {}, " y"},
      {"#if{A}x#else y#endif", {"A"}, "x"},
      {nested, {"A", "B"}, "p ab d q"},
      {nested, {"A"}, "p a c d q"},
      {nested, {}, "p  e q"},
      {"#IF{A}x#ELSE y#ENDIF", {"A"}, "x"},
      {"#if{A}x#endif #endif #if{B}y#endif", {"A", "B"}, "#if{A}x#endif #endif #if{B}y#endif"},
      {"#if{A}x#if{B}y#endif#endif z", {"A"}, "x z"},
      {"no markers at all", {"A"}, "no markers at all"},
      {"#if{A}x#endif #if{B}y#endif", {"B"}, " y"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Process(c.text, c.conditions).text, c.result) << c.text;
}

TEST(TemplateConditionals, AConditionInADeletedPartIsNeverAsked)
{
  // A is false, so its block goes together with the nested one before B is reached.
  const Outcome run = Process("p #if{A}a#if{B}b#else c#endif d#else e#endif q", {});
  EXPECT_EQ(run.asked, std::vector<std::string>{"A"});
}

// Markers that do not pair up stay as text from the first one on; the
// scan ends whatever the text.
TEST(TemplateConditionals, UnpairedMarkersEndTheResolution)
{
  struct Case {
    std::string text;
    std::string result;
  } cases[] = {
      {"#if{A}x#endif a #if{B b", "x a #if{B b"},
      {"a #if{A x", "a #if{A x"},
      {"#if{A}x#endif b #if{B}y", "x b #if{B}y"},
      {"#if{A}#if{B}x#endif", "#if{A}#if{B}x#endif"},
      {"#if{}x#endif", ""},
      {"#if}x#endif", "#if}x#endif"},
      {"#if", "#if"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Process(c.text, {"A"}).text, c.result) << c.text;

  // These markers do pair up, yet 5000 nested levels are expected to come back as plain text.
  std::string deep;
  for (int i = 0; i < 5000; ++i)
    deep += "#if{A}";
  deep += "x";
  for (int i = 0; i < 5000; ++i)
    deep += "#endif";
  EXPECT_EQ(Process(deep, {"A"}).text, deep);
}

TEST(TemplateConditionals, StructureCheck)
{
  struct Case {
    std::string text;
    int result;
    // Counts the root's direct children only; nested blocks would hang below them.
    size_t nodes;
  } cases[] = {
      {"#if{A}x #if{B}y#endif", 0, 0},
      {"plain text", 1, 0},
      {"#if{A}x#else y#endif #if{B}z#endif", 1, 2},
      {"#if x#endif", 0, 0},
  };
  for (const Case& c : cases) {
    MemoryReport report(c.text);
    CCalcMachineDictionary dictionary;
    dictionary.SetReport(&report);
    EXPECT_EQ(dictionary.BuildStructureTree(), c.result) << c.text;
    const SConditionNode* tree = dictionary.GetStructureTree();
    // A missing tree counts as no nodes, so text without markers may yield either none or an empty
    // root.
    EXPECT_EQ(tree ? tree->children.size() : 0u, c.nodes) << c.text;
    EXPECT_EQ(report.text, c.text);
  }
  MemoryReport report("#if{A}x#else y#endif #if{B}z#endif");
  CCalcMachineDictionary dictionary;
  dictionary.SetReport(&report);
  ASSERT_EQ(dictionary.BuildStructureTree(), 1);
  const SConditionNode* tree = dictionary.GetStructureTree();
  // Offsets count characters from 0: the first block fills 0 to 19, the blank is 20, the second
  // #if starts at 21 and the root ends at 34.
  EXPECT_EQ(tree->textRange.cpMax, 34);
  EXPECT_EQ(tree->children[1]->name, "B");
  EXPECT_EQ(tree->children[1]->ifRange.cpMin, 21);
  EXPECT_EQ(tree->children[1]->parent, tree);
}

TEST(TemplateConditionals, BaseLookupsAnswerNothing)
{
  CCalcMachineDictionary dictionary;
  // Filled beforehand to show that a failed lookup leaves the caller's text alone.
  std::string text = "kept";
  EXPECT_FALSE(dictionary.GetValueText("KEY", text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(dictionary.GetCondition("A"));
  EXPECT_FALSE(dictionary.KeepKey("KEY"));
  EXPECT_EQ(dictionary.QueryKey("KEY"), 0);
  // A report without a control finds "#if" everywhere and deletes nothing:
  // the resolution must still end.
  CCalcMachineReport empty;
  empty.Attach(std::make_unique<CCalcMachineDictionary>());
  EXPECT_EQ(empty.GetDictionary()->ProcessReport(), 1);
}
