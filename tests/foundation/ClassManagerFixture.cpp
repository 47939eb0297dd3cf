/*
 * Builds the registry of class managers that the foundation tests share, and turns hexadecimal
 * text into bytes to compare with archives. The registry is global, so the fixture empties it,
 * registers managers 1 to 4, and empties it again on destruction. The order in which classes are
 * listed matters, because a class's position is part of its identifier.
 */
#include "foundation/ClassManagerFixture.h"

#include <memory>
#include <stdexcept>

#include "foundation/CatElement.h"
#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TTestPart, TParameter, 1)
IMPLEMENT_SERIAL(TTestEntity, TParameter, 1)

int TTestPart::live = 0;

// Both branches must keep the same order, value and then label, since the archive holds no field
// names.
void TTestPart::Serialize(CArchive& ar)
{
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    ar << value << label;
  } else {
    ar >> value >> label;
  }
}

namespace {

// Classes without a factory stand in for the geometry classes that
// precede TTestPart in manager 2's table.
#define FILLER(n)                                                                                            \
  {                                                                                                          \
    "TFiller" #n, 1, nullptr, &CObject::classCObject                                                         \
  }
// With a null factory no object can be created from these identifiers, which the tests use to
// provoke a refused read.
const CRuntimeClass kFillers[14] = {FILLER(0),  FILLER(1),  FILLER(2),  FILLER(3), FILLER(4),
                                    FILLER(5),  FILLER(6),  FILLER(7),  FILLER(8), FILLER(9),
                                    FILLER(10), FILLER(11), FILLER(12), FILLER(13)};
#undef FILLER

} // namespace

void RegisterTestClassManagers()
{
  RegisterClassManager(CreateFrameworkClassManager());
  std::vector<const CRuntimeClass*> geometry;
  for (const auto& filler : kFillers)
    geometry.push_back(&filler);
  geometry.push_back(RUNTIME_CLASS(TTestPart));
  RegisterClassManager(2, kTestVersions[1], geometry);
  const CRuntimeClass* model[] = {RUNTIME_CLASS(TTestEntity)};
  RegisterClassManager(3, kTestVersions[2], model);
  const CRuntimeClass* structural[] = {RUNTIME_CLASS(TCatElement)};
  RegisterClassManager(4, kTestVersions[3], structural);
}

ClassManagerFixture::ClassManagerFixture()
{
  // Managers left over from elsewhere would otherwise stay in slots that the registration below
  // does not replace.
  FreeClassManagers();
  RegisterTestClassManagers();
}

ClassManagerFixture::~ClassManagerFixture()
{
  FreeClassManagers();
}

std::vector<std::uint8_t> HexBytes(const std::string& hex)
{
  std::string digits;
  for (char c : hex)
    if (c != ' ')
      digits += c;
  // Without this check the last digit alone would be converted to a byte.
  if (digits.size() % 2)
    throw std::invalid_argument("odd number of hexadecimal digits");
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}
