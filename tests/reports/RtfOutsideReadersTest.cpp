// The RTF the program writes, as other programs read it: LibreOffice
// (headless) and unrtf convert our documents to text, and LibreOffice finds
// the picture a document carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "graphics/PngImage.h"
#include "graphics/RtfPicture.h"
#include "platform/core/TextEncoding.h"
#include "reports/RtfManager.h"
#include "reports/RtfTestSupport.h"
#include "support/ScratchFolder.h"

namespace {

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

bool HaveTool(const char* name)
{
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Lines without blanks at their ends, empty lines and the byte-order mark
// dropped: what both readers agree a document says.
std::string Normalise(std::string text)
{
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos)
      continue;
    const size_t b = line.find_last_not_of(" \t\r");
    out += line.substr(a, b - a + 1) + "\n";
  }
  return out;
}

std::string Quote(const std::string& s)
{
  return "'" + s + "'";
}

// Every document is written first, then LibreOffice converts all of them in
// one run (it takes seconds to start).
class OutsideReaders : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    if (!HaveTool("soffice"))
      return;
    folder = new TestSupport::ScratchFolder;
    const std::string dir = folder->Path();
    const std::string office = "soffice --headless -env:UserInstallation=file://" + dir + "/profile ";

    // The worked example, read and written again.
    {
      TRtfManager doc;
      doc.LoadBytes(RtfTest::kWorkedExample);
      doc.ParseHeader(1);
      doc.WriteDocument(dir + "/worked.rtf");
    }
    // A default document with program text, braces and a two-cell table.
    {
      TRtfManager doc;
      doc.SetDefaults(2 | 4 | 8);
      doc.AppendString("\\pard\\plain\\f1\\fs20 " + TextToRtf("citt\xC3\xA0 \xE2\x82\xAC caff\xC3\xA8") +
                       "\\par ");
      doc.AppendString("\\pard " + TextToRtf("{graffe} e \\ barra") + "\\par ");
      doc.AppendString("\\trowd\\cellx2000\\cellx4000 \\pard\\intbl uno\\cell due\\cell\\row \\pard\\par ");
      doc.WriteDocument(dir + "/program.rtf");
    }
    // Program text of several lines in one paragraph.
    {
      TRtfManager doc;
      doc.SetDefaults(2);
      doc.AppendString("\\pard " + TextToRtf("riga uno\nriga due\r\nriga tre") + "\\par ");
      doc.WriteDocument(dir + "/lines.rtf");
    }
    // A 40 x 30 picture, as window pictures go into reports.
    {
      std::vector<std::uint8_t> rgb(40 * 30 * 3, 0x80);
      WritePng(dir + "/p.png", 40, 30, rgb);
      const std::string png = ReadAll(dir + "/p.png");
      std::string rtf = "\\pard ";
      AppendRtfPngPicture(rtf, std::vector<std::uint8_t>(png.begin(), png.end()), 40, 30,
                          PixelsToHimetric(40, 96), PixelsToHimetric(30, 96), 1.0);
      rtf += "\\par ";
      TRtfManager doc;
      doc.SetDefaults(2);
      doc.AppendString(rtf);
      doc.WriteDocument(dir + "/picture.rtf");
    }
    // A template made by LibreOffice itself from a small page.
    WriteAll(
        dir + "/template.html",
        "<html><head><meta charset=\"utf-8\"></head><body>"
        "<h1>Relazione di calcolo</h1>"
        "<p>Testo con <b>grassetto</b> e parole accentate: citt\xC3\xA0, perch\xC3\xA9, caff\xC3\xA8.</p>"
        "<p>#if{A}Parte vera#else Parte falsa#endif</p>"
        "<table border=\"1\"><tr><td>uno</td><td>due</td></tr><tr><td>tre</td><td>quattro</td></tr></table>"
        "<p><span style=\"font-family:'Courier New'\">codice fisso</span> e "
        "<span style=\"font-family:Arial\">testo Arial</span></p></body></html>");
    std::system((office + "--infilter='HTML (StarWriter)' --convert-to rtf --outdir " + Quote(dir) + " " +
                 Quote(dir + "/template.html") + " >/dev/null 2>&1")
                    .c_str());
    {
      TRtfManager doc;
      templateParsed = doc.LoadFile(dir + "/template.rtf") && doc.ParseHeader(1);
      doc.WriteDocument(dir + "/rewritten.rtf");
      TRtfManager target;
      target.SetDefaults(2 | 4 | 8);
      templateInserted = target.InsertFile(dir + "/template.rtf", 1, nullptr);
      target.WriteDocument(dir + "/inserted.rtf");
    }
    // Text of every document, and the pictures LibreOffice keeps (its own
    // document format, which is a zip); the two conversions run together.
    std::system(("mkdir -p " + Quote(dir + "/txt") + " " + Quote(dir + "/odt") + "; " + office +
                 "--convert-to 'txt:Text (encoded):UTF8' --outdir " + Quote(dir + "/txt") + " " + Quote(dir) +
                 "/*.rtf >/dev/null 2>&1 & soffice --headless -env:UserInstallation=file://" + dir +
                 "/profile2 --convert-to odt --outdir " + Quote(dir + "/odt") + " " +
                 Quote(dir + "/picture.rtf") + " >/dev/null 2>&1 & wait")
                    .c_str());
  }
  static void TearDownTestSuite()
  {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override
  {
    if (!folder)
      GTEST_SKIP() << "LibreOffice is not installed";
  }

  static std::string Office(const std::string& name)
  {
    return Normalise(ReadAll(folder->Path() + "/txt/" + name + ".txt"));
  }
  static std::string Unrtf(const std::string& name)
  {
    const std::string out = folder->Path() + "/" + name + ".unrtf";
    std::system(
        ("unrtf --text " + Quote(folder->Path() + "/" + name + ".rtf") + " > " + Quote(out) + " 2>/dev/null")
            .c_str());
    // Its header lines start with "###"; the text follows a line of dashes.
    std::string text = ReadAll(out);
    const size_t rule = text.find("-----------------\n");
    if (rule != std::string::npos)
      text.erase(0, rule + 18);
    return Normalise(Platform::Cp1252ToUtf8(text));
  }

  // What a Python script prints (errors too) for the file it is given.
  static std::string Python(const std::string& name, const std::string& script, const std::string& file)
  {
    const std::string base = folder->Path() + "/" + name;
    WriteAll(base + ".py", script);
    std::system(
        ("python3 " + Quote(base + ".py") + " " + Quote(file) + " > " + Quote(base + ".out") + " 2>&1")
            .c_str());
    return ReadAll(base + ".out");
  }

  static TestSupport::ScratchFolder* folder;
  static bool templateParsed;
  static bool templateInserted;
};

