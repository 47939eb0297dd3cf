/*
 * Builds the calculation report as a tree of chapters and sections, chosen by the bit flags of the
 * options. Build stores the report and the options in members that the Write methods use, so it
 * has to run first; each writer then makes RTF text, a grid or a template file into an item under
 * its parent. Styles are looked up by name in the report's scratch document. Pictures and beam
 * properties come from installed objects that are not owned here and must outlive their use. An
 * interrupt travels as an exception from CheckInterrupt up to Build.
 */
#include "materials/CalculationReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"
#include "platform/core/MessageSink.h"
#include "reports/Grid.h"
#include "reports/InertialPropertyGrid.h"
#include "sections/Section.h"

namespace {

// Thrown by CheckInterrupt, caught by Build.
struct SBuildInterrupted {};

// The result can be null; StyleText and FormatText then give an empty text.
TStyleSheetItem* Style(TReport& report, const char* name)
{
  return report.Scratch().FindStyle(name);
}

// Gives the style's number and its formatting: number 3 with format "\b" becomes "\s3\b". RTF
// needs both, since the number only names the style and does not apply its look.
std::string StyleText(const TStyleSheetItem* style)
{
  if (!style)
    return {};
  return "\\s" + std::to_string(style->m_number) + style->m_format;
}

// 44 em dashes of code page 1252.
const std::string kRule(44, '\x97');

// The formatting of a style without its number.
std::string FormatText(const TStyleSheetItem* style)
{
  return style ? style->m_format : std::string();
}

// Null until installed, so each use tests the pointer first.
IReportSectionPictures* g_sectionPictures = nullptr;
IReportBeamProperties* g_beamProperties = nullptr;

// No elevation drawing exists yet: every record is "nothing to draw".
class TNoProjectionPictures : public IReportProjectionPictures {
public:
  bool WriteProjectionPicture(CObject&, const CRect&, std::string&) override { return false; }
};

TNoProjectionPictures g_noProjections;
// Never null: it starts at the object above and the setter turns null back into it.
// WriteProjectionPicture relies on this and calls it untested.
IReportProjectionPictures* g_projectionPictures = &g_noProjections;

} // namespace

void SetReportSectionPictures(IReportSectionPictures* pictures)
{
  g_sectionPictures = pictures;
}

void SetReportBeamProperties(IReportBeamProperties* source)
{
  g_beamProperties = source;
}

void SetReportProjectionPictures(IReportProjectionPictures* pictures)
{
  g_projectionPictures = pictures ? pictures : &g_noProjections;
}

// Does nothing without a pending request, and goes on if the user declines. Where a writer calls
// it decides what survives a stop: after the item is added, the section stays; inside a loop that
// still gathers text, as in WriteSectionProperties and WriteGroups, that section is dropped.
void TReportBuilder::CheckInterrupt()
{
  if (!TakeReportInterrupt())
    return;
  if (Platform::ShowMessage("Interrompere la costruzione della relazione?", Platform::MB_YESNO) ==
      Platform::IDYES)
    throw SBuildInterrupted{};
}

int TReportBuilder::Build(TReport& report, TReportBuilderData& options)
{
  // The writers and FindTemplate's callers below work through these two pointers, so both are set
  // before anything else.
  m_report = &report;
  m_options = &options;
  options.Apply();
  // A request left from before this build is not for it.
  ClearReportInterrupt();
  if (TReportWndWrapper* wrapper = report.GetWrapper())
    wrapper->LoadHeader(FindTemplate("header.rtf"));
  report.SetRoot(std::make_unique<TReportNodeItem>("RELAZIONE DI CALCOLO", nullptr));
  TReportBaseItem* root = report.GetRoot();
  try {
    // A mask of 0 leaves out the chapter together with its heading, as the heading is written
    // inside the call.
    if (options.m_generalChapters)
      WriteGeneral(root);
    if (options.m_modelChapters)
      WriteModel(root);
    if (options.m_checkChapters)
      WriteChecks(root);
  } catch (const SBuildInterrupted&) {
    // What was written stays.
  }
  return 1;
}

namespace {

// Adds a titled node under the root and returns it, to serve as parent of the chapter's sections.
TReportNodeItem* Chapter(TReport& report, TReportBaseItem* root, const char* title)
{
  auto* chapter = new TReportNodeItem(title, Style(report, "heading 1"));
  report.AddItem(*chapter, root);
  return chapter;
}

} // namespace

int TReportBuilder::WriteGeneral(TReportBaseItem* root)
{
  TReportNodeItem* chapter = Chapter(*m_report, root, "GENERALITÀ");
  // Mask 6, for example, gives the heading, the assumptions and the standards without the
  // introduction.
  const int flags = m_options->m_generalChapters;
  if (flags & 1)
    WriteIntroduction(chapter);
  if (flags & 2)
    WriteAssumptions(chapter);
  if (flags & 4)
    WriteStandards(chapter);
  return 1;
}

