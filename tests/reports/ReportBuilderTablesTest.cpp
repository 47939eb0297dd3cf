// The builder's tables and pictures: the section table with its pictures
// and dimensions, the inertial-property grid, a grid as a table paragraph
// with its error legend, and the elevation picture that has nothing to
// draw yet. LibreOffice reads the tables of an exported report.
#include <gtest/gtest.h>

#include <fstream>

#include "femodel/BeamProperty.h"
#include "femodel/ModelFem.h"
#include "femodel/ReportBeamProperties.h"
#include "graphics/PngImage.h"
#include "graphics/RtfPicture.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "reports/GridColumn.h"
#include "reports/GridTestSupport.h"
#include "sections/SolidRegions.h"
#include "sections/Section.h"
#include "support/OfficeText.h"
#include "support/ReportUnits.h"

namespace {

// Builds reports from the program's own RTF templates and checks the text that the tables and
// pictures put into them. A test fills the builder's property and section lists, Build runs the
// model chapter, and BodyOf cuts one item's RTF out of the report's mirror for searching. Pictures
// and the model's properties come from sources installed through global setters that take
// pointers, so a test that installs one must also see it removed. The later tests cover the search
// for template files and have LibreOffice read an exported report.
const std::string kTemplates = std::string(MIRANDEL_TEST_DATA) + "/../../resources/RtfVelk3/";

// Stands for the section window: a marker per drawn section.
class MarkerPictures : public IReportSectionPictures {
public:
  bool WriteSectionPicture(TSection& section, std::string& rtf) override
  {
    // The count tells how many sections were drawn, and the digit in the marker whether the
    // section had a region.
    ++drawn;
    rtf += "{\\pict PICTURE" + std::to_string(section.GetRegion() ? 1 : 0) + "}";
    return true;
  }
  int drawn = 0;
};

// The model's properties reach the builder as the model hands them over.
int Records(const std::vector<TBeamProperty*>& properties, std::vector<SReportBeamProperty>& out)
{
  for (TBeamProperty* property : properties)
    out.push_back(MakeReportBeamProperty(*property));
  // An empty list returns 0. For the section list this is the case in which the report gets no
  // inertial table.
  return out.empty() ? 0 : 1;
}

class Builder : public TReportBuilder {
public:
  // By default the test's own list stands in for the model's. Setting fromModel lets the base
  // class ask the installed source instead.
  int CollectBeamProperties(std::vector<SReportBeamProperty>& out) override
  {
    return fromModel ? TReportBuilder::CollectBeamProperties(out) : Records(properties, out);
  }
  int CollectSections(std::vector<SReportBeamProperty>& out) override { return Records(sections, out); }
  std::vector<TBeamProperty*> properties;
  std::vector<TBeamProperty*> sections;
  // The base's list: the current model's, through the installed source.
  bool fromModel = false;
};

class ReportBuilderTables : public testing::Test {
protected:
  void SetUp() override
  {
    EnsureMaterialClassManager();
    // Property 2 has a rectangular shape, property 1 only its values.
    rect.m_number = 2;
    // The section is a temporary that is destroyed at the end of this statement, so the pointer
    // passed here is not valid afterwards.
    rect.SetSection(std::make_unique<TSection>(std::make_unique<TRectSolidRegion>()).get());
    // Lengths are in metres and the table shows centimetres: 0.3 appears as 30.0 under D and
    // 0.1234 as 12.34 under B.
    rect.m_values[11] = 0.3;
    rect.m_values[12] = 0.1234;
    bare.m_number = 1;
    bare.m_values[11] = 0.5;
    for (int v = 0; v < 4; ++v) {
      // The first value reaches the inertial table as an area: 0.03 here gives 3.000e02 and 0.01
      // for the other property gives 1.000e02, which lets the tests recognise the rows.
      rect.m_values[v] = 0.03 * (v + 1);
      bare.m_values[v] = 0.01 * (v + 1);
    }
    SetReportSectionPictures(&pictures);
  }
  void TearDown() override { SetReportSectionPictures(nullptr); }
  // Builds the model chapter with property flag 4 from `folder`.
  void Build(const std::string& folder)
  {
    // Attached without a parent window, but not left out: a report with no view wrapper inserts no
    // expanded templates.
    report->AttachView(nullptr, 0);
    builder.m_templateFolder = folder;
    TReportBuilderData options;
    // With the general and check chapters off, the items are the root, the model chapter and its
    // tables, so tests can address them by position.
    options.m_generalChapters = 0;
    options.m_modelChapters = 4;
    options.m_checkChapters = 0;
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_EQ(builder.Build(*report, options), 1);
  }
  std::string BodyOf(const TReportBaseItem& item) const
  {
    // The stored range holds offsets into the mirror's body, with the end one past the last
    // character.
    return report->GetMirror()->Body().substr(item.m_rtf.bodyStart,
                                              item.m_rtf.bodyEnd - item.m_rtf.bodyStart);
  }
  std::vector<TReportBaseItem*> Items()
  {
    std::vector<TReportBaseItem*> items;
    report->CollectItems(items);
    return items;
  }

