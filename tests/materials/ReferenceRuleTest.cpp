// Design codes: the ".lrf" file form against hand-written bytes, loading
// and saving through real files, the combination files and the beams,
// with a small model and combination manager of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "materials/ByteWriter.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"

namespace fs = std::filesystem;
using namespace Platform;

namespace {

// Load cases and envelopes as two counts; file form: the two int32.
class TestCombinations : public IDesignCombinations {
public:
  int GetLoadCaseCount() const override { return cases; }
  int GetEnvelopeCount() const override { return envelopes; }
  // The three answers steer PrepareCombinations: 1 is built, 0 stops the work before the merge,
  // and -1 skips this envelope but lets the others go on.
  int BuildEnvelopeFiles(int i) override
  {
    if (i < 0 || i >= envelopes || i == failing)
      return 0;
    // A refused envelope: the others are built all the same.
    if (i == refused)
      return -1;
    // Recorded only on success, so the tests can compare both which envelopes were built and in
    // what order.
    built.push_back(i);
    return 1;
  }
  // Eight bytes in this order. The expected file bytes in the tests are written to match, so a
  // change here must be made there too.
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar << cases << envelopes;
    } else {
      ar >> cases >> envelopes;
    }
  }
  std::int32_t cases = 0, envelopes = 0;
  std::vector<int> built;
  // Indices start at 0, so -1 in either field means that no envelope fails or is refused.
  int failing = -1;
  int refused = -1;
};

// The smallest concrete design code. Its name becomes part of the file name, so a base of "Slab"
// is saved as "Slab.EC2.lrf", and its counters and pointers show which hooks a load has called.
class TestCode : public TReferenceRule {
public:
  std::string GetName() const override { return "EC2"; }
  int GetIndex() const override { return m_index; }
  void SetIndex(int index) override { m_index = index; }
  int GetRuleKind() const override { return m_kind; }
  // Loading needs this when the file's first byte says that combinations follow: the new manager
  // then reads its own part of the file.
  std::unique_ptr<IDesignCombinations> CreateCombiManager() override
  {
    return std::make_unique<TestCombinations>();
  }
  int Prepare() override { return ++prepared; }
  int AttachModel(IDesignCodeModel* model) override
  {
    attached = model;
    return 1;
  }
  // Puts a prepared manager straight into the code, which owns it from then on. The caller's
  // pointer is null after the move.
  void Give(std::unique_ptr<IDesignCombinations> c) { m_combinations = std::move(c); }
  // Gives null when the code has no manager, so tests check it before reading fields after a load.
  TestCombinations* Combinations() { return dynamic_cast<TestCombinations*>(GetCombiManager()); }
  int m_index = -1, m_kind = -1, prepared = 0;
  IDesignCodeModel* attached = nullptr;
};

// A beam with one data entry per design code, found by the code's index. The results of each entry
// can be set to make a single step fail.
class TestBeam : public IDesignCodeBeam {
public:
  struct Data : IBeamCodeData {
    void SetState(int s) override { state = s; }
    int Prepare(TReferenceRule&) override { return prepares; }
    int Verify(TReferenceRule&) override { return verifies; }
    int state = 0, prepares = 1, verifies = 1;
  };
  // An index without data gives null instead of failing. The pointer goes into the vector, so it
  // is no longer valid after a resize or a removal.
  IBeamCodeData* GetExtBeamData(int i) override
  {
    return i >= 0 && i < static_cast<int>(data.size()) ? &data[i] : nullptr;
  }
  int GetExtBeamDataCount() const override { return static_cast<int>(data.size()); }
  // There is no range check here: the caller must know that the entry exists, as erasing past the
  // end is undefined.
  void RemoveExtBeamData(int i) override { data.erase(data.begin() + i); }
  IDesignCodeBeam* GetTwin() override { return twin; }
  std::vector<Data> data;
  IDesignCodeBeam* twin = nullptr;
};

