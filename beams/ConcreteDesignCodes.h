// The design codes of concrete beams, Eurocode 2 and CSA A23.3, each with
// the section checker that answers by its formulas, and the source through
// which a concrete section finds the checker of the model's active code.
#pragma once

#include <memory>

#include "materials/ReferenceRule.h"

class TConcreteSection;
class TExtSectionData;
class TXS_ShearChecker;

// Identifiers the project files store.
enum { kConcreteCodeEC2 = 1101, kConcreteCodeCSA = 1102 };

// What both codes share: the concrete family, a checker that keeps the
// code's index, nothing more to prepare or attach.
class TConcreteDesignCode : public TReferenceRule {
public:
  int IsAvailable() override { return 1; }
  int GetRuleKind() const override { return 1; }
  int Prepare() override { return 1; }
  int AttachModel(IDesignCodeModel*) override { return 1; }
  int GetIndex() const override { return m_index; }
  void SetIndex(int index) override;

protected:
  TConcreteDesignCode(const char* name, std::unique_ptr<TXS_ShearChecker> checker);

private:
  int m_index = -1;
};

class TConcreteCodeEC2 : public TConcreteDesignCode {
  DECLARE_SERIAL(TConcreteCodeEC2)
public:
  TConcreteCodeEC2();
  int GetRuleId() const override { return kConcreteCodeEC2; }
  std::string GetName() const override { return "EC2"; }
};

class TConcreteCodeCSA : public TConcreteDesignCode {
  DECLARE_SERIAL(TConcreteCodeCSA)
public:
  TConcreteCodeCSA();
  int GetRuleId() const override { return kConcreteCodeCSA; }
  std::string GetName() const override { return "CSA"; }
};

// The section checker of the active design code of the program's model;
// null without a model, an active code or a section checker of it.
TExtSectionData* GetActiveCodeChecker(TConcreteSection& section);

// Puts both codes in the design-code registry (once) and makes the active
// code's checker the one concrete sections answer with.
void RegisterConcreteDesignCodes();
