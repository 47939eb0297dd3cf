#include "slab/ui/OrvnPageTemplates.h"

#include "platform/ui/DialogTemplate.h"
#include "slab/ui/OrvnPageIds.h"

using namespace Platform;

namespace {

// A label and its field, for the two-column grids of the pages.
constexpr int kField = 64;
// The list of loads that lie off the slab, under the slab's size and
// under the loads: a few lines.
constexpr int kOffSlabWidth = 140, kOffSlabHeight = 40;

DialogTemplate AreaTemplate()
{
  using namespace OrvnArea;
  return {IDD_ORVN_AREA, "Region",
          Column({Group(IDC_STATIC, "Slab Dimension",
                        {Grid(2, {Text(IDC_STATIC, "X"), Edit(IDC_X).Size(kField), Text(IDC_STATIC, "Y"),
                                  Edit(IDC_Y).Size(kField)})})
                      .Expand(),
                  Text(IDC_OFF_SLAB, "").Size(kOffSlabWidth, kOffSlabHeight),
                  Grid(2, {Text(IDC_STATIC, "&Soil Type"), Combo(IDC_SOIL, DLG_DROPLIST).Size(100),
                           Text(IDC_STATIC, "&Name"), Edit(IDC_SOIL_NAME).Size(100),
                           Text(IDC_WINKLER_LABEL, "Soil &Winkler").Size(70), Edit(IDC_WINKLER).Size(kField),
                           Text(IDC_STATIC, "A&llow. Soil Stress"), Edit(IDC_STRESS).Size(kField)})})};
}

DialogTemplate SubBaseTemplate()
{
  using namespace OrvnSubBase;
  return {IDD_ORVN_SUBBASE, "SubBase",
          Column({Group(IDC_STATIC, "Concrete Mud Slab",
                        {Check(IDC_MUD_ACTIVE, "&Activate"),
                         Grid(2, {Text(IDC_STATIC, "&Thickness"), Edit(IDC_MUD_THICKNESS).Size(kField),
                                  Text(IDC_STATIC, "Concrete Type"),
                                  Row({Combo(IDC_MUD_CLASS, DLG_DROPLIST).Size(kField),
                                       Edit(IDC_MUD_STRENGTH).Size(kField)})})})
                      .Expand(),
                  Group(IDC_STATIC, "Compacted Aggregate Subbase",
                        {Check(IDC_AGGREGATE_ACTIVE, "&Activate"),
                         Grid(2, {Text(IDC_STATIC, "&Thickness"), Edit(IDC_AGGREGATE_THICKNESS).Size(kField),
                                  Text(IDC_STATIC, "Angle"), Edit(IDC_ANGLE).Size(kField)})})
                      .Expand(),
                  Custom(IDC_PICTURE, 140, 80).Expand()})};
}

DialogTemplate SectionTemplate()
{
  using namespace OrvnSection;
  return {IDD_ORVN_SECTION, "Section",
          Column({Group(IDC_STATIC, "Orvana",
                        {Grid(2, {Text(IDC_STATIC, "&Type"), Combo(IDC_DOME, DLG_DROPLIST).Size(100),
                                  Text(IDC_STATIC, "Conc. &Min. thickness (t)"),
                                  Edit(IDC_THICKNESS).Size(kField)})})
                      .Expand()})};
}

DialogTemplate LunettaTemplate()
{
  using namespace OrvnLunetta;
  return {IDD_ORVN_LUNETTA, "Lunetta",
          Column({Grid(2, {Text(IDC_STATIC, "Column ø"),
                           Edit(IDC_DIAMETER, DLG_READONLY | DLG_DISABLED).Size(kField),
                           Text(IDC_STATIC, "Height"), Edit(IDC_HEIGHT).Size(kField)}),
                  Row({Check(IDC_REINFORCED, "Use reinforcement (Ø)"), Edit(IDC_BAR).Size(kField),
                       Custom(IDC_BAR_SPIN, 10, 14)})})};
}

DialogTemplate MaterialTemplate()
{
  using namespace OrvnMaterial;
  return {
      IDD_ORVN_MATERIAL, "Material",
      Column(
          {Group(IDC_STATIC, "Concrete",
                 {Grid(2, {Text(IDC_STATIC, "&Type"), Combo(IDC_CONCRETE, DLG_DROPLIST).Size(100),
                           Text(IDC_STATIC, "&f'c"), Edit(IDC_FCK).Size(kField),
                           Text(IDC_FCTK_LABEL, "Fle&x. strength (char.)"), Edit(IDC_FCTK).Size(kField),
                           Text(IDC_CONCRETE_GAMMA_LABEL, "\xCE\xB3&c"),
                           Edit(IDC_CONCRETE_GAMMA).Size(kField), Text(IDC_PHI_C_LABEL, "\xCF\x86\x63"),
                           Edit(IDC_PHI_C, DLG_READONLY | DLG_DISABLED).Size(kField), Text(IDC_STATIC, "&Ec"),
                           Edit(IDC_ECM).Size(kField)})})
               .Expand(),
           Group(IDC_STATIC, "Reinforcing steel",
                 {Grid(2, {Text(IDC_STATIC, "T&ype"), Combo(IDC_STEEL, DLG_DROPLIST).Size(100),
                           Text(IDC_STATIC, "f'&s"), Edit(IDC_FYK).Size(kField),
                           Text(IDC_STEEL_GAMMA_LABEL, "\xCE\xB3&s"), Edit(IDC_STEEL_GAMMA).Size(kField)})})
               .Expand()})};
}

DialogTemplate LoadTemplate()
{
  using namespace OrvnLoad;
  return {IDD_ORVN_LOAD, "Load",
          Column({Check(IDC_SELF_WEIGHT, "Self &Weight (Orvana slab)"),
                  Grid(2, {Text(IDC_STATIC, "Sup. imposed &Dead load"), Edit(IDC_DEAD).Size(kField),
                           Text(IDC_STATIC, "&Live Load"), Edit(IDC_LIVE).Size(kField)}),
                  Row({Text(IDC_STATIC, "N&x"), Edit(IDC_COLS).Size(24), Custom(IDC_COLS_SPIN, 10, 14),
                       Text(IDC_STATIC, "N&y"), Edit(IDC_ROWS).Size(24), Custom(IDC_ROWS_SPIN, 10, 14),
                       Button(IDC_AUTO, "&Auto")}),
                  Group(IDC_STATIC, "Concentrated loads",
                        {Row({Text(IDC_STATIC, "&Type"), Combo(IDC_TYPE, DLG_DROPLIST).Size(90)}),
                         Row({Text(IDC_STATIC, "T&otal"), Edit(IDC_TOTAL, DLG_READONLY).Size(24),
                              Text(IDC_STATIC, "&Current"), Edit(IDC_CURRENT, DLG_READONLY).Size(24),
                              Custom(IDC_CURRENT_SPIN, 10, 14)}),
                         Row({Button(IDC_ADD, "&Add..."), Button(IDC_EDIT, "&Edit..."),
                              Button(IDC_REMOVE, "&Remove")}),
                         Text(IDC_OFF_SLAB, "").Size(kOffSlabWidth, kOffSlabHeight)})
                      .Expand()})};
}

DialogTemplate ReinforcingTemplate()
{
  using namespace OrvnReinforcing;
  return {
      IDD_ORVN_REINFORCING, "Reinforcing",
      Column(
          {Group(IDC_STATIC, "Shrinkage",
                 {Grid(2, {Text(IDC_STATIC, "&Subgrade friction"), Edit(IDC_FRICTION).Size(kField)})})
               .Expand(),
           Group(IDC_TOP_GROUP, "Wire Mesh Top",
                 {Check(IDC_TOP_ACTIVE, "Activate"),
                  Grid(2, {Text(IDC_STATIC, "&Diameter"), Edit(IDC_TOP_DIAMETER).Size(kField),
                           Text(IDC_STATIC, "Wire spacing"), Edit(IDC_TOP_SPACING).Size(kField),
                           Text(IDC_TOP_COVER_LABEL, "&Top cover"), Edit(IDC_TOP_COVER).Size(kField)})})
               .Expand(),
           Group(IDC_BOTTOM_GROUP, "Wire Mesh Bottom",
                 {Check(IDC_BOTTOM_ACTIVE, "Activate"),
                  Grid(2,
                       {Text(IDC_BOTTOM_DIAMETER_LABEL, "D&iameter"), Edit(IDC_BOTTOM_DIAMETER).Size(kField),
                        Text(IDC_BOTTOM_SPACING_LABEL, "Wire spacing"), Edit(IDC_BOTTOM_SPACING).Size(kField),
                        Text(IDC_BOTTOM_COVER_LABEL, "&Bottom cover"), Edit(IDC_BOTTOM_COVER).Size(kField)})})
               .Expand()})};
}

DialogTemplate ReportTemplate()
{
  using namespace OrvnReport;
  return {IDD_ORVN_REPORT, "Report",
          Column({Group(IDC_STATIC, "Verify",
                        {Button(IDC_SOLVE, "&Solve && Verify..."),
                         Check(IDC_MESH_LINES, "&Mesh lines on result maps")})
                      .Expand(),
                  Grid(2, {Text(IDC_STATIC, "Project &Name"), Edit(IDC_PROJECT_NAME).Size(110),
                           Text(IDC_STATIC, "Project Reference"), Edit(IDC_REFERENCE).Size(110),
                           Text(IDC_STATIC, "Date"), Custom(IDC_DATE, 70, 12), Text(IDC_STATIC, "&Client"),
                           Edit(IDC_CLIENT).Size(110), Text(IDC_STATIC, "Engineer"),
                           Edit(IDC_ENGINEER).Size(110)}),
                  Group(IDC_STATIC, "Report",
                        {Row({Button(IDC_BUILD, "&Build"), Button(IDC_PRINT, "&Print"),
                              Button(IDC_EXPORT, "&Export...")})})
                      .Expand()})};
}

} // namespace

void RegisterOrvnPageTemplates()
{
  static const bool registered = [] {
    for (auto make : {AreaTemplate, SubBaseTemplate, SectionTemplate, LunettaTemplate, MaterialTemplate,
                      LoadTemplate, ReinforcingTemplate, ReportTemplate})
      RegisterDialogTemplate(make());
    return true;
  }();
  (void)registered;
}
