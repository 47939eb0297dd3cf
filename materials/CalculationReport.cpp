#include "materials/CalculationReport.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/CadDocumentInterface.h"
#include "foundation/Part.h"
#include "platform/core/MessageSink.h"

namespace {

std::atomic<bool> g_interruptRequested{false};

// Thrown by CheckInterrupt, caught by Build.
struct SBuildInterrupted {};

TStyleSheetItem* Style(TReport& report, const char* name)
{
  return report.Scratch().FindStyle(name);
}

std::string StyleText(const TStyleSheetItem* style)
{
  if (!style)
    return {};
  return "\\s" + std::to_string(style->m_number) + style->m_format;
}

// 44 em dashes of code page 1252.
const std::string kRule(44, '\x97');

} // namespace

void RequestReportInterrupt()
{
  g_interruptRequested = true;
}

void TReportBuilder::CheckInterrupt()
{
  if (!g_interruptRequested.exchange(false))
    return;
  if (Platform::ShowMessage("Interrompere la costruzione della relazione?", Platform::MB_YESNO) ==
      Platform::IDYES)
    throw SBuildInterrupted{};
}

int TReportBuilder::Build(TReport& report, TReportBuilderData& options)
{
  m_report = &report;
  m_options = &options;
  options.Apply();
  g_interruptRequested = false;
  if (TReportWndWrapper* wrapper = report.GetWrapper())
    wrapper->LoadHeader(m_templateFolder + "header.rtf");
  report.SetRoot(std::make_unique<TReportNodeItem>("RELAZIONE DI CALCOLO", nullptr));
  TReportBaseItem* root = report.GetRoot();
  try {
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
  m_report->InsertFileItem(item, m_templateFolder + "intro.rtf", parent, 0);
  CheckInterrupt();
  return 1;
}

int TReportBuilder::WriteModel(TReportBaseItem* root)
{
  TReportNodeItem* chapter = Chapter(*m_report, root, "PROPRIETÀ DEL MODELLO NUMERICO");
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

int TReportBuilder::WriteChecks(TReportBaseItem* root)
{
  TReportNodeItem* chapter = Chapter(*m_report, root, "VERIFICHE");
  if (m_options->m_checkChapters & 1)
    WriteCheckPart1(chapter);
  if (m_options->m_checkChapters & 2)
    WriteCheckPart2(chapter);
  return 1;
}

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

TPart* TReportBuilder::GetRootPart()
{
  ICadDocument* document = GetGlobalDocument();
  return document ? document->GetRootPart() : nullptr;
}

int TReportBuilder::WriteGroups(TReportBaseItem* parent)
{
  TStyleSheetItem* body = Style(*m_report, "table group data");
  std::string text = "\\plain\\fs18\\b   Grp.\\par \r\n" + kRule + "\\par \r\n";
  const std::function<void(TPart&, int)> list = [&](TPart& part, int depth) {
    // Hidden from the report with its whole subtree.
    if (part.GetFlags() & 0x200)
      return;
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
  const double factor = unit.factor > 0 ? unit.factor : 1;
  // The value in the display unit, not the internal metres.
  const double value = metres / factor;
  const int p = std::max(0, static_cast<int>(3 - std::log10(1 / factor)));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", p, value);
  if (std::strtod(text, nullptr) != value)
    std::snprintf(text, sizeof text, "%.*f", p + 1, value);
  return text;
}

namespace {

class TDefaultReportServices : public IReportServices {
public:
  std::unique_ptr<TReportBuilder> CreateBuilder(TReferenceRule& rule) override
  {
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
  static TDefaultReportServices services;
  return &services;
}
