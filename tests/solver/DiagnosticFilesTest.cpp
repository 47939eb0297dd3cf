// Where the solver's diagnostic dumps go, and the solve stopwatch.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "solver/core/Callbacks.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/Profiler.h"
#include "solver/core/SolveTimer.h"
#include "support/ScratchFolder.h"

using namespace Tarq;

namespace {

// Sets the dump folder for one test and puts the old setting back.
class DumpFolder {
public:
  explicit DumpFolder(const char* folder)
  {
    if (const char* old = std::getenv(kDiagnosticDirVariable))
      m_old = old, m_hadOld = true;
    if (folder != nullptr)
      setenv(kDiagnosticDirVariable, folder, 1);
    else
      unsetenv(kDiagnosticDirVariable);
  }
  ~DumpFolder()
  {
    if (m_hadOld)
      setenv(kDiagnosticDirVariable, m_old.c_str(), 1);
    else
      unsetenv(kDiagnosticDirVariable);
  }

private:
  std::string m_old;
  bool m_hadOld = false;
};

std::string ReadFirstLine(const std::string& path)
{
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

} // namespace

TEST(DiagnosticFiles, OffWithoutTheSetting)
{
  DumpFolder folder(nullptr);
  std::string path = "unchanged";
  EXPECT_FALSE(GetDiagnosticPath("Kglobal.txt", path));
  EXPECT_EQ(path, "unchanged");
  std::ofstream out;
  EXPECT_FALSE(OpenDiagnosticFile("Kglobal.txt", out));
  EXPECT_FALSE(out.is_open());
  DumpFolder empty("");
  EXPECT_FALSE(GetDiagnosticPath("Kglobal.txt", path));
}

TEST(DiagnosticFiles, WrittenIntoTheChosenFolderOnly)
{
  const std::string dir = testing::TempDir();
  DumpFolder folder(dir.c_str());
  std::string path;
  ASSERT_TRUE(GetDiagnosticPath("Mglobal.txt", path));
  EXPECT_EQ(path, (dir.back() == '/' ? dir : dir + "/") + "Mglobal.txt");
  for (const char* bad : {"", "../Kglobal.txt", "sub/K.txt", "..", "."})
    EXPECT_FALSE(GetDiagnosticPath(bad, path)) << bad;
  {
    std::ofstream out;
    ASSERT_TRUE(OpenDiagnosticFile("Out1.txt", out));
    out << "1\t1\t2\n";
  }
  std::ifstream in(path.substr(0, path.size() - std::string("Mglobal.txt").size()) + "Out1.txt");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "1\t1\t2");
}

std::string g_said;

// What the library's output was told while it lives.
class OutputHeard {
public:
  OutputHeard()
  {
    g_said.clear();
    SetOutputFunction([](const char* text) { g_said += text; });
  }
  ~OutputHeard() { SetOutputFunction(nullptr); }
  const std::string& Said() const { return g_said; }
};

// A dump or a profile that cannot be made, or is refused part way (/dev/full
// takes the open and refuses every byte), is told on the library's output
// with its path and the system's cause; one written whole tells nothing.
TEST(DiagnosticFiles, FailedWritesAreToldWithPathAndCause)
{
  TestSupport::ScratchFolder scratch;
  const std::string missing = scratch / "missing";
  const struct {
    const char* what;
    std::string folder;
    std::string name;
    std::string line; // empty: nothing told
  } cases[] = {
      {"a dump in a folder that is not there", missing, "Kglobal.txt",
       "\r\nERRORE:\r\nScrittura del file \"" + missing +
           "/Kglobal.txt\" fallita: No such file or directory."},
      {"a dump on a disk that refuses its bytes", "/dev", "full",
       "\r\nERRORE:\r\nScrittura del file \"/dev/full\" fallita: No space left on device."},
      {"a dump over a folder", scratch.Path(), "sub",
       "\r\nERRORE:\r\nScrittura del file \"" + scratch.Path() + "/sub\" fallita: Is a directory."},
      {"a dump written whole", scratch.Path(), "Out1.txt", ""},
  };
  std::filesystem::create_directories(scratch / "sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DumpFolder folder(c.folder.c_str());
    OutputHeard heard;
    {
      TDiagnosticFile dump;
      if (dump.Open(c.name.c_str()))
        dump << std::string(100000, '1') << '\n';
    }
    EXPECT_EQ(heard.Said(), c.line);
    if (c.line.empty())
      EXPECT_EQ(ReadFirstLine(c.folder + "/" + c.name).size(), 100000u);
    // The profile's report, at an absolute path or in the folder.
    g_said.clear();
    SetProfilerEnabled(true);
    WriteProfileReport(c.folder + "/" + c.name, "test");
    SetProfilerEnabled(false);
    EXPECT_EQ(heard.Said(), c.line);
  }
}

TEST(SolveTimer, MeasuresFromStartToStop)
{
  SolveTimer::Start();
  EXPECT_EQ(SolveTimer::StartText(), SolveTimer::EndText());
  EXPECT_EQ(SolveTimer::ElapsedSeconds(), 0.0);
  // A pause of a known length, measured by the steady clock beside it; the
  // timer reads the wall clock in milliseconds.
  const auto before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  SolveTimer::Stop();
  const double slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_NEAR(SolveTimer::ElapsedSeconds(), slept, 0.05);
  // Whole calendar seconds: the pause crosses one or two second boundaries.
  EXPECT_GE(SolveTimer::CalendarSeconds(), 1.0);
  EXPECT_LE(SolveTimer::CalendarSeconds(), 2.0);
  // "hh:mm:ss.mmm"
  for (const std::string& text : {SolveTimer::StartText(), SolveTimer::EndText()}) {
    ASSERT_EQ(text.size(), 12u) << text;
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_EQ(i == 2 || i == 5 ? ':'
                : i == 8         ? '.'
                                 : 'd',
                std::isdigit(static_cast<unsigned char>(text[i])) ? 'd' : text[i])
          << text;
  }
}
