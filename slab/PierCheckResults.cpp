#include "slab/PierCheckResults.h"

#include <cmath>

double TPierCheckResults::GetResistingMoment() const
{
  const auto r0 = GetBucklingRatio(0), r1 = GetBucklingRatio(1);
  if (r1 && (!r0 || *r1 > *r0))
    return *ResistingMoments[1];
  if (ResistingMoments[0])
    return *ResistingMoments[0];
  return ResistingMoments[1].value_or(0);
}

std::optional<double> TPierCheckResults::GetBucklingRatio(int combination) const
{
  const std::optional<double>& mr = ResistingMoments[combination ? 1 : 0];
  if (!mr || !(*mr > 0))
    return std::nullopt;
  return std::fabs(combination ? Moment2 : Moment1) / *mr;
}

bool TPierCheckResults::IsBucklingVerified(int combination) const
{
  return IsRatioVerified(GetBucklingRatio(combination));
}
