// The design codes' windows driven as a user would: the load-combination
// sheet and the report wizard, opened through the code as the program
// opens them, and what the code and its options receive.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/notebook.h>

#include "foundation/CadDocumentInterface.h"
#include "materials/CalculationReport.h"
#include "materials/ReferenceRule.h"
#include "materials/ui/DesignCodeWindows.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "support/GuiTest.h"

using namespace Platform;

namespace {

// The template is shared by the combination page and the report page below, so both test windows
// carry the same single edit box.
enum : int { IDD_TEST_COMBINATIONS = 9701, IDC_TEST_FACTOR = 9702 };

void RegisterTestTemplate()
{
  // The initialiser of a function-local static runs once, so the template is registered a single
  // time however many pages ask for it.
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_TEST_COMBINATIONS, "Combinazioni",
         Column({Row({Text(IDC_STATIC, "Coefficiente"), Edit(IDC_TEST_FACTOR).Size(60)})})});
    return true;
  }();
  (void)registered;
}

// Counts the pages alive, so that a leak or a double delete shows.
int g_livePages = 0;

// A combination page that hands its edit box to the code when it is confirmed. The string it
// writes to belongs to the code, which therefore has to outlive the page.
class TestCombinationPage : public CCombiManagerPage {
public:
  explicit TestCombinationPage(std::string* taken) : CCombiManagerPage(IDD_TEST_COMBINATIONS), m_taken(taken)
  {
    ++g_livePages;
  }
  ~TestCombinationPage() override { --g_livePages; }
  // Nothing else writes the string, so it stays empty when the sheet is cancelled or closed.
  void OnOK() override { *m_taken = GetDlgItemText(IDC_TEST_FACTOR); }

private:
  std::string* m_taken;
};

// A document with no parts, views or selection sets, there only to count how often it is marked as
// modified.
class TestDocument : public ICadDocument {
public:
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return nullptr; }
  int GetActivePartId() const override { return 0; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
  // Only calls with true are counted; clearing the flag adds nothing.
  void SetModifiedFlag(bool modified) override { modifiedCalls += modified ? 1 : 0; }
  int modifiedCalls = 0;
};

// A design code whose page count is set by the test. It makes the pages with new and keeps no
// pointer to them; the test checks through g_livePages that they are gone when EditCombinations
// returns.
class CombinationCode : public TReferenceRule {
public:
  std::string GetName() const override { return "EC2"; }
  int GetCombinationPages(std::vector<CCombiManagerPage*>& pages) override
  {
    // Counts the requests for pages, so that the test can tell "not asked" from "asked, but gave
    // none".
    ++asked;
    RegisterTestTemplate();
    // The pages share one string, so the last OnOK to run decides what it holds. The OK case types
    // 1.35 on page 0 alone and therefore also requires that page 1 does not overwrite it.
    for (int i = 0; i < pageCount; ++i)
      pages.push_back(new TestCombinationPage(&taken));
    return pageCount;
  }
  int pageCount = 2;
  int asked = 0;
  std::string taken;
};

// Runs `steps` one after another on the dialog's event queue, each after
// what the one before posted (the wizard posts its buttons).
void RunSteps(wxDialog* dialog, std::vector<std::function<void()>> steps, size_t i = 0)
{
  // Ends the chain. After the last step i + 1 equals the size, so the call returns here without
  // touching a dialog that the step may have ended.
  if (i >= steps.size())
    return;
  // The list is captured by value because RunSteps returns before the event queue gets to the
  // step.
  dialog->CallAfter([dialog, steps, i] {
    steps[i]();
    // Posting the next step only now puts it behind the events the current step has queued.
    RunSteps(dialog, steps, i + 1);
  });
}

// Installs the windows for the length of a scope and removes them on the way out, also when an
// ASSERT leaves the test early.
struct InstalledWindows {
  InstalledWindows() { RegisterDesignCodeWindows(); }
  ~InstalledWindows() { SetDesignCodeWindows(nullptr); }
};

} // namespace

