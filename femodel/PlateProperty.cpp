/*
 * Keeps the raw data of plate and brick properties, two blocks of doubles for a plate and one for
 * a brick, beside a colour, a style and an index, and copies, compares and archives it.
 * Constructors set the defaults first and then the index or the other record's data. Copying,
 * assignment and loading all pass through CopyData, which resets the index to -1, so a caller that
 * wants an index sets it afterwards. Both classes follow the same pattern and share the helpers
 * for doubles.
 */
#include "femodel/PlateProperty.h"

#include <cmath>
#include <cstring>

#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TPlateProperty, TCatElement, 1)
IMPLEMENT_SERIAL(TBrickProperty, TCatElement, 1)

namespace {

constexpr double kSameBelow = 1.1920928955078125e-07;

bool AnyDiffers(const double* a, const double* b, int n)
{
  // The test is negated so that a NaN on either side counts as a difference. The tolerance is
  // absolute: 1000.0 and 1000.0001 differ, while two values below 5e-8 in size count as equal.
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) < kSameBelow))
      return true;
  return false;
}

void WriteDoubles(CArchive& ar, const double* v, int n)
{
  for (int i = 0; i < n; ++i)
    ar << v[i];
}

void ReadDoubles(CArchive& ar, double* v, int n)
{
  for (int i = 0; i < n; ++i)
    ar >> v[i];
}

} // namespace

TPlateProperty::TPlateProperty(int index)
{
  SetDefaults();
  m_index = index;
}

TPlateProperty::TPlateProperty(const TPlateProperty& other) : TCatElement()
{
  SetDefaults();
  CopyData(other);
}

void TPlateProperty::SetDefaults()
{
  m_colour = 0x0000FF;
  m_attribute = 6;
  m_index = -1;
  std::memset(m_first, 0, sizeof m_first);
  std::memset(m_second, 0, sizeof m_second);
}

void TPlateProperty::CopyData(const TPlateProperty& other)
{
  m_index = -1;
  m_colour = other.m_colour;
  m_attribute = other.m_attribute;
  std::memcpy(m_first, other.m_first, sizeof m_first);
  std::memcpy(m_second, other.m_second, sizeof m_second);
}

void TPlateProperty::SetData(const void* first, const void* second)
{
  std::memcpy(m_first, first, sizeof m_first);
  std::memcpy(m_second, second, sizeof m_second);
}

TPlateProperty& TPlateProperty::AssignData(const TPlateProperty& other)
{
  CopyData(other);
  return *this;
}

int TPlateProperty::DiffersFrom(const TPlateProperty& other) const
{
  // Only the data blocks are compared: name, colour, style and index may differ and the answer is
  // still 0.
  return AnyDiffers(m_first, other.m_first, 2) || AnyDiffers(m_second, other.m_second, 3) ? 1 : 0;
}

void TPlateProperty::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  // An element of another kind passes on its base values only; the blocks and the index then stay
  // as they are.
  if (const auto* plate = dynamic_cast<const TPlateProperty*>(&other))
    CopyData(*plate);
}

void TPlateProperty::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TCatElement::Serialize(ar);
    WriteDoubles(ar, m_first, 2);
    WriteDoubles(ar, m_second, 3);
    ar << std::int32_t(m_index);
    return;
  }
  // Read aside, so that a record cut short changes nothing.
  TPlateProperty read;
  // The qualified call reads just the base part into the temporary and does not enter this
  // override again.
  read.TCatElement::Serialize(ar);
  ReadDoubles(ar, read.m_first, 2);
  ReadDoubles(ar, read.m_second, 3);
  std::int32_t index;
  ar >> index;
  TCatElement::CopyValues(read, 0);
  CopyData(read);
  // CopyData has just set the index to -1, so the stored one must go in last.
  m_index = index;
}

TBrickProperty::TBrickProperty(int index)
{
  SetDefaults();
  m_index = index;
}

TBrickProperty::TBrickProperty(const TBrickProperty& other) : TCatElement()
{
  SetDefaults();
  CopyData(other);
}

void TBrickProperty::SetDefaults()
{
  m_colour = 0x0000FF;
  m_attribute = 6;
  m_index = -1;
  std::memset(m_data, 0, sizeof m_data);
}

void TBrickProperty::CopyData(const TBrickProperty& other)
{
  m_index = -1;
  m_colour = other.m_colour;
  m_attribute = other.m_attribute;
  std::memcpy(m_data, other.m_data, sizeof m_data);
}

void TBrickProperty::SetData(const void* data)
{
  std::memcpy(m_data, data, sizeof m_data);
}

TBrickProperty& TBrickProperty::AssignData(const TBrickProperty& other)
{
  CopyData(other);
  return *this;
}

int TBrickProperty::DiffersFrom(const TBrickProperty& other) const
{
  return AnyDiffers(m_data, other.m_data, 3) ? 1 : 0;
}

void TBrickProperty::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  if (const auto* brick = dynamic_cast<const TBrickProperty*>(&other))
    CopyData(*brick);
}

void TBrickProperty::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TCatElement::Serialize(ar);
    WriteDoubles(ar, m_data, 3);
    ar << std::int32_t(m_index);
    return;
  }
  // Read aside, so that a record cut short changes nothing.
  TBrickProperty read;
  read.TCatElement::Serialize(ar);
  ReadDoubles(ar, read.m_data, 3);
  std::int32_t index;
  ar >> index;
  TCatElement::CopyValues(read, 0);
  CopyData(read);
  m_index = index;
}
