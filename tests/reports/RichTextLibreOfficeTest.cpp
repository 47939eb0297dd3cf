// The report control's RTF as LibreOffice (headless) reads it: a document
// that LibreOffice wrote is read by the control, edited and saved, and
// LibreOffice converts the saved file back to its text and pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "graphics/PngImage.h"
#include "reports/RichEditReportCtrl.h"
#include "support/ScratchFolder.h"

namespace {

std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps a path with blanks together as one shell argument; s must not contain a single quote
// itself.
std::string Quote(const std::string& s)
{
  return "'" + s + "'";
}

// Lines without blanks at their ends, empty lines and the byte-order mark dropped.
std::string Lines(std::string text)
{
  // rfind with start 0 matches only at the very beginning, so the same three bytes further on
  // would stay in the text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    // Tabs are not counted as blanks here, because LibreOffice writes the two table cells as
    // "uno\tdue" and that tab is checked below.
    const size_t a = line.find_first_not_of(" \r");
    if (a == std::string::npos)
      continue;
    out += line.substr(a, line.find_last_not_of(" \r") - a + 1) + "\n";
  }
  return out;
}

TEST(RichTextLibreOffice, ReportSavedByTheControlOpensWithItsTextAndPicture)
{
  ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0) << "LibreOffice (soffice) is needed";
  TestSupport::ScratchFolder folder;
  const std::string dir = folder.Path();
  // The profile inside the scratch folder keeps this run apart from the user's own LibreOffice
  // settings and from an instance already running. The trailing blank matters, since options are
  // appended directly.
  const std::string office = "soffice --headless -env:UserInstallation=file://" + dir + "/profile ";

  // A template as a word processor writes it.
  std::ofstream(dir + "/template.html")
      << "<html><head><meta charset=\"utf-8\"></head><body>"
         "<h1>Relazione di calcolo</h1>"
         "<p>Carico <b>%LOAD%</b> su citt\xC3\xA0 e caff\xC3\xA8.</p>"
         "<table border=\"1\"><tr><td>uno</td><td>due</td></tr></table>"
         "<p>Figura: %PICTURE%</p></body></html>";
  // The input filter makes LibreOffice open the HTML as a Writer document, which it can then save
  // as RTF.
  ASSERT_EQ(std::system((office + "--infilter='HTML (StarWriter)' --convert-to rtf --outdir " + Quote(dir) + " " +
                         Quote(dir + "/template.html") + " >/dev/null 2>&1")
                            .c_str()),
            0);

  CRichEditReportCtrl control;
  ASSERT_TRUE(control.LoadRtfFile(dir + "/template.rtf"));
  // The search ignores case: "%load%" has to find the "%LOAD%" of the template.
  const int load = control.FindText(0, -1, "%load%");
  ASSERT_GE(load, 0);
  control.SetSel(load, load + 6);
  // Braces are RTF syntax and the omega is outside code page 1252, so both come back right only if
  // the control escapes them on saving.
  control.ReplaceSel("12.50 kN/m\xC2\xB2 {\xCE\xA9}");
  const int picture = control.FindText(0, -1, "%PICTURE%");
  ASSERT_GE(picture, 0);
  control.SetSel(picture, picture + 9);
  std::vector<std::uint8_t> rgb(400 * 300 * 3, 0x40);
  ASSERT_TRUE(WritePng(dir + "/p.png", 400, 300, rgb));
  const std::string png = ReadAll(dir + "/p.png");
  SRichPicture p;
  p.png.assign(png.begin(), png.end());
  p.width = 400;
  p.height = 300;
  // The goal size is in twips: at 96 dpi a pixel is 15 twips, so 400 x 15 = 6000 and 300 x 15 =
  // 4500.
  p.goalWidth = 6000;
  p.goalHeight = 4500;
  ASSERT_TRUE(control.InsertPicture(p));
  ASSERT_TRUE(control.SaveRtfFile(dir + "/report.rtf"));

  // The steps are joined with &&, so the status is 0 only if the folder and both conversions
  // succeeded.
  ASSERT_EQ(std::system(("mkdir -p " + Quote(dir + "/out") + " && " + office +
                         "--convert-to 'txt:Text (encoded):UTF8' --outdir " + Quote(dir + "/out") + " " +
                         Quote(dir + "/report.rtf") + " >/dev/null 2>&1 && " + office + "--convert-to odt --outdir " +
                         Quote(dir + "/out") + " " + Quote(dir + "/report.rtf") + " >/dev/null 2>&1")
                            .c_str()),
            0);
  // The picture adds no text, and Lines drops the blank that stood before it, which leaves
  // "Figura:".
  EXPECT_EQ(Lines(ReadAll(dir + "/out/report.txt")),
            "Relazione di calcolo\n"
            "Carico 12.50 kN/m\xC2\xB2 {\xCE\xA9} su citt\xC3\xA0 e caff\xC3\xA8.\n"
            "uno\tdue\n"
            "Figura:\n");

  // The picture inside LibreOffice's own document (a zip): one PNG of 400 x 300.
  std::ofstream(dir + "/pictures.py") << "import sys, zipfile, struct\n"
                                         "z = zipfile.ZipFile(sys.argv[1])\n"
                                         "pics = [n for n in z.namelist() if n.startswith('Pictures/')]\n"
                                         "print(len(pics))\n"
                                         "for n in pics:\n"
                                         "    d = z.read(n)\n"
                                         "    print(*struct.unpack('>II', d[16:24]))\n";
  // Python's errors go into the same file and so appear in the comparison below. Bytes 16 to 23 of
  // a PNG hold its width and height, big-endian, after the 8-byte signature and the header chunk's
  // length and type.
  std::system(("python3 " + Quote(dir + "/pictures.py") + " " + Quote(dir + "/out/report.odt") + " > " +
               Quote(dir + "/pictures.txt") + " 2>&1")
                  .c_str());
  EXPECT_EQ(ReadAll(dir + "/pictures.txt"), "1\n400 300\n");
}

} // namespace