TEST(DesignCodeWindows, CombinationSheetShowsTheCodesPagesAndMarksTheDocumentOnOk)
{
  TestDocument document;
  // The global pointer refers to a local object, so it is set back to null before the test ends.
  SetGlobalDocument(&document);
  CombinationCode code;
  // No windows: the pages are not even made.
  SetDesignCodeWindows(nullptr);
  EXPECT_EQ(code.EditCombinations(3), 0);
  EXPECT_EQ(code.asked, 0);

  InstalledWindows windows;
  struct Case {
    const char* name;
    int command; // 0: the close box
    int result;
    const char* taken;
  };
  for (const Case& c :
       {Case{"OK", IDOK, 1, "1.35"}, Case{"Annulla", IDCANCEL, 0, ""}, Case{"close box", 0, 0, ""}}) {
    // The code and the document serve all three cases, so what the last case left in them is
    // cleared first.
    code.taken.clear();
    document.modifiedCalls = 0;
    std::string caption;
    std::vector<int> flags;
    // Starts as true so that the check below fails unless the hook has really looked for the Apply
    // button.
    bool apply = true;
    int tabs = 0;
    // The hook inspects the sheet, posts one step and returns wxID_NONE, so the sheet is ended by
    // the posted command and not by the hook's return value.
    GuiTest::ModalAnswer answer([&](wxDialog* d) {
      auto* sheet = dynamic_cast<CCombinationSheet*>(d);
      if (!sheet)
        return int(wxID_CANCEL);
      caption = d->GetTitle().utf8_string();
      apply = d->FindWindow(ID_APPLY_NOW) != nullptr;
      tabs = static_cast<int>(sheet->GetTabControl()->GetPageCount());
      // The argument of EditCombinations has to reach every page: 0x24 goes in and is expected
      // once for each of the two pages.
      for (int i = 0; i < sheet->GetPageCount(); ++i)
        flags.push_back(static_cast<CCombiManagerPage*>(sheet->GetPage(i))->m_flags);
      RunSteps(d, {[sheet, c] {
                 // The factor is typed in the cancel and close cases too, which shows that leaving
                 // without OK drops it.
                 sheet->GetPage(0)->SetDlgItemText(IDC_TEST_FACTOR, "1.35");
                 if (c.command)
                   sheet->SendCommand(c.command);
                 else
                   sheet->Close();
               }});
      return int(wxID_NONE);
    });
    EXPECT_EQ(code.EditCombinations(0x24), c.result) << c.name;
    EXPECT_EQ(answer.calls, 1) << c.name;
    EXPECT_EQ(caption, "Combinazione di carichi") << c.name;
    EXPECT_FALSE(apply) << c.name;
    EXPECT_EQ(tabs, 2) << c.name;
    EXPECT_EQ(flags, (std::vector<int>{0x24, 0x24})) << c.name;
    EXPECT_EQ(code.taken, c.taken) << c.name;
    // The expected result doubles as the expected count: OK returns 1 and marks the document once,
    // the other two return 0 and leave it unmarked.
    EXPECT_EQ(document.modifiedCalls, c.result) << c.name;
    EXPECT_EQ(g_livePages, 0) << c.name;
  }

  // A code without pages shows nothing.
  code.pageCount = 0;
  GuiTest::ModalAnswer none([](wxDialog*) { return int(wxID_CANCEL); });
  EXPECT_EQ(code.EditCombinations(0), 0);
  EXPECT_EQ(none.calls, 0);
  SetGlobalDocument(nullptr);
}