// Stands for the application's model. It holds the active code, the envelope file and the beams,
// and counts merges so that tests can tell a rebuild from a file left alone.
class TestModel : public IDesignCodeModel {
public:
  int GetActiveReferenceRuleIndex() const override { return active; }
  void SetActiveReferenceRule(int index) override
  {
    // -1 stands for no code and leaves the selection alone.
    if (index != -1)
      active = index;
  }
  // The 9 differs from the initial 2 on purpose of the checks: a test that still finds 2 after the
  // envelope was prepared knows that the selection was put back if it was changed at all.
  int SelectReferenceRule(TReferenceRule*) override { return active = 9; }
  std::string GetEnvelopeFileName(const IDesignCombinations&) override { return envelope; }
  int MergeEnvelopeFiles(IDesignCombinations&) override
  {
    // Counted before the failure exit, so a failed merge still shows as one attempt.
    ++merges;
    if (!mergeWorks)
      return 0;
    // Only a merge that works creates the file. The temporary stream closes at the end of the
    // statement, so the file is complete before the method returns.
    std::ofstream(envelope) << "env";
    return 1;
  }
  int IsEnvelopeFileCurrent(const IDesignCombinations&) override { return current; }
  int GetValuesPerStation() const override { return values; }
  void SetValuesPerStation(int count) override { values = count; }
  std::vector<IDesignCodeBeam*> GetBeams() override { return beams; }
  int active = 2, values = 0, merges = 0, current = 1;
  bool mergeWorks = true;
  std::string envelope;
  std::vector<IDesignCodeBeam*> beams;
};

