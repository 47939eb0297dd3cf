// A test whose model goes through the exports: a fresh model for each test
// and a result file of its own in the temporary folder, both closed and
// removed at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "solver/core/TarqSolver.h"

namespace TarqTest {

class ExportModelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(ModelAPI_Init(), 0);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    path = (std::filesystem::temp_directory_path() /
            ("tarq_" + std::to_string(::getpid()) + "_" + name + ".lsr"))
               .string();
  }
  void TearDown() override
  {
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    std::filesystem::remove(path);
    for (const std::filesystem::path& file : scratch)
      std::filesystem::remove(file);
  }

  // A file beside the result file, removed at the end.
  std::filesystem::path Scratch(const std::string& name)
  {
    scratch.push_back(std::filesystem::path(path).replace_extension(name));
    return scratch.back();
  }

  // A fresh model; the previous one and its results are closed.
  void Restart()
  {
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    ASSERT_EQ(ModelAPI_Init(), 0);
  }

  // Attaches a linear static problem and solves it into the test's file.
  int SolveProblem()
  {
    const int code = ModelAPI_SetProblem(0, 0xffff);
    return code != 0 ? code : ModelAPI_SolveProblem(path.c_str());
  }

  // Solves as SolveProblem and opens the results for reading.
  void SolveAndOpen()
  {
    ASSERT_EQ(SolveProblem(), 0);
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  }

  std::string path;
  std::vector<std::filesystem::path> scratch;
};

} // namespace TarqTest
