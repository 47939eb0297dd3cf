// A report back end over a string, for the template tests and fuzzing.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "reports/CalcMachineReport.h"

// A report control that is a string: positions are its characters.
class MemoryReport : public CCalcMachineReport {
public:
  explicit MemoryReport(std::string text) : text(std::move(text)) {}

  int FindText(int start, int end, const std::string& what) override
  {
    const int size = static_cast<int>(text.size());
    // The last position where the whole of `what` still fits before the end: in 10 characters,
    // searching 3 up to position 8 gives 5. A negative or too large end means the end of the text.
    const int last = (end < 0 || end > size ? size : end) - static_cast<int>(what.size());
    for (int p = std::max(start, 0); p <= last; ++p)
      if (std::equal(what.begin(), what.end(), text.begin() + p,
                     [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return p;
    return -1;
  }
  void GetSel(int& start, int& end) override
  {
    start = selStart;
    end = selEnd;
  }
  std::string GetSelText() override { return text.substr(selStart, selEnd - selStart); }
  void SetSel(int start, int end) override
  {
    // Clamping keeps 0 <= selStart <= selEnd <= size, which GetSelText and ReplaceSel rely on.
    const int size = static_cast<int>(text.size());
    selStart = std::clamp(start, 0, size);
    selEnd = end < 0 ? size : std::clamp(end, selStart, size);
  }
  void ReplaceSel(const std::string& with) override
  {
    text.replace(selStart, selEnd - selStart, with);
    // The new text stays selected, so a second call replaces it instead of adding to it.
    selEnd = selStart + static_cast<int>(with.size());
  }

  std::string text;
  int selStart = 0, selEnd = 0;
};
