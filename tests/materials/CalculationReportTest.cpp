// The calculation report a design code builds: chapters in their order
// from the program's own templates, the units chapter, the group list, the
// dimensions in the display unit, and the user's interruption. LibreOffice
// opens the templates and the exported units chapter.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/Part.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/MessageSink.h"
#include "support/OfficeText.h"
#include "support/ReportUnits.h"

namespace {

// Runs the report builder on a fresh report and inspects what comes out: item titles in tree
// order, the sequence of chapter calls, and the body text of the report's mirror. Builder stands
// between the tests and TReportBuilder, logging calls and raising the interruption; Built pairs it
// with its report, and Build turns three flag words into options and runs it. Builder fields such
// as root and interrupt must be set before Build is called. Steps that need LibreOffice are
// skipped where it is not installed.
const std::string kTemplates = std::string(MIRANDEL_TEST_DATA) + "/../../resources/RtfVelk3/";

using TestSupport::HaveOffice;
using TestSupport::ReadAll;

// The titles of the report's items in tree order.
std::vector<std::string> Titles(TReport& report)
{
  std::vector<TReportBaseItem*> items;
  report.CollectItems(items);
  std::vector<std::string> titles;
  for (TReportBaseItem* item : items)
    titles.push_back(item->m_title);
  return titles;
}

// Sections and inertial properties are logged and passed on to the base class, so their real
// output still appears. Materials are replaced outright: the chapter shows in the log but adds no
// title to the report.
class Builder : public TReportBuilder {
public:
  TPart* GetRootPart() override { return root; }
  int WriteSectionProperties(TReportBaseItem* parent) override
  {
    order += "sections ";
    return TReportBuilder::WriteSectionProperties(parent);
  }
  int WriteInertialProperties(TReportBaseItem* parent) override
  {
    order += "inertial ";
    return TReportBuilder::WriteInertialProperties(parent);
  }
  int WriteMaterials(TReportBaseItem*) override
  {
    order += "materials ";
    // The user presses Escape while the materials are written.
    if (interrupt)
      RequestReportInterrupt();
    // The request above must come first, so that it is pending when this check runs. The override
    // returns 1 whatever the user answers, so stopping cannot depend on its return value.
    CheckInterrupt();
    return 1;
  }
  // Not owned. GroupListLeavesHiddenSubtreesOut points it at a part on its own stack; elsewhere it
  // stays null and the report is built without a model.
  TPart* root = nullptr;
  // Names are appended with a trailing blank, which the expected strings must carry too.
  std::string order;
  bool interrupt = false;
};

// Members are destroyed in reverse order, so the builder goes before the report it worked on.
struct Built {
  std::unique_ptr<TReport> report = std::make_unique<TReport>();
  Builder builder;
};

void Build(Built& b, int general, int model, int checks)
{
  b.report->AttachView(nullptr, 0);
  b.builder.m_templateFolder = kTemplates;
  TReportBuilderData options;
  options.m_generalChapters = general;
  options.m_modelChapters = model;
  options.m_checkChapters = checks;
  // A return of 1 is expected after an interruption as well: the case answered with IDYES also
  // passes through here.
  EXPECT_EQ(b.builder.Build(*b.report, options), 1);
}

class CalculationReports : public testing::Test {
protected:
  void SetUp() override { EnsureMaterialClassManager(); }
  TestSupport::ReportUnits units;
};

} // namespace

