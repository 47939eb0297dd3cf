// The waiting window of Solve & Verify on the display, over a real
// analysis of the default slab (and of a large one): it names each stage as it comes, and its
// Cancel button stops the analysis with nothing left behind.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>

#include "../SlabAnalysisFixture.h"
#include "platform/ui/WinApp.h"
#include "slab/PierVerification.h"
#include "slab/Results.h"
#include "slab/TempFolder.h"
#include "slab/ui/AnalysisProgress.h"
#include "support/GuiTest.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Presses the window's Cancel as a user would, when `at` begins; records
// what the window said at each stage.
class TClickingProgress : public COrvnAnalysisProgress {
public:
  TClickingProgress(wxWindow* parent, EOrvnStage at) : COrvnAnalysisProgress(parent), m_at(at) {}
  bool Advance(EOrvnStage stage, int done, int total) override
  {
    if (stage == m_at && !clicked && GetDialog() != nullptr) {
      clicked = true;
      GuiTest::Click(GetDialog()->FindWindow(wxID_CANCEL));
    }
    const bool going = COrvnAnalysisProgress::Advance(stage, done, total);
    const std::string message = GetDialog() != nullptr ? GetDialog()->GetMessage().utf8_string() : "";
    // The stage's name, and under it where the stage stands.
    const std::string text = message.substr(0, message.find('\n'));
    if (texts.empty() || texts.back() != text)
      texts.push_back(text);
    if (messages.empty() || messages.back() != message)
      messages.push_back(message);
    return going;
  }
  bool clicked = false;
  std::vector<std::string> texts;
  std::vector<std::string> messages;

private:
  EOrvnStage m_at;
};

// When the solver factorises: CHOLMOD's factorisation, and only it, calls
// the BLAS routines dsyrk and dpotrf. This program's own definitions of
// them come first in the process (they are exported for that): they note
// the first entry and the last exit, and pass each call on. On a "slow
// machine" each call first waits a little, so that the factorisation of a
// slab small enough for the sanitizers lasts seconds (some 8,000 calls)
// and dwarfs the window's own step between two looks at Cancel.
using Clock = std::chrono::steady_clock;
std::atomic<Clock::rep> g_factorisationBegan{0}, g_factorisationEnded{0};
std::atomic<bool> g_slowMachine{false};

struct FactorisationCall {
  FactorisationCall()
  {
    if (g_slowMachine.load())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    Clock::rep none = 0;
    g_factorisationBegan.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
  }
  ~FactorisationCall() { g_factorisationEnded.store(Clock::now().time_since_epoch().count()); }
  FactorisationCall(const FactorisationCall&) = delete;
  FactorisationCall& operator=(const FactorisationCall&) = delete;
};

void ForgetFactorisation()
{
  g_factorisationBegan.store(0);
  g_factorisationEnded.store(0);
}

Clock::time_point FactorisationTime(const std::atomic<Clock::rep>& at)
{
  return Clock::time_point(Clock::duration(at.load()));
}

