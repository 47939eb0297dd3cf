// The stand-in Straus7 library's side table for one test: set, then
// emptied. The library lies in ST7_TEST_LIBRARY_DIR.
#pragma once

#include <string>

#include "platform/core/DynamicLibrary.h"

class SideTable {
public:
  explicit SideTable(const char* lines)
  {
    m_library = Platform::OpenLibrary(std::string(ST7_TEST_LIBRARY_DIR) + "/libSt7API.so");
    if (m_library != nullptr)
      m_set = Platform::FindFunction<int (*)(const char*)>(m_library, "St7TestSetSideTable");
    m_ready = m_set != nullptr && m_set(lines) == 0;
  }
  ~SideTable()
  {
    if (m_set != nullptr)
      m_set("");
    Platform::CloseLibrary(m_library);
  }
  SideTable(const SideTable&) = delete;
  SideTable& operator=(const SideTable&) = delete;
  bool Ready() const { return m_ready; }
  bool Set(const char* lines) { return m_set != nullptr && m_set(lines) == 0; }

private:
  Platform::LibraryHandle m_library = nullptr;
  int (*m_set)(const char*) = nullptr;
  bool m_ready = false;
};
