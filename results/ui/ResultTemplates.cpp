/*
 * Describes the layouts of the result dialog, its pages and the unit page, and registers them as
 * templates under their dialog ids. Small helpers build the button groups that several pages
 * share, with or without colour swatches. The pages find the controls by id and position, so the
 * ids, their order and the number of buttons here must agree with the tables in ResultPages.cpp
 * and UnitSheet.cpp. RegisterResultTemplates has to run before a dialog that uses one of these
 * templates is built.
 */
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "results/ui/ResultIds.h"

using namespace Platform;

namespace {

DlgItem Swatch(int id)
{
  return Custom(id, 20, 9);
}

// The six force buttons under their plane headings, with or without the
// colour swatches beside them.
DlgItem ForceButtons(bool swatches)
{
  const char* const names[6] = {"Taglio V1",  "Momento M1",     "Taglio V2",
                                "Momento M2", "Sforzo normale", "Torsione"};
  const char* const headings[3] = {"Piano 1", "Piano 2", "Assiale"};
  std::vector<DlgItem> items;
  for (int plane = 0; plane < 3; ++plane) {
    items.push_back(Text(IDC_STATIC, headings[plane]));
    std::vector<DlgItem> rows;
    // Two buttons belong to a plane: plane 1 takes i = 2 and 3, "Taglio V2" and "Momento M2". The
    // index i is also the offset from the first force component.
    for (int i = 2 * plane; i < 2 * plane + 2; ++i) {
      // DLG_GROUP is set on the first button alone, so the six form one exclusive choice across
      // the three headings.
      rows.push_back(Radio(IDC_FORCE_FIRST + i, names[i], i == 0 ? unsigned(DLG_GROUP) : 0u));
      if (swatches)
        rows.push_back(Swatch(IDC_SWATCH_FIRST + i));
    }
    // Radios and swatches alternate in the list, so two columns put a swatch beside its radio;
    // without swatches a single column is enough.
    items.push_back(Grid(swatches ? 2 : 1, std::move(rows)));
  }
  return Group(IDC_STATIC, "Diagrammi", std::move(items));
}

DlgItem StressButtons(bool swatches)
{
  // Same ids in the same order as kStressRadios and kStressSwatches in ResultPages.cpp. Changing
  // one side alone would pair a caption with another component.
  const int radios[7] = {5054, 5040, 5041, 5042, 5053, 5043, 5044};
  const int colours[7] = {5045, 5047, 5046, 5048, 5049, 5056, 5050};
  const char* const names[7] = {"Tau V1",        "Tau V2",         "Sigma M1",    "Sigma M2",
                                "Sigma assiale", "Sigma prexflex", "Tau Torsione"};
  std::vector<DlgItem> rows;
  for (int i = 0; i < 7; ++i) {
    rows.push_back(Radio(radios[i], names[i], i == 0 ? unsigned(DLG_GROUP) : 0u));
    if (swatches)
      rows.push_back(Swatch(colours[i]));
  }
  return Group(IDC_STATIC, "Diagrammi", {Grid(swatches ? 2 : 1, std::move(rows))});
}

DlgItem LineStyle()
{
  return Group(
      IDC_STATIC, "Diagramma",
      {Radio(IDC_DIAGRAM_SINGLE, "&Linea Singola", DLG_GROUP), Radio(IDC_DIAGRAM_HATCHED, "T&ratteggiata")});
}

DlgItem Buttons(int first, const std::vector<const char*>& names)
{
  // Ids run on from `first` without gaps, so the place of a name in the list decides its id.
  // Inserting a name shifts the ids of those after it.
  std::vector<DlgItem> items;
  for (size_t i = 0; i < names.size(); ++i)
    items.push_back(Radio(first + int(i), names[i], i == 0 ? unsigned(DLG_GROUP) : 0u));
  return Column(std::move(items));
}

} // namespace

