// The printed report as a PDF reader sees it (poppler's pdfinfo and
// pdftotext): A4 pages, the text between the margins and its bands, the
// page-number line and footer where they belong, the cover page's blocks,
// and every paragraph once, in order, across the pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "reports/RtfManager.h"
#include "reports/ui/ReportPrintout.h"
#include "support/GuiTest.h"
#include "support/ToolOutput.h"
#include "support/ScratchFolder.h"

namespace {

using ToolOutput::HaveTool;
using ToolOutput::Output;

struct SWord {
  int page;
  double xMin, yMin, xMax, yMax;
  std::string text;
};

// Words of every page, as pdftotext -bbox finds them.
std::vector<SWord> Words(const std::string& pdf)
{
  const std::string html = Output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  std::vector<SWord> words;
  int page = 0;
  const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::istringstream in(html);
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos)
      ++page;
    std::smatch m;
    if (std::regex_search(line, m, word))
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

const SWord* Find(const std::vector<SWord>& words, const std::string& text, int page)
{
  for (const SWord& w : words)
    if (w.text == text && w.page == page)
      return &w;
  return nullptr;
}

// Sixty numbered paragraphs of ten-point text: three pages or so.
TRichTextDocument LongReport()
{
  TRtfManager doc;
  doc.SetDefaults(2 | 4 | 8);
  for (int i = 1; i <= 60; ++i)
    doc.AppendString("{\\pard\\f1\\fs20 Paragrafo" + std::to_string(i) +
                     " verifica delle tensioni nel terreno sotto la soletta, per tutte le combinazioni "
                     "di carico considerate nel calcolo della struttura.\\par}\r\n");
  std::string rtf;
  doc.WriteDocument(rtf);
  TRichTextDocument document;
  document.ReadRtf(rtf);
  return document;
}

const SCompanyRecord kCompany{"Mario", "Rossi",     "Via Roma 1", "20100",       "Milano",
                              "MI",    "02 123456", "02 654321",  "01234567890", "RSSMRA80A01F205X"};

class ReportPrintout : public testing::Test {
protected:
  void SetUp() override
  {
    if (!HaveTool("pdftotext") || !HaveTool("pdfinfo"))
      GTEST_SKIP() << "poppler-utils is not installed";
    SetCompanyRecord(&kCompany);
  }
  void TearDown() override { SetCompanyRecord(nullptr); }

  struct Printed {
    int pages;
    std::vector<SWord> words;
  };
  Printed Print(bool cover, bool bands)
  {
    CReportPrintout printout(document, "Relazione di Ponte");
    printout.m_settings = {"Ponte sul Po", "Impalcato", "R-01", cover, cover, bands, bands};
    const std::string pdf = folder / "report.pdf";
    EXPECT_TRUE(PrintReportToPdf(printout, pdf));
    const std::string info = Output("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("595.3 x 841.9 pts (A4)"), std::string::npos) << info;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")));
    EXPECT_EQ(std::stoi(m[1]), printout.GetPageCount());
    return {printout.GetPageCount(), Words(pdf)};
  }

  TRichTextDocument document = LongReport();
  TestSupport::ScratchFolder folder;
};

} // namespace

