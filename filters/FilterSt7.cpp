#include "filters/FilterSt7.h"

#include "filters/St7Api.h"
#include "filters/St7Installation.h"
#include "platform/core/Profile.h"

IMPLEMENT_DYNAMIC(TFilterSt7, TFilterFem)

TFilterSt7::~TFilterSt7()
{
  for (; m_loads > 0; --m_loads)
    St7::FreeSt7Api();
}

int TFilterSt7::Connect()
{
  m_modelId = 1;
  if (!St7::ConnectSt7Api(GetSelectedSt7BinPath()))
    return 0;
  ++m_loads;
  // The same default as the installation settings: release 2.4.
  m_installation = Platform::GetProfileInt("Product", "Straus7", 1);
  m_envelopes.Attach(this, GetModel());
  return 1;
}
