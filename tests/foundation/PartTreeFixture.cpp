/*
 * Registers the class managers that part tests need and undoes process-wide state after each test:
 * the managers, the current document and the owner-by-name setting. Two helpers carry an object to
 * archive bytes and back.
 */
#include "tests/foundation/PartTreeFixture.h"

#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TBoxEntity, TEntity, 1)

namespace {
const CRuntimeClass kGeometryFiller = {"TGeometryFiller", 1, nullptr, &CObject::classCObject};
} // namespace

void RegisterPartClassManagers(int version)
{
  FreeClassManagers();
  RegisterClassManager(CreateFrameworkClassManager());
  std::vector<const CRuntimeClass*> geometry(15, &kGeometryFiller);
  InstallPartClasses(geometry);
  RegisterClassManager(2, version, geometry);
}

PartTreeFixture::PartTreeFixture()
{
  RegisterPartClassManagers(0x080215);
}

PartTreeFixture::~PartTreeFixture()
{
  FreeClassManagers();
  SetGlobalDocument(nullptr);
  TEntity::SetOwnerByName(false);
}

std::vector<std::uint8_t> Store(CObject& object)
{
  CArchive ar;
  object.Serialize(ar);
  return ar.Bytes();
}

void Load(CObject& object, const std::vector<std::uint8_t>& bytes)
{
  CArchive ar(bytes);
  object.Serialize(ar);
  // Bytes left over mean that the object read less than was stored.
  EXPECT_EQ(ar.Remaining(), 0u);
}