TestSupport::ScratchFolder* OutsideReaders::folder = nullptr;
bool OutsideReaders::templateParsed = false;
bool OutsideReaders::templateInserted = false;

TEST_F(OutsideReaders, WorkedExampleReadsAsItsText)
{
  EXPECT_EQ(Office("worked"), "x\n");
  if (HaveTool("unrtf")) {
    EXPECT_EQ(Unrtf("worked"), "x\n");
  }
}

TEST_F(OutsideReaders, ProgramTextComesBackWhole)
{
  EXPECT_EQ(Office("program"), "citt\xC3\xA0 \xE2\x82\xAC caff\xC3\xA8\n{graffe} e \\ barra\nuno\ndue\n");
  if (HaveTool("unrtf")) {
    const std::string text = Unrtf("program");
    // unrtf has its own idea of the euro sign; the rest must be there.
    EXPECT_NE(text.find("citt\xC3\xA0 "), std::string::npos) << text;
    EXPECT_NE(text.find(" caff\xC3\xA8\n{graffe} e \\ barra\n"), std::string::npos) << text;
    EXPECT_NE(text.find("uno"), std::string::npos);
    EXPECT_NE(text.find("due"), std::string::npos);
  }
}

TEST_F(OutsideReaders, LineBreaksOfProgramTextStay)
{
  EXPECT_EQ(Office("lines"), "riga uno\nriga due\nriga tre\n");
  if (HaveTool("unrtf")) {
    EXPECT_EQ(Unrtf("lines"), "riga uno\nriga due\nriga tre\n");
  }
}

TEST_F(OutsideReaders, TemplateOfAWordProcessorSurvivesReadingAndWriting)
{
  ASSERT_TRUE(templateParsed);
  ASSERT_TRUE(templateInserted);
  const std::string original = Office("template");
  ASSERT_NE(original.find("citt\xC3\xA0, perch\xC3\xA9, caff\xC3\xA8"), std::string::npos) << original;
  ASSERT_NE(original.find("#if{A}Parte vera#else Parte falsa#endif"), std::string::npos);
  EXPECT_EQ(Office("rewritten"), original);
  EXPECT_EQ(Office("inserted"), original);
}

TEST_F(OutsideReaders, PictureOpensWithItsPixelSize)
{
  // The picture inside LibreOffice's own document: its PNG header gives
  // the size in pixels.
  const std::string dir = folder->Path();
  const std::string script =
      "import sys, zipfile, struct\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "pics = [n for n in z.namelist() if n.startswith('Pictures/')]\n"
      "print(len(pics))\n"
      "for n in pics:\n"
      "    d = z.read(n)\n"
      "    print(d[:8] == b'\\x89PNG\\r\\n\\x1a\\n', *struct.unpack('>II', d[16:24]))\n";
  EXPECT_EQ(Python("pictures", script, dir + "/odt/picture.odt"), "1\nTrue 40 30\n");
}

// 40 x 30 pixels at 96 per inch are 10.58 x 7.94 mm on the page.
TEST_F(OutsideReaders, PictureIsFramedAtItsSize)
{
  const std::string dir = folder->Path();
  const std::string script = "import sys, zipfile, re\n"
                             "x = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()\n"
                             "f = re.search(r'<draw:frame[^>]*', x).group(0)\n"
                             "mm = {'mm': 1, 'cm': 10, 'in': 25.4}\n"
                             "for a in ('svg:width', 'svg:height'):\n"
                             "    v, u = re.search(a + r'=\"([0-9.]+)([a-z]+)\"', f).groups()\n"
                             "    print('%.3f' % (float(v) * mm[u]))\n";
  std::istringstream frame(Python("frame", script, dir + "/odt/picture.odt"));
  double width = 0, height = 0;
  ASSERT_TRUE(frame >> width >> height) << frame.str();
  EXPECT_NEAR(width, 10.58, 0.02);
  EXPECT_NEAR(height, 7.94, 0.02);
}

} // namespace