int TReportBuilder::WriteIntroduction(TReportBaseItem* parent)
{
  auto* item = new TReportItem("INTRODUZIONE", Style(*m_report, "heading 2"), Style(*m_report, "normal"));
  m_report->InsertFileItem(item, FindTemplate("intro.rtf"), parent, 0);
  CheckInterrupt();
  return 1;
}

int TReportBuilder::WriteModel(TReportBaseItem* root)
{
  TReportNodeItem* chapter = Chapter(*m_report, root, "PROPRIETÀ DEL MODELLO NUMERICO");
  // The order of the calls, not of the bits, sets the order in the report: materials (16) come
  // before groups (8). Bit 4 covers both section tables. The default mask 127 lacks bit 128, so
  // WriteModelExtra runs only when that bit is set explicitly.
  const int flags = m_options->m_modelChapters;
  if (flags & 1)
    WriteUnits(chapter);
  if (flags & 2)
    WriteLoadConditions(chapter);
  if (flags & 4) {
    WriteSectionProperties(chapter);
    WriteInertialProperties(chapter);
  }
  if (flags & 16)
    WriteMaterials(chapter);
  if (flags & 8)
    WriteGroups(chapter);
  if (flags & 64)
    WriteMemberData(chapter);
  if (flags & 128)
    WriteModelExtra(chapter);
  return 1;
}

// The two parts are empty in the base class, so the base builder writes the heading alone.
int TReportBuilder::WriteChecks(TReportBaseItem* root)
{
  TReportNodeItem* chapter = Chapter(*m_report, root, "VERIFICHE");
  if (m_options->m_checkChapters & 1)
    WriteCheckPart1(chapter);
  if (m_options->m_checkChapters & 2)
    WriteCheckPart2(chapter);
  return 1;
}

// Lists the model's base units and then the display units, as RTF source. The symbols pass through
// TextToRtf because they are plain text; the fixed words are already RTF, with \'e0 for the
// accented a of code page 1252.
int TReportBuilder::WriteUnits(TReportBaseItem* parent)
{
  const TAppUnitTables& units = GetAppUnitTables();
  auto base = [&](int i) { return TextToRtf(units.base[i].symbol); };
  auto shown = [&](int i) { return TextToRtf(units.display[i].symbol); };
  std::string text =
      "\\ansicpg1252\\deflang1040 Le unit\\'e0 di misura adottate, dove non specificato, sono le "
      "seguenti:\\par\\par Unit\\'e0 del modello STRAUS:\\par";
  text += "\\par Lunghezza:\\tab " + base(uqLength) + "\\par Tempo:    \\tab " + base(uqTime) +
          "\\par Massa:    \\tab " + base(uqMass) + "\\par Forza:    \\tab " + base(uqForce);
  text += "\\par\\par\\par Unit\\'e0 di misura di Velk:\\par";
  // The inertia is shown as the length symbol with a superscript 4, so cm reads as cm to the
  // fourth; \nosupersub ends the superscript.
  text += "\\par Lunghezza: \\tab " + shown(uqLength) + "\\par Tempo:     \\tab " + shown(uqTime) +
          "\\par Massa:     \\tab " + shown(uqMass) + "\\par Forza:     \\tab " + shown(uqForce) +
          "\\par Tensioni:  \\tab " + shown(uqStress) + "\\par Momento:   \\tab " + shown(uqMoment) +
          "\\par Area:      \\tab " + shown(uqArea) + "\\par Mom. inerz.:   \\tab " + shown(uqVolume) +
          "\\par Inerzia:   \\tab " + shown(uqLength) + "\\super 4\\nosupersub" +
          "\\par Area armat.:   \\tab " + shown(uqReinforcementArea);
  text += "\\par\\plain\\par";
  auto* item =
      new TReportItem("UNITÀ DI MISURA", Style(*m_report, "heading 2"), Style(*m_report, "Normale1"));
  m_report->AddTextItem(*item, text, parent);
  CheckInterrupt();
  return 1;
}

std::string TReportBuilder::FindTemplate(const std::string& name) const
{
  // The name is appended directly, so m_templateFolder must end with a separator or be empty. An
  // empty folder gives the bare name.
  const std::string own = m_templateFolder + name;
  // With an error code, exists reports a failure as false instead of throwing.
  std::error_code error;
  if (m_templateFolder.empty() || std::filesystem::exists(own, error))
    return own;
  // The code's folder ends with a separator: its parent is the top folder.
  std::filesystem::path folder(m_templateFolder);
  // The first parent_path drops only the trailing separator, the second the folder:
  // "templates/code/" becomes "templates/code" and then "templates".
  folder = folder.parent_path().parent_path();
  const std::string shared = (folder / name).string();
  // When neither file exists the answer is the path in the code's own folder.
  return std::filesystem::exists(shared, error) ? shared : own;
}

