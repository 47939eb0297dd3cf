// The solver library's answers said in the slab window's English. The
// failures come from the library itself (the failing models of
// FailureScenarios.h, as it solves them): the window's message says each
// line the library printed after "ERRORE:" as an English sentence with the
// same numbers and file, and nothing Italian reaches the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "slab/SolverFailure.h"
#include "solver/FailureScenarios.h"
#include "support/ScratchFolder.h"

namespace {

std::string g_output;

void Collect(const char* text)
{
  g_output += text != nullptr ? text : "";
}

// The lines the library said after each error mark.
std::vector<std::string> ErrorLines(const std::string& output)
{
  std::vector<std::string> lines;
  const std::string mark = "\r\nERRORE:";
  for (size_t at = output.find(mark); at != std::string::npos;) {
    const size_t next = output.find(mark, at + mark.size());
    const std::string block = output.substr(at + mark.size(), next - at - mark.size());
    for (size_t line = block.find("\r\n"); line != std::string::npos;) {
      const size_t end = block.find("\r\n", line + 2);
      lines.push_back(block.substr(line + 2, end == std::string::npos ? std::string::npos : end - line - 2));
      line = end;
    }
    at = next;
  }
  return lines;
}

// Whether the text holds the number as a word of its own.
bool SaysNumber(const std::string& text, const std::string& number)
{
  for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
    const bool before = at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]));
    const size_t end = at + number.size();
    const bool after = end == text.size() || !std::isdigit(static_cast<unsigned char>(text[end]));
    if (before && after)
      return true;
  }
  return false;
}

