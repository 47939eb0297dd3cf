// Template fills through the rich-edit and text-control back ends: the
// control is the real report control, the dictionary and the picture
// windows are small fakes that say what they were asked.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "graphics/PngImage.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "reports/CalcMachineDictionary.h"
#include "reports/CalcMachineRichEditReport.h"
#include "reports/ReportPicture.h"
#include "reports/RichEditReportCtrl.h"
#include "reports/RtfManager.h"
#include "support/ScratchFolder.h"

namespace {

// Answers from the maps and sets that a test fills in beforehand. A key without a value returns
// false and leaves the caller's text as it was, which differs from a key whose value is empty.
class Values : public CCalcMachineDictionary {
public:
  bool GetValueText(const std::string& key, std::string& text) override
  {
    const auto it = values.find(key);
    if (it == values.end())
      return false;
    text = it->second;
    return true;
  }
  bool GetCondition(const std::string& name) override { return trueNames.count(name) > 0; }
  bool KeepKey(const std::string& key) override { return kept.count(key) > 0; }
  bool IsUserText(const std::string& key) override { return user.count(key) > 0; }
  int OnPictureKey(const std::string& key, int before, int after) override
  {
    // Keeps both numbers in order, so a call with 7 and then 0 is logged as "DRAW_PLAN:7:0".
    calls.push_back(key + ":" + std::to_string(before) + ":" + std::to_string(after));
    return 0;
  }
  std::map<std::string, std::string> values;
  std::set<std::string> trueNames, kept, user;
  std::vector<std::string> calls;
};

// A window that draws a 2 × 2 PNG and says at which size it was asked.
class PictureWindow : public IReportPictureWindow {
public:
  explicit PictureWindow(std::string png) : png(std::move(png)) {}
  // A nonzero value that is easy to recognise in the calls logged by the dictionary.
  int GetPictureState() override { return 7; }
  bool GetPictureRect(CRect& rect) override
  {
    // Filled in even when the answer is false, so a caller has to go by the return value and not
    // by the rectangle.
    rect = wanted;
    return sized;
  }
  COLORREF GetForegroundColor() override { return foreground; }
  void SetForegroundColor(COLORREF c) override { foreground = c; }
  bool WriteRtfPicture(std::string& rtf, const CRect* rect) override
  {
    // Logged at the moment of drawing, because the fill changes the colour for the picture and
    // puts it back afterwards; looking at foreground later would miss that.
    drawnWith.push_back(foreground);
    // A null rectangle means the window's own size, here 100 by 50.
    asked = rect ? *rect : CRect{0, 0, 100, 50};
    if (!drawable)
      return false;
    static const char hex[] = "0123456789ABCDEF";
    // The line break ends the \pich control word. Without it the first hex digits would be read as
    // part of the height.
    rtf += "{\\pict\\pngblip\\picw" + std::to_string(asked.right - asked.left) + "\\pich" +
           std::to_string(asked.bottom - asked.top) + "\n";
    for (unsigned char c : png)
      rtf += {hex[c >> 4], hex[c & 15]};
    rtf += "}";
    return true;
  }
  std::string png;
  CRect wanted{0, 0, 800, 600}, asked;
  bool sized = true, drawable = true;
  // Not black, so that both the switch to black and the return to this colour can be seen.
  COLORREF foreground = 0x00FF00;
  std::vector<COLORREF> drawnWith;
};

// Finds windows by key and returns null for unknown ones. The pointers are borrowed from the
// tests' local windows.
class Dialog : public ICalcMachinePictureSource {
public:
  IReportPictureWindow* GetPictureWindow(const std::string& key) override
  {
    const auto it = windows.find(key);
    return it == windows.end() ? nullptr : it->second;
  }
  std::map<std::string, IReportPictureWindow*> windows;
};

class TemplateFill : public ::testing::Test {
protected:
  TemplateFill()
  {
    const std::string path = folder.Path() + "/p.png";
    // Two by two pixels of three bytes each make 12. The file is read back so that the fake
    // windows hand out real PNG data.
    std::vector<std::uint8_t> rgb(12, 0x80);
    EXPECT_TRUE(WritePng(path, 2, 2, rgb));
    std::ifstream in(path, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }

  // Fills `body` (RTF body text) through a back end of the given type.
  std::string Fill(const std::string& body, int type = 0)
  {
    // Each call rewrites the template and replaces both back end and dictionary, so nothing
    // carries over from an earlier fill. References from Document() and the dictionary pointer die
    // with the next call.
    const std::string path = folder.Path() + "/t.rtf";
    // Font 0 is Times New Roman and font 1 Arial. The \pard marks where the body starts, which the
    // header split needs.
    std::ofstream(path, std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\n\\pard " << body << "}";
    report = CreateReportBackEnd(type);
    auto owned = std::make_unique<Values>();
    dictionary = owned.get();
    // Copied at this point, so tests set these members before calling Fill. Condition names are
    // not passed on: every #if in a filled template is false.
    dictionary->values = values;
    dictionary->kept = kept;
    dictionary->user = user;
    report->Attach(&dialog, std::move(owned));
    EXPECT_TRUE(report->FillTemplate(path));
    return Text();
  }

  std::string Text()
  {
    // The cast holds for both back ends, since the text-control one derives from the rich-edit
    // one.
    auto* control = static_cast<CCalcMachine_RichEditReport&>(*report).GetControl();
    return control->GetDocument().GetText(0, control->GetTextLength());
  }
  const TRichTextDocument& Document()
  {
    return static_cast<CCalcMachine_RichEditReport&>(*report).GetControl()->GetDocument();
  }

  TestSupport::ScratchFolder folder;
  std::string png;
  std::map<std::string, std::string> values;
  std::set<std::string> kept, user;
  Dialog dialog;
  // Declared after dialog, to which it is attached, and therefore destroyed before it.
  std::unique_ptr<CCalcMachineReport> report;
  Values* dictionary = nullptr;
};

TEST_F(TemplateFill, KeysBecomeTheirText)
{
  // PCT holds a complete key of its own to prove that inserted text is not scanned. SHORT has the
  // double braces of a fragment but nothing between them, and goes in as text.
  values = {{"A", "alpha"}, {"PCT", "100 % sure %A%"}, {"SHORT", "{{}}"}, {"EMPTY", ""}};
  kept = {"KEEP"};
  // In "50% %A" the two signs enclose a key made of one blank. It is unknown and vanishes, which
  // leaves "50A".
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {"plain text\\par no keys", "plain text\rno keys"},
      {"x %A% y", "x alpha y"},
      {"[%UNKNOWN%]", "[]"},
      {"[%EMPTY%][%%]", "[][]"},
      // What a key puts in is never scanned again.
      {"%PCT% %A%", "100 % sure %A% alpha"},
      {"%KEEP% %A%", "%KEEP% alpha"},
      {"%SHORT%", "{{}}"},
      {"#if\\{YES\\}never#else %A%#endif", " alpha"},
      // A lone "%" ends the scan and leaves the rest.
      {"%A% and 50% %A", "alpha and 50A"},
      {"%A% and 50%", "alpha and 50%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fill(c.body), c.text) << c.body;
    auto* control = static_cast<CCalcMachine_RichEditReport&>(*report).GetControl();
    EXPECT_TRUE(control->IsReadOnly());
  }
  // A name of 300 characters is not taken as a key, and the scan stops there: the %A% after it
  // stays too.
  const std::string longKey(300, 'K');
  EXPECT_EQ(Fill("%A% %" + longKey + "% %A%"), "alpha %" + longKey + "% %A%");
}

TEST_F(TemplateFill, FragmentsTakeTheKeysFontAndSize)
{
  // Double braces around a value mark it as an RTF fragment. NAME has the same form but is listed
  // as user text, which must win over the braces.
  values = {{"F", "{{\\b bold}}"}, {"ONE", "{{x}}"}, {"NAME", "{{\\b not rtf}}"}};
  user = {"NAME"};
  EXPECT_EQ(Fill("a {\\f1\\fs28 %F%} b"), "a bold b");
  const TRichTextDocument& doc = Document();
  // Position 2 is the "b" of "bold", after "a ".
  const SRichCharFormat& format = doc.CharFormatAt(2);
  EXPECT_EQ(format.face, "Arial");
  // \fs counts half points: 28 is 14 points, or 280 twips.
  EXPECT_EQ(format.height, 280);
  EXPECT_TRUE(format.effects & CFE_BOLD);

  EXPECT_EQ(Fill("%ONE%"), "x");
  // Texts that users typed go in as they are.
  EXPECT_EQ(Fill("%NAME%"), "{{\\b not rtf}}");
}

TEST_F(TemplateFill, PicturesAreClampedAndDrawnBlack)
{
  PictureWindow window(png);
  dialog.windows["DRAW_PLAN"] = &window;
  values = {{"A", "alpha"}};
  // Widths are held between 400 and 640 and the height follows in proportion: 800 by 600 becomes
  // 640 by 480, 300 by 300 grows to 400 by 400. The third is 500 wide and passes, its offset
  // origin showing that sizes come from differences.
  const struct {
    CRect wanted;
    int width, height;
  } cases[] = {{{0, 0, 800, 600}, 640, 480}, {{0, 0, 300, 300}, 400, 400}, {{10, 20, 510, 120}, 500, 100}};
  for (const auto& c : cases) {
    window.wanted = c.wanted;
    // A picture occupies one character, U+FFFC, written here as its three UTF-8 bytes; it is thus
    // element 1, after the bracket.
    EXPECT_EQ(Fill("[%DRAW_PLAN%] %A%"), "[\xEF\xBF\xBC] alpha");
    EXPECT_EQ(window.asked.right - window.asked.left, c.width);
    EXPECT_EQ(window.asked.bottom - window.asked.top, c.height);
    EXPECT_EQ(Document().Picture(Document().ElementAt(1).extra).width, c.width);
  }
  EXPECT_EQ(window.drawnWith.back(), 0u);
  EXPECT_EQ(window.foreground, 0x00FF00u);
  // Only the last fill's calls appear, because each fill gets a new dictionary.
  EXPECT_EQ(dictionary->calls, (std::vector<std::string>{"DRAW_PLAN:7:0", "DRAW_PLAN:0:7"}));

  // A window without a report size is taken as it is.
  window.sized = false;
  Fill("%DRAW_PLAN%");
  // The fake's own width of 100 stands, although it is below the minimum of 400.
  EXPECT_EQ(window.asked.right, 100);

  // One that cannot draw leaves its place empty and the fill goes on.
  window.drawable = false;
  EXPECT_EQ(Fill("[%DRAW_PLAN%] %A%"), "[] alpha");
}

TEST_F(TemplateFill, BothBackEndsGiveTheSameReport)
{
  PictureWindow window(png);
  dialog.windows["DRAW_PLAN"] = &window;
  values = {{"A", "alpha"}, {"F", "{{\\i it}}"}};
  const std::string body = "{\\f1 %A%}\\par %F% %DRAW_PLAN%\\par #if\\{NO\\}x#endif end";
  Fill(body, 0);
  // Taken as a copy before the second fill replaces the report it comes from.
  const std::string richEdit = Document().WriteRtf();
  EXPECT_FALSE(report->IsEmpty());
  Fill(body, 5);
  EXPECT_NE(dynamic_cast<CCalcMachine_TxReport*>(report.get()), nullptr);
  EXPECT_EQ(Document().WriteRtf(), richEdit);
  report->ClearAll();
  EXPECT_FALSE(report->IsEmpty());
  EXPECT_TRUE(CreateReportBackEnd(0)->IsEmpty());
}

// The program's own export, read back: its header splits, and it serves
// as a template in turn.
TEST_F(TemplateFill, ExportedReportReadsBack)
{
  values = {{"A", "alpha"}, {"B", "beta"}};
  // Keeps %B% in the export, so that the second fill, whose dictionary keeps no keys, has
  // something left to replace.
  kept = {"B"};
  ASSERT_EQ(Fill("{\\f1 Relazione %A%}\\par %B%"), "Relazione alpha\r%B%");
  const std::string exported = folder.Path() + "/export.rtf";
  ASSERT_TRUE(report->SaveRtfFile(exported));

  TRtfManager document;
  ASSERT_EQ(document.LoadFile(exported), 1);
  ASSERT_EQ(document.ParseHeader(1), 1);
  EXPECT_NE(document.FindFont("Times New Roman"), nullptr);
  EXPECT_NE(document.FindFont("Arial"), nullptr);
  EXPECT_NE(document.Body().find("Relazione alpha"), std::string::npos) << document.Body();

  auto again = CreateReportBackEnd(0);
  auto owned = std::make_unique<Values>();
  owned->values = values;
  again->Attach(&dialog, std::move(owned));
  ASSERT_TRUE(again->FillTemplate(exported));
  auto* control = static_cast<CCalcMachine_RichEditReport&>(*again).GetControl();
  EXPECT_EQ(control->GetDocument().GetText(0, control->GetTextLength()), "Relazione alpha\rbeta");
}

TEST_F(TemplateFill, RefusedTemplatesLeaveTheControl)
{
  Platform::ScopedMessageRecorder messages;
  // Gives the control a known text; the single check after the three refusals would reveal a
  // change by any of them.
  Fill("before");
  const std::string missing = folder.Path() + "/missing.rtf";
  EXPECT_FALSE(report->FillTemplate(missing));
  const std::string notRtf = folder.Path() + "/plain.rtf";
  std::ofstream(notRtf) << "just text %A%";
  EXPECT_FALSE(report->FillTemplate(notRtf));
  // RTF whose header cannot be split (no paragraph starts a body): the keys
  // would go in without the template's fonts.
  const std::string unsplit = folder.Path() + "/unsplit.rtf";
  std::ofstream(unsplit) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n%A% testo}";
  EXPECT_FALSE(report->FillTemplate(unsplit));
  EXPECT_EQ(Text(), "before");

