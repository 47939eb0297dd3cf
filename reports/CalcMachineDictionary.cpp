#include "reports/CalcMachineDictionary.h"

#include "reports/CalcMachineReport.h"

#include <algorithm>

CCalcMachineDictionary::CCalcMachineDictionary() = default;
CCalcMachineDictionary::~CCalcMachineDictionary() = default;

void CCalcMachineDictionary::FreeBlocks()
{
  m_blocks.reset();
}

int CCalcMachineDictionary::ProcessReport()
{
  FreeBlocks();
  if (!m_report)
    return 1;
  m_blocks = std::make_unique<SConditionBlock>();
  m_report->SetSel(0, -1);
  m_report->GetSel(m_blocks->scanStart, m_blocks->scanEnd);
  EvaluateConditionals(m_blocks.get(), true);
  FreeBlocks();
  return 1;
}

int CCalcMachineDictionary::EvaluateConditionals(SConditionBlock* block, bool top)
{
  if (m_report && block)
    EvaluateBlocks(block, top, 0);
  return 1;
}

int CCalcMachineDictionary::TextLength()
{
  int start = 0, end = 0;
  m_report->SetSel(0, -1);
  m_report->GetSel(start, end);
  return end;
}

void CCalcMachineDictionary::Delete(int start, int end)
{
  m_report->SetSel(start, end);
  m_report->ReplaceSel("");
}

// False ends the whole resolution: a block whose markers do not pair up is
// left as it stands, with everything after it.
bool CCalcMachineDictionary::EvaluateBlocks(SConditionBlock* B, bool top, int depth)
{
  CCalcMachineReport& r = *m_report;
  const bool root = B->conditionText.empty();
  int from = B->scanStart, to = B->scanEnd;
  for (;;) {
    const int p = r.FindText(from, to, "#if");
    if (p < 0)
      return true;
    B->children.push_back(std::make_unique<SConditionBlock>());
    SConditionBlock* C = B->children.back().get();
    C->ifStart = p;
    C->ifEnd = p + 3;
    const int brace = r.FindText(C->ifEnd, -1, "}");
    if (brace < 0)
      return false;
    C->conditionStart = C->ifEnd;
    C->conditionEnd = brace + 1;
    r.SetSel(C->conditionStart, C->conditionEnd);
    C->conditionText = r.GetSelText();
    if (C->conditionText.empty())
      return false;
    int N = r.FindText(brace, -1, "#if");
    const int D = r.FindText(brace, -1, "#endif");
    if (D < 0)
      return false;
    // Only an "#else" before that "#endif" counts; searching on past it
    // would read the rest of the text once per block.
    const int E = r.FindText(brace, D, "#else");
    if (N >= 0 && N < D) {
      if (depth >= kMaxDepth)
        return false;
      C->scanStart = C->ifEnd;
      C->scanEnd = B->scanEnd;
      if (!EvaluateBlocks(C, false, depth + 1) || C->endifStart < 0)
        return false;
      // Its own "#else" is the first one outside every nested block.
      for (int e = r.FindText(C->conditionEnd, C->endifStart, "#else"); e >= 0;
           e = r.FindText(e + 5, C->endifStart, "#else")) {
        bool inside = false;
        for (const auto& child : C->children)
          inside = inside || (e >= child->ifStart && e < child->endifEnd);
        if (!inside) {
          C->elseStart = e;
          C->elseEnd = e + 5;
          break;
        }
      }
      N = r.FindText(C->endifEnd, -1, "#if");
    } else {
      C->endifStart = D;
      C->endifEnd = D + 6;
      if (E >= 0 && E < D) {
        C->elseStart = E;
        C->elseEnd = E + 5;
      }
      C->scanEnd = D;
    }
    const int A = r.FindText(C->endifEnd, -1, "#endif");
    if (A >= 0 && ((N >= 0 && A < N) || (N < 0 && !root))) {
      B->scanEnd = A;
      B->endifStart = A;
      B->endifEnd = A + 6;
      return true;
    }
    if (top) {
      // Each round must take its "#if" away, or the scan from the start
      // would find it again.
      const int before = TextLength();
      if (!Resolve(*C) || TextLength() >= before)
        return false;
      // Nothing before the block changed and no "#if" began there; only
      // the two characters before it can join what follows the deletion.
      from = std::max(p - 2, 0);
    } else {
      from = C->endifEnd;
    }
    to = -1;
  }
}

// Deletes the markers and the part not taken, the later range first so
// that the earlier positions stay valid.
bool CCalcMachineDictionary::Resolve(const SConditionBlock& C)
{
  const std::string& text = C.conditionText;
  if (text.size() < 2)
    return false;
  const bool condition = GetCondition(text.substr(1, text.size() - 2));
  const bool hasElse = C.elseStart >= 0;
  if (condition && hasElse) {
    Delete(C.elseStart, C.endifEnd);
    Delete(C.ifStart, C.conditionEnd);
  } else if (condition) {
    Delete(C.endifStart, C.endifEnd);
    Delete(C.ifStart, C.conditionEnd);
  } else if (hasElse) {
    Delete(C.endifStart, C.endifEnd);
    Delete(C.ifStart, C.elseEnd);
  } else {
    Delete(C.ifStart, C.endifEnd);
  }
  return true;
}

int CCalcMachineDictionary::BuildStructureTree()
{
  if (!m_report)
    return 0;
  CCalcMachineReport& r = *m_report;
  auto collect = [&](const char* marker, int length) {
    std::vector<CCharRange> ranges;
    for (int p = r.FindText(0, -1, marker); p >= 0; p = r.FindText(p + length, -1, marker))
      ranges.push_back({p, p + length});
    return ranges;
  };
  const std::vector<CCharRange> ifs = collect("#if", 3);
  const std::vector<CCharRange> elses = collect("#else", 5);
  const std::vector<CCharRange> endifs = collect("#endif", 6);
  if (ifs.empty() && elses.empty() && endifs.empty())
    return 1;
  if (ifs.size() != endifs.size())
    return 0;
  auto tree = std::make_unique<SConditionNode>();
  r.SetSel(0, -1);
  r.GetSel(tree->textRange.cpMin, tree->textRange.cpMax);
  std::vector<std::string> names;
  for (const CCharRange& marker : ifs) {
    const int open = r.FindText(marker.cpMax, -1, "{");
    const int close = r.FindText(marker.cpMax, -1, "}");
    if (open < 0 || close < 0)
      return 0;
    if (close > open + 1) {
      r.SetSel(open + 1, close);
      names.push_back(r.GetSelText());
    } else {
      names.push_back({});
    }
  }
  for (size_t i = 0; i < ifs.size(); ++i) {
    auto node = std::make_unique<SConditionNode>();
    node->parent = tree.get();
    node->name = names[i];
    node->ifRange = ifs[i];
    tree->children.push_back(std::move(node));
  }
  m_structure = std::move(tree);
  return 1;
}
