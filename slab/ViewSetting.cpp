/*
 * Stores and loads three view fields as 32-bit integers in fixed order, assigning loaded values
 * only after all three reads.
 */
#include "slab/ViewSetting.h"

#include <cstdint>

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TOrvnViewSetting, CObject, 1)

void TOrvnViewSetting::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(CurrentLoad) << std::int32_t(SecondSelection) << std::int32_t(Flags);
    return;
  }
  std::int32_t current = 0, second = 0, flags = 0;
  ar >> current >> second >> flags;
  CurrentLoad = current;
  SecondSelection = second;
  Flags = flags;
}