// The whole numbers of a line outside its quoted file name, and that name.
std::vector<std::string> NumbersOf(std::string line, std::string& quoted)
{
  if (const size_t open = line.find('"'); open != std::string::npos) {
    const size_t close = line.find('"', open + 1);
    quoted = line.substr(open + 1, close - open - 1);
    line.erase(open, close - open + 1);
  }
  std::vector<std::string> numbers;
  for (size_t at = 0; at < line.size();) {
    size_t end = at;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
      ++end;
    if (end > at)
      numbers.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return numbers;
}

TEST(SolverFailure, EveryFailureTheLibraryPrintsIsSaidInEnglish)
{
  TestSupport::ScratchFolder folder;
  ModelAPI_StdOut(Collect);
  for (const FailureScenarios::Scenario& scenario : FailureScenarios::All()) {
    SCOPED_TRACE(scenario.what);
    g_output.clear();
    const int code = scenario.run(folder.Path());
    ASSERT_EQ(code, scenario.code) << g_output;
    const std::string message = GetSolverFailureMessage(code, ReadSolverFailures());
    const std::string head = "Problem not solved!\n" + GetSolverCodeText(code) + ".";
    ASSERT_EQ(message.rfind(head, 0), 0u) << message;
    const std::vector<std::string> italian = ErrorLines(g_output);
    ASSERT_FALSE(italian.empty()) << g_output;
    // A sentence a line, each a whole one.
    std::vector<std::string> english;
    for (size_t at = head.size() + 1; at <= message.size();) {
      const size_t end = std::min(message.find('\n', at), message.size());
      english.push_back(message.substr(at, end - at));
      at = end + 1;
    }
    EXPECT_EQ(english.size(), italian.size()) << message << "\n" << g_output;
    for (const std::string& sentence : english) {
      EXPECT_EQ(sentence.back(), '.') << sentence;
      EXPECT_EQ(sentence.find("failure of kind"), std::string::npos) << sentence;
    }
    // The numbers and the file the library said are said too.
    for (const std::string& line : italian) {
      std::string quoted;
      for (const std::string& number : NumbersOf(line, quoted))
        EXPECT_TRUE(SaysNumber(message, number)) << number << " of \"" << line << "\" in:\n" << message;
      if (!quoted.empty())
        EXPECT_NE(message.find(quoted), std::string::npos) << message;
    }
    for (const char* word : {"ERRORE", "Matrice", "Nodo", "nodi", "lato", "Soluzione", "caso", "Scrittura",
                             "fallita", "Piastra", "elemento", "Nessun", "interrotta", "file dei"})
      EXPECT_EQ(message.find(word), std::string::npos) << message;
  }
  ModelAPI_StdOut(nullptr);
  ModelAPI_Close();
}

// What the window says for failures the program meets, word for word.
TEST(SolverFailure, TheWindowsWordsForTheCommonFailures)
{
  TestSupport::ScratchFolder folder;
  const std::string missing = folder / "missing/r.lsr";
  const struct {
    const char* what;
    std::string message;
  } cases[] = {
      {"a slab with nothing under it",
       "Problem not solved!\nThe problem could not be solved.\nThe stiffness matrix is singular.\n"
       "Check the supports and the material properties."},
      {"a node nothing holds in a freedom",
       "Problem not solved!\nThe problem could not be solved.\nThe stiffness matrix is singular.\n"
       "Nothing holds node 5 in DX."},
      {"a result file in a folder that is not there",
       "Problem not solved!\nThe problem could not be solved.\nThe result file " + missing +
           " could not be written: No such file or directory."},
      {"results in memory past the process's file size limit",
       "Problem not solved!\nThe problem could not be solved.\nThe results held in memory could not be "
       "written: they passed the file-size limit of this process (ulimit -f)."},
      {"a tied node moved off its side", "Problem not solved!\nThe problem could not be solved.\nNode 7 is "
                                         "not on the edge of nodes 2 and 3 it is "
                                         "tied to."},
      {"a support on a side whose every free freedom is enforced",
       "Problem not solved!\nThe problem could not be solved.\nNode 7 is restrained on the edge of nodes 2 "
       "and "
       "3 it is tied to, and every free freedom of that edge is in a link or has an imposed displacement."},
  };
  const std::vector<FailureScenarios::Scenario> all = FailureScenarios::All();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto scenario =
        std::find_if(all.begin(), all.end(), [&](const auto& s) { return std::string(s.what) == c.what; });
    ASSERT_NE(scenario, all.end());
    const int code = scenario->run(folder.Path());
    EXPECT_EQ(GetSolverFailureMessage(code, ReadSolverFailures()), c.message);
  }
  ModelAPI_Close();
}

// Every reason the library lists has its English; one it does not list
// still gives a sentence.
TEST(SolverFailure, EveryReasonHasItsEnglish)
{
  for (int reason = ModelAPI_FailureStopped; reason <= ModelAPI_FailureElementReferences; ++reason) {
    SSolverFailure failure;
    failure.data.reason = reason;
    failure.data.entity = failure.data.ends[0] = failure.data.ends[1] = failure.data.loadCase = 0;
    failure.data.freedom = -1;
    const std::string text = GetSolverFailureText(failure);
    SCOPED_TRACE(reason);
    EXPECT_EQ(text.find("failure of kind"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '.') << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
  }
  SSolverFailure unknown;
  unknown.data.reason = 999;
  EXPECT_EQ(GetSolverFailureText(unknown), "The solver reported a failure of kind 999.");
  EXPECT_EQ(GetSolverFailureMessage(12), "Problem not solved!\nThe problem could not be solved.");
}

// Every code the slab's calls can receive has English of its own.
TEST(SolverFailure, CodesAreSaidInEnglish)
{
  for (int code :
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 21, 24, 25, 26, 1000, 1006}) {
    const std::string text = GetSolverCodeText(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(text.find("answered code"), std::string::npos) << text;
    for (const char* italian : {"non ", "errat", "file dei", "Problema", "Memoria", "Nessun"})
      EXPECT_EQ(text.find(italian), std::string::npos) << text;
  }
  EXPECT_EQ(GetSolverCodeText(19), "The solver answered code 19");
}

} // namespace
