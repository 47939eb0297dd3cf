// Run-time class records of serialisable objects: name, schema, base and
// factory, found by name. A class whose schema is 0xFFFF is not serialisable.
#pragma once

#include <string>

class CArchive;
class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  unsigned m_wSchema;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class, or null when the class has no factory.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  bool IsSerializable() const { return m_wSchema != 0xFFFF && m_pfnCreateObject; }

  // The registered class of that name, or null.
  static const CRuntimeClass* FromName(const std::string& name);
  // Registers a class (done once by each class's static record).
  static void Register(const CRuntimeClass* cls);
};

// Root of the serialisable classes.
class CObject {
public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

  static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)

// In the class body.
#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
  static const CRuntimeClass class##name;                                                          \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_SERIAL(name)                                                                       \
  DECLARE_DYNAMIC(name)                                                                            \
  static CObject* CreateObject();

namespace Platform {
struct RuntimeClassRegistrar {
  explicit RuntimeClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};
} // namespace Platform

// In one source file. IMPLEMENT_DYNAMIC gives a class without a factory.
#define IMPLEMENT_RUNTIMECLASS_(name, base, schema, factory)                                       \
  const CRuntimeClass name::class##name = {#name, schema, factory, RUNTIME_CLASS(base)};           \
  const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }               \
  static const Platform::RuntimeClassRegistrar registrar_##name(RUNTIME_CLASS(name));

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS_(name, base, 0xFFFF, nullptr)

#define IMPLEMENT_SERIAL(name, base, schema)                                                       \
  CObject* name::CreateObject() { return new name; }                                               \
  IMPLEMENT_RUNTIMECLASS_(name, base, schema, name::CreateObject)