namespace {

// Records that a view was attached instead of building one.
class TestReport : public TReport {
public:
  int AttachView(const CRuntimeClass*, int) override
  {
    initialised = true;
    return 1;
  }
  bool initialised = false;
};

// Stands in for the real report builder and keeps the title it was given.
class TestBuilder : public TReportBuilder {
public:
  int Build(TReport&, TReportBuilderData& options) override
  {
    // The title is copied while Build runs, so it shows what the options held at that moment.
    built = options.m_title;
    return 1;
  }
  // Static because the builder is made inside CreateBuilder and the test never holds the instance;
  // the test clears it before each run.
  static inline std::string built;
};

// Makes the test's builder and report, and plain options, each handed over to the caller as a
// unique_ptr.
class TestServices : public IReportServices {
public:
  std::unique_ptr<TReportBuilder> CreateBuilder(TReferenceRule&) override
  {
    return std::make_unique<TestBuilder>();
  }
  std::unique_ptr<TReportBuilderData> CreateOptions() override
  {
    return std::make_unique<TReportBuilderData>();
  }
  std::unique_ptr<TReport> CreateReport() override { return std::make_unique<TestReport>(); }
};

class TestReportPage : public CReportPage {
public:
  // The comma expression registers the template before the base constructor receives its id; the
  // body would be too late, since bases are constructed first.
  TestReportPage() : CReportPage((RegisterTestTemplate(), IDD_TEST_COMBINATIONS)) { ++g_livePages; }
  ~TestReportPage() override { --g_livePages; }
};

// A code that adds ownPages pages to the wizard's two standard ones; with 0 the wizard has only
// those two.
class ReportCode : public TReferenceRule {
public:
  std::string GetName() const override { return "EC2"; }
  int GetReportPages(std::vector<CReportPage*>& pages) override
  {
    pages.clear();
    for (int i = 0; i < ownPages; ++i)
      pages.push_back(new TestReportPage);
    return ownPages;
  }
  int ownPages = 0;
};

// The wizard while it runs, and the buttons each step found enabled.
struct WizardRun {
  // Null until the hook of AnswerWizard has run; the steps use it without a check.
  CReportWizard* wizard = nullptr;
  std::vector<int> buttons;
  std::vector<std::string> titles;
  int pages = 0;

  void Record() { buttons.push_back(wizard->GetWizardButtons()); }
  CDlgItemAccess& Page(int i) { return *wizard->GetReportPage(i); }
};

// Answers the wizard with `steps`, each given the running wizard.
GuiTest::ModalAnswer AnswerWizard(WizardRun& run, std::vector<std::function<void(WizardRun&)>> steps)
{
  // The run is captured by reference and must outlive the answer, while the steps are copied.
  return GuiTest::ModalAnswer([&run, steps](wxDialog* d) {
    run.wizard = dynamic_cast<CReportWizard*>(d);
    if (!run.wizard)
      return int(wxID_CANCEL);
    run.titles.push_back(d->GetTitle().utf8_string());
    run.pages = run.wizard->GetPageCount();
    std::vector<std::function<void()>> calls;
    // RunSteps takes calls without arguments, so each step is wrapped together with the run it
    // works on.
    for (const auto& step : steps)
      calls.push_back([&run, step] { step(run); });
    RunSteps(d, calls);
    return int(wxID_NONE);
  });
}

const auto kRecord = [](WizardRun& run) { run.Record(); };
// A press and the record that follows it have to be separate steps, because the wizard posts its
// buttons and the new page is there only when the next step runs.
const auto Press = [](int id) { return [id](WizardRun& run) { run.wizard->SendCommand(id); }; };

} // namespace

