/*
 * Registers the EC2 and CSA concrete codes under their stored identifiers and installs the lookup
 * that gives a section the checker of the model's active rule. Each code creates its own checker
 * and hands it to the shared base, which owns it.
 */
#include "beams/ConcreteDesignCodes.h"

#include "beams/ConcreteBeam.h"
#include "rcsection/ShearResistance.h"

IMPLEMENT_SERIAL(TConcreteCodeEC2, TReferenceRule, 1)
IMPLEMENT_SERIAL(TConcreteCodeCSA, TReferenceRule, 1)

TConcreteDesignCode::TConcreteDesignCode(const char* name, std::unique_ptr<TXS_ShearChecker> checker)
{
  m_name = name;
  m_checker = std::move(checker);
}

void TConcreteDesignCode::SetIndex(int index)
{
  m_index = index;
  // The checker is dereferenced untested, so a code must be built with one.
  m_checker->SetIndex(index);
}

TConcreteCodeEC2::TConcreteCodeEC2() : TConcreteDesignCode("EC2", std::make_unique<TXS_ConcreteDataEC2>()) {}

TConcreteCodeCSA::TConcreteCodeCSA() : TConcreteDesignCode("CSA", std::make_unique<TXS_ConcreteDataCSA>()) {}

TExtSectionData* GetActiveCodeChecker(TConcreteSection&)
{
  TReferenceRule* code = GetModelReferenceRule();
  return code ? dynamic_cast<TExtSectionData*>(code->GetChecker()) : nullptr;
}

void RegisterConcreteDesignCodes()
{
  if (!FindRefRuleId(kConcreteCodeEC2))
    SRefRuleID(RUNTIME_CLASS(TConcreteCodeEC2), 1, kConcreteCodeEC2);
  if (!FindRefRuleId(kConcreteCodeCSA))
    SRefRuleID(RUNTIME_CLASS(TConcreteCodeCSA), 1, kConcreteCodeCSA);
  SetSectionCheckerSource(&GetActiveCodeChecker);
}
