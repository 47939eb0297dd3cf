#include "foundation/RodGroupArray.h"

#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

TRodGroupArray::TRodGroupArray(const TRodGroupArray& other) : CNuboArray<SRodGroup>()
{
  *this = other;
}

TRodGroupArray& TRodGroupArray::operator=(const TRodGroupArray& other)
{
  if (&other == this)
    return *this;
  const int n = other.GetSize();
  if (n == 0) {
    SetSize(0, 5);
    return *this;
  }
  SetSize(n, n);
  for (int i = 0; i < n; ++i)
    ElementAt(i) = other.GetAt(i);
  return *this;
}

void TRodGroupArray::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(GetSize());
    for (int i = 0; i < GetSize(); ++i) {
      const SRodGroup& g = ElementAt(i);
      ar << g.first << g.second << g.value << g.third;
    }
    return;
  }
  const bool withThird = GetClassFileVersion(4) >= kRodGroupThirdFieldVersion;
  std::int32_t count = 0;
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "negative rod group count");
  ar.CheckCount(count, withThird ? 14 : 12);
  // Read into a copy first: a file that ends half-way changes nothing.
  TRodGroupArray read;
  if (count > 0)
    read.SetSize(count, count);
  for (int i = 0; i < count; ++i) {
    SRodGroup& g = read.ElementAt(i);
    ar >> g.first >> g.second >> g.value;
    if (withThird)
      ar >> g.third;
  }
  *this = read;
}