TEST(ReportWizard, PagesOfferTheButtonsOfTheirPlaceAndWriteTheOptions)
{
  TestServices services;
  SetReportServices(&services);
  InstalledWindows windows;

  struct Case {
    const char* name;
    int ownPages;
    std::vector<int> buttons; // enabled on each page, in order
  };
  // The first page offers only Next, the last Back and Finish, and one in between Back and Next.
  // The code's own page comes after the standard ones and takes over Finish.
  const Case cases[] = {
      {"standard pages", 0, {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH}},
      {"with a page of the code", 1, {PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_NEXT, PSWIZB_BACK | PSWIZB_FINISH}},
  };
  for (const Case& c : cases) {
    ReportCode code;
    code.ownPages = c.ownPages;
    // The same options object is read again after the run, so the wizard has to write into it and
    // not replace it.
    TReportBuilderData* options = code.GetReportBuilderData();
    ASSERT_NE(options, nullptr);
    // Bits no page shows must survive.
    options->m_pageOptions = 0x10 | TReportBuilderData::kPageNumbers | TReportBuilderData::kCompanyBlock;
    options->m_modelChapters = 127 | 128;
    options->m_title = "Solaio";

    WizardRun run;
    std::vector<std::function<void(WizardRun&)>> steps{
        kRecord,
        [](WizardRun& run) {
          // Page 1: footer on, title and reference typed.
          GuiTest::Click(run.Page(0).GetDlgItem(IDC_REPORT_FOOTER));
          run.Page(0).SetDlgItemText(IDC_REPORT_TITLE, "Platea");
          run.Page(0).SetDlgItemText(IDC_REPORT_REFERENCE, "R-12");
          run.wizard->SendCommand(ID_WIZNEXT);
        },
        kRecord,
        [](WizardRun& run) {
          // Page 2: no introduction, skip unchecked members.
          GuiTest::Click(run.Page(1).GetDlgItem(IDC_REPORT_INTRODUCTION));
          GuiTest::Click(run.Page(1).GetDlgItem(IDC_REPORT_SKIP_UNCHECKED));
          GuiTest::Click(run.Page(1).GetDlgItem(IDC_REPORT_LOADS));
        }};
    // With no own pages the loop does not run; with one it runs for i = 2 only, which gives the
    // third record.
    for (int i = 2; i <= c.ownPages + 1; ++i) {
      steps.push_back(Press(ID_WIZNEXT));
      steps.push_back(kRecord);
    }
    steps.push_back(Press(ID_WIZFINISH));
    auto answer = AnswerWizard(run, steps);
    TestBuilder::built.clear();
    EXPECT_EQ(code.RunReportWizard(), 1) << c.name;
    EXPECT_EQ(run.titles, std::vector<std::string>{"Relazione di calcolo"}) << c.name;
    EXPECT_EQ(run.pages, 2 + c.ownPages) << c.name;
    EXPECT_EQ(run.buttons, c.buttons) << c.name;
    // 0x10 is on no page and stays. The footer click adds its bit to the two set at the start,
    // which makes 0x17.
    EXPECT_EQ(options->m_pageOptions, 0x10 | 1 | 2 | 4) << c.name;
    EXPECT_EQ(options->m_title, "Platea") << c.name;
    EXPECT_EQ(options->m_reference, "R-12") << c.name;
    EXPECT_EQ(options->m_generalChapters, 6) << c.name;
    // It starts at 255; the clicks clear bit 2 and set bit 256, which gives 255 - 2 + 256 = 509.
    EXPECT_EQ(options->m_modelChapters, 127 - 2 + 128 + 256) << c.name;
    // The builder saw "Platea" and not "Solaio", so the pages were written before the report was
    // built.
    EXPECT_EQ(TestBuilder::built, "Platea") << c.name;
    auto* report = dynamic_cast<TestReport*>(code.GetReport());
    ASSERT_NE(report, nullptr) << c.name;
    EXPECT_TRUE(report->initialised) << c.name;
  }
  EXPECT_EQ(g_livePages, 0);
  SetReportServices(nullptr);
}

