// The report template processor: the grammar of calculation-report
// templates (value keys between "%", conditional blocks "#if{name} ...
// #else ... #endif") and the resolution of the conditional blocks, done by
// editing the report control's text through the report back end. A
// concrete dictionary answers the look-ups.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CCalcMachineReport;
class TRtfManager;

// A stretch of the report text; both 0 counts as empty.
struct CCharRange {
  int cpMin = 0;
  int cpMax = 0;
};

// A conditional block while the blocks are resolved. Positions are -1
// until found.
struct SConditionBlock {
  std::vector<std::unique_ptr<SConditionBlock>> children;
  std::string conditionText; // "{name}"; empty for the root
  int scanStart = -1, scanEnd = -1;
  int conditionStart = -1, conditionEnd = -1;
  int ifStart = -1, ifEnd = -1;
  int elseStart = -1, elseEnd = -1;
  int endifStart = -1, endifEnd = -1;
};

// A node of the structure check's tree.
struct SConditionNode {
  SConditionNode* parent = nullptr;
  std::vector<std::unique_ptr<SConditionNode>> children;
  std::string name;
  CCharRange textRange;
  CCharRange ifRange;
};

class CCalcMachineDictionary {
public:
  CCalcMachineDictionary();
  virtual ~CCalcMachineDictionary();
  CCalcMachineDictionary(const CCalcMachineDictionary&) = delete;
  CCalcMachineDictionary& operator=(const CCalcMachineDictionary&) = delete;

  virtual void RegisterValueKeys() {}
  virtual void RegisterConditionKeys() {}
  virtual int QueryKey(const std::string&) { return 0; }
  // Resolves every conditional block of the report text; answers 1.
  virtual int ProcessReport();
  // The key's text; false (and the text untouched) for an unknown key.
  virtual bool GetValueText(const std::string&, std::string&) { return false; }
  // The truth of a condition; unknown names are false.
  virtual bool GetCondition(const std::string&) { return false; }
  // True for keys whose value is text a user typed: it goes in as plain
  // text even when it looks like an RTF fragment.
  virtual bool IsUserText(const std::string&) { return false; }
  // True leaves the key in the report as it is.
  virtual bool KeepKey(const std::string&) { return false; }
  // Called around copying a picture key's window.
  virtual int OnPictureKey(const std::string&, int, int) { return 0; }

  // The recursive block scan under `block`; `top` resolves the blocks found.
  int EvaluateConditionals(SConditionBlock* block, bool top);
  // Checks that the markers pair up, leaving the text unchanged: 0 when
  // "#if" and "#endif" counts differ or an "#if" has no "{" and "}" after it.
  int BuildStructureTree();
  void FreeBlocks();

  void SetReport(CCalcMachineReport* report) { m_report = report; }
  CCalcMachineReport* GetReport() const { return m_report; }
  void SetRtfDocument(TRtfManager* document) { m_document = document; }
  TRtfManager* GetRtfDocument() const { return m_document; }
  const SConditionNode* GetStructureTree() const { return m_structure.get(); }

  // Nesting deeper than this is left unresolved rather than recursed into.
  static constexpr int kMaxDepth = 200;

private:
  bool EvaluateBlocks(SConditionBlock* block, bool top, int depth);
  bool Resolve(const SConditionBlock& block);
  void Delete(int start, int end);
  int TextLength();

  std::unique_ptr<SConditionBlock> m_blocks;
  CCalcMachineReport* m_report = nullptr;
  TRtfManager* m_document = nullptr;
  std::unique_ptr<SConditionNode> m_structure;
};
