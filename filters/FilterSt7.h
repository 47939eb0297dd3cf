// The Straus7 filter: reaches the vendor's API library of the selected
// installation. So far it connects; reading models and results through
// the library comes next.
#pragma once

#include "femodel/FilterFem.h"
#include "results/BeamEnvelopeManager.h"

class TFilterSt7 : public TFilterFem {
  DECLARE_DYNAMIC(TFilterSt7)
public:
  TFilterSt7() = default;
  // Releases every load of the library that Connect made.
  ~TFilterSt7() override;

  // Loads the API library from the selected installation's program folder
  // and starts it: 1 when ready, 0 after a message saying why. Every call
  // starts the library again.
  int Connect() override;

  // The vendor's model slot of every call (1 once connected, 0 before).
  int GetModelId() const { return m_modelId; }
  // The installation chosen in the profile at the last Connect.
  int GetInstallationNumber() const { return m_installation; }
  TBeamEnvelopeManager& GetEnvelopeManager() { return m_envelopes; }

private:
  int m_modelId = 0;
  int m_installation = 0;
  int m_loads = 0;
  TBeamEnvelopeManager m_envelopes;
};
