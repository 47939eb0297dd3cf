#include "slab/ui/OrvnPageCommands.h"

#include <wx/window.h>

#include "slab/ui/OrvnPage.h"

IOrvnPageCommands* GetPageCommands(const COrvnPage& page)
{
  return dynamic_cast<IOrvnPageCommands*>(page.GetHost());
}

void RedrawPlan(const COrvnPage& page, bool fit)
{
  if (IOrvnPageCommands* commands = GetPageCommands(page))
    commands->RedrawPlan(fit);
  else if (COrvnPageHost* host = page.GetHost())
    if (wxWindow* plan = host->GetGraphWindow(kGraphPlan))
      plan->Refresh();
}
