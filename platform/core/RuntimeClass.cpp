/*
 * Keeps class records by name and answers questions from them: FromName looks a record up,
 * CreateObject calls its factory, and IsDerivedFrom follows the base pointers until it meets the
 * class or a null.
 */
#include "platform/core/RuntimeClass.h"

#include <map>
#include <string>

#include "platform/core/Archive.h"

namespace {

// Built on first use, because registrars in other source files may run before this file's own
// statics are set up.
std::map<std::string, const CRuntimeClass*>& Registry()
{
  static std::map<std::string, const CRuntimeClass*> registry;
  return registry;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

CObject* CRuntimeClass::CreateObject() const
{
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base)
      return true;
  return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const std::string& name)
{
  const auto& registry = Registry();
  const auto it = registry.find(name);
  return it == registry.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls) { Registry()[cls->m_lpszClassName] = cls; }
