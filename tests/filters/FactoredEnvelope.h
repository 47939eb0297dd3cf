// The envelope a design code adds over two load cases: the first
// permanent at 1.35 either way, the second variable at 1.5.
#pragma once

#include <memory>
#include <string>

#include "femodel/CombiManager.h"

inline void AddFactoredEnvelope(TCombiManager& cases, const std::string& name = "Inviluppo")
{
  auto envelope = std::make_unique<TEnvelopeCase>();
  envelope->m_items.resize(2);
  envelope->m_items[0].permanent = 1;
  envelope->m_items[0].factor = envelope->m_items[0].secondFactor = 1.35;
  envelope->m_items[0].caseIndex = 0;
  envelope->m_items[1].factor = 1.5;
  envelope->m_items[1].caseIndex = 1;
  cases.AddEnvelope(name, std::move(envelope));
}
