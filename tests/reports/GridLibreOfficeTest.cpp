// The RTF a grid puts on the clipboard and into reports, as LibreOffice
// reads it: converted to a Word document, whose table and runs a Python
// script reports.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "reports/GridColumn.h"
#include "reports/GridTestSupport.h"
#include "reports/RtfManager.h"
#include "support/ScratchFolder.h"

namespace {

// Prints, for every converted document: its table's indent, column widths,
// row count, font sizes and faces, and the texts of its cells (or of its
// paragraphs when it has no table), one item a line.
const char* kReadDocx = R"(import glob, os, subprocess, sys, zipfile
import xml.etree.ElementTree as ET
d = sys.argv[1]
subprocess.run(['soffice', '--headless', '-env:UserInstallation=file://' + d + '/profile',
                '--convert-to', 'docx', '--outdir', d] + sorted(glob.glob(d + '/*.rtf')),
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
w = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
for path in sorted(glob.glob(d + '/*.docx')):
    root = ET.fromstring(zipfile.ZipFile(path).read('word/document.xml'))
    print('document', os.path.basename(path))
    for tbl in root.iter(w + 'tbl'):
        ind = tbl.find('./' + w + 'tblPr/' + w + 'tblInd')
        print('indent', ind.get(w + 'w') if ind is not None else 'none')
        print('widths', ' '.join(c.get(w + 'w') for c in tbl.iter(w + 'gridCol')))
        print('rows', len(tbl.findall(w + 'tr')))
        for tc in tbl.iter(w + 'tc'):
            print('cell', ''.join(t.text or '' for t in tc.iter(w + 't')))
    if root.find('.//' + w + 'tbl') is None:
        for p in root.iter(w + 'p'):
            print('line', ''.join(t.text or '' for t in p.iter(w + 't')))
    print('sizes', ' '.join(sorted({s.get(w + 'val') for s in root.iter(w + 'sz')})))
    print('fonts', ' '.join(sorted({f.get(w + 'ascii') for f in root.iter(w + 'rFonts') if f.get(w + 'ascii')})))
)";

// Texts that the script printed for each document, by name; written and
// converted once for every test. Null without LibreOffice.
struct Converted {
  TestSupport::ScratchFolder folder;
  std::map<std::string, std::string> documents;
};

std::unique_ptr<Converted> Convert()
{
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    return nullptr;
  auto converted = std::make_unique<Converted>();
  auto& documents = converted->documents;
  {
    const std::string dir = converted->folder.Path();
    GridTest::FakeMetrics metrics;
    {
      // The clipboard's table: rows 2-4 of columns 40 and 60 pixels wide.
      TGrid grid(5);
      for (const char* title : {"A", "B"})
        grid.AddColumn(title, GCK_TEXT);
      const char* cells[5][2] = {
          {"a1", "b1"}, {"a{b}", "1\\2"}, {"Citt\xC3\xA0", "S\xC3\xAC"}, {"a4", "b4"}, {"x", "y"}};
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c)
          grid.SetCellText(cells[r][c], r + 1, c + 1);
      grid.RecalcLayout(0);
      grid.ResizeEdge(1, 40 - grid.GetColumnWidth(1), 0, 2);
      grid.ResizeEdge(2, 60 - grid.GetColumnWidth(2), 0, 2);
      grid.SelectRange({2, 1}, {4, 2});
      grid.GetRtfManager()->ClearText();
      grid.WriteRtfTable(16, 1);
      grid.GetRtfManager()->WriteDocument(dir + "/clipboard.rtf");
    }
    {
      // Fixed-width text whose second title starts with a digit.
      TGrid grid(1);
      for (const char* title : {"Piano", "2\xC2\xB0 piano"})
        grid.AddColumn(title, GCK_TEXT);
      grid.SetCellText("terra", 1, 1);
      grid.SetCellText("{primo}", 1, 2);
      grid.RecalcLayout(0);
      grid.WriteRtfFixedText(16, INT_MAX);
      grid.GetRtfManager()->WriteDocument(dir + "/fixed.rtf");
    }
    std::ofstream(dir + "/read.py") << kReadDocx;
    FILE* python = popen(("python3 '" + dir + "/read.py' '" + dir + "' 2>&1").c_str(), "r");
    char line[4096];
    std::string* current = nullptr;
    while (python && fgets(line, sizeof line, python)) {
      std::string text = line;
      if (text.rfind("document ", 0) == 0)
        current = &documents[text.substr(9, text.find('.') - 9)];
      else if (current)
        *current += text;
    }
    if (python)
      pclose(python);
  }
  return converted;
}

const Converted* Documents()
{
  static const std::unique_ptr<Converted> converted = Convert();
  return converted.get();
}

TEST(GridInLibreOffice, ClipboardTableReadsCellForCell)
{
  if (!Documents())
    GTEST_SKIP() << "LibreOffice is not installed";
  // LibreOffice keeps lengths in 1/100 mm: 670 twips may come back as 669.
  const std::string& doc = Documents()->documents.at("clipboard");
  EXPECT_NE(doc.find("indent -30\n"), std::string::npos) << doc;
  const bool widths = doc.find("widths 670 960\n") != std::string::npos ||
                      doc.find("widths 669 960\n") != std::string::npos ||
                      doc.find("widths 670 961\n") != std::string::npos ||
                      doc.find("widths 669 961\n") != std::string::npos;
  EXPECT_TRUE(widths) << doc;
  EXPECT_NE(doc.find("rows 4\n"), std::string::npos) << doc;
  EXPECT_NE(
      doc.find("cell A\ncell B\ncell a{b}\ncell 1\\2\ncell Citt\xC3\xA0\ncell S\xC3\xAC\ncell a4\ncell b4\n"),
      std::string::npos)
      << doc;
  EXPECT_NE(doc.find("sizes 16\n"), std::string::npos) << doc;
  EXPECT_NE(doc.find("fonts Arial\n"), std::string::npos) << doc;
}

TEST(GridInLibreOffice, FixedTextKeepsTitlesAfterFontReferences)
{
  if (!Documents())
    GTEST_SKIP() << "LibreOffice is not installed";
  const std::string& doc = Documents()->documents.at("fixed");
  EXPECT_NE(doc.find("line Piano 2\xC2\xB0 piano"), std::string::npos) << doc;
  EXPECT_NE(doc.find("line terra {primo}"), std::string::npos) << doc;
  EXPECT_NE(doc.find("fonts Arial"), std::string::npos) << doc;
}

} // namespace