TEST_F(CalculationReports, TemplatesDefineTheStylesTheBuilderUses)
{
  TRtfManager header;
  ASSERT_EQ(header.LoadFile(kTemplates + "header.rtf"), 1);
  // Styles are looked up only after the header is loaded and parsed; ASSERT stops the test if
  // either step fails.
  ASSERT_EQ(header.ParseHeader(0), 1);
  for (const char* name : {"heading 1", "heading 2", "normal", "Normale1", "Section Property",
                           "Inertial Property", "table group data"})
    EXPECT_NE(header.FindStyle(name), nullptr) << name;
  if (!HaveOffice())
    GTEST_SKIP() << "LibreOffice is not installed";
  TestSupport::ScratchFolder folder;
  // The profile lives in the scratch folder, so the conversion neither uses nor disturbs the
  // user's own LibreOffice profile. The exit status is ignored; the converted files are checked
  // instead.
  std::system(("soffice --headless -env:UserInstallation=file://" + folder.Path() +
               "/profile --convert-to txt:Text --outdir '" + folder.Path() + "' '" + kTemplates +
               "header.rtf' '" + kTemplates + "intro.rtf' >/dev/null 2>&1")
                  .c_str());
  EXPECT_TRUE(std::ifstream(folder / "header.txt").good());
  EXPECT_NE(ReadAll(folder / "intro.txt").find("unità di misura"), std::string::npos);
}

TEST_F(CalculationReports, ChaptersFollowTheirFlags)
{
  // In the model flags used here, 1 brings the units chapter, 4 the section and inertial calls,
  // and 16 the materials. The last case combines 1 | 16 = 17 and gets units as a title, but
  // materials only in the call log.
  struct Case {
    int general, model, checks;
    std::vector<std::string> titles;
    std::string order;
  };
  const std::vector<std::string> root{"RELAZIONE DI CALCOLO"};
  const Case cases[] = {
      {0, 0, 0, root, ""},
      // Without a section list the inertial table is left out.
      {0,
       4,
       0,
       {"RELAZIONE DI CALCOLO", "PROPRIETÀ DEL MODELLO NUMERICO",
        "CARATTERISTICHE GEOMETRICHE E MECCANICHE DELLE SEZIONI"},
       "sections inertial "},
      {1,
       1 | 16,
       3,
       {"RELAZIONE DI CALCOLO", "GENERALITÀ", "INTRODUZIONE", "PROPRIETÀ DEL MODELLO NUMERICO",
        "UNITÀ DI MISURA", "VERIFICHE"},
       "materials "},
  };
  for (const Case& c : cases) {
    // A new pair for each case, since titles and the call log would otherwise accumulate.
    Built b;
    Build(b, c.general, c.model, c.checks);
    EXPECT_EQ(Titles(*b.report), c.titles) << c.model;
    EXPECT_EQ(b.builder.order, c.order) << c.model;
    // The header's styles came in; a root alone writes no text.
    EXPECT_NE(b.report->Scratch().FindStyle("heading 1"), nullptr);
    if (c.titles.size() == 1) {
      EXPECT_EQ(b.report->GetMirror()->Body(), "");
    }
  }
  // The introduction is the template's text.
  Built b;
  Build(b, 1, 0, 0);
  EXPECT_NE(b.report->GetMirror()->Body().find("illustra i criteri di calcolo"), std::string::npos);
}

TEST_F(CalculationReports, InterruptionKeepsWhatWasWritten)
{
  struct Case {
    int answer;
    bool checks;
  };
  for (const Case& c : {Case{Platform::IDNO, true}, Case{Platform::IDYES, false}}) {
    // Created inside the loop, so the count of one question below applies to a single build.
    Platform::ScopedMessageRecorder messages;
    messages.sink.answer = c.answer;
    Built b;
    b.builder.interrupt = true;
    // Units (1) are written before materials (16), where the interruption strikes. The titles are
    // then root, model heading and units at index 2, with the checks chapter following only if the
    // user answers no.
    Build(b, 0, 1 | 16, 1);
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, "Interrompere la costruzione della relazione?");
    const std::vector<std::string> titles = Titles(*b.report);
    EXPECT_EQ(titles[2], "UNITÀ DI MISURA");
    EXPECT_EQ(titles.back() == "VERIFICHE", c.checks) << c.answer;
  }
}