  // The template itself is valid, left by the fill above. The refusal is due to the report never
  // having been attached.
  CCalcMachine_RichEditReport bare;
  EXPECT_FALSE(bare.FillTemplate(folder.Path() + "/t.rtf"));
}

TEST(ReportBackEnd, ProfileChoosesTheControl)
{
  TestSupport::ScratchFolder folder;
  // Points the profile at the scratch folder, so that the user's own setting is neither read nor
  // overwritten.
  TestSupport::ScopedEnv env("MIRANDEL_PROFILE_DIR", folder.Path().c_str());
  EXPECT_EQ(dynamic_cast<CCalcMachine_TxReport*>(CreateReportBackEnd().get()), nullptr);
  // Zero selects the rich-edit control; a nonzero type, even a negative one, selects the text
  // control.
  for (const auto& [type, tx] : {std::pair{0, false}, std::pair{1, true}, std::pair{-3, true}}) {
    ASSERT_TRUE(Platform::WriteProfileInt("Report", "Type", type));
    const auto report = CreateReportBackEnd();
    ASSERT_NE(dynamic_cast<CCalcMachine_RichEditReport*>(report.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CCalcMachine_TxReport*>(report.get()) != nullptr, tx) << type;
  }
}

TEST(ReportPictureSize, ClampsTheWidthInIntegers)
{
  // Heights are cut, not rounded up: 333 * 640 / 1000 gives 213 and 1 * 400 / 3 gives 133. A width
  // of 0 cannot be scaled by, so its height of 50 is kept.
  const struct {
    CRect in, out;
  } cases[] = {
      {{0, 0, 800, 600}, {0, 0, 640, 480}},   {{0, 0, 300, 300}, {0, 0, 400, 400}},
      {{5, 5, 645, 105}, {5, 5, 645, 105}},   {{0, 0, 1000, 333}, {0, 0, 640, 213}},
      {{0, 0, 399, 100}, {0, 0, 400, 100}},   {{0, 0, 3, 1}, {0, 0, 400, 133}},
      {{0, 0, 0, 50}, {0, 0, 400, 50}},
  };
  for (const auto& c : cases) {
    const CRect r = ClampReportPictureRect(c.in);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom) << c.in.right;
  }
}

} // namespace
