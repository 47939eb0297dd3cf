#include "slab/ui/OrvnPageList.h"

#include <memory>

#include "slab/ui/CalcMachineDialog.h"
#include "slab/ui/OrvnAnalysisPages.h"
#include "slab/ui/OrvnGeometryPages.h"

namespace {

template <class Page> void AddPage(CCalcMachineDialog& dialog)
{
  dialog.AddPageClass([] { return std::unique_ptr<CCalcMachinePage>(std::make_unique<Page>()); });
}

} // namespace

void RegisterOrvnPages(CCalcMachineDialog& dialog)
{
  AddPage<COrvnAreaPage>(dialog);
  AddPage<COrvnSubBasePage>(dialog);
  AddPage<COrvnSectionPage>(dialog);
  AddPage<COrvnLunettaPage>(dialog);
  AddPage<COrvnMaterialPage>(dialog);
  AddPage<COrvnLoadPage>(dialog);
  AddPage<COrvnReinforcementPage>(dialog);
  AddPage<COrvnReportPage>(dialog);
}