// Sorts the whole vector, including entries it held before the call. The stable sort keeps entries
// with equal numbers in the order the source gave them. Answers 0 without a source or when the
// list is empty.
int TReportBuilder::CollectBeamProperties(std::vector<SReportBeamProperty>& out)
{
  if (!g_beamProperties)
    return 0;
  g_beamProperties->CollectBeamProperties(out);
  std::stable_sort(out.begin(), out.end(), [](const SReportBeamProperty& a, const SReportBeamProperty& b) {
    return a.inertia.number < b.inertia.number;
  });
  return out.empty() ? 0 : 1;
}

int TReportBuilder::WriteSectionProperties(TReportBaseItem* parent)
{
  TStyleSheetItem* heading = Style(*m_report, "heading 2");
  TStyleSheetItem* style = Style(*m_report, "Section Property");
  // Without its style the table is not written at all, not even the heading.
  if (!style)
    return 0;
  std::string text = "\\b";
  // The six titles after the first follow the order of SReportBeamProperty::dimensions; change
  // both together.
  for (const char* title : {"N\u00b0Prop", "D", "B", "T1", "T2", "T3", "L"})
    text += "\\tab " + TextToRtf(title);
  text += "\\b0\\par";
  // The answer is not needed: an empty list gives a table with the title line alone.
  std::vector<SReportBeamProperty> properties;
  CollectBeamProperties(properties);
  const TUnitsType& length = GetAppUnitTables().display[uqLength];
  // The pictures' window goes with the table, also when Escape ends the
  // build in the middle of it.
  struct PicturesEnd {
    ~PicturesEnd()
    {
      if (g_sectionPictures)
        g_sectionPictures->EndSectionPictures();
    }
  } picturesEnd;
  for (const SReportBeamProperty& property : properties) {
    TSection* section = property.section;
    // A property without a section gets no row.
    if (!section)
      continue;
    CheckInterrupt();
    // A section without a region, or no installed picture source, leaves this empty; the row is
    // written all the same.
    std::string picture;
    if (section->GetRegion() && g_sectionPictures)
      g_sectionPictures->WriteSectionPicture(*section, picture);
    text +=
        "{\\plain " + StyleText(style) + picture + "\\up90\\tab Prop." + std::to_string(property.inertia.number);
    for (double dimension : property.dimensions)
      text += "\\tab " + FormatReportDimension(dimension, length);
    text += "\\par}\r\n";
  }
  auto* item = new TReportItem("CARATTERISTICHE GEOMETRICHE E MECCANICHE DELLE SEZIONI", heading, style);
  m_report->AddTextItem(*item, text, parent);
  return 1;
}

// Depends on CollectSections, which answers 0 in the base class: the table appears only for a
// derived builder that supplies the list.
int TReportBuilder::WriteInertialProperties(TReportBaseItem* parent)
{
  std::vector<SReportBeamProperty> properties;
  if (!CollectSections(properties))
    return 0;
  std::vector<SInertialProperty> rows;
  for (const SReportBeamProperty& property : properties)
    rows.push_back(property.inertia);
  TInertialPropertyGrid grid(rows);
  grid.SetFontIndex(GetGridFontIndex("Courier New", 9, 0));
  auto* item = new TReportItem("PROPRIET\u00c0 INERZIALI", Style(*m_report, "heading 2"),
                               Style(*m_report, "Inertial Property"));
  m_report->AddGridItem(*item, grid, parent);
  CheckInterrupt();
  return 1;
}

// Appends the picture to the scratch body, not to the report tree. A null object or nothing to
// draw answers 0 and leaves the scratch as it was.
int TReportBuilder::WriteProjectionPicture(const SProjectionRecord& record)
{
  if (!record.object)
    return 0;
  std::string picture;
  if (!g_projectionPictures->WriteProjectionPicture(*record.object, record.rect, picture))
    return 0;
  m_report->Scratch().AppendString("{\\plain " + FormatText(Style(*m_report, "Normale1")) + picture +
                                   "\\par\\par}\r\n");
  return 1;
}