TEST_F(ReportPrintout, TextStaysInsideItsAreaAndEveryParagraphPrintsOnce)
{
  struct Case {
    bool bands;
    double top, bottom; // points
  };
  for (const Case& c : {Case{true, 72.7, 769.2}, Case{false, 56.7, 785.2}}) {
    const Printed printed = Print(false, c.bands);
    ASSERT_GE(printed.pages, 2) << c.bands;
    int next = 1;
    for (const SWord& w : printed.words) {
      if (w.text.rfind("Paragrafo", 0) != 0)
        continue;
      EXPECT_EQ(w.text, "Paragrafo" + std::to_string(next)) << c.bands;
      ++next;
    }
    EXPECT_EQ(next, 61) << c.bands;
    // Words of the body only ("di" is in the page-number line as well).
    const std::set<std::string> body{"verifica",     "delle",  "tensioni", "terreno",     "soletta,",
                                     "combinazioni", "carico", "calcolo",  "considerate", "struttura."};
    for (const SWord& w : printed.words) {
      if (!body.count(w.text) && w.text.rfind("Paragrafo", 0) != 0)
        continue;
      // Ten-point text: its box is the face's ascent and descent.
      EXPECT_NEAR(w.yMax - w.yMin, 11.5, 1.0) << w.text;
      EXPECT_GE(w.yMin, c.top - 0.5) << w.text << " page " << w.page;
      EXPECT_LE(w.yMax, c.bottom + 0.5) << w.text << " page " << w.page;
    }
    // The last text line of a full page comes close to the bottom: pages
    // are filled, not cut short.
    double lowest = 0;
    for (const SWord& w : printed.words)
      if (w.page == 1 && body.count(w.text))
        lowest = std::max(lowest, w.yMax);
    EXPECT_GT(lowest, c.bottom - 30) << c.bands;
  }
}

TEST_F(ReportPrintout, PageNumberLineAndFooterSitOnTheMargins)
{
  const Printed printed = Print(false, true);
  for (int page = 1; page <= printed.pages; ++page) {
    const SWord* label = Find(printed.words, "Pagina", page);
    const SWord* number = Find(printed.words, std::to_string(page), page);
    ASSERT_NE(label, nullptr) << page;
    ASSERT_NE(number, nullptr) << page;
    EXPECT_NEAR(number->xMax, 538.6, 1.0);
    EXPECT_NEAR(label->yMin, 56.7, 1.5);
    const SWord* name = Find(printed.words, "Relazione", page);
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->xMin, 56.7, 1.0);
    // The footer's baseline on the bottom margin: its letters end just
    // below it by their descent.
    const SWord* footer = Find(printed.words, "Mario", page);
    ASSERT_NE(footer, nullptr) << page;
    EXPECT_NEAR(footer->yMax, 785.2 + 2.0, 2.5);
    EXPECT_LT(footer->yMax, 790);
  }
}

TEST_F(ReportPrintout, CoverPageMovesTheTextOnByOnePage)
{
  const Printed plain = Print(false, true);
  const Printed covered = Print(true, true);
  EXPECT_EQ(covered.pages, plain.pages + 1);
  EXPECT_EQ(Find(covered.words, "Pagina", 1), nullptr);
  EXPECT_EQ(Find(covered.words, "Paragrafo1", 1), nullptr);
  ASSERT_NE(Find(covered.words, "Paragrafo1", 2), nullptr);
  ASSERT_NE(Find(covered.words, "2", 2), nullptr);
  EXPECT_NEAR(Find(covered.words, "2", 2)->xMax, 538.6, 1.0);
  // Title block from W/8 = 74.4 pt, W/4 = 148.8 pt down; company block from
  // W/3 = 198.4 pt, 693.1 pt down.
  const SWord* title = Find(covered.words, "Titolo:", 1);
  ASSERT_NE(title, nullptr);
  EXPECT_GT(title->xMin, 74.4);
  EXPECT_LT(title->xMin, 74.4 + 10);
  EXPECT_GT(title->yMin, 148.8);
  const SWord* po = Find(covered.words, "Po", 1);
  ASSERT_NE(po, nullptr);
  const SWord* mario = Find(covered.words, "Mario", 1);
  ASSERT_NE(mario, nullptr);
  EXPECT_GT(mario->xMin, 198.4);
  EXPECT_LT(mario->xMin, 198.4 + 15);
  EXPECT_GT(mario->yMin, 693.1);
  EXPECT_LT(mario->yMin, 693.1 + 10);
  EXPECT_NE(Find(covered.words, "RSSMRA80A01F205X", 1), nullptr);
}
