// Linked into every test program. A test skips when something it needs is
// missing from the machine (a locale, LibreOffice, keyboard focus); on a
// developer's machine that is a note, but continuous integration (CI=true)
// installs all of it, so there a skip means a test that did not run and
// fails the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class SkipsFailInCI : public testing::EmptyTestEventListener {
public:
  void OnTestEnd(const testing::TestInfo& info) override
  {
    if (info.result()->Skipped())
      m_skipped.push_back(std::string(info.test_suite_name()) + "." + info.name());
  }

  void OnTestProgramEnd(const testing::UnitTest&) override
  {
    const char* ci = std::getenv("CI");
    if (m_skipped.empty() || ci == nullptr || std::strcmp(ci, "true") != 0)
      return;
    std::fprintf(stderr, "CI=true: %zu test(s) skipped, which fails the run:\n", m_skipped.size());
    for (const std::string& name : m_skipped)
      std::fprintf(stderr, "  %s\n", name.c_str());
    std::fflush(stderr);
    std::exit(1);
  }

private:
  std::vector<std::string> m_skipped;
};

const bool g_installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new SkipsFailInCI);
  return true;
}();

} // namespace
