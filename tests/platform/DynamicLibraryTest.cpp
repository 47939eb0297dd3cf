/*
 * Opens shared libraries through the platform layer and looks up functions in them, first with
 * names that cannot load, then with the C maths library, which the test machine must offer under
 * its glibc name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/core/DynamicLibrary.h"
#include "support/ScratchFolder.h"

namespace {

TEST(DynamicLibrary, AbsentOrBrokenLibraryIsANullHandleWithAReason)
{
  TestSupport::ScratchFolder folder;
  const std::string notALibrary = folder / "St7API.so";
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // library is opened.
  std::ofstream(notALibrary) << "not a shared object";
  const std::string names[] = {"", "libSt7API-absent.so", folder / "missing/St7API.so", notALibrary};
  for (const auto& name : names) {
    std::string message;
    Platform::LibraryHandle library = Platform::OpenLibrary(name, &message);
    EXPECT_EQ(library, nullptr) << name;
    EXPECT_FALSE(message.empty()) << name;
    // The null handle goes on to both lookup and close, so each has to accept it.
    EXPECT_EQ(Platform::FindSymbol(library, "St7Init"), nullptr);
    Platform::CloseLibrary(library);
  }
}

TEST(DynamicLibrary, FunctionsAreFoundByName)
{
  Platform::LibraryHandle library = Platform::OpenLibrary("libm.so.6");
  ASSERT_NE(library, nullptr);
  auto cosine = Platform::FindFunction<double (*)(double)>(library, "cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(Platform::FindSymbol(library, "NoSuchFunction"), nullptr);
  Platform::CloseLibrary(library);
}

} // namespace