TEST_F(CalculationReports, GroupListLeavesHiddenSubtreesOut)
{
  TPart root("Modello", 1, 0, 0);
  auto* floor = new TPart("Piano terra", 2, 0, 0);
  auto* beams = new TPart("Travi", 3, 0, 0);
  auto* hidden = new TPart("Nascosto", 4, 0, 0);
  auto* underHidden = new TPart("Sotto", 5, 0, 0);
  // OR keeps the other flags. The hidden part's child does not carry the bit itself, so its
  // absence shows that the whole subtree is passed over.
  hidden->SetFlags(hidden->GetFlags() | 0x200);
  root.GetSubParts() = {floor, hidden};
  floor->GetSubParts() = {beams};
  hidden->GetSubParts() = {underHidden};
  Built b;
  b.builder.root = &root;
  Build(b, 0, 8, 0);
  const std::string body = b.report->GetMirror()->Body();
  // Depth shows as tabs after the number: one for the root, two for its child, three for the
  // grandchild.
  EXPECT_NE(body.find("{\\b     1}:\\tab Modello\\par"), std::string::npos) << body;
  EXPECT_NE(body.find("{\\b     2}:\\tab\\tab Piano terra\\par"), std::string::npos);
  EXPECT_NE(body.find("{\\b     3}:\\tab\\tab\\tab Travi\\par"), std::string::npos);
  EXPECT_EQ(body.find("Nascosto"), std::string::npos);
  EXPECT_EQ(body.find("Sotto"), std::string::npos);
  // The lists are emptied before the parts are deleted, so no list is left pointing at a deleted
  // part and the four heap parts are freed only by the loop below.
  root.GetSubParts().clear();
  floor->GetSubParts().clear();
  hidden->GetSubParts().clear();
  for (TPart* part : {floor, beams, hidden, underHidden})
    delete part;
}

TEST_F(CalculationReports, DimensionsAreShownInTheDisplayUnit)
{
  struct Case {
    double metres;
    TUnitsType unit;
    const char* text;
  };
  // The last argument is the unit's size in metres, so 0.3 m in cm is 0.3 / 0.01 = 30. The
  // expected texts show at least whole millimetres (0.300, 30.0, 300) and keep further digits when
  // present: 0.1234 m gives 12.34 cm.
  const TUnitsType m(UnitCode::Length, "m", 1), cm(UnitCode::Length, "cm", 0.01),
      mm(UnitCode::Length, "mm", 0.001);
  for (const Case& c : {Case{0.3, m, "0.300"}, Case{0.3, cm, "30.0"}, Case{0.3, mm, "300"},
                        Case{0.1234, m, "0.1234"}, Case{0.1234, cm, "12.34"}, Case{0.1234, mm, "123.4"}})
    EXPECT_EQ(FormatReportDimension(c.metres, c.unit), c.text) << c.metres << " " << c.unit.symbol;
}

TEST_F(CalculationReports, UnitsChapterReadsInLibreOffice)
{
  Built b;
  // Built before the LibreOffice check, so the build itself is tested on machines without it.
  Build(b, 0, 1, 0);
  if (!HaveOffice())
    GTEST_SKIP() << "LibreOffice is not installed";
  TestSupport::ScratchFolder folder;
  ASSERT_EQ(b.report->GetMirror()->WriteDocument(folder / "units.rtf"), 1);
  std::string text = TestSupport::OfficeText(folder, "units.rtf");
  // LibreOffice writes runs of blanks with U+2006: the blanks before a tab
  // go.
  for (size_t at; (at = text.find("\xE2\x80\x86")) != std::string::npos;)
    text.replace(at, 3, " ");
  // Has to follow the replacement above, which turns the special blanks into plain ones. Each pass
  // removes one blank, so two blanks before a tab take two passes.
  for (size_t at; (at = text.find(" \t")) != std::string::npos;)
    text.erase(at, 1);
  // Each search starts where the last match was found, which checks order as well as presence: the
  // model's length in m must come before Velk's length in cm. After a miss the position stays put.
  size_t at = 0;
  for (const char* part :
       {"Le unità di misura adottate, dove non specificato, sono le seguenti:", "Unità del modello STRAUS:",
        "Lunghezza:\tm", "Forza:\tN", "Unità di misura di Velk:", "Lunghezza:\tcm", "Tensioni:\tMPa",
        "Area:\tcm²", "Inerzia:\tcm4"}) {
    const size_t found = text.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\n" << text;
    if (found != std::string::npos)
      at = found;
  }
}
