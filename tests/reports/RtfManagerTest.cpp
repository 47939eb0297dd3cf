/*
 * Checks how an RTF document is held in memory, archived, read from RTF and written back. Reading
 * takes two steps: LoadBytes or LoadFile accepts the raw text, then ParseHeader splits it into
 * font, colour, style and list tables, a few text buffers and the body. GetDocumentText and
 * WriteDocument put these parts together again, and several tests read the result back to compare.
 * Serialize is a separate path, a binary archive whose exact bytes are pinned. Most failures are
 * expected as a return value of 0 with the manager unchanged; damaged archives and some wrong
 * calls throw instead. The tests share no state, as each builds its own managers and scratch
 * folders.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/core/Archive.h"
#include "platform/core/MessageSink.h"
#include "reports/RtfManager.h"
#include "reports/RtfTestSupport.h"
#include "support/ScratchFolder.h"

namespace {

// A CArchive built without bytes stores, one built from bytes loads; Serialize serves both
// directions, so this helper and Load differ only in how they build the archive.
std::vector<std::uint8_t> Archive(TRtfManager& doc)
{
  CArchive ar;
  doc.Serialize(ar);
  return ar.Bytes();
}

void Load(TRtfManager& doc, const std::vector<std::uint8_t>& bytes)
{
  CArchive ar(bytes);
  doc.Serialize(ar);
  // Nothing may be left over: the reader has to consume exactly what the writer produced, or the
  // two layouts have drifted apart.
  EXPECT_EQ(ar.Remaining(), 0u);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
  // The temporary stream closes at the end of the statement, so the file is complete before a test
  // loads it. Binary mode keeps line ends and sizes exact.
  std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// Pins the layout of stored archives: two 4-byte numbers, five 4-byte table sizes and six 2-byte
// buffer lengths, 8 + 20 + 12 = 40. A new field would change this count.
TEST(RtfManagerArchive, FreshManagerIsFortyKnownBytes)
{
  TRtfManager doc;
  const std::vector<std::uint8_t> expected = {
      1, 0, 0, 0, 0, 0, 0, 0,                                     // uc 1, deff 0
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // five empty tables
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                         // six empty buffers
  };
  EXPECT_EQ(Archive(doc), expected);
}

TEST(RtfManagerArchive, DefaultFontsArchiveTheirDescriptionsByteForByte)
{
  TRtfManager doc;
  doc.SetDefaults(2);
  const std::vector<std::uint8_t> bytes = Archive(doc);
  // uc, deff, places 15, place 0 present, name "Times New Roman", number 0,
  // family text, then the description: height -160, face name.
  size_t at = 8;
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + 5),
            (std::vector<std::uint8_t>{15, 0, 0, 0, 1}));
  // Skips the place count and presence flag (5), the length byte and 15 letters of the name, the
  // 4-byte number, and the length byte and 24 characters of the family text. That is 50 bytes, so
  // the description starts at 58.
  at += 5 + 1 + 15 + 4 + 1 + 24;
  const std::vector<std::uint8_t> height(bytes.begin() + at, bytes.begin() + at + 4);
  // -160 as a 32-bit little-endian number is 0xFFFFFF60, low byte first.
  EXPECT_EQ(height, (std::vector<std::uint8_t>{0x60, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at + 28]), 15), "Times New Roman");
  // The 24 bytes between the height and the face name, weight and character set among them, stay
  // zero in the default fonts.
  for (size_t i = at + 4; i < at + 28; ++i)
    EXPECT_EQ(bytes[i], 0) << i;
}

TEST(RtfManagerArchive, FullManagerRoundTrips)
{
  TRtfManager doc;
  // The bits choose which defaults are made: 2 the fonts, 4 the colours, 8 the styles.
  doc.SetDefaults(2 | 4 | 8);
  doc.m_uc = 2;
  doc.m_deff = 1;
  doc.m_lists.Add(std::make_unique<TListItem>("7", -1, "\\listtemplateid1\\listid7"));
  doc.m_listOverrides.Add(std::make_unique<TListOverrideItem>("1", -1, "\\listid7\\listoverridecount0\\ls1"));
  // The header buffers carry their closing zero as part of the string, the form ParseHeader leaves
  // them in too. The body added below has none.
  doc.m_info = std::string("{\\info{\\title Relazione}}") + '\0';
  doc.m_page = std::string("\\paperw11906") + '\0';
  doc.m_section = std::string("\\sectd ") + '\0';
  doc.m_headers[0] = std::string("{\\header \\pard h\\par}") + '\0';
  doc.m_footers[0] = std::string("{\\footer \\pard f\\par}") + '\0';
  doc.AppendString("\\pard citt\\'e0\\par ");
  const std::vector<std::uint8_t> first = Archive(doc);

  TRtfManager read;
  Load(read, first);
  // Archiving the loaded manager again compares every stored field at once; the checks after it
  // only make a failure easier to read.
  EXPECT_EQ(Archive(read), first);
  EXPECT_EQ(read.m_uc, 2);
  EXPECT_EQ(read.FindFont("Courier New")->m_number, 2);
  EXPECT_EQ(read.m_fonts.GetFont(14)->m_logFont.lfHeight, -160);
  EXPECT_EQ(read.FindStyle("Normal")->GetFontSize(), 18);
  EXPECT_EQ(read.m_footers[0], doc.m_footers[0]);
  EXPECT_EQ(read.GetText(), "\\pard citt\\'e0\\par ");
}

TEST(RtfManagerArchive, DamagedArchiveLeavesDocumentAsItWas)
{
  TRtfManager full;
  full.SetDefaults(6);
  full.AppendString("\\pard x");
  std::vector<std::uint8_t> bytes = Archive(full);
  // The cut falls in the buffers at the end, after tables that can still be read whole. The
  // manager must therefore take over nothing until the entire archive has been read.
  bytes.resize(bytes.size() - 3);

  TRtfManager doc;
  doc.AppendString("kept");
  CArchive ar(bytes);
  EXPECT_THROW(doc.Serialize(ar), CArchiveException);
  EXPECT_EQ(doc.GetText(), "kept");
  // The fonts in the archive were intact, yet none may appear here.
  EXPECT_EQ(doc.m_fonts.GetSize(), 0);
}

TEST(RtfGroup, AddPlacesEntriesAtTheirNumbers)
{
  TFontTable table;
  // An entry numbered past the end stretches the table: number 14 gives 15 places, with the
  // skipped ones null. Callers have to expect null from GetItem inside the range as well as
  // outside it.
  table.Add(std::make_unique<TFontItem>("Wingdings", 14, ""));
  EXPECT_EQ(table.GetSize(), 15);
  EXPECT_EQ(table.GetItem(5), nullptr);
  EXPECT_EQ(table.GetItem(14)->m_name, "Wingdings");
  EXPECT_EQ(table.GetItem(15), nullptr);
  EXPECT_EQ(table.GetItem(-1), nullptr);

  TFontTable three;
  // Number -1 means the next free place, so A, B and C get 0, 1 and 2.
  for (const char* name : {"A", "B", "C"})
    three.Add(std::make_unique<TFontItem>(name, -1, ""));
  // Place 1 is taken, so N is inserted there and pushes B to 2 and C to 3. After that an entry's
  // place and its m_number may differ.
  three.Add(std::make_unique<TFontItem>("N", 1, ""));
  ASSERT_EQ(three.GetSize(), 4);
  EXPECT_EQ(three.GetItem(1)->m_name, "N");
  EXPECT_EQ(three.GetItem(2)->m_name, "B");
  EXPECT_EQ(three.GetItem(2)->m_number, 1); // moved, keeps its own number
  EXPECT_EQ(three.GetItem(3)->m_number, 2);
  EXPECT_EQ(three.Find("C"), three.GetItem(3));
}

TEST(RtfGroup, DefaultsAndCopies)
{
  TRtfManager doc;
  EXPECT_EQ(doc.SetDefaults(0), 0);
  doc.m_listOverrides.Add(std::make_unique<TListOverrideItem>("1", -1, "x"));
  doc.m_lists.Add(std::make_unique<TListItem>("1", -1, "x"));
  // Bit 0x10 empties the list table but leaves the list overrides alone. The result tells whether
  // any default was applied, hence 0 for no bits above.
  EXPECT_EQ(doc.SetDefaults(0x10), 1);
  EXPECT_EQ(doc.m_lists.GetSize(), 0);
  EXPECT_EQ(doc.m_listOverrides.GetSize(), 1);

  doc.SetDefaults(4);
  ASSERT_EQ(doc.m_colors.GetSize(), 16);
  const TColorItem* blue = doc.m_colors.GetColor(1);
  // The name is the hex form of the colour value, which keeps blue in its highest byte, so blue
  // reads FF0000 and not 0000FF.
  EXPECT_EQ(blue->m_name, "FF0000");
  EXPECT_EQ(blue->m_description, "Blu");
  EXPECT_EQ(doc.m_colors.GetColor(15)->m_colour, RGB(192, 192, 192));

  TRtfManager other;
  other.SetDefaults(2);
  other.m_uc = 3;
  TRtfManager copy;
  // Bits 1 and 2 bring over the header numbers, such as m_uc, and the fonts.
  copy.CopyTables(other, 1 | 2);
  EXPECT_EQ(copy.m_uc, 3);
  ASSERT_NE(copy.FindFont("Wingdings"), nullptr);
  EXPECT_EQ(copy.FindFont("Wingdings")->m_number, 14);
  // The copy keeps the gaps of the source table, so the font is still at place 14 and references
  // to \f14 stay valid.
  EXPECT_EQ(copy.m_fonts.GetItem(14), copy.FindFont("Wingdings"));
  EXPECT_EQ(copy.FindFont("Wingdings")->m_logFont.lfHeight, 0); // descriptions are not copied
}

TEST(RtfManagerBody, AppendAndRemoveRanges)
{
  TRtfManager doc;
  SRtfRange first, second, none;
  EXPECT_EQ(doc.AppendString("\\pard ", &first), 1);
  EXPECT_EQ(doc.AppendString("abc", &second), 1);
  // Appending nothing returns 0 but still fills the range, with start and end both at the end of
  // the body.
  EXPECT_EQ(doc.AppendString("", &none), 0);
  EXPECT_EQ(none.start, 9);
  EXPECT_EQ(none.end, 9);
  // Ranges are half open: "\pard " takes 0 to 6 and "abc" takes 6 to 9.
  EXPECT_EQ(second.start, 6);
  EXPECT_EQ(second.end, 9);
  // A null style reference adds nothing to the body, so the chain ends with "-12".
  doc.AppendText("\\par").AppendChar(' ').AppendInt(-12).AppendStyleReference(nullptr);
  EXPECT_EQ(doc.GetText(), "\\pard abc\\par -12");

  // A reversed range or one past the end is refused with 0 and removes nothing, while an empty
  // range inside the text counts as done. A negative start is treated as a caller's error and
  // throws.
  const SRtfRange reversed{3, 2}, pastEnd{0, 100}, empty{4, 4};
  EXPECT_EQ(doc.RemoveText(&reversed), 0);
  EXPECT_EQ(doc.RemoveText(&pastEnd), 0);
  EXPECT_EQ(doc.RemoveText(&empty), 1);
  // The range noted when "abc" was appended still fits, because nothing before it has changed
  // since.
  EXPECT_EQ(doc.RemoveText(&second), 1);
  EXPECT_EQ(doc.GetText(), "\\pard \\par -12");
  const SRtfRange negative{-1, 2};
  EXPECT_THROW(doc.RemoveText(&negative), std::invalid_argument);
  // A null range removes the whole body.
  EXPECT_EQ(doc.RemoveText(nullptr), 1);
  // GetText throws on an empty body; Body() is the call to use where the body may be empty.
  EXPECT_THROW(doc.GetText(), std::invalid_argument);
}

TEST(RtfStyle, ValuesOfTheFormattingText)
{
  struct Case {
    const char* format;
    int firstLine, fontSize, tab1, tab3;
  } cases[] = {
      {"\\fi-567\\li567", 0, 0, 0, 0},
      {"\\li1134", 1134, 0, 0, 0},
      {"\\fi284\\li1134", 284, 0, 0, 0},
      {"\\li567\\fs20\\tx2000\\tqr\\tx4000 ", 567, 20, 2000, 4000},
      {"\\qj\\li1134\\ri284\\nowidctlpar\\widctlpar\\adjustright \\f2\\fs18\\lang1040\\cgrid \\snext0 ", 1134,
       18, 0, 0},
  };
  for (const Case& c : cases) {
    TStyleSheetItem style("s", 0, c.format);
    // A hanging indent is added to the left one: \fi-567 with \li567 starts the first line at 0.
    // Without \fi the left indent alone counts.
    EXPECT_EQ(style.GetFirstLineStart(), c.firstLine) << c.format;
    // The size is the plain number after \fs, which RTF counts in half-points: 20 means 10 points.
    EXPECT_EQ(style.GetFontSize(), c.fontSize) << c.format;
    EXPECT_EQ(style.GetTabStop(1), c.tab1) << c.format;
    EXPECT_EQ(style.GetTabStop(3), c.tab3) << c.format;
    // Tab stops are counted from 1, and 0 is answered with 0 rather than with the first stop.
    EXPECT_EQ(style.GetTabStop(0), 0);
  }
}

TEST(RtfStyle, CharsPerLineInCourierNew)
{
  TRtfManager doc;
  doc.SetDefaults(8);
  // Without a tab stop there is no right edge to measure to, so the answer is 0.
  EXPECT_EQ(doc.FindStyle("Normal")->GetCharsPerLine(1), 0); // no tab stop
  // 10 points: a "0" is 200 x 1229 / 2048 = 120 twips; (7767 - 567) / 120 + 1.
  TStyleSheetItem style("t", 1, "\\li567\\fs20\\tx7767 ");
  // The width between the left indent and the tab stop is 7200 twips, which holds 60 characters;
  // the extra one makes 61.
  EXPECT_EQ(style.GetCharsPerLine(1), 61);
}

TEST(RtfColour, HexNames)
{
  // Red sits in the lowest byte of a colour value and so comes last in the hex text.
  EXPECT_EQ(FormatHexColor(RGB(255, 0, 0)), "0000FF");
  EXPECT_EQ(FormatHexColor(RGB(0, 0, 0)), "000000");
  EXPECT_EQ(FormatHexColor(RGB(0, 0, 255)), "FF0000");
  // Values are padded to six digits but not cut: seven digits stay seven.
  EXPECT_EQ(FormatHexColor(0x1234567), "1234567");
}

TEST(RtfText, ProgramTextBecomesRtf)
{
  // U+1D11E goes as its two UTF-16 halves D834 DD1E, as signed numbers.
  EXPECT_EQ(TextToRtf("citt\xC3\xA0 \xE2\x82\xAC {x}\\ \xCE\xA9 \xF0\x9D\x84\x9E"),
            "citt\\'e0 \\'80 \\{x\\}\\\\ \\u937? \\u-10188?\\u-8930?");
  // A byte that is not valid UTF-8 turns into "?" and does not end the conversion.
  EXPECT_EQ(TextToRtf("a\xFF"), "a?");
  // Each line end is one line break, whatever its form.
  EXPECT_EQ(TextToRtf("riga uno\nriga due\r\nriga tre\rriga quattro\n\n"),
            "riga uno\\line riga due\\line riga tre\\line riga quattro\\line \\line ");
}

// Reading ------------------------------------------------------------------

TEST(RtfReader, WorkedExampleParsesAndWritesKnownBytes)
{
  TRtfManager doc;
  ASSERT_EQ(doc.LoadBytes(RtfTest::kWorkedExample), 1);
  // With 1 the body is taken over as well; with 0, as in the last part of this test, only the
  // header is read.
  ASSERT_EQ(doc.ParseHeader(1), 1);
  EXPECT_EQ(doc.m_uc, 1);
  EXPECT_EQ(doc.m_deff, 0);
  ASSERT_EQ(doc.m_fonts.GetSize(), 1);
  EXPECT_EQ(doc.m_fonts.GetFont(0)->m_name, "Times");
  // The family is the text between the font number and the name, kept as it stands with its
  // closing blank.
  EXPECT_EQ(doc.m_fonts.GetFont(0)->m_family, "\\froman ");
  ASSERT_EQ(doc.m_colors.GetSize(), 1);
  // RTF gives colours no names, so the reader makes one up.
  EXPECT_EQ(doc.m_colors.GetColor(0)->m_name, "Color1");
  EXPECT_EQ(doc.m_colors.GetColor(0)->m_colour, RGB(255, 0, 0));
  EXPECT_EQ(doc.m_page, std::string("\\paperw11906\\paperh16838") + '\0');
  EXPECT_EQ(doc.m_section, std::string("\\sectd ") + '\0');
  // The body starts at \pard and ends before the document's last brace, which the writer adds
  // again.
  EXPECT_EQ(doc.Body(), "\\pard x\\par");

  std::string text;
  ASSERT_EQ(doc.GetDocumentText(text), 1);
  EXPECT_EQ(text.size(), 178u);
  // The output is fixed byte for byte, so any change in order, blanks or line ends shows up here.
  EXPECT_EQ(text, RtfTest::kWorkedExampleWritten);

  TRtfManager noBody;
  noBody.LoadBytes(RtfTest::kWorkedExample);
  ASSERT_EQ(noBody.ParseHeader(0), 1);
  EXPECT_TRUE(noBody.Body().empty());
}

TEST(RtfReader, TablesAndGroupsOfAWordProcessorHeader)
{
  const std::string rtf = "{\\rtf1\\ansi\\uc2\\deff1{\\fonttbl{\\f0\\fswiss\\fcharset0\\fprq2{\\*\\panose "
                          "020b0604020202020204}Arial;}"
                          "{\\f1\\froman\\fcharset0 Times New Roman;}}"
                          "{\\*\\generator Writer;}"
                          "{\\stylesheet{\\s1\\ql \\li0\\ri0\\sb240\\sa60\\keepn\\outlinelevel0 "
                          "\\b\\f1\\fs32 \\sbasedon0 \\snext0 heading 1;}\r\n"
                          "{\\ql \\f1 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}"
                          "{\\*\\listtable{\\list\\listtemplateid5{\\listlevel\\levelnfc0}\\listid77}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount0\\ls1}}"
                          "{\\info{\\author A}}\\paperw11906\\sectd {\\header \\pard\\plain H\\par}{\\footer "
                          "\\pard\\plain F\\par}"
                          "\\pard body\\par}";
  TRtfManager doc;
  ASSERT_EQ(doc.LoadBytes(rtf), 1);
  ASSERT_EQ(doc.ParseHeader(1), 1);
  EXPECT_EQ(doc.m_uc, 2);
  EXPECT_EQ(doc.m_deff, 1);
  // The nested panose group belongs to the family; the name begins only after the group closes.
  EXPECT_EQ(doc.FindFont("Arial")->m_family, "\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}");
  EXPECT_EQ(doc.FindFont("Times New Roman")->m_number, 1);
  const TStyleSheetItem* heading = doc.FindStyle("heading 1");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->m_number, 1);
  // The format runs through the last control word and its blank, and the remaining "heading 1" is
  // the name.
  EXPECT_EQ(heading->m_format,
            "\\s1\\ql \\li0\\ri0\\sb240\\sa60\\keepn\\outlinelevel0 \\b\\f1\\fs32 \\sbasedon0 \\snext0 ");
  // A style entry without \s or \cs gets number 0; for a character style the number is taken from
  // \cs.
  EXPECT_EQ(doc.FindStyle("Normal")->m_number, 0);
  EXPECT_EQ(doc.FindStyle("Default Paragraph Font")->m_number, 10);
  // Lists are found by their \listid and overrides by their \ls number, the one that paragraphs
  // use.
  ASSERT_NE(doc.m_lists.Find("77"), nullptr);
  // The stored text leaves out the \list word and its braces, which the writer puts back, as the
  // last check shows.
  EXPECT_EQ(static_cast<TListItem*>(doc.m_lists.Find("77"))->m_text,
            "\\listtemplateid5{\\listlevel\\levelnfc0}\\listid77");
  ASSERT_NE(doc.m_listOverrides.Find("1"), nullptr);
  EXPECT_EQ(doc.m_info, std::string("{\\info{\\author A}}") + '\0');
  EXPECT_EQ(doc.m_headers[0], std::string("{\\header \\pard\\plain H\\par}") + '\0');
  EXPECT_EQ(doc.m_footers[0], std::string("{\\footer \\pard\\plain F\\par}") + '\0');
  EXPECT_EQ(doc.Body(), "\\pard body\\par");

  std::string text;
  ASSERT_EQ(doc.GetDocumentText(text), 1);
  // Groups the manager has no place for, here the generator, are dropped and do not come back on
  // writing.
  EXPECT_EQ(text.find("generator"), std::string::npos);
  EXPECT_NE(text.find("{\\*\\listtable{\\list\\listtemplateid5{\\listlevel\\levelnfc0}\\listid77}\r\n}\r\n"),
            std::string::npos);
}

TEST(RtfReader, SizeLimitAndSignature)
{
  TestSupport::ScratchFolder folder;
  std::string big = RtfTest::kWorkedExample;
  // The padding goes in before the last brace, so the document stays well formed and just grows to
  // the limit of 24 x 1,048,576 bytes.
  big.insert(big.size() - 1, TRtfManager::kMaxFileSize - big.size(), ' ');
  ASSERT_EQ(big.size(), 25165824u);
  WriteFile(folder / "limit.rtf", big);
  // One byte more is enough to be refused.
  big.insert(big.size() - 1, " ");
  WriteFile(folder / "over.rtf", big);
  big.clear();
  // The signature needs a version digit after \rtf, so this one and the bare "{\rtf" are both
  // refused.
  WriteFile(folder / "rtf.rtf", "{\\rtf\\ansi x}");
  WriteFile(folder / "short.rtf", "{\\rtf");

  Platform::ScopedMessageRecorder messages;
  TRtfManager atLimit;
  EXPECT_EQ(atLimit.LoadFile(folder / "limit.rtf"), 1);
  EXPECT_EQ(atLimit.ParseHeader(1), 1);
  // Only the start is compared, since the millions of padding blanks are part of the body.
  EXPECT_EQ(atLimit.Body().substr(0, 11), "\\pard x\\par");
  EXPECT_TRUE(messages.sink.entries.empty());

  TRtfManager over;
  EXPECT_EQ(over.LoadFile(folder / "over.rtf"), 0);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text,
            "Il file '" + (folder / "over.rtf") + "' ha dimensioni troppo grandi.\nRidurre a 25 MB");

  TRtfManager doc;
  EXPECT_EQ(doc.LoadFile(folder / "rtf.rtf"), 0);
  EXPECT_EQ(doc.LoadFile(folder / "short.rtf"), 0);
  EXPECT_EQ(doc.LoadFile(folder / "missing.rtf"), 0);
  EXPECT_EQ(doc.LoadFile(folder.Path()), 0);
  // Only the size limit tells the user anything. A wrong signature, a missing file and a folder
  // are refused silently, so the count is still one.
  EXPECT_EQ(messages.sink.entries.size(), 1u);
}

// Documents the scan cannot split are refused whole: the manager keeps what
// it had.
TEST(RtfReader, DocumentsWithoutAnEndAreRefused)
{
  const char* refused[] = {
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd x\\par}",         // no \pard
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard a\\sectd x\\par}", // \pard only before \sectd
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}\\sectd \\pard x\\par",    // font table never closed
      "{\\rtf1\\ansi\\pard x}",                                       // no group at all
  };
  for (const char* rtf : refused) {
    TRtfManager doc;
    doc.AppendString("kept");
    // LoadBytes looks at the signature but not at the structure, so these texts pass here and fail
    // only in ParseHeader. The raw text is held apart from the body, which is why "kept" survives
    // both calls.
    ASSERT_EQ(doc.LoadBytes(rtf), 1) << rtf;
    EXPECT_EQ(doc.ParseHeader(1), 0) << rtf;
    EXPECT_EQ(doc.GetText(), "kept") << rtf;
    EXPECT_EQ(doc.m_fonts.GetSize(), 0) << rtf;
    EXPECT_TRUE(doc.m_section.empty()) << rtf;
  }
}

// Page settings end at the section settings, the next group or the body,
// whichever comes first.
TEST(RtfReader, PageSettingsWithOrWithoutSectionSettings)
{
  struct Case {
    const char* rtf;
    const char* page;
    const char* section;
    const char* header;
    const char* body;
  } const cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906\\pard x\\par}", "\\paperw11906", "", "",
       "\\pard x\\par"},
      // As the report control exports.
      {"{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n"
       "\\paperw11906\\paperh16838\\margl1134\n\\pard\\ql x\\par\n\\pard\\ql\n}\n",
       "\\paperw11906\\paperh16838\\margl1134\n", "", "", "\\pard\\ql x\\par\n\\pard\\ql\n"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906 {\\header \\pard h\\par}\\pard x\\par}",
       "\\paperw11906 ", "", "{\\header \\pard h\\par}", "\\pard x\\par"},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906\\sectd \\pard x\\par}", "\\paperw11906",
       "\\sectd ", "", "\\pard x\\par"},
      // Settings after the section's stay in its text.
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\sectd \\paperw1\\pard x\\par}", "", "\\sectd \\paperw1", "",
       "\\pard x\\par"},
  };
  for (const Case& c : cases) {
    TRtfManager doc;
    ASSERT_EQ(doc.LoadBytes(c.rtf), 1) << c.rtf;
    ASSERT_EQ(doc.ParseHeader(1), 1) << c.rtf;
    // Comparing as C strings stops at the stored closing zero, so the same check serves filled and
    // empty buffers.
    EXPECT_STREQ(doc.m_page.c_str(), c.page) << c.rtf;
    EXPECT_STREQ(doc.m_section.c_str(), c.section) << c.rtf;
    EXPECT_STREQ(doc.m_headers[0].c_str(), c.header) << c.rtf;
    // In the exported example the line end before the last brace belongs to the body, and the one
    // after it is dropped.
    EXPECT_EQ(doc.Body(), c.body) << c.rtf;
    ASSERT_NE(doc.FindFont("Arial"), nullptr) << c.rtf;

    // Written and read again: the same settings (and the line end written
    // after them), the same body.
    std::string written;
    ASSERT_EQ(doc.GetDocumentText(written), 1);
    TRtfManager reread;
    ASSERT_EQ(reread.LoadBytes(written), 1);
    ASSERT_EQ(reread.ParseHeader(1), 1) << written;
    // Only the beginning is compared, as the line end the writer adds is read back as part of the
    // settings.
    EXPECT_EQ(reread.m_page.rfind(c.page, 0), 0u) << written;
    EXPECT_EQ(reread.m_section.rfind(c.section, 0), 0u) << written;
    EXPECT_EQ(reread.Body(), c.body) << written;
  }
}

// Font entries as RTF allows them: the name follows the last control word
// or group, with a family or without.
TEST(RtfReader, FontNamesWithAndWithoutFamilies)
{
  struct Case {
    const char* entry;
    int number;
    const char* name;
    const char* family;
    const char* written;
  } const cases[] = {
      {"{\\f0 Arial;}", 0, "Arial", "", "{\\f0 Arial;}"},
      {"{\\f1 Courier New;}", 1, "Courier New", "", "{\\f1 Courier New;}"},
      {"{\\f1Courier New;}", 1, "Courier New", "", "{\\f1 Courier New;}"},
      {"{\\f2\\fnil \\fcharset0 Symbol;}", 2, "Symbol", "\\fnil \\fcharset0 ",
       "{\\f2\\fnil \\fcharset0 Symbol;}"},
      {"{\\f3\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}", 3,
       "Times New Roman", "\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}",
       "{\\f3\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"},
      {"{\\f4\\fswiss\r\nVerdana;}", 4, "Verdana", "\\fswiss\r\n", "{\\f4\\fswiss\r\nVerdana;}"},
      {"{\\f5\\fnil\\fcharset0Tahoma;}", 5, "Tahoma", "\\fnil\\fcharset0", "{\\f5\\fnil\\fcharset0 Tahoma;}"},
  };
  for (const Case& c : cases) {
    const std::string rtf = std::string("{\\rtf1\\ansi{\\fonttbl") + c.entry + "}\\pard x\\par}";
    TRtfManager doc;
    ASSERT_EQ(doc.LoadBytes(rtf), 1);
    ASSERT_EQ(doc.ParseHeader(1), 1) << rtf;
    const TFontItem* font = doc.FindFont(c.name);
    ASSERT_NE(font, nullptr) << c.entry;
    EXPECT_EQ(font->m_number, c.number);
    EXPECT_EQ(font->m_family, c.family);
    std::string written;
    ASSERT_EQ(doc.GetDocumentText(written), 1);
    // The writer adds a blank only where the name would otherwise touch a control word: \fcharset0
    // before Tahoma gets one, while a closing brace or a line end already separates them. Without
    // it, a family ending in \fnil would swallow the letters of the name.
    EXPECT_NE(written.find(std::string(c.written) + "\r\n"), std::string::npos) << written;
  }

  // A font the program makes, without a family, keeps its name too.
  TRtfManager made;
  // Number 1 leaves place 0 empty, and the writer has to pass over that gap.
  made.m_fonts.Add(std::make_unique<TFontItem>("Courier New", 1, ""));
  made.AppendString("\\pard x\\par");
  std::string written;
  ASSERT_EQ(made.GetDocumentText(written), 1);
  TRtfManager reread;
  ASSERT_EQ(reread.LoadBytes(written), 1);
  ASSERT_EQ(reread.ParseHeader(1), 1);
  ASSERT_NE(reread.FindFont("Courier New"), nullptr) << written;
  EXPECT_EQ(reread.FindFont("Courier New")->m_number, 1);
}

TEST(RtfReader, HostileInputEndsWithARefusalOrADocument)
{
  std::vector<std::string> inputs;
  // Cuts the example after every byte, from the empty text to the whole, so that the input ends
  // once inside each construct.
  for (size_t n = 0; n <= RtfTest::kWorkedExample.size(); ++n)
    inputs.push_back(RtfTest::kWorkedExample.substr(0, n));
  inputs.push_back("{\\rtf1{{{{{{{{\\pard x");
  inputs.push_back("{\\rtf1}}}}}}{\\fonttbl}}}\\pard x}");
  // A control word of over a million letters.
  inputs.push_back("{\\rtf1{\\" + std::string(1 << 20, 'a') + " x}\\pard y}");
  inputs.push_back("{\\rtf1{\\fonttbl{\\f0\\froman " + std::string(300, 'N') + ";}{\\f1 Ok;}}\\pard y}");
  inputs.push_back("{\\rtf1{\\fonttbl{\\f99999999999 Big;}{\\f2 Name without end}}\\pard y}");
  inputs.push_back("{\\rtf1{\\colortbl;\\red1\\green2;\\blue3}\\pard y}");
  inputs.push_back("{\\rtf1{\\colortbl;\\red1}{\\stylesheet{\\s}{\\snext0}{x;}}\\pard y}");
  inputs.push_back("{\\rtf1{\\*\\listtable{\\list}}{\\*\\listoverridetable{\\listoverride}}\\pard y}");
  inputs.push_back("{\\rtf1{\\footer \\pard x}\\pard}");
  // The explicit length carries the text past its zero byte, where a plain literal would stop.
  inputs.push_back(std::string("{\\rtf1{\\fonttbl{\\f0 A\0B;}}\\pard y}", 30));
  for (const std::string& rtf : inputs) {
    TRtfManager doc;
    // No result is expected here. Each input may be refused or accepted, but the calls must return
    // without a crash or an exception.
    if (doc.LoadBytes(rtf) && doc.ParseHeader(1)) {
      std::string text;
      doc.GetDocumentText(text);
    }
  }
  TRtfManager doc;
  // Counts back from the end to the entry with the 300-letter font name; an input added after that
  // one changes the index.
  ASSERT_EQ(doc.LoadBytes(inputs[inputs.size() - 7]), 1);
  ASSERT_EQ(doc.ParseHeader(1), 1);
  ASSERT_EQ(doc.m_fonts.GetSize(), 2); // the overlong name is skipped
  // The skipped font leaves its place empty, so "Ok" keeps number 1 and text using \f1 still finds
  // it.
  EXPECT_EQ(doc.m_fonts.GetFont(0), nullptr);
  EXPECT_EQ(doc.m_fonts.GetFont(1)->m_name, "Ok");
  TRtfManager nul;
  // A zero byte is already refused on loading, before any parsing.
  EXPECT_EQ(nul.LoadBytes(inputs.back()), 0);
}

TEST(RtfReader, InsertedBodyTakesTheseFontNumbers)
{
  TestSupport::ScratchFolder folder;
  WriteFile(folder / "part.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f5\\fnil Unknown;}}"
                                 "\\pard\\f0\\fs20 a\\f5 b \\\\f0 c\\\\\\f0 d\\par}");
  TRtfManager doc;
  // The default fonts make Arial number 1, whereas the inserted file calls it 0, so its font
  // references have to be rewritten.
  doc.SetDefaults(2);
  doc.AppendString("\\pard x\\par ");
  SRtfRange range;
  ASSERT_EQ(doc.InsertFile(folder / "part.rtf", 1, &range), 1);
  // The inserted body is appended after the 12 characters already there, and the range covers just
  // the new part.
  EXPECT_EQ(range.start, 12);
  EXPECT_EQ(range.end, static_cast<int>(doc.Body().size()));
  // \f0 is Arial here, font 1; the escaped backslash before "f0" is text;
  // the face the defaults lack joins them after Wingdings.
  EXPECT_EQ(doc.Body().substr(12), "\\pard\\f1\\fs20 a\\f15 b \\\\f0 c\\\\\\f1 d\\par");
  ASSERT_NE(doc.FindFont("Unknown"), nullptr);
  EXPECT_EQ(doc.FindFont("Unknown")->m_number, 15);
  EXPECT_EQ(doc.FindFont("Unknown")->m_family, "\\fnil ");

  TRtfManager plain;
  // With 0 the body goes in with its font numbers untouched, and the range may be null.
  ASSERT_EQ(plain.InsertFile(folder / "part.rtf", 0, nullptr), 1);
  EXPECT_EQ(plain.Body(), "\\pard\\f0\\fs20 a\\f5 b \\\\f0 c\\\\\\f0 d\\par");
  EXPECT_EQ(plain.InsertFile(folder / "missing.rtf", 1, &range), 0);
}

// Writing ------------------------------------------------------------------

TEST(RtfWriter, DefaultFontsOnly)
{
  TRtfManager doc;
  doc.SetDefaults(2);
  std::string text;
  ASSERT_EQ(doc.GetDocumentText(text), 1);
  // Empty places 4 to 13 are left out and fonts keep their numbers. Empty tables write no group at
  // all, and a missing body does not stop the writing.
  EXPECT_EQ(text, "{\\rtf1\\ansi\\uc1\\deff0\\ansicpg1252\\deflang1040\\deflangfe1040\r\n"
                  "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}\r\n"
                  "{\\f1\\fswiss\\fcharset0\\fprq2 Arial;}\r\n"
                  "{\\f2\\fmodern\\fcharset0\\fprq1 Courier New;}\r\n"
                  "{\\f3\\froman\\fcharset2\\fprq2 Symbol;}\r\n"
                  "{\\f14\\fnil\\fcharset2\\fprq2 Wingdings;}\r\n"
                  "}\r\n"
                  "}");
}

TEST(RtfWriter, FailureWritesNothing)
{
  TestSupport::ScratchFolder folder;
  TRtfManager noFonts;
  noFonts.AppendString("\\pard x\\par");
  std::string text = "old";
  // A document without fonts cannot be written, and the caller's old text is cleared rather than
  // left looking like a result.
  EXPECT_EQ(noFonts.GetDocumentText(text), 0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(noFonts.WriteDocument(folder / "a.rtf"), 0);
  // The text is put together before the file is opened, so a document that cannot be written
  // leaves no empty file behind.
  EXPECT_FALSE(std::filesystem::exists(folder / "a.rtf"));

  TRtfManager doc;
  doc.LoadBytes(RtfTest::kWorkedExample);
  doc.ParseHeader(1);
  EXPECT_EQ(doc.WriteDocument(folder / "no/such/folder/a.rtf"), 0);
  // The same manager writes properly after the failed attempt, which must not have changed it.
  ASSERT_EQ(doc.WriteDocument(folder / "b.rtf"), 1);
  std::ifstream in(folder / "b.rtf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), RtfTest::kWorkedExampleWritten);
}
