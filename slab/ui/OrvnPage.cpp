#include "slab/ui/OrvnPage.h"

#include <cassert>

void COrvnPage::UpdateFromModel() {}

COrvnPageHost* COrvnPage::GetHost() const
{
  for (wxWindow* window = GetParent(); window; window = window->GetParent())
    if (auto* host = dynamic_cast<COrvnPageHost*>(window))
      return host;
  return nullptr;
}

TOrvnModel& COrvnPage::GetModel() const
{
  COrvnPageHost* host = GetHost();
  assert(host);
  return host->GetModel();
}