// Lets the grid write itself into `document`, then appends the result to the scratch body in its
// own braces. `document` is emptied first, so passing the scratch discards what was appended to it
// earlier.
void TReportBuilder::WriteGridTable(TGrid& grid, const TStyleSheetItem* style, TRtfManager& document,
                                    bool legend)
{
  grid.SetFontIndex(GetGridFontIndex("Courier New", 7, 0));
  const std::string normal = FormatText(Style(*m_report, "Normale1"));
  TRtfManager& scratch = m_report->Scratch();
  // Style 13, for example, becomes 5: the other bits stay.
  document.ClearText();
  // Style bit 8 shows the header column: a report has none.
  grid.SetStyle(grid.GetStyle() & ~8);
  grid.SetRtfManager(&document);
  grid.InitColumns();
  grid.RecalcLayout(0);
  // Rows are counted after the layout. With one row or none, a note replaces the table and the
  // legend is skipped.
  if (grid.GetRowCount() <= 1) {
    grid.SetRtfManager(nullptr);
    scratch.AppendString("{\\plain " + normal + "\\tab Armature o inviluppo non presenti\\par\\par}\r\n");
    return;
  }
  grid.WriteRtfWhole(14, 128, style);
  // Detached on both ways out, so the grid keeps no pointer to a document that may go before it.
  grid.SetRtfManager(nullptr);
  // The grid's document may be the scratch itself.
  const std::string table = document.Body();
  if (&document == &scratch)
    scratch.ClearText();
  scratch.AppendString("{\\plain " + table + "\\par}\r\n");
  if (!legend)
    return;
  // Without errors the legend's title is left out too.
  const std::vector<std::string> lines = grid.GetErrorLegend();
  if (lines.empty())
    return;
  std::string text = "{\\plain " + normal + "Legenda errori\\par ";
  for (const std::string& line : lines)
    text += TextToRtf(line) + "\\par ";
  scratch.AppendString(text + "\\par}\r\n");
}

// Null without a current document; WriteGroups then prints its title and rules with no parts
// between them.
TPart* TReportBuilder::GetRootPart()
{
  ICadDocument* document = GetGlobalDocument();
  return document ? document->GetRootPart() : nullptr;
}

int TReportBuilder::WriteGroups(TReportBaseItem* parent)
{
  TStyleSheetItem* body = Style(*m_report, "table group data");
  std::string text = "\\plain\\fs18\\b   Grp.\\par \r\n" + kRule + "\\par \r\n";
  // A std::function, because the lambda calls itself. It prints a part before its subparts, one
  // level deeper each time: depth 0 puts one tab before the name, depth 2 three.
  const std::function<void(TPart&, int)> list = [&](TPart& part, int depth) {
    // Hidden from the report with its whole subtree.
    if (part.GetFlags() & 0x200)
      return;
    // Large enough for the longest int, 11 characters with its sign, and the 6 characters around
    // it.
    char number[32];
    std::snprintf(number, sizeof number, "{\\b %5d}:", part.GetId());
    text += "\\plain" + StyleText(body) + number;
    for (int i = 0; i < depth; ++i)
      text += "\\tab";
    text += "\\tab " + TextToRtf(part.GetName()) + "\\par \r\n";
    for (TPart* sub : part.GetSubParts())
      if (sub)
        list(*sub, depth + 1);
    CheckInterrupt();
  };
  if (TPart* root = GetRootPart())
    list(*root, 0);
  text += "\\plain\\fs18 " + kRule + "\\par \r\n";
  auto* item = new TReportItem("DESCRIZIONE DEI GRUPPI", Style(*m_report, "heading 2"), body);
  m_report->AddTextItem(*item, text, parent);
  CheckInterrupt();
  return 1;
}

std::string FormatReportDimension(double metres, const TUnitsType& unit)
{
  // The factor is the unit's size in metres, 0.01 for cm. Zero or a negative factor counts as 1,
  // which keeps the division and the logarithm below defined.
  const double factor = unit.factor > 0 ? unit.factor : 1;
  // The value in the display unit, not the internal metres.
  const double value = metres / factor;
  // For cm, 1 / 0.01 is 100 and p = 3 - 2 = 1, so 0.5 m prints as "50.0". Units below a millimetre
  // would give a negative count, hence the lower limit of 0.
  const int p = std::max(0, static_cast<int>(3 - std::log10(1 / factor)));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", p, value);
  // 0.1234 m is 12.34 cm: "12.3" does not read back as the value, so it is printed again as
  // "12.34". There is one extra decimal at most; the second text is not checked.
  if (std::strtod(text, nullptr) != value)
    std::snprintf(text, sizeof text, "%.*f", p + 1, value);
  return text;
}

namespace {

class TDefaultReportServices : public IReportServices {
public:
  std::unique_ptr<TReportBuilder> CreateBuilder(TReferenceRule& rule) override
  {
    // The builder keeps a pointer to the rule, so the rule must outlive it.
    return std::make_unique<TReportBuilder>(&rule);
  }
  std::unique_ptr<TReportBuilderData> CreateOptions() override
  {
    return std::make_unique<TReportBuilderData>();
  }
  std::unique_ptr<TReport> CreateReport() override { return std::make_unique<TReport>(); }
};

} // namespace

IReportServices* GetDefaultReportServices()
{
  // Made at the first call and kept until the program ends; callers must not delete it.
  static TDefaultReportServices services;
  return &services;
}