void RegisterResultTemplates()
{
  // Repeated calls are harmless: the static's initialiser registers the templates on the first
  // one. Both the unit sheet and its page rely on this.
  static const bool once = [] {
    RegisterDialogTemplate(
        {IDD_RESULT, "Risultati",
         Column({Custom(IDC_RESULT_TAB, 312, 14).Expand(),
                 Row({Column({Group(IDC_STATIC, "Tipo Disegno", {List(IDC_RESULT_TYPE).Size(80, 48)}),
                              Group(IDC_STATIC, "Quantit\u00e0", {List(IDC_RESULT_GROUP).Size(80, 80)})}),
                      Custom(IDC_RESULT_PAGE_FRAME, 220, 140).Style(DLG_HIDDEN)}),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")}).Expand()})});
    // The label buttons 5135 .. 5137 must stay consecutive, since the page checks them as a range.
    // The spin entry is a placeholder that the page replaces with an up-down control.
    RegisterDialogTemplate(
        {IDD_PAGE_BEAM_PARAMETER, "",
         Row({ForceButtons(true),
              Group(IDC_STATIC, "Opzioni",
                    {LineStyle(),
                     Group(IDC_STATIC, "Valori",
                           {Radio(5135, "Nessuno", DLG_GROUP), Radio(5136, "Tutti"), Radio(5137, "Sparsi"),
                            Row({Text(IDC_STATIC, "Max"), Edit(IDC_LABEL_MAX).Size(30),
                                 Custom(IDC_LABEL_MAX_SPIN, 10, 12)})})})})});
    // Has no swatches, in keeping with its page, which reads a choice but stores no colours.
    RegisterDialogTemplate({IDD_PAGE_BEAM_CONTOUR, "", Row({ForceButtons(false)})});
    RegisterDialogTemplate(
        {IDD_PAGE_BEAM_STRESS, "", Row({StressButtons(true), Group(IDC_STATIC, "Opzioni", {LineStyle()})})});
    RegisterDialogTemplate({IDD_PAGE_BEAM_STRESS_CONTOUR, "", Row({StressButtons(false)})});
    // The swatches here are placeholders too; the page puts colour controls in their place and
    // fills them from the member state's legend.
    RegisterDialogTemplate(
        {IDD_PAGE_BEAM_STATUS, "",
         Group(IDC_STATIC, "Parametri",
               {Grid(2, {Swatch(IDC_STATE_TO_CHECK), Text(IDC_STATIC, "Da verificare"),
                         Swatch(IDC_STATE_VERIFIED), Text(IDC_STATIC, "Verificato"), Swatch(IDC_STATE_FAILED),
                         Text(IDC_STATIC, "Non verificato")})})});
    // The six names follow the component ids: "DX" is plate component 5 and "RZ" is 10.
    RegisterDialogTemplate(
        {IDD_PAGE_PLATE_DISPL, "",
         Group(IDC_STATIC, "Valori", {Buttons(IDC_DISPL_FIRST, {"DX", "DY", "DZ", "RX", "RY", "RZ"})})});
    // The value captions are provisional: UpdateValueLabels replaces them with the component names
    // under the chosen axes and hides buttons without a name. The seven values and four axes match
    // the counts the page's constructor passes.
    RegisterDialogTemplate(
        {IDD_PAGE_PLATE_VALUE, "",
         Row({Group(IDC_STATIC, "Valori",
                    {Buttons(IDC_VALUE_FIRST, {"XX", "YY", "ZZ", "XY", "YZ", "ZX", " "})}),
              Group(IDC_STATIC, "Assi",
                    {Buttons(IDC_AXES_FIRST, {"Locale", "Globale", "UCS", "Combinato"})})})});
    // Eight values and three axes, the counts CPagePlateSHValue passes on. With a larger count
    // there, the page would address buttons that this template lacks.
    RegisterDialogTemplate(
        {IDD_PAGE_PLATE_SH_VALUE, "",
         Row({Group(IDC_STATIC, "Valori",
                    {Buttons(IDC_VALUE_FIRST, {"XX", "YY", "ZZ", "XY", "YZ", "ZX", " ", " "})}),
              Group(IDC_STATIC, "Assi", {Buttons(IDC_AXES_FIRST, {"Locale", "Globale", "UCS"})})})});
    // The lists are empty here; CDialogFemUnit fills them when the page opens. The four buttons
    // set all six lists at once.
    RegisterDialogTemplate(
        {IDD_FEM_UNIT, "Unit\u00e0",
         Row({Group(
                  IDC_STATIC, "Unit\u00e0 fondamentali",
                  {Grid(2,
                        {Text(IDC_STATIC, "&Lunghezza"), Combo(IDC_UNIT_LENGTH, DLG_DROPLIST).Size(60),
                         Text(IDC_UNIT_TIME_LABEL, "&Tempo"), Combo(IDC_UNIT_TIME, DLG_DROPLIST).Size(60),
                         Text(IDC_UNIT_MASS_LABEL, "&Massa"), Combo(IDC_UNIT_MASS, DLG_DROPLIST).Size(60)})}),
              Group(IDC_STATIC, "Unit\u00e0 derivate",
                    {Grid(2, {Text(IDC_STATIC, "&Forza"), Combo(IDC_UNIT_FORCE, DLG_DROPLIST).Size(60),
                              Text(IDC_UNIT_PRESSURE_LABEL, "&Pressione"),
                              Combo(IDC_UNIT_PRESSURE, DLG_DROPLIST).Size(60),
                              Text(IDC_UNIT_MOMENT_LABEL, "M&omento"),
                              Combo(IDC_UNIT_MOMENT, DLG_DROPLIST).Size(60)})}),
              Column({Button(IDC_UNITS_SI, "Unit\u00e0 &S.I."), Button(IDC_UNITS_NMM, "&N/mm"),
                      Button(IDC_UNITS_MKS, "&Unit\u00e0 MKS"), Button(IDC_UNITS_KGFCM, "&kgf/cm")})})});
    return true;
  }();
  (void)once;
}
