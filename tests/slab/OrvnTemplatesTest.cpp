// The two report templates that ship with the program: readable as RTF,
// well-formed blocks, and no key that the dictionary or the picture windows
// would not know (a misspelt key would silently vanish from the report).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "reports/CalcMachineRichEditReport.h"
#include "reports/RichEditReportCtrl.h"
#include "reports/RtfManager.h"
#include "slab/Model.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnPictureKeys.h"
#include "support/ScratchFolder.h"

namespace {

std::string TemplatePath(const char* name)
{
  return std::string(MIRANDEL_SOURCE_DIR) + "/resources/" + kOrvnTemplateFolder + "/" + name;
}

// The parameter is a template's file name, so each test of the suite runs once per shipped
// template and a failure names the one at fault.
class SlabTemplates : public ::testing::TestWithParam<const char*> {};

TEST_P(SlabTemplates, AreReadAndKnowEveryKey)
{
  const std::string path = TemplatePath(GetParam());
  // A first read by the RTF reader alone, apart from the control that loads the same file further
  // down.
  TRtfManager document;
  ASSERT_EQ(document.LoadFile(path), 1);
  EXPECT_EQ(document.ParseHeader(0), 1);
  EXPECT_NE(document.FindFont("Arial"), nullptr);

  TOrvnModel model;
  CCalcMachine_RichEditReport report;
  auto owned = std::make_unique<COrvnDictionary>(&model);
  // The report takes ownership in Attach; this raw pointer stays usable only while `report` lives.
  COrvnDictionary* dictionary = owned.get();
  report.Attach(std::move(owned));
  dictionary->RegisterValueKeys();
  dictionary->RegisterConditionKeys();
  ASSERT_TRUE(report.CreateControl());
  ASSERT_TRUE(report.LoadRtfFile(path));
  EXPECT_EQ(dictionary->BuildStructureTree(), 1);

  const CRichEditReportCtrl& control = *report.GetControl();
  // Nothing has been filled in yet, so the keys and block marks still stand in the text as
  // written.
  const std::string text = control.GetDocument().GetText(0, control.GetTextLength());
  const auto& values = dictionary->GetValueKeyNames();
  const auto& conditions = dictionary->GetConditionNames();
  int keys = 0, blocks = 0;
  // Percent signs are taken in pairs: in "%ORVN_B% x %ORVN_D%" the search resumes after the
  // closing sign, so " x " is never taken for a key.
  for (size_t l = text.find('%'); l != std::string::npos; l = text.find('%', l + 1)) {
    const size_t m = text.find('%', l + 1);
    // Must stop the test here: with `m` at npos, `l + 1` would wrap to 0 and the scan would start
    // over without end.
    ASSERT_NE(m, std::string::npos) << "lone % at " << l;
    const std::string key = text.substr(l + 1, m - l - 1);
    const bool picture = std::find(kOrvnPictureKeys.begin(), kOrvnPictureKeys.end(), key) != kOrvnPictureKeys.end();
    EXPECT_TRUE(picture || std::find(values.begin(), values.end(), key) != values.end()) << key;
    ++keys;
    l = m;
  }
  for (size_t at = text.find("#if{"); at != std::string::npos; at = text.find("#if{", at + 1)) {
    // Skips the four characters of "#if{": for "#if{LUNETTAPRESENT}" at 0 the brace is at 18,
    // which leaves 14 characters of name.
    const std::string name = text.substr(at + 4, text.find('}', at) - at - 4);
    EXPECT_NE(std::find(conditions.begin(), conditions.end(), name), conditions.end()) << name;
    ++blocks;
  }
  // Both loops pass on an empty text, so these minimums prove that something was scanned. Repeated
  // keys count each time.
  EXPECT_GT(keys, 60);
  EXPECT_GE(blocks, 8);
}

INSTANTIATE_TEST_SUITE_P(BothStandards, SlabTemplates, ::testing::Values(kOrvnTemplateEC2, kOrvnTemplateCSA));

TEST(SlabTemplatesOutside, LibreOfficeOpensThem)
{
  TestSupport::ScratchFolder folder;
  const std::string dir = folder.Path();
  // LibreOffice writes into the working directory, hence the `cd`; its own profile keeps the run
  // apart from an open instance.
  const std::string command = "cd '" + dir + "' && soffice --headless -env:UserInstallation=file://" + dir +
                              "/profile --convert-to txt:Text '" + TemplatePath(kOrvnTemplateEC2) + "' '" +
                              TemplatePath(kOrvnTemplateCSA) + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The export keeps each template's base name, so these names must follow the template constants.
  for (const char* name : {"Mirvon-Standard-EC2.txt", "Mirvon-Standard-CSA.txt"}) {
    std::ifstream in(dir + "/" + name);
    ASSERT_TRUE(in) << name;
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    EXPECT_NE(text.find("Ground-bearing slab on plastic dome formwork"), std::string::npos) << name;
    // Keys and conditions must come through as unbroken plain text, tab included.
    EXPECT_NE(text.find("Slab size B x D\t%ORVN_B% x %ORVN_D% %U_LENGTH%"), std::string::npos) << name;
    EXPECT_NE(text.find("#if{LUNETTAPRESENT}"), std::string::npos) << name;
  }
}

} // namespace