  // Members are destroyed in reverse order, so the builder and the report go before the pictures,
  // properties and units they use.
  GridTest::FakeMetrics metrics;
  TestSupport::ReportUnits units;
  TBeamProperty rect, bare;
  MarkerPictures pictures;
  std::unique_ptr<TReport> report = std::make_unique<TReport>();
  Builder builder;
};

} // namespace

TEST_F(ReportBuilderTables, SectionTableHasARowPerPropertyWithPictureAndDimensions)
{
  builder.properties = {&bare, &rect};
  Build(kTemplates);
  const std::vector<TReportBaseItem*> items = Items();
  // Root, chapter and section table. The section list is empty, so no inertial table follows.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2]->m_title, "CARATTERISTICHE GEOMETRICHE E MECCANICHE DELLE SEZIONI");
  const std::string body = BodyOf(*items[2]);
  const TStyleSheetItem* style = report->Scratch().FindStyle("Section Property");
  ASSERT_NE(style, nullptr);
  // \'b0 is the degree sign, so the heading reads N°Prop; the \b0 after L switches bold off.
  EXPECT_NE(body.find("\\tab N\\'b0Prop\\tab D\\tab B\\tab T1\\tab T2\\tab T3\\tab L\\b0\\par"),
            std::string::npos)
      << body;
  // Only the property with a shape is drawn; dimensions in centimetres.
  EXPECT_EQ(pictures.drawn, 1);
  const std::string row = "\\s" + std::to_string(style->m_number);
  EXPECT_NE(body.find(row), std::string::npos) << body;
  EXPECT_NE(body.find("\\up90\\tab Prop.1\\tab 50.0\\tab 0.0\\tab"), std::string::npos) << body;
  EXPECT_NE(body.find("{\\pict PICTURE1}\\up90\\tab Prop.2\\tab 30.0\\tab 12.34\\tab 0.0"), std::string::npos)
      << body;
  EXPECT_LT(body.find("Prop.1"), body.find("Prop.2"));
}

// The program's road: the base builder asks the source that start-up
// installs, which hands over the current model's properties by number.
TEST_F(ReportBuilderTables, SectionTableListsTheCurrentModelsProperties)
{
  TModelFem model;
  model.Init("M");
  const TSection shape(std::make_unique<TRectSolidRegion>());
  // Added as 4 and then 2, so that the order by number does not come from the order of adding.
  for (int number : {4, 2}) {
    TBeamProperty* property = model.GetBeamProperties().GetAt(model.AddBeamProperty(number));
    property->SetSection(&shape);
    // The dimension repeats the number in centimetres: property 4 gets 0.04 m and shows 4.0.
    property->m_values[11] = 0.01 * number;
  }
  builder.fromModel = true;
  SetReportBeamProperties(nullptr);
  Build(kTemplates);
  // The full stop matters: the column heading has Prop without one, so it does not match.
  EXPECT_EQ(BodyOf(*Items().back()).find("Prop."), std::string::npos) << "no source, no rows";

  SetReportBeamProperties(GetModelReportBeamProperties());
  // The first report already holds the chapter from the build without a source, so the second
  // build needs an empty one.
  report = std::make_unique<TReport>();
  Build(kTemplates);
  SetReportBeamProperties(nullptr);
  const std::string body = BodyOf(*Items().back());
  EXPECT_NE(body.find("Prop.2\\tab 2.0\\tab"), std::string::npos) << body;
  EXPECT_NE(body.find("Prop.4\\tab 4.0\\tab"), std::string::npos) << body;
  EXPECT_LT(body.find("Prop.2"), body.find("Prop.4"));
  // Both drawings come from the second build; the first had no properties to draw.
  EXPECT_EQ(pictures.drawn, 2);
}