template <typename Function> Function* NextDefinition(const char* name)
{
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void dsyrk_(char* uplo, char* trans, int* n, int* k, double* alpha, double* a, int* lda, double* beta,
            double* c, int* ldc)
{
  static auto* const next = NextDefinition<decltype(dsyrk_)>("dsyrk_");
  FactorisationCall call;
  next(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

void dpotrf_(char* uplo, int* n, double* a, int* lda, int* info)
{
  static auto* const next = NextDefinition<decltype(dpotrf_)>("dpotrf_");
  FactorisationCall call;
  next(uplo, n, a, lda, info);
}

} // extern "C"

namespace {

// Presses Cancel at the solve's first call once the factorisation has
// begun, and records when.
class TFactorisationClicker : public COrvnAnalysisProgress {
public:
  explicit TFactorisationClicker(wxWindow* parent) : COrvnAnalysisProgress(parent) {}
  bool Advance(EOrvnStage stage, int done, int total) override
  {
    if (stage == EOrvnStage::Solve && !clicked && g_factorisationBegan.load() != 0 &&
        GetDialog() != nullptr) {
      clicked = true;
      clickedAt = Clock::now();
      GuiTest::Click(GetDialog()->FindWindow(wxID_CANCEL));
    }
    return COrvnAnalysisProgress::Advance(stage, done, total);
  }
  bool clicked = false;
  Clock::time_point clickedAt;
};

class AnalysisProgressWindow : public SlabTest::SlabAnalysis {
protected:
  AnalysisProgressWindow()
  {
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    m_processor = std::make_unique<TOrvnResultProcessor>(GetSlabResults(), m_piers, *m_model);
    m_model->Analysis.Processor = m_processor.get();
    m_frame = new wxFrame(nullptr, wxID_ANY, "slab");
    AfxGetApp()->SetMainWnd(m_frame);
    m_frame->Show();
    GuiTest::Pump();
  }
  ~AnalysisProgressWindow() override
  {
    GetSlabResults().Bind(nullptr);
    m_model->Analysis.Processor = nullptr;
    AfxGetApp()->SetMainWnd(nullptr);
    m_frame->Destroy();
    GuiTest::Pump();
  }

  TOrvnAnswer Run(IOrvnProgress& progress)
  {
    m_model->Analysis.Progress = &progress;
    const TOrvnAnswer answer = m_model->SolveAndVerify();
    m_model->Analysis.Progress = nullptr;
    return answer;
  }

  TOrvnPierCheck m_piers;
  std::unique_ptr<TOrvnResultProcessor> m_processor;
  wxFrame* m_frame = nullptr;
};

// The window's elapsed time as it reads now ("0:00:01").
std::string ElapsedTime(wxWindow& window)
{
  for (wxWindow* child : window.GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) {
      const std::string text = label->GetLabel().utf8_string();
      if (std::regex_match(text, std::regex("[0-9]+:[0-9][0-9]:[0-9][0-9]")))
        return text;
    }
    if (std::string inner = ElapsedTime(*child); !inner.empty())
      return inner;
  }
  return {};
}

// While a stage's share is unknown (the model, told 0 of 0, and the solve
// of one result file, told as its slice 0 of 1) the window pulses and its
// elapsed time runs: watched for two seconds it moves on.
TEST_F(AnalysisProgressWindow, UnknownShareRunsTheElapsedTime)
{
  using namespace std::chrono_literals;
  for (const auto& [stage, done, total] :
       {std::tuple{EOrvnStage::Model, 0, 0}, std::tuple{EOrvnStage::Solve, 0, 1}}) {
    SCOPED_TRACE(GetOrvnStageText(stage));
    COrvnAnalysisProgress progress(m_frame);
    std::set<std::string> times;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 2200ms) {
      ASSERT_TRUE(progress.Advance(stage, done, total));
      ASSERT_NE(progress.GetDialog(), nullptr);
      times.insert(ElapsedTime(*progress.GetDialog()));
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(times.count(""), 0u);
    EXPECT_GE(times.size(), 2u) << *times.begin();
  }
}

// What the display shows of the window's line that names the stage, seen
// by a client of its own (as the user sees it): not through the program's
// connection, whose questions would send what it still holds first.
std::vector<unsigned long> StageLineOnTheDisplay(wxWindow& window, const std::string& text)
{
  wxWindow* line = nullptr;
  std::function<void(wxWindow&)> find = [&](wxWindow& parent) {
    for (wxWindow* child : parent.GetChildren()) {
      if (auto* label = dynamic_cast<wxStaticText*>(child);
          label &&
          label->GetLabel().utf8_string().substr(0, label->GetLabel().utf8_string().find('\n')) == text)
        line = label;
      find(*child);
    }
  };
  find(window);
  if (line == nullptr)
    return {};
  const wxRect area = line->GetScreenRect();
  std::vector<unsigned long> pixels;
  Display* eye = XOpenDisplay(nullptr);
  if (eye == nullptr)
    return {};
  if (XImage* image = XGetImage(eye, DefaultRootWindow(eye), area.x, area.y, unsigned(area.width),
                                unsigned(area.height), AllPlanes, ZPixmap)) {
    for (int y = 0; y < area.height; ++y)
      for (int x = 0; x < area.width; ++x)
        pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
  }
  XCloseDisplay(eye);
  return pixels;
}

// A stage's work may leave the window no turn for a while (the solve's
// set-up asks nothing for a few tenths of a second): when the window is told
// of a new stage, its text reaches the display before the work goes on, as
// it stands once the window has settled.
TEST_F(AnalysisProgressWindow, NewStageIsOnTheDisplayWhileItsWorkRuns)
{
  using namespace std::chrono_literals;
  COrvnAnalysisProgress progress(m_frame);
  for (EOrvnStage stage : {EOrvnStage::Model, EOrvnStage::Solve, EOrvnStage::Results, EOrvnStage::Piers}) {
    const std::string text = GetOrvnStageText(stage);
    SCOPED_TRACE(text);
    ASSERT_TRUE(progress.Advance(stage, 0, 0));
    ASSERT_NE(progress.GetDialog(), nullptr);
    // The stage's work: nothing of the window's runs meanwhile.
    std::this_thread::sleep_for(150ms);
    const std::vector<unsigned long> working = StageLineOnTheDisplay(*progress.GetDialog(), text);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 300ms)
      GuiTest::Pump();
    const std::vector<unsigned long> settled = StageLineOnTheDisplay(*progress.GetDialog(), text);
    ASSERT_FALSE(settled.empty());
    EXPECT_TRUE(working == settled);
  }
}

TEST_F(AnalysisProgressWindow, NamesEachStageOfAWholeAnalysis)
{
  TClickingProgress progress(m_frame, EOrvnStage::Report);
  ASSERT_TRUE(Run(progress).Ok);
  EXPECT_FALSE(progress.clicked);
  const std::vector<std::string> expected = {GetOrvnStageText(EOrvnStage::Model),
                                             GetOrvnStageText(EOrvnStage::Solve),
                                             GetOrvnStageText(EOrvnStage::Results)};
  EXPECT_EQ(progress.texts, expected);
  EXPECT_TRUE(m_model->ResultsAreCurrent());
}

// Under its name the solve says how many of its load cases are done, on a
// slab whose solve lasts long enough for the window to show it.
TEST_F(AnalysisProgressWindow, TheSolveSaysHowManyOfItsCasesAreDone)
{
  const double sizeX = m_model->Area.SizeX, sizeY = m_model->Area.SizeY;
  ASSERT_EQ(m_model->Area.SetSize(25, 25), 1);
  m_model->Area.RecalcDomeCentres();
  TClickingProgress progress(m_frame, EOrvnStage::Report);
  ASSERT_TRUE(Run(progress).Ok);
  int cases = 0;
  ASSERT_EQ(ModelAPI_NumLoadCase(&cases), 0);
  const std::string count = " of " + std::to_string(cases) + " load cases";
  EXPECT_TRUE(std::any_of(progress.messages.begin(), progress.messages.end(),
                          [&](const std::string& message) {
                            return message.rfind(std::string(GetOrvnStageText(EOrvnStage::Solve)) + "\n",
                                                 0) == 0 &&
                                   message.find(count) != std::string::npos;
                          }))
      << count;
  ASSERT_EQ(m_model->Area.SetSize(sizeX, sizeY), 1);
  m_model->Area.RecalcDomeCentres();
}

TEST_F(AnalysisProgressWindow, CancelStopsTheAnalysisWithNothingLeft)
{
  for (EOrvnStage stage : {EOrvnStage::Solve, EOrvnStage::Results}) {
    SCOPED_TRACE(GetOrvnStageText(stage));
    TClickingProgress progress(m_frame, stage);
    const TOrvnAnswer answer = Run(progress);
    EXPECT_TRUE(progress.clicked);
    EXPECT_FALSE(answer.Ok);
    EXPECT_TRUE(answer.Cancelled);
    EXPECT_TRUE(progress.WasCancelled());
    EXPECT_TRUE(m_messages.entries.empty());
    EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
    EXPECT_TRUE(m_model->ResultFiles.empty());
    EXPECT_TRUE(GetSlabResults().GetMoments().IsEmpty());
  }
}

// Cancel pressed while a large slab is factorised answers at once, long
// before the factorisation would have ended (measured on the same slab
// just before), with nothing left: no thread of the solve runs on, and the
// memory it took is given back. The solver is free for the next analysis,
// which runs whole.
TEST_F(AnalysisProgressWindow, CancelDuringTheFactorisationAnswersAtOnce)
{
  const double sizeX = m_model->Area.SizeX, sizeY = m_model->Area.SizeY;
  ASSERT_EQ(m_model->Area.SetSize(25, 25), 1);
  m_model->Area.RecalcDomeCentres();
  // The factorisation's time, measured whole: Cancel once the results
  // come.
  g_slowMachine = true;
  ForgetFactorisation();
  TClickingProgress after(m_frame, EOrvnStage::Results);
  ASSERT_TRUE(Run(after).Cancelled);
  ASSERT_NE(g_factorisationEnded.load(), 0) << "no factorisation seen";
  const auto factorisation =
      FactorisationTime(g_factorisationEnded) - FactorisationTime(g_factorisationBegan);
  const std::vector<std::uint8_t> project = m_model->GetAnalysisInputKey();
  const std::string folder = GetSlabTempFolder();
  auto resultFiles = [&folder] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      count += entry.path().extension() == ".lsr";
    return count;
  };
  const int filesBefore = resultFiles();

  auto threads = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
  };
  // What the process's allocations hold (not what its heap keeps for
  // reuse).
  auto allocated = [] {
    const struct mallinfo2 heap = mallinfo2();
    return long(heap.uordblks + heap.hblkhd);
  };
  const auto threadsBefore = threads();
  const long allocatedBefore = allocated();
  ForgetFactorisation();
  TFactorisationClicker during(m_frame);
  const TOrvnAnswer answer = Run(during);
  const auto answered = Clock::now() - during.clickedAt;
  EXPECT_EQ(threads(), threadsBefore) << "a thread of the cancelled solve runs on";
  EXPECT_LT(allocated(), allocatedBefore + (8L << 20)) << "the cancelled solve holds its memory";
  g_slowMachine = false;
  ASSERT_TRUE(during.clicked);
  EXPECT_LT(answered * 2, factorisation)
      << "factorisation " << std::chrono::duration<double>(factorisation).count() << " s";
  EXPECT_FALSE(answer.Ok);
  EXPECT_TRUE(answer.Cancelled);
  EXPECT_TRUE(m_messages.entries.empty());
  EXPECT_EQ(m_model->Analysis.ModelFem, nullptr);
  EXPECT_FALSE(m_model->ResultsAreCurrent());
  EXPECT_TRUE(m_model->ResultFiles.empty());
  EXPECT_EQ(resultFiles(), filesBefore);
  EXPECT_TRUE(GetSlabResults().GetDZ().IsEmpty());
  EXPECT_EQ(m_model->GetAnalysisInputKey(), project);

  ASSERT_EQ(m_model->Area.SetSize(sizeX, sizeY), 1);
  m_model->Area.RecalcDomeCentres();
  TClickingProgress never(m_frame, EOrvnStage::Report);
  ASSERT_TRUE(Run(never).Ok);
  EXPECT_TRUE(m_model->ResultsAreCurrent());
  EXPECT_FALSE(GetSlabResults().GetMoments().IsEmpty());
}

} // namespace
