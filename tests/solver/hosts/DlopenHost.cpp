// A program that loads the solver library at run time, the way a host that
// binds it by name does, and leaves it in one of the ways such hosts leave
// it. It must exit with status 0 in every case, with no memory error and no
// leak.
//   close   - loads, uses, closes the model and unloads it
//   noclose - loads, leaves a model open and returns from main without
//             unloading: the process exit ends the library
//   twice   - loads the library by one path twice and a copy of it by a
//             second path; each copy keeps its own model
//   idle    - loads it, calls nothing and exits
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

using IntCall = int (*)();

int Fail(const char* what)
{
  std::fprintf(stderr, "host: %s\n", what);
  return 1;
}

IntCall Find(void* library, const char* name)
{
  return reinterpret_cast<IntCall>(dlsym(library, name));
}

// Opens a model in the library and checks that it is there.
bool OpenModel(void* library)
{
  IntCall init = Find(library, "ModelAPI_Init");
  IntCall isValid = Find(library, "ModelAPI_IsValid");
  return init != nullptr && isValid != nullptr && init() == 0 && isValid() == 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
    return Fail("usage: DlopenHost <library> close|noclose|twice|idle [copy]");
  const char* path = argv[1];
  const char* mode = argv[2];
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return Fail(dlerror());

  if (std::strcmp(mode, "idle") == 0)
    return 0;
  if (!OpenModel(library))
    return Fail("no model");

  if (std::strcmp(mode, "close") == 0) {
    if (Find(library, "ModelAPI_Close")() != 0)
      return Fail("close");
    return dlclose(library) == 0 ? 0 : Fail(dlerror());
  }
  if (std::strcmp(mode, "noclose") == 0)
    return 0;
  if (std::strcmp(mode, "twice") == 0 && argc == 4) {
    // The same path again gives the same library, with the model open.
    void* again = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (again != library || Find(again, "ModelAPI_IsValid")() != 0)
      return Fail("second load by the same path");
    if (dlclose(again) != 0)
      return Fail(dlerror());
    // A copy by another path is a second library with state of its own.
    void* copy = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
    if (copy == nullptr)
      return Fail(dlerror());
    if (copy == library)
      return Fail("the copy is the same library");
    if (Find(copy, "ModelAPI_IsValid")() != 3)
      return Fail("the copy sees the first library's model");
    if (!OpenModel(copy))
      return Fail("no model in the copy");
    if (Find(library, "ModelAPI_Close")() != 0 || Find(library, "ModelAPI_IsValid")() != 3)
      return Fail("closing the first model");
    if (Find(copy, "ModelAPI_IsValid")() != 0)
      return Fail("closing the first model closed the copy's");
    // The copy is unloaded, the first library is left to the exit.
    return dlclose(copy) == 0 ? 0 : Fail(dlerror());
  }
  return Fail("unknown mode");
}
