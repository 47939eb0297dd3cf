// Linked into every test program. A test skips when something it needs is
// missing from the machine (a locale, LibreOffice, ezdxf); on a developer's
// machine that is a note, but continuous integration (CI=true) installs all
// of it, so there a skip means a test that did not run and fails the
// program. What no install can give (an instruction set of the processor, a
// display that gives no keyboard focus) is a skip of another kind
// (SKIP_ON_THIS_MACHINE in MachineSkips.h): listed at the end, failing
// nothing.
#include "MachineSkips.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

struct MachineNotes {
  std::mutex lock;
  std::vector<std::string> ran, notRun;
  std::set<std::string> machineSkips; // full names of tests skipped for the machine
};

MachineNotes& Notes()
{
  static MachineNotes notes;
  return notes;
}

std::string FullName(const testing::TestInfo& info)
{
  return std::string(info.test_suite_name()) + "." + info.name();
}

void AddOnce(std::vector<std::string>& list, const std::string& what)
{
  for (const std::string& s : list)
    if (s == what)
      return;
  list.push_back(what);
}

class SkipsFailInCI : public testing::EmptyTestEventListener {
public:
  void OnTestEnd(const testing::TestInfo& info) override
  {
    if (!info.result()->Skipped())
      return;
    const std::string name = FullName(info);
    MachineNotes& notes = Notes();
    std::lock_guard<std::mutex> hold(notes.lock);
    if (notes.machineSkips.count(name) == 0)
      m_skipped.push_back(name);
  }

  void OnTestProgramEnd(const testing::UnitTest&) override
  {
    {
      MachineNotes& notes = Notes();
      std::lock_guard<std::mutex> hold(notes.lock);
      for (const std::string& what : notes.ran)
        std::printf("Ran on this machine: %s\n", what.c_str());
      for (const std::string& what : notes.notRun)
        std::printf("Not run on this machine: %s\n", what.c_str());
      std::fflush(stdout);
    }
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

namespace TestSupport {

void NoteNotRunOnThisMachine(const std::string& what)
{
  MachineNotes& notes = Notes();
  std::lock_guard<std::mutex> hold(notes.lock);
  AddOnce(notes.notRun, what);
}

void NoteRanOnThisMachine(const std::string& what)
{
  MachineNotes& notes = Notes();
  std::lock_guard<std::mutex> hold(notes.lock);
  AddOnce(notes.ran, what);
}

void MarkMachineSkip(const std::string& why)
{
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr)
    return;
  const std::string name = FullName(*info);
  MachineNotes& notes = Notes();
  std::lock_guard<std::mutex> hold(notes.lock);
  notes.machineSkips.insert(name);
  AddOnce(notes.notRun, name + ": " + why);
}

} // namespace TestSupport
