/*
 * Expresses the control's selection as a start and a length, converting to and from the start and
 * end pair of the base class.
 */
#include "reports/TxReportCtrl.h"

#include <algorithm>

int CTxReportCtrl::GetSelStart() const
{
  int start, end;
  GetSel(start, end);
  return start;
}

int CTxReportCtrl::GetSelLength() const
{
  int start, end;
  GetSel(start, end);
  return end - start;
}

void CTxReportCtrl::SetSelStart(int start)
{
  start = std::clamp(start, 0, GetTextLength());
  SetSel(start, start + GetSelLength());
}

void CTxReportCtrl::SetSelLength(int length)
{
  const int start = GetSelStart();
  // Added in long long, because start plus a length near 2147483647 overflows int.
  const long long end = std::clamp<long long>(static_cast<long long>(start) + std::max(length, 0), start,
                                              GetTextLength());
  SetSel(start, static_cast<int>(end));
}

bool CTxReportCtrl::CopyAll()
{
  SetSel(0, -1);
  return Copy();
}