TEST_F(ReportBuilderTables, InertialTableFollowsTheSectionTable)
{
  struct Case {
    const char* what;
    std::vector<TBeamProperty*> sections;
    std::vector<std::string> titles;
  };
  const std::string chapter = "PROPRIETÀ DEL MODELLO NUMERICO";
  const std::string sectionTable = "CARATTERISTICHE GEOMETRICHE E MECCANICHE DELLE SEZIONI";
  // The section table is expected in both cases although the property list is empty; the section
  // list alone decides about the inertial table.
  const Case cases[] = {
      {"no section list", {}, {"RELAZIONE DI CALCOLO", chapter, sectionTable}},
      {"two sections",
       {&rect, &bare},
       {"RELAZIONE DI CALCOLO", chapter, sectionTable, "PROPRIETÀ INERZIALI"}},
  };
  for (const Case& c : cases) {
    report = std::make_unique<TReport>();
    // The second case lists property 2 before property 1, so the row order checked below must come
    // from sorting.
    builder.sections = c.sections;
    Build(kTemplates);
    std::vector<std::string> titles;
    for (TReportBaseItem* item : Items())
      titles.push_back(item->m_title);
    EXPECT_EQ(titles, c.titles) << c.what;
  }
  // The grid's rows by property number, in the inertial style.
  const std::string body = BodyOf(*Items().back());
  // The report left by the loop is that of the last case, the one with the inertial table.
  const TStyleSheetItem* style = report->Scratch().FindStyle("Inertial Property");
  ASSERT_NE(style, nullptr);
  EXPECT_NE(body.find("\\s" + std::to_string(style->m_number)), std::string::npos) << body;
  const size_t first = body.find("1.000e02"), second = body.find("3.000e02");
  EXPECT_NE(first, std::string::npos) << body;
  EXPECT_LT(first, second) << body;
}

TEST_F(ReportBuilderTables, MissingSectionStyleSkipsTheTable)
{
  // A code folder without a header, and none above it: no styles at all.
  TestSupport::ScratchFolder folder;
  // Templates are looked for in the code folder and then in the one above it. Two nested levels
  // make sure that both are empty.
  std::filesystem::create_directories(folder / "nessuno/codice");
  builder.properties = {&rect};
  Build(folder / "nessuno/codice/");
  // Root and chapter remain; the table's item is not added at all.
  EXPECT_EQ(Items().size(), 2u);
  // Called directly, the method reports the missing style with 0, and as the next check shows it
  // does so before drawing a picture.
  EXPECT_EQ(builder.WriteSectionProperties(Items().back()), 0);
  EXPECT_EQ(pictures.drawn, 0);
}

namespace {

class LegendGrid : public TGrid {
public:
  explicit LegendGrid(int rows) : TGrid(rows) {}
  int InitColumns() override
  {
    // A new grid has its header column alone, so a count of 1 means that the columns are still to
    // be added. Later calls refill the cells without adding the columns again.
    if (GetColumnCount() == 1) {
      AddColumn("Asta", GCK_TEXT);
      AddColumn("Esito", GCK_TEXT);
    }
    // The row count includes the header row, so a grid made with no data rows skips this loop.
    for (int r = 1; r < GetRowCount(); ++r) {
      SetCellText("A" + std::to_string(r), r, 1);
      SetCellText("E" + std::to_string(r), r, 2);
    }
    return 1;
  }
  std::vector<std::string> GetErrorLegend() const override { return legend; }
  std::vector<std::string> legend;
};

} // namespace