TEST(ReportWizard, TitleBoxEnablesTheCoverFieldsAndCancelKeepsOnlyPagesLeftWithNext)
{
  TestServices services;
  SetReportServices(&services);
  InstalledWindows windows;
  ReportCode code;
  TReportBuilderData* options = code.GetReportBuilderData();
  ASSERT_NE(options, nullptr);
  // Ticks all four boxes of page 1, so that the cover fields start enabled.
  options->m_pageOptions = 0x0F;
  options->m_title = "Solaio";
  options->m_description = "Vespaio aerato";

  WizardRun run;
  std::vector<int> enabledBefore, enabledAfter;
  std::string titleShown;
  int activeAfterBack = -1, activeAfterTab = -1;
  // The order of the ids is the order of the digits in the expected vectors; the fourth, the title
  // block id, is the one that stays enabled.
  const auto coverStates = [](WizardRun& r, std::vector<int>& out) {
    for (int id : {IDC_REPORT_TITLE, IDC_REPORT_DESCRIPTION, IDC_REPORT_REFERENCE, IDC_REPORT_TITLE_BLOCK,
                   IDC_REPORT_COMPANY})
      out.push_back(r.Page(0).GetDlgItem(id)->IsEnabled() ? 1 : 0);
  };
  auto answer = AnswerWizard(run, {[&](WizardRun& r) {
                                     coverStates(r, enabledBefore);
                                     // Unchecking "Titolo" and the footer disables their fields, keeping the
                                     // text.
                                     GuiTest::Click(r.Page(0).GetDlgItem(IDC_REPORT_TITLE_BOX));
                                     GuiTest::Click(r.Page(0).GetDlgItem(IDC_REPORT_FOOTER));
                                     coverStates(r, enabledAfter);
                                     titleShown = r.Page(0).GetDlgItemText(IDC_REPORT_TITLE);
                                     r.wizard->SendCommand(ID_WIZNEXT);
                                   },
                                   [&](WizardRun& r) {
                                     // This click is never followed by Next or Finish, so it must
                                     // not reach the options.
                                     GuiTest::Click(r.Page(1).GetDlgItem(IDC_REPORT_UNITS));
                                     // A tab is no way round the wizard's order; Back is.
                                     r.wizard->GetTabControl()->SetSelection(0);
                                   },
                                   [&](WizardRun& r) {
                                     // Recorded in a step after the tab change, when the wizard
                                     // has had its chance to react: still page 2, with Back and
                                     // Finish.
                                     r.Record();
                                     activeAfterTab = r.wizard->GetActiveIndex();
                                     r.wizard->SendCommand(ID_WIZBACK);
                                   },
                                   [&](WizardRun& r) {
                                     r.Record();
                                     activeAfterBack = r.wizard->GetActiveIndex();
                                     r.wizard->SendCommand(IDCANCEL);
                                   }});
  EXPECT_EQ(code.RunReportWizard(), 0);
  EXPECT_EQ(code.GetReport(), nullptr);
  EXPECT_EQ(enabledBefore, (std::vector<int>{1, 1, 1, 1, 1}));
  // "Intestazione" (the company block) does not hang on the title.
  EXPECT_EQ(enabledAfter, (std::vector<int>{0, 0, 0, 1, 0}));
  EXPECT_EQ(titleShown, "Solaio");
  // The first record was taken after the attempt with the tab, the second after Back.
  EXPECT_EQ(run.buttons, (std::vector<int>{PSWIZB_BACK | PSWIZB_FINISH, PSWIZB_NEXT}));
  EXPECT_EQ(activeAfterTab, 1);
  EXPECT_EQ(activeAfterBack, 0);
  // Next wrote all four boxes of page 1 and the kept texts; the chapter
  // page was cancelled. Unticking "Titolo" dropped the title block.
  EXPECT_EQ(options->m_pageOptions, TReportBuilderData::kPageNumbers | TReportBuilderData::kCompanyBlock);
  EXPECT_EQ(options->m_title, "Solaio");
  EXPECT_EQ(options->m_description, "Vespaio aerato");
  // The test never sets this value, so 127 is what the options started with, untouched by the
  // cancelled click.
  EXPECT_EQ(options->m_modelChapters, 127);
  SetReportServices(nullptr);
}