// Gives each test an empty folder, a model registered as the current one and a recorder for
// messages. The registered model is a plain pointer to a member, which decides the order of work
// in the destructor.
class DesignCodes : public ::testing::Test {
protected:
  DesignCodes()
  {
    // The process number and the test name keep tests that run at the same time out of each
    // other's folders.
    m_dir = fs::temp_directory_path() / ("mirandel-lrf-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left files under the same name, and an old envelope would
    // change what the tests see.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_base = (m_dir / "Slab").string();
    m_model.envelope = (m_dir / "Slab.Casi.env").string();
    SetDesignCodeModel(&m_model);
  }
  ~DesignCodes() override
  {
    // Taken back before the members are destroyed, otherwise the global pointer would outlive
    // m_model.
    SetDesignCodeModel(nullptr);
    fs::remove_all(m_dir);
  }
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::vector<std::uint8_t> Bytes(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Replaces the whole file. The stream is a temporary and closes at the end of the statement, so
  // a load right after it sees all the bytes.
  void Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
  {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path m_dir;
  std::string m_base;
  TestModel m_model;
  ScopedMessageRecorder m_messages;
};

} // namespace

TEST_F(DesignCodes, EmptyCodeWritesSixBytesAndReadsThemBack)
{
  TReferenceRule base;
  CArchive ar;
  base.Serialize(ar);
  // A zero byte for no combinations, the index -1 as four bytes of 0xFF, and a zero byte for no
  // report.
  EXPECT_EQ(ar.Bytes(), (std::vector<std::uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
  EXPECT_EQ(base.IsReady(), 1);

  TestCode code;
  ASSERT_EQ(code.SaveData(m_base), 1);
  const std::string path = m_base + ".EC2.lrf";
  EXPECT_EQ(Bytes(path), (std::vector<std::uint8_t>{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
  TestCode again;
  EXPECT_EQ(again.LoadData(m_base), 1);
  EXPECT_EQ(again.GetCombiManager(), nullptr);
  EXPECT_EQ(again.IsReady(), 1);
}

TEST_F(DesignCodes, CombinationsRoundTripAndPrepareTheEnvelope)
{
  TestCode code;
  auto combinations = std::make_unique<TestCombinations>();
  combinations->cases = 3;
  combinations->envelopes = 2;
  code.Give(std::move(combinations));
  code.SetIndex(1);
  ASSERT_EQ(code.SaveData(m_base), 1);
  // The manager's 3 and 2 stand between the first switch byte and the index 1. The last byte says
  // that there is no report.
  EXPECT_EQ(Bytes(m_base + ".EC2.lrf"), ByteWriter().Raw({1}).I32(3).I32(2).I32(1).Raw({0}).bytes);

  TestCode loaded;
  ASSERT_EQ(loaded.LoadData(m_base), 1);
  ASSERT_NE(loaded.Combinations(), nullptr);
  EXPECT_EQ(loaded.Combinations()->cases, 3);
  EXPECT_EQ(loaded.GetIndex(), 1);
  // Loading runs the code's own Prepare exactly once and attaches the registered model.
  EXPECT_EQ(loaded.prepared, 1);
  EXPECT_EQ(loaded.attached, &m_model);
  // The envelope was missing: both envelopes built and merged, 3 + 4 values.
  EXPECT_EQ(loaded.Combinations()->built, (std::vector<int>{0, 1}));
  EXPECT_EQ(m_model.values, 7);
  EXPECT_TRUE(fs::exists(m_model.envelope));
  // The active code is still 2, although the model would hold 9 after a call to
  // SelectReferenceRule.
  EXPECT_EQ(m_model.active, 2);

  // Check only: 1 exactly when the envelope file is missing.
  EXPECT_EQ(loaded.PrepareCombinations(1, 0), 0);
  // The second argument deletes the file before the check, which then finds it missing and answers
  // 1. Check mode builds nothing, so the file stays away.
  EXPECT_EQ(loaded.PrepareCombinations(1, 1), 1);
  EXPECT_FALSE(fs::exists(m_model.envelope));
  EXPECT_EQ(m_model.active, 2);
}

TEST_F(DesignCodes, AnEnvelopeFileIsRebuiltWhenStaleAndNeverLeftHalfMade)
{
  // Each row sets the state of the file and the faults to provoke, then gives the expected answer,
  // the envelopes built, the number of merges and whether a file remains at the end.
  const struct {
    const char* what;
    bool present;
    int current, failing, refused;
    bool mergeWorks;
    int result;
    std::vector<int> built;
    int merges;
    bool left;
  } cases[] = {
      {"current", true, 1, -1, -1, true, 0, {}, 0, true},
      {"older than the results", true, 0, -1, -1, true, 0, {0, 1}, 1, true},
      {"missing", false, 1, -1, -1, true, 0, {0, 1}, 1, true},
      {"a build fails", false, 1, 1, -1, true, -1, {0}, 0, false},
      // The others are built and merged; the answer still says not all.
      {"an envelope is refused", false, 1, -1, 0, true, -1, {1}, 1, true},
      {"the merge fails", false, 1, -1, -1, false, -1, {0, 1}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestCode code;
    auto combinations = std::make_unique<TestCombinations>();
    combinations->cases = 3;
    combinations->envelopes = 2;
    combinations->failing = c.failing;
    combinations->refused = c.refused;
    code.Give(std::move(combinations));
    // The folder is shared by all rows, so the file left by the row before must go first.
    fs::remove(m_model.envelope);
    if (c.present)
      std::ofstream(m_model.envelope) << "old";
    m_model.current = c.current;
    m_model.mergeWorks = c.mergeWorks;
    m_model.merges = 0;
    // Answers 0 when the file is usable at the end and -1 when something is lacking. With failing
    // = 1, envelope 0 is built, envelope 1 returns 0, and the work ends with no merge. With
    // refused = 0, envelope 1 is still built and merged, but the answer is -1.
    EXPECT_EQ(code.PrepareCombinations(0, 0), c.result);
    EXPECT_EQ(code.Combinations()->built, c.built);
    EXPECT_EQ(m_model.merges, c.merges);
    EXPECT_EQ(fs::exists(m_model.envelope), c.left);
  }
  // A stale file counts as missing when only checked.
  std::ofstream(m_model.envelope) << "old";
  // The file exists, so only its age can make the check below answer 1.
  m_model.current = 0;
  TestCode code;
  code.Give(std::make_unique<TestCombinations>());
  EXPECT_EQ(code.PrepareCombinations(1, 0), 1);
}

TEST_F(DesignCodes, FailedLoadsLeaveTheCodeAsItWas)
{
  TestCode code;
  auto combinations = std::make_unique<TestCombinations>();
  combinations->cases = 5;
  code.Give(std::move(combinations));
  // The 5 cases and index 4 occur in none of the files below, so any value taken over from a
  // failed load would show.
  code.SetIndex(4);

  // Missing file: one message naming the file, code unchanged.
  EXPECT_EQ(code.LoadData(m_base), 0);
  ASSERT_EQ(m_messages.sink.entries.size(), 1u);
  // A search limited to position 0 checks that the text begins with these words.
  EXPECT_EQ(m_messages.sink.entries[0].text.rfind("Il file della normativa ", 0), 0u);
  EXPECT_NE(m_messages.sink.entries[0].text.find("[" + m_base + ".EC2.lrf]"), std::string::npos);
  EXPECT_EQ(code.Combinations()->cases, 5);

  // An empty file loads nothing and succeeds.
  Write(m_base + ".EC2.lrf", {});
  EXPECT_EQ(code.LoadData(m_base), 1);
  EXPECT_EQ(code.Combinations()->cases, 5);

  // Cut short, a bad switch, a report: refused with a message, unchanged.
  const std::vector<std::vector<std::uint8_t>> bad = {
      ByteWriter().Raw({1}).I32(3).bytes,
      ByteWriter().Raw({1}).I32(3).I32(0).I32(1).bytes,
      ByteWriter().Raw({2}).I32(-1).Raw({0}).bytes,
      ByteWriter().Raw({1}).I32(3).I32(0).I32(1).Raw({1}).I32(0x04000029).bytes,
  };
  // The rows are, in order: data that ends inside the combinations, data that lacks the report
  // byte, a first byte that is neither 0 nor 1, and a report whose class identifier is not
  // accepted.
  for (const auto& bytes : bad) {
    Write(m_base + ".EC2.lrf", bytes);
    // Messages pile up over the whole test, so each row is measured against the count before it
    // and must add exactly one.
    const size_t before = m_messages.sink.entries.size();
    EXPECT_EQ(code.LoadData(m_base), 0);
    EXPECT_EQ(m_messages.sink.entries.size(), before + 1);
    // Three of the files carry a readable count of 3 cases. Still finding 5 shows that a load
    // takes nothing over until the whole file has been read.
    EXPECT_EQ(code.Combinations()->cases, 5);
    EXPECT_EQ(code.GetIndex(), 4);
  }
}

TEST_F(DesignCodes, SaveFailureIsReported)
{
  TestCode code;
  // The folder is never created, so the file cannot be opened for writing. Saving must report this
  // and not create the folder.
  const std::string missingFolder = (m_dir / "none" / "Slab").string();
  EXPECT_EQ(code.SaveData(missingFolder), 0);
  EXPECT_EQ(m_messages.sink.entries.size(), 1u);
}

TEST_F(DesignCodes, ActivationBeamsAndRegistry)
{
  TestCode code;
  code.m_kind = 2;
  // The index is global and may have been set by an earlier test, so it is read here and not
  // assumed.
  const int before = GetCurrentBeamRuleIndex();
  // One more than the current value is certain to differ, so an unchanged index proves that a code
  // of kind 2 does not set it. Kind 1 does, as shown below.
  code.Activate(before + 1);
  EXPECT_EQ(GetCurrentBeamRuleIndex(), before);
  code.m_kind = 1;
  code.Activate(3);
  EXPECT_EQ(GetCurrentBeamRuleIndex(), 3);

  TestBeam beam, twin, shortBeam;
  beam.data.resize(3);
  twin.data.resize(2);
  shortBeam.data.resize(1);
  beam.twin = &twin;
  // Index 1 selects the second data entry of every beam: three entries and two are enough, the
  // single one of shortBeam is not.
  code.SetIndex(1);
  EXPECT_EQ(code.VerifyBeam(beam), 1);
  EXPECT_EQ(beam.data[1].state, 1);
  beam.data[1].prepares = 0;
  // A failed preparation makes the whole verification fail, although Verify itself would answer 1.
  EXPECT_EQ(code.VerifyBeam(beam), 0);
  EXPECT_EQ(code.VerifyBeam(shortBeam), 0);
  m_model.beams = {&beam, &shortBeam};
  // The twin is not in the model's list and is reached through its beam. Entry 1 goes from both,
  // leaving 2 of 3 and 1 of 2, while shortBeam has no entry 1 and keeps what it has.
  EXPECT_EQ(code.RemoveBeamData(m_model), 1);
  EXPECT_EQ(beam.data.size(), 2u);
  EXPECT_EQ(twin.data.size(), 1u);
  EXPECT_EQ(shortBeam.data.size(), 1u);

  // The answer tells whether there was anything to drop: null for an empty code, the code itself
  // otherwise.
  EXPECT_EQ(TReferenceRule().ClearData(), nullptr);
  code.Give(std::make_unique<TestCombinations>());
  EXPECT_EQ(code.ClearData(), &code);
  EXPECT_EQ(code.GetCombiManager(), nullptr);
  EXPECT_EQ(code.EditCombinations(0), 0);
  EXPECT_EQ(code.RunReportWizard(), 0);
  EXPECT_EQ(code.GetConcreteMaterialRule(), nullptr);

  // The registry is global, so entries made elsewhere are removed first, or they could answer for
  // the numbers used here.
  FreeRefRuleRegistry();
  EXPECT_EQ(FindRefRuleId(7), nullptr);
  // Constructing the object is what registers it. Number 7 is used twice, and the search must give
  // the first entry, the one with TReferenceRule.
  SRefRuleID first(RUNTIME_CLASS(TReferenceRule), 0, 7);
  SRefRuleID second(RUNTIME_CLASS(TParameter), 1, 7);
  SRefRuleID other(RUNTIME_CLASS(TParameter), 2, 8);
  ASSERT_NE(FindRefRuleId(7), nullptr);
  EXPECT_EQ(FindRefRuleId(7)->m_class, RUNTIME_CLASS(TReferenceRule));
  EXPECT_EQ(FindRefRuleId(7)->m_selected, 0);
  EXPECT_EQ(FindRefRuleId(8)->m_family, 2);
  EXPECT_EQ(FindRefRuleId(9), nullptr);
  FreeRefRuleRegistry();
}

// A report document and options with a small file form of their own, and
// report services that record what the code asks of them.
class TestReport : public TReport {
  // Supplies the run-time class that ReportClassSlots enters in the class table. Through it a load
  // can create the report from the identifier in the file.
  DECLARE_SERIAL(TestReport)
public:
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring())
      ar << text;
    else
      ar >> text;
  }
  int AttachView(const CRuntimeClass* view, int) override
  {
    // A null view class is the request for the default view, and the test checks that this is what
    // the code passes.
    defaultView = view == nullptr;
    return 1;
  }
  std::string text;
  bool defaultView = false;
};
IMPLEMENT_SERIAL(TestReport, TReport, 1)

class TestReportOptions : public TReportBuilderData {
  DECLARE_SERIAL(TestReportOptions)
public:
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring())
      ar << flags;
    else
      ar >> flags;
  }
  void Apply() override { ++applied; }
  // Not zero, so the options can be recognised in the saved bytes.
  std::int32_t flags = 7;
  int applied = 0;
};
IMPLEMENT_SERIAL(TestReportOptions, TReportBuilderData, 1)

namespace {

class TestBuilder : public TReportBuilder {
public:
  int Build(TReport& report, TReportBuilderData&) override
  {
    // The text is set even when the build is to fail. The cast relies on TestReportServices, whose
    // CreateReport makes a TestReport.
    static_cast<TestReport&>(report).text = "Relazione";
    return buildResult;
  }
  int buildResult = 1;
};

class TestReportServices : public IReportServices {
public:
  std::unique_ptr<TReportBuilder> CreateBuilder(TReferenceRule&) override
  {
    auto b = std::make_unique<TestBuilder>();
    // Copied into each new builder, so the test can change the outcome between two runs of the
    // wizard.
    b->buildResult = buildResult;
    return b;
  }
  std::unique_ptr<TReportBuilderData> CreateOptions() override
  {
    return std::make_unique<TestReportOptions>();
  }
  std::unique_ptr<TReport> CreateReport() override { return std::make_unique<TestReport>(); }
  int buildResult = 1;
};

// Stands for the wizard window: it sees the builder and the code's pages.
class TestCodeWindows : public IDesignCodeWindows {
public:
  // The answer is finish: 0 stands for a window that was cancelled, 1 for one that was completed.
  int RunCombinationSheet(std::vector<CCombiManagerPage*>& pages, int flags) override
  {
    pageCount = static_cast<int>(pages.size());
    pageFlags = flags;
    return finish;
  }
  int RunReportWizard(TReportBuilderData&, TReportBuilder& builder, std::vector<CReportPage*>& pages) override
  {
    folder = builder.m_templateFolder;
    pageCount = static_cast<int>(pages.size());
    return finish;
  }
  // The counts start at -1, which differs from a window that was opened with no pages.
  int finish = 1, pageCount = -1, pageFlags = -1;
  std::string folder;
};

class ReportCode : public TestCode {
public:
  int GetReportPages(std::vector<CReportPage*>& pages) override
  {
    // The pages are null because the test windows only count them and never use them.
    pages.assign(2, nullptr);
    return 2;
  }
};

// Two free slots of the material classes lend the report classes an
// identifier, as the report subsystem's own manager will.
class ReportClassSlots {
public:
  // The old entries are read in the initialiser, before the body overwrites them.
  ReportClassSlots() : m_old{GetMaterialClass(0), GetMaterialClass(1)}
  {
    SetMaterialClass(0, RUNTIME_CLASS(TestReport));
    SetMaterialClass(1, RUNTIME_CLASS(TestReportOptions));
  }
  // The class table is global, so without this later tests would find the report classes in slots
  // 0 and 1.
  ~ReportClassSlots()
  {
    SetMaterialClass(0, m_old[0]);
    SetMaterialClass(1, m_old[1]);
  }

private:
  const CRuntimeClass* m_old[2];
};

} // namespace

TEST_F(DesignCodes, ReportWizardBuildsAReportThatTheFileKeeps)
{
  EnsureMaterialClassManager();
  ReportClassSlots slots;
  ReportCode code;
  // Without report services: no builder, no report, nothing written.
  EXPECT_EQ(code.RunReportWizard(), 0);
  EXPECT_EQ(code.GetReportBuilder(), nullptr);

  TestReportServices services;
  // Only a pointer to a local object is handed over, so it must be taken back before the test
  // ends.
  SetReportServices(&services);
  // Nor without the wizard's window.
  EXPECT_EQ(code.RunReportWizard(), 0);
  TestCodeWindows windows;
  SetDesignCodeWindows(&windows);
  struct Case {
    int finish, build, result;
    bool report;
  };
  // A cancelled wizard leaves no report. A build that fails answers 0, yet the report stays with
  // the code. Only the last row gives both a 1 and a report, and that report is used further down.
  for (const Case& c : {Case{0, 1, 0, false}, Case{1, 0, 0, true}, Case{1, 1, 1, true}}) {
    // Drops the report of the row before, which would otherwise hide that a cancelled run makes
    // none.
    code.ClearData();
    windows.finish = c.finish;
    services.buildResult = c.build;
    EXPECT_EQ(code.RunReportWizard(), c.result) << c.finish << c.build;
    EXPECT_EQ(code.GetReport() != nullptr, c.report) << c.finish << c.build;
  }
  SetDesignCodeWindows(nullptr);
  EXPECT_EQ(windows.pageCount, 2);
  // The template folder ends in the code's name, so each design code has templates of its own.
  EXPECT_EQ(windows.folder, Platform::ProgramFolder() + "RtfVelk3/EC2/");
  auto* report = dynamic_cast<TestReport*>(code.GetReport());
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->defaultView);
  EXPECT_EQ(report->text, "Relazione");

  // The file: no manager, the index, then the report and its options by
  // class identifier (slots 0 and 1 of manager 4).
  code.SetIndex(2);
  ASSERT_EQ(code.SaveData(m_base), 1);
  ByteWriter expected;
  // The text follows the report's identifier directly, and the 7 is the untouched default of the
  // options' flags.
  expected.Raw({0}).I32(2).Raw({1}).I32(0x04000000).Str("Relazione").I32(0x04000001).I32(7);
  EXPECT_EQ(Bytes(m_base + ".EC2.lrf"), expected.bytes);

  ReportCode again;
  // Loading works with no windows registered: they were taken away above, and only the wizard
  // needs them.
  ASSERT_EQ(again.LoadData(m_base), 1);
  auto* read = dynamic_cast<TestReport*>(again.GetReport());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->text, "Relazione");
  auto* options = dynamic_cast<TestReportOptions*>(again.GetReportBuilderData());
  ASSERT_NE(options, nullptr);
  // Activation applies the options; clearing drops report and options.
  again.Activate(0);
  EXPECT_EQ(options->applied, 1);
  EXPECT_EQ(again.ClearData(), &again);
  EXPECT_EQ(again.GetReport(), nullptr);
  // Removed before the options are asked for, so the null below shows that none were left and that
  // none can be made without services.
  SetReportServices(nullptr);
  EXPECT_EQ(again.GetReportBuilderData(), nullptr);
  EXPECT_EQ(again.ClearData(), nullptr);
}