TEST_F(ReportBuilderTables, GridTableParagraphWithItsLegend)
{
  Build(kTemplates);
  // The format is taken from the template's style, so the expected text below follows a change to
  // the template.
  const std::string normal = report->Scratch().FindStyle("Normale1")->m_format;
  struct Case {
    const char* what;
    int rows;
    std::vector<std::string> legend;
    bool legendFlag;
    std::vector<std::string> parts;
    std::vector<std::string> absent;
  };
  // Without data rows a sentence takes the place of the table, and the legend is dropped even when
  // asked for. With rows, the legend needs both the flag and at least one line of text. Its text
  // is converted to RTF, so the ù of "più" becomes \'f9.
  const Case cases[] = {
      {"no data rows",
       0,
       {"E1: fuori"},
       true,
       {"{\\plain " + normal + "\\tab Armature o inviluppo non presenti\\par\\par}\r\n"},
       {"Legenda", "Asta"}},
      {"rows and legend",
       2,
       {"E1: verifica non soddisfatta", "E2: più"},
       true,
       {"Asta", "A1", "E2",
        "\\par}\r\n{\\plain " + normal +
            "Legenda errori\\par E1: verifica non soddisfatta\\par E2: pi\\'f9\\par \\par}\r\n"},
       {"Armature"}},
      {"legend not asked", 2, {"E1: fuori"}, false, {"A2"}, {"Legenda"}},
      {"legend asked, none given", 1, {}, true, {"A1"}, {"Legenda"}},
  };
  for (const Case& c : cases) {
    LegendGrid grid(c.rows);
    grid.legend = c.legend;
    // Set beforehand so that the check below can see WriteGridTable clear this style bit.
    grid.SetStyle(grid.GetStyle() | 8);
    TRtfManager document;
    // The manager handed to the builder already holds text. None of it may end up in the report.
    document.AppendString("vecchio");
    report->Scratch().ClearText();
    // Text that is already in the scratch document must stay in front of the new paragraph.
    report->Scratch().AppendString("prima ");
    builder.WriteGridTable(grid, report->Scratch().FindStyle("Normale1"), document, c.legendFlag);
    const std::string body = report->Scratch().Body();
    // Searching backwards from position 0 can match at the start alone, so this is a test for how
    // the body begins.
    EXPECT_EQ(body.rfind("prima {\\plain ", 0), 0u) << c.what << "\n" << body;
    EXPECT_EQ(grid.GetStyle() & 8, 0) << c.what;
    EXPECT_EQ(body.find("vecchio"), std::string::npos) << c.what;
    for (const std::string& part : c.parts)
      EXPECT_NE(body.find(part), std::string::npos) << c.what << ": " << part << "\n" << body;
    for (const std::string& part : c.absent)
      EXPECT_EQ(body.find(part), std::string::npos) << c.what << ": " << part;
  }
}

TEST_F(ReportBuilderTables, ElevationPictureHasNothingToDrawYet)
{
  Build(kTemplates);
  report->Scratch().ClearText();
  CObject beam;
  struct Case {
    const char* what;
    CObject* object;
  };
  for (const Case& c : {Case{"no object", nullptr}, Case{"a beam", &beam}}) {
    // No drawing source is installed at this point, so even a real object gives 0 and leaves the
    // scratch document empty.
    EXPECT_EQ(builder.WriteProjectionPicture({c.object, CRect{0, 0, 640, 400}}), 0) << c.what;
    EXPECT_EQ(report->Scratch().Body(), "") << c.what;
  }
  // A drawing installed later goes in as its own paragraph.
  class Elevation : public IReportProjectionPictures {
  public:
    bool WriteProjectionPicture(CObject&, const CRect& rect, std::string& rtf) override
    {
      // The marker carries the rectangle's width, so W640 in the result shows that the rectangle
      // passed in reached the drawing.
      rtf += "{\\pict W" + std::to_string(rect.right - rect.left) + "}";
      return true;
    }
  } elevation;
  SetReportProjectionPictures(&elevation);
  EXPECT_EQ(builder.WriteProjectionPicture({&beam, CRect{0, 0, 640, 400}}), 1);
  // Removed before the last call, which must then return 0 again, and before the local object it
  // points to goes out of scope.
  SetReportProjectionPictures(nullptr);
  const std::string normal = report->Scratch().FindStyle("Normale1")->m_format;
  EXPECT_EQ(report->Scratch().Body(), "{\\plain " + normal + "{\\pict W640}\\par\\par}\r\n");
  EXPECT_EQ(builder.WriteProjectionPicture({&beam, CRect{0, 0, 640, 400}}), 0);
}

