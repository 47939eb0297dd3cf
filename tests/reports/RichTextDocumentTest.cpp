// The report control's document: what the reader keeps of an RTF text, the
// positions it counts, editing at the selection, and the RTF written back.
#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>

#include "platform/core/MessageSink.h"
#include "reports/CalcMachineReport.h"
#include "reports/RichEditReportCtrl.h"
#include "support/ScratchFolder.h"

namespace {

// EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
// void. A refused text is therefore reported together with its source, and the test goes on with
// whatever the document then holds.
TRichTextDocument Read(const std::string& rtf)
{
  TRichTextDocument doc;
  EXPECT_TRUE(doc.ReadRtf(rtf)) << rtf;
  return doc;
}

// The range is counted in positions while the result is UTF-8, so the two lengths can differ: a
// picture is one position but three bytes in the returned string.
std::string Text(const TRichTextDocument& doc)
{
  return doc.GetText(0, doc.GetLength());
}

// A 1 x 1 PNG: the signature and the chunks, in hexadecimal.
const std::string kPngHex =
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c63f8cfc0f01f0005000201a2d8d3a70000000049454e44ae426082";

// Two digits make one byte, so "8950" gives 0x89, 0x50. The bound k + 1 < size leaves out an
// unpaired last digit, and std::stoi throws if a pair does not start with a hexadecimal digit.
std::vector<std::uint8_t> Bytes(const std::string& hex)
{
  std::vector<std::uint8_t> out;
  for (size_t k = 0; k + 1 < hex.size(); k += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  return out;
}

struct ReadCase {
  const char* name;
  std::string rtf;
  std::string text; // paragraph marks "\r", line breaks "\v", pictures U+FFFC
};

TEST(RichTextReading, KeepsTheTextOfWhatItReads)
{
  // The space after \pich1 ends the control word. Without it the first digits of the picture data
  // would be read as part of the height.
  const std::string pict = "{\\pict\\pngblip\\picw1\\pich1 " + kPngHex + "}";
  const ReadCase cases[] = {
      {"paragraphs", "{\\rtf1 one\\par two}", "one\rtwo"},
      {"escapes", "{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
      {"code page", "{\\rtf1\\ansi citt\\'e0 \\'80}", "citt\xC3\xA0 \xE2\x82\xAC"},
      {"unicode and its fallback", "{\\rtf1\\uc1 \\u937?x\\uc0 \\u8364 y}", "\xCE\xA9x\xE2\x82\xACy"},
      {"fallback as a hex byte", "{\\rtf1\\uc1 \\u916\\'44z}", "\xCE\x94z"},
      {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
      {"symbols", "{\\rtf1 a\\~b\\_c\\-d\\emdash\\bullet\\ldblquote q\\rdblquote}",
       "a\xC2\xA0"
       "b\xE2\x80\x91"
       "cd\xE2\x80\x94\xE2\x80\xA2\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"tabs and line breaks", "{\\rtf1 a\\tab b\\line c}", "a\tb\vc"},
      {"header tables hold no text",
       "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
       "{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}x}",
       "x"},
      {"unknown destinations are skipped", "{\\rtf1 a{\\*\\unknown hidden {nested}}b{\\*\\shpinst z}c}",
       "abc"},
      {"unknown words keep their text", "{\\rtf1 \\newword7 a\\otherword b}", "ab"},
      {"field result without its instruction", "{\\rtf1 p{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}", "p3"},
      {"table cells as tabs, rows as paragraphs",
       "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard after}", "a\tb\rafter"},
      {"hidden text", "{\\rtf1 a{\\v secret}b}", "ab"},
      {"picture is one position", "{\\rtf1 a" + pict + "b}",
       "a\xEF\xBF\xBC"
       "b"},
      {"picture of another kind is dropped", "{\\rtf1 a{\\pict\\wmetafile8\\picw1\\pich1 0102}b}", "ab"},
      {"shape picture and its fallback",
       "{\\rtf1 a{\\*\\shppict" + pict + "}{\\nonshppict{\\pict\\wmetafile8 00}}b}",
       "a\xEF\xBF\xBC"
       "b"},
      {"binary data may hold braces", "{\\rtf1 a{\\*\\blob\\bin4 }}{{}b}", "ab"},
      {"binary count past the end", "{\\rtf1 a\\bin99999999999 }}}", "a"},
      {"odd hexadecimal", "{\\rtf1 a\\'4 b\\'zz c\\'", "a4 bzz c"},
      {"truncated text", "{\\rtf1 {\\b abc", "abc"},
      {"text after the document is ignored", "{\\rtf1 a}b", "a"},
      {"line ends in the source are not text", "{\\rtf1 a\r\nb\\\nc}", "ab\rc"},
  };
  for (const ReadCase& c : cases) {
    // Names the row in a failure message, as all rows share the same assertion.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(Read(c.rtf)), c.text);
  }
}

TEST(RichTextReading, RefusesWhatIsNotRtfAndKeepsItsContent)
{
  TRichTextDocument doc = Read("{\\rtf1 kept}");
  // The refused texts are an empty one, one without a group, a cut-off header and a well-formed
  // group that does not begin with \rtf.
  for (const char* bad : {"", "plain text", "{\\rt", "{\\pict}"})
    EXPECT_FALSE(doc.ReadRtf(bad)) << bad;
  EXPECT_EQ(Text(doc), "kept");
}

TEST(RichTextReading, HostileTextsEndWithinBounds)
{
  // Nesting far deeper than the reader keeps state for.
  std::string deep = "{\\rtf1 a";
  // The braces balance, so the reader has to go on counting levels whose contents it drops. If it
  // lost count, "b" would land inside a skipped group or after the end of the document; expected
  // is "ab", without the "x" from the innermost group.
  deep += std::string(200000, '{') + "x" + std::string(200000, '}') + "b}";
  EXPECT_EQ(Text(Read(deep)), "ab");
  // A nested document that never closes.
  EXPECT_EQ(Text(Read("{\\rtf1 a" + std::string(100000, '{') + "q")), "a");
  // Numbers beyond any range are clamped.
  const TRichTextDocument sizes = Read("{\\rtf1\\fs99999999999999\\up-999999999999 x\\fs-5 y}");
  // Fatal, because the next lines index positions 0 and 1.
  ASSERT_EQ(sizes.GetLength(), 2);
  // \fs counts half points and height is in twips, so one unit is worth 10. The huge value stops
  // at the upper limit of 32760, which is 1638 points.
  EXPECT_EQ(sizes.CharFormatAt(0).height, 32760);
  // A negative size ends at the lower limit of 20 twips, one point, and not at zero or below.
  EXPECT_EQ(sizes.CharFormatAt(1).height, 20);
  // A picture with no size is dropped; its group is still read to its end.
  EXPECT_EQ(Text(Read("{\\rtf1 a{\\pict\\pngblip " + kPngHex + "}b}")), "ab");
}

TEST(RichTextReading, RunsAndParagraphsKeepTheirFormats)
{
  const TRichTextDocument doc =
      Read("{\\rtf1\\deff1{\\fonttbl{\\f0\\fmodern Courier New;}{\\f1\\fswiss Arial;}}"
           "{\\colortbl;\\red255\\green0\\blue0;}"
           "\\pard\\qc\\li567\\ri100\\fi-283\\sb60\\sa120\\tx1134\\tqr\\tx5000\\tqdec\\tx3000 "
           "\\plain\\f0\\fs20\\b\\cf1 Bo\\b0\\i ld\\par"
           "\\pard\\plain plain{\\ul\\super u}\\par}");
  // The positions used below follow from this text: "Bold" is 0-3, its mark 4, "plain" 5-9, "u" 10
  // and the last mark 11.
  ASSERT_EQ(Text(doc), "Bold\rplainu\r");
  const SRichCharFormat& bold = doc.CharFormatAt(0);
  EXPECT_EQ(bold.face, "Courier New");
  EXPECT_EQ(bold.height, 200);
  // Automatic colour is not among the document's effect bits; it has its own field, autoColour,
  // which \cf1 clears.
  EXPECT_EQ(bold.effects, unsigned(CFE_BOLD));
  EXPECT_FALSE(bold.autoColour);
  EXPECT_EQ(bold.colour, RGB(255, 0, 0));
  // Position 2 is the "l", after \b0 and \i: bold has ended and italic has begun within one word.
  EXPECT_EQ(doc.CharFormatAt(2).effects, unsigned(CFE_ITALIC));

  const SRichParaFormat& first = doc.ParaFormatAt(0);
  EXPECT_EQ(first.alignment, ERichAlign::Centre);
  EXPECT_EQ(first.leftIndent, 567);
  EXPECT_EQ(first.rightIndent, 100);
  EXPECT_EQ(first.firstIndent, -283);
  EXPECT_EQ(first.spaceBefore, 60);
  EXPECT_EQ(first.spaceAfter, 120);
  // The stops are expected in order of position, although the source gives 5000 before 3000. \tqr
  // and \tqdec set the kind of the \tx that follows them, and a \tx without such a word is a left
  // tab.
  const std::vector<SRichTabStop> tabs = {
      {1134, ERichTab::Left}, {3000, ERichTab::Decimal}, {5000, ERichTab::Right}};
  EXPECT_EQ(first.tabs, tabs);

  // "\plain" goes back to the default font ("\deff1") at 12 points.
  const SRichCharFormat& plain = doc.CharFormatAt(5);
  EXPECT_EQ(plain.face, "Arial");
  EXPECT_EQ(plain.height, 240);
  EXPECT_TRUE(plain.autoColour);
  // \pard drops everything the first paragraph had set, tabs included, so the second one equals a
  // default-built format.
  EXPECT_EQ(doc.ParaFormatAt(5), SRichParaFormat());
  const SRichCharFormat& u = doc.CharFormatAt(10);
  EXPECT_EQ(u.effects, unsigned(CFE_UNDERLINE));
  // \super has no number of its own; the reader turns it into a raised offset of 60 twips.
  EXPECT_EQ(u.offset, 60);
  // The group closed: the paragraph mark is plain again.
  EXPECT_EQ(doc.CharFormatAt(11).effects, 0u);
}

TEST(RichTextReading, PictureKeepsItsBytesAndSize)
{
  // The data is broken by a line end after 20 digits, which is ten whole bytes. The reader has to
  // pass over the break and still deliver the same bytes.
  const TRichTextDocument doc = Read("{\\rtf1{\\pict\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal150"
                                     "\\picscalex50\\picscaley200\n" +
                                     kPngHex.substr(0, 20) + "\r\n" + kPngHex.substr(20) + "}}");
  ASSERT_EQ(doc.GetLength(), 1);
  // Only for a picture element is extra used as an index into the pictures, so the kind is checked
  // before the lookup.
  ASSERT_EQ(doc.CharAt(0), TRichTextDocument::kPicture);
  const SRichPicture& p = doc.Picture(doc.ElementAt(0).extra);
  EXPECT_EQ(p.png, Bytes(kPngHex));
  // The goal size times the scale in percent: 300 at 50 % is 150, and below 150 at 200 % is 300.
  EXPECT_EQ(p.ShownWidth(), 150);
  EXPECT_EQ(p.ShownHeight(), 300);
}

// An end of -1 searches to the end of the text, and a found of -1 means no match.
struct FindCase {
  const char* name;
  int start, end;
  std::string needle;
  int found;
};

TEST(RichTextFind, DownwardsWithoutCase)
{
  // Positions: "ab%KEY%" 0-6, mark 7, "Città" 8-12, picture 13, "%X%" 14-16.
  const TRichTextDocument doc =
      Read("{\\rtf1 ab%KEY%\\par Citt\\'e0{\\pict\\pngblip\\picw1\\pich1 " + kPngHex + "}%X%}");
  ASSERT_EQ(doc.GetLength(), 17);
  // The end is exclusive and the whole match must lie before it: "%key%" fills 2 to 6, so end 7
  // finds it and end 6 does not. Case is ignored beyond ASCII too, as the capital À matches à. A
  // "\n" in the needle matches a paragraph mark, and an empty needle finds nothing.
  const FindCase cases[] = {
      {"first key", 0, -1, "%", 2},
      {"after the first", 3, -1, "%", 6},
      {"case of letters", 0, -1, "%key%", 2},
      {"accented capital", 0, -1, "CITT\xC3\x80", 8},
      {"paragraph mark", 0, -1, "%\nc", 6},
      {"past the picture", 7, -1, "%x", 14},
      {"match must end by end", 0, 6, "%key%", -1},
      {"match ending at end", 0, 7, "%key%", 2},
      {"start past the text", 20, -1, "%", -1},
      {"negative start counts from 0", -5, -1, "ab", 0},
      {"missing", 0, -1, "zz", -1},
      {"empty text", 0, -1, "", -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(doc.Find(c.start, c.end, c.needle), c.found);
  }
}

// Edits that move between the end of the text (where a read appends) and
// its middle, a document handed over, and one inserted into itself.
TEST(RichTextEditing, EditsAnywhereKeepTheText)
{
  const SRichCharFormat plain;
  // A std::string gets the same edits as the document and serves as the reference. All inserted
  // text is ASCII, so byte offsets and document positions agree.
  TRichTextDocument doc = Read("{\\rtf1 abc}");
  std::string expected = "abc";
  struct Edit {
    int pos;
    std::string text;
  };
  // Long insertions outgrow the room of the previous ones.
  const Edit edits[] = {
      {3, "de"}, {1, "XY"}, {7, std::string(300, 'z')}, {0, std::string(500, 'q')}, {4, "-"}};
  // The length goes 3, 5, 7, 307, 807, 808. The first and third edits append at the end, the
  // others insert before existing text.
  for (const Edit& e : edits) {
    EXPECT_EQ(doc.InsertText(e.pos, e.text, plain), static_cast<int>(e.text.size()));
    expected.insert(e.pos, e.text);
    ASSERT_EQ(Text(doc), expected) << e.pos;
  }
  // Erase takes a start and an end, std::string::erase a start and a count, so 2 to 600 matches
  // 598 characters from 2.
  doc.Erase(2, 600);
  expected.erase(2, 598);
  EXPECT_EQ(Text(doc), expected);

  TRichTextDocument taken(std::move(doc));
  EXPECT_EQ(Text(taken), expected);
  // What is left is an empty document that works as a new one.
  EXPECT_EQ(doc.GetLength(), 0); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(doc.InsertText(0, "ok", plain), 2);
  EXPECT_EQ(Text(doc), "ok");

  // Into itself: the text as it stood before.
  EXPECT_EQ(doc.Insert(1, doc), 2);
  // "ok" goes in between "o" and "k". Were the source read while it was growing, the result could
  // be longer or mixed.
  EXPECT_EQ(Text(doc), "ookk");
}

// The control as the report back end drives it.
class ReportControl : public testing::Test {
protected:
  // Each test of the fixture starts from this text: "Value: " at 0-6, "%KEY%" at 7-11, " end" at
  // 12-15, the mark at 16 and "next" at 17-20, 21 positions in all. The key differs from its
  // surroundings in face, size and weight, and the first paragraph is aligned right, the second
  // left.
  void SetUp() override
  {
    ASSERT_TRUE(control.SetRtfText("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                                   "\\pard\\qr\\tx2000 \\f0\\fs20 Value: {\\b\\f1\\fs28 %KEY%} end\\par "
                                   "\\pard next}"));
  }
  std::string All() const { return control.GetDocument().GetText(0, control.GetTextLength()); }
  CRichEditReportCtrl control;
};

TEST_F(ReportControl, SelectionOperations)
{
  EXPECT_EQ(All(), "Value: %KEY% end\rnext");
  // The rules behind the rows: reversed ends are swapped, an end of -1 or past the text becomes
  // 21, and a negative start puts an empty selection at the end of the text, whatever the end is.
  struct Case {
    int start, end;
    int selStart, selEnd;
    std::string text;
  } cases[] = {
      {7, 12, 7, 12, "%KEY%"},  {12, 7, 7, 12, "%KEY%"},      {0, -1, 0, 21, "Value: %KEY% end\rnext"},
      {17, -1, 17, 21, "next"}, {15, 400, 15, 21, "d\rnext"}, {-1, 3, 21, 21, ""},
      {-7, -7, 21, 21, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ", " << c.end);
    control.SetSel(c.start, c.end);
    int s, e;
    control.GetSel(s, e);
    EXPECT_EQ(s, c.selStart);
    EXPECT_EQ(e, c.selEnd);
    EXPECT_EQ(control.GetSelText(), c.text);
  }
}

TEST_F(ReportControl, ReplaceSelKeepsTheKeysFormat)
{
  // The lower-case needle finds the key at 7, and 12 is the position just after it.
  control.SetSel(control.FindText(0, -1, "%key%"), 12);
  CHARFORMAT key;
  control.GetSelectionCharFormat(key);
  // The full mask says that each attribute is the same over the whole selection.
  EXPECT_EQ(key.dwMask, unsigned(CFM_ALL));
  EXPECT_EQ(key.szFaceName, "Courier New");
  EXPECT_EQ(key.yHeight, 280);
  // The control reports automatic colour as an effect bit, unlike the document, whose effects for
  // the same text are CFE_BOLD alone.
  EXPECT_EQ(key.dwEffects, unsigned(CFE_BOLD | CFE_AUTOCOLOR));

  control.ReplaceSel("12.5 kN");
  int s, e;
  control.GetSel(s, e);
  // The replacement is seven characters long, so the selection collapses just after it, at 7 + 7 =
  // 14.
  EXPECT_EQ(s, 14);
  EXPECT_EQ(e, 14);
  EXPECT_EQ(All(), "Value: 12.5 kN end\rnext");
  const TRichTextDocument& doc = control.GetDocument();
  for (int k = 7; k < 14; ++k) {
    EXPECT_EQ(doc.CharFormatAt(k).face, "Courier New") << k;
    EXPECT_EQ(doc.CharFormatAt(k).effects, unsigned(CFE_BOLD)) << k;
  }
  // Position 14 is the space that followed the key. It keeps its own face, so the key's format
  // does not spread past the new text.
  EXPECT_EQ(doc.CharFormatAt(14).face, "Arial");

  // Across runs: the mask drops what differs.
  control.SetSel(5, 9);
  control.GetSelectionCharFormat(key);
  // Positions 5 to 8 are ": " in Arial at 10 points and "12" in bold Courier New at 14 points,
  // hence the three bits missing.
  EXPECT_EQ(key.dwMask, unsigned(CFM_ALL & ~(CFM_BOLD | CFM_FACE | CFM_SIZE)));
  // The face is that of the first selected character even though CFM_FACE is off; a caller has to
  // look at the mask before using a field.
  EXPECT_EQ(key.szFaceName, "Arial");
}

TEST_F(ReportControl, LineEndsInReplacedTextMakeParagraphsOfTheSameFormat)
{
  control.SetSel(7, 12);
  // "\r\n" counts as one line end, and "\n" and "\r" alone as one each, so four letters make four
  // paragraphs and not five.
  control.ReplaceSel("a\r\nb\nc\rd");
  EXPECT_EQ(All(), "Value: a\rb\rc\rd end\rnext");
  const TRichTextDocument& doc = control.GetDocument();
  // One position from each of the four paragraphs: the start, then "b", "c" and "d". Position 20,
  // checked after the loop, lies in "next", which has to stay aligned left.
  for (int pos : {0, 9, 11, 13})
    EXPECT_EQ(doc.ParaFormatAt(pos).alignment, ERichAlign::Right) << pos;
  EXPECT_EQ(doc.ParaFormatAt(20).alignment, ERichAlign::Left);
}

TEST_F(ReportControl, RtfGoesInAtTheSelection)
{
  control.SetSel(7, 12);
  // The fragment brings its own font table, so its \f0 refers to that table and not to the one
  // loaded in SetUp.
  ASSERT_TRUE(control.SetRtfText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs28{\\i x\\'b2}}"));
  EXPECT_EQ(All(), "Value: x\xC2\xB2 end\rnext");
  EXPECT_EQ(control.GetDocument().CharFormatAt(7).effects, unsigned(CFE_ITALIC));
  // The fragment's last paragraph joins the one it went into.
  EXPECT_EQ(control.GetDocument().ParaFormatAt(7).alignment, ERichAlign::Right);
  int s, e;
  control.GetSel(s, e);
  // Two positions went in at 7, "x" and the superscript two, which is one position although two
  // bytes in UTF-8.
  EXPECT_EQ(s, 9);
  EXPECT_EQ(e, 9);

  // The last text has the right word but no opening brace, and is refused as well.
  for (const char* refused : {"", "x", "\\rtf1"})
    EXPECT_FALSE(control.SetRtfText(refused)) << refused;
  EXPECT_EQ(All(), "Value: x\xC2\xB2 end\rnext");

  // With paragraphs: a new paragraph of its own format, then the rest.
  control.SetSel(0, 0);
  // The fragment ends in \par, so "Title" brings its mark and its centring along. What follows the
  // mark is empty and joins the old first paragraph, which now starts at 6 and remains aligned
  // right.
  ASSERT_TRUE(control.SetRtfText("{\\rtf1\\pard\\qc Title\\par}"));
  EXPECT_EQ(All(), "Title\rValue: x\xC2\xB2 end\rnext");
  EXPECT_EQ(control.GetDocument().ParaFormatAt(0).alignment, ERichAlign::Centre);
  EXPECT_EQ(control.GetDocument().ParaFormatAt(6).alignment, ERichAlign::Right);
}

TEST_F(ReportControl, PictureGoesInAtTheSelection)
{
  control.SetSel(7, 12);
  SRichPicture picture;
  picture.png = Bytes(kPngHex);
  picture.width = picture.height = 1;
  ASSERT_TRUE(control.InsertPicture(picture));
  EXPECT_EQ(All(), "Value: \xEF\xBF\xBC end\rnext");
  // A default-built picture has no data, and the refusal leaves the text as it is.
  EXPECT_FALSE(control.InsertPicture(SRichPicture()));
  // 21 positions, less the five of the key, plus one for the picture.
  EXPECT_EQ(control.GetTextLength(), 17);
}

TEST_F(ReportControl, ClearAllEmptiesTheControl)
{
  control.ClearAll();
  EXPECT_EQ(control.GetTextLength(), 0);
  int s, e;
  control.GetSel(s, e);
  // The caret has to go back to 0 with the text, or it would point past the end of an empty
  // document.
  EXPECT_EQ(s + e, 0);
}

TEST_F(ReportControl, FilesLoadAtTheSelectionAndFailuresChangeNothing)
{
  TestSupport::ScratchFolder folder;
  // The stream is a temporary, destroyed at the end of the statement, so the file is written out
  // and closed before the control opens it.
  std::ofstream(folder / "part.rtf") << "{\\rtf1 loaded\\par}";
  std::ofstream(folder / "text.rtf") << "not rtf at all";
  Platform::ScopedMessageRecorder messages;

  control.SetSel(7, 12);
  ASSERT_TRUE(control.LoadRtfFile(folder / "part.rtf"));
  // The file's own mark splits the line it went into: " end" becomes the start of a new paragraph.
  EXPECT_EQ(All(), "Value: loaded\r end\rnext");
  EXPECT_TRUE(messages.sink.entries.empty());

  // Three kinds of failure share one message: a file that does not exist, one that is not RTF and,
  // for the empty name, the folder itself.
  for (const std::string name : {"missing.rtf", "text.rtf", ""}) {
    const std::string path = name.empty() ? folder.Path() : folder / name;
    EXPECT_FALSE(control.LoadRtfFile(path));
    ASSERT_FALSE(messages.sink.entries.empty());
    EXPECT_EQ(messages.sink.entries.back().text, "Il file " + path + " non pu\xC3\xB2 essere aperto");
  }
  EXPECT_EQ(All(), "Value: loaded\r end\rnext");

  // An empty control takes the file as its whole content.
  CRichEditReportCtrl empty;
  ASSERT_TRUE(empty.LoadRtfFile(folder / "part.rtf"));
  EXPECT_EQ(empty.GetDocument().GetText(0, empty.GetTextLength()), "loaded\r");
}

TEST_F(ReportControl, SavingReplacesTheFileOnlyWhenWrittenWhole)
{
  TestSupport::ScratchFolder folder;
  ASSERT_TRUE(control.SaveRtfFile(folder / "out.rtf"));
  CRichEditReportCtrl reread;
  ASSERT_TRUE(reread.LoadRtfFile(folder / "out.rtf"));
  EXPECT_EQ(reread.GetDocument().GetText(0, reread.GetTextLength()), All());

  EXPECT_FALSE(control.SaveRtfFile(folder / "no/such/folder/out.rtf"));
  // The control keeps the system's error number from the failed save; the export below puts its
  // description into the message.
  EXPECT_EQ(control.GetWriteError(), ENOENT);
  {
    // The export command says which file and why, in the control's language.
    Platform::ScopedMessageRecorder messages;
    EXPECT_FALSE(control.Export(folder / "no/such/folder/out.rtf"));
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, "Il file " + (folder / "no/such/folder/out.rtf") +
                                                 " non può essere salvato: File o directory non esistente");
  }
  // A target that cannot be replaced (a folder) stays, and no partial
  // file is left beside it.
  std::filesystem::create_directory(folder / "busy.rtf");
  EXPECT_FALSE(control.SaveRtfFile(folder / "busy.rtf"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "busy.rtf"));
  int files = 0;
  // Only out.rtf from the first save is a regular file. busy.rtf is a folder and is not counted,
  // so a leftover from the failed save would make the count 2.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A back end whose save always fails and which notes the path it was given. The test can thus tell
// that the control handed the export over and did not write the file itself.
class RefusingReport : public CCalcMachineReport {
public:
  bool SaveRtfFile(const std::string& path) override
  {
    asked = path;
    return false;
  }
  std::string asked;
};

TEST_F(ReportControl, ExportGoesThroughTheBackEndAndSaysWhenItFailed)
{
  TestSupport::ScratchFolder folder;
  Platform::ScopedMessageRecorder messages;
  // With no report set, the control writes the file itself and shows no message on success.
  EXPECT_TRUE(control.Export(folder / "mine.rtf"));
  EXPECT_TRUE(std::filesystem::exists(folder / "mine.rtf"));
  EXPECT_TRUE(messages.sink.entries.empty());

  RefusingReport report;
  // From here on Export calls the report's SaveRtfFile, and its result decides whether a message
  // appears.
  control.SetReport(&report);
  EXPECT_FALSE(control.Export(folder / "theirs.rtf"));
  EXPECT_EQ(report.asked, folder / "theirs.rtf");
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  // No reason follows the file name here, as the back end returned only false. The / binds tighter
  // than the +, so the path is joined before the text is put around it.
  EXPECT_EQ(messages.sink.entries[0].text,
            "Il file " + folder / "theirs.rtf" + " non pu\xC3\xB2 essere salvato");
}

TEST(RichTextWriting, PageAndCodePage)
{
  // 210 mm less 15 mm on each side is 180 mm, at 1440 twips per 25.4 mm 10204.7, rounded to 10205.
  // Subtracting the rounded margins from the rounded page width would give 10206, so rounding must
  // come last.
  EXPECT_EQ(RichLineWidthTwips(210, 15), 10205);
  TRichTextDocument doc;
  doc.InsertText(0, "{a}\\ citt\xC3\xA0 \xE2\x82\xAC \xCE\xA9\tz\nnext", SRichCharFormat());
  const std::string rtf = doc.WriteRtf();
  // rfind with position 0 can only match at the very start, so this tests for a prefix.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << rtf;
  for (const char* part : {"\\paperw11906", "\\paperh16838", "\\margl850", "\\margr850",
                           "\\{a\\}\\\\ citt\\'e0 \\'80 \\u937?", "\\tab z", "\\par"})
    EXPECT_NE(rtf.find(part), std::string::npos) << part << "\n" << rtf;
  // The cast matters where char is signed: a byte from 0x80 up would be negative there and pass
  // the comparison.
  for (char c : rtf)
    EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
}

TEST(RichTextWriting, ReadWriteReadKeepsEverything)
{
  const TRichTextDocument doc =
      Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red0\\green128\\blue255;}"
           "\\pard\\qj\\li100\\ri200\\fi-50\\sb10\\sa20\\tqc\\tx700\\tx900 "
           "\\f1\\fs18\\b\\i\\ul\\strike\\cf1\\up4 x"
           "\\plain\\dn2 y\\tab z\\line w{\\pict\\pngblip\\picw1\\pich1\\picwgoal30\\pichgoal40 " +
           kPngHex + "}\\par\\pard\\qr last \\u1055?}");
  const TRichTextDocument again = Read(doc.WriteRtf());
  // Fatal, since the loop uses the first document's length to index both.
  ASSERT_EQ(again.GetLength(), doc.GetLength());
  for (int k = 0; k < doc.GetLength(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(again.CharAt(k), doc.CharAt(k));
    EXPECT_EQ(again.CharFormatAt(k), doc.CharFormatAt(k));
    EXPECT_EQ(again.ParaFormatAt(k), doc.ParaFormatAt(k));
  }
  // The last paragraph has no mark of its own, so its format is held apart and is read through
  // LastParaFormat.
  EXPECT_EQ(again.LastParaFormat().alignment, ERichAlign::Right);
  // Position 6 comes after x, y, the tab, z, the line break and w.
  const SRichPicture& p = again.Picture(again.ElementAt(6).extra);
  EXPECT_EQ(p.png, Bytes(kPngHex));
  EXPECT_EQ(p.goalWidth, 30);
  EXPECT_EQ(p.goalHeight, 40);
  // Written again, the bytes are the same.
  EXPECT_EQ(again.WriteRtf(), doc.WriteRtf());
}

} // namespace
