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
//   mesh    - meshes a square through the geometric exports and returns
//             from main without closing them or unloading
//   meshunload - the same, then unloads the library
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

// The vertex record as the library lays it out, under the library's own
// name, as a caller without the library's header declares it: a call
// through a pointer to a function of another parameter type is undefined.
struct SVertexCoord {
  double x, y, z, spacing;
};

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

// Meshes a unit square; the generated model stays published.
bool MeshSquare(void* library)
{
  auto setNum = reinterpret_cast<int (*)(int, int)>(dlsym(library, "GeoAPI_SetNumElement"));
  auto setVertex = reinterpret_cast<int (*)(int, SVertexCoord*)>(dlsym(library, "GeoAPI_SetVertexCoord"));
  auto addLoop = reinterpret_cast<int (*)(int, int, int*, int, int*)>(dlsym(library, "GeoAPI_AddLoop2"));
  auto build = reinterpret_cast<int (*)(int)>(dlsym(library, "MeshAPI_BuildAll"));
  IntCall init = Find(library, "GeoAPI_Init");
  if (!setNum || !setVertex || !addLoop || !build || !init || init() != 0 || setNum(0, 4) != 0)
    return false;
  SVertexCoord v[4] = {{0, 0, 0, 0.1}, {1, 0, 0, 0.1}, {1, 1, 0, 0.1}, {0, 1, 0, 0.1}};
  for (int i = 0; i < 4; ++i)
    if (setVertex(i, &v[i]) != 0)
      return false;
  int loop[4] = {0, 1, 2, 3};
  return setNum(2, 1) == 0 && addLoop(0, 4, loop, 1, nullptr) == 0 && build(1) == 0 &&
         Find(library, "ModelAPI_IsValid")() == 2;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
    return Fail("usage: DlopenHost <library> close|noclose|twice|idle|mesh|meshunload [copy]");
  const char* path = argv[1];
  const char* mode = argv[2];
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    return Fail(dlerror());

  if (std::strcmp(mode, "idle") == 0)
    return 0;
  if (std::strncmp(mode, "mesh", 4) == 0) {
    if (!MeshSquare(library))
      return Fail("mesh");
    if (std::strcmp(mode, "meshunload") == 0)
      return dlclose(library) == 0 ? 0 : Fail(dlerror());
    return 0;
  }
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