TEST_F(ReportBuilderTables, CodeFolderTemplatesComeFirstThenTheSharedOnes)
{
  TestSupport::ScratchFolder folder;
  const std::string top = folder / "RtfVelk3/";
  std::filesystem::create_directories(top + "EC2");
  std::filesystem::create_directories(top + "NTC");
  // The shared folder gets both files. EC2 gets an introduction of its own but no header, and NTC
  // stays empty.
  for (const char* name : {"header.rtf", "intro.rtf"})
    std::filesystem::copy_file(kTemplates + name, top + name);
  {
    std::ofstream own(top + "EC2/intro.rtf", std::ios::binary);
    own << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0 Introduzione propria\\par}";
  }
  struct Case {
    std::string folder;
    std::string intro;
    std::string header;
  };
  // EC2 uses its own introduction and falls back to the folder above for the header. NTC exists
  // but is empty, and Assente does not exist; both take the two shared files. For altro neither
  // folder has the file, and the result is then the path in the code folder itself, although
  // nothing is there.
  for (const Case& c : {Case{top + "EC2/", top + "EC2/intro.rtf", top + "header.rtf"},
                        Case{top + "NTC/", top + "intro.rtf", top + "header.rtf"},
                        Case{top + "Assente/", top + "intro.rtf", top + "header.rtf"},
                        Case{folder / "altro/", folder / "altro/intro.rtf", folder / "altro/header.rtf"}}) {
    builder.m_templateFolder = c.folder;
    EXPECT_EQ(builder.FindTemplate("intro.rtf"), c.intro) << c.folder;
    EXPECT_EQ(builder.FindTemplate("header.rtf"), c.header) << c.folder;
  }
  // A report built for the code reads its own introduction and the
  // shared header's styles.
  auto own = std::make_unique<TReport>();
  own->AttachView(nullptr, 0);
  builder.m_templateFolder = top + "EC2/";
  TReportBuilderData options;
  // The introduction belongs to the general chapters, so these are the ones switched on here.
  options.m_generalChapters = 1;
  options.m_modelChapters = 0;
  options.m_checkChapters = 0;
  builder.Build(*own, options);
  EXPECT_NE(own->GetMirror()->Body().find("Introduzione propria"), std::string::npos);
  // EC2 has no header, so this style can only come from the shared one.
  EXPECT_NE(own->Scratch().FindStyle("Section Property"), nullptr);
}

namespace {

// A real picture: a black 16-pixel square as a PNG.
class SquarePictures : public IReportSectionPictures {
public:
  explicit SquarePictures(const std::string& folder) : m_path(folder + "/square.png") {}
  bool WriteSectionPicture(TSection&, std::string& rtf) override
  {
    // Three bytes a pixel, all zero, make the square black. The picture goes through a file
    // because WritePng writes to a path, and the bytes are then read back for embedding.
    if (!WritePng(m_path, 16, 16, std::vector<std::uint8_t>(16 * 16 * 3, 0)))
      return false;
    const std::string bytes = TestSupport::ReadAll(m_path);
    AppendRtfPngPicture(rtf, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 16, 16, 1000, 1000, 1.0);
    return true;
  }

private:
  std::string m_path;
};

} // namespace

TEST_F(ReportBuilderTables, TablesReadInLibreOffice)
{
  TestSupport::ScratchFolder folder;
  SquarePictures squares(folder.Path());
  // Replaces the markers that SetUp installed; TearDown removes this source as well.
  SetReportSectionPictures(&squares);
  builder.properties = {&bare, &rect};
  builder.sections = {&rect, &bare};
  Build(kTemplates);
  // The check comes after Build, so the tables are still built on a machine without LibreOffice.
  if (!TestSupport::HaveOffice())
    GTEST_SKIP() << "LibreOffice is not installed";
  ASSERT_EQ(report->GetMirror()->WriteDocument(folder / "tabelle.rtf"), 1);
  const std::string text = TestSupport::OfficeText(folder, "tabelle.rtf");
  size_t at = 0;
  for (const char* part :
       {"CARATTERISTICHE GEOMETRICHE E MECCANICHE DELLE SEZIONI", "N°Prop", "Prop.1", "50.0", "Prop.2",
        "30.0", "12.34", "PROPRIETÀ INERZIALI", "Proprietà", "1.000e02", "3.000e02"}) {
    const size_t found = text.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\n" << text;
    // Each search starts at the previous hit, so the parts must appear in this order. A missing
    // part leaves the position alone, and the remaining parts are still looked for.
    if (found != std::string::npos)
      at = found;
  }
  // The one section with a shape carries its picture.
  const std::string html = TestSupport::OfficeConvert(folder, "tabelle.rtf", "html", "html");
  size_t images = 0;
  for (size_t found = html.find("<img"); found != std::string::npos; found = html.find("<img", found + 1))
    ++images;
  // Two properties are listed but the rectangle alone has a shape, so one image is expected.
  EXPECT_EQ(images, 1u) << html.substr(0, 2000);
}
