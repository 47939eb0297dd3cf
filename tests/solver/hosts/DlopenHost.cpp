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
//   cancel <file> - stops the solve of a large slab while its system is
//             factorised and returns from main at once: the factorisation
//             left behind is still running when the process exits
//   cancelunload <file> - the same, then unloads the library under it
//   roundtrip <column> <folder> - solves a consolidation column's exchange
//             file, saves it, and has a fresh process of this program
//             load the saved file and solve it to the same values; neither
//             unloads the library
//   qsreopen <column> <folder> - solves the column into a quasi-static
//             result file, and has a fresh process of this program reopen
//             that file for the column's model and read the same values
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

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

// The solver's output so far, and the polls of the stop function since it
// said it was solving.
std::string g_said;
int g_solvingPolls = 0;

// An 80 × 80 grid of plates on Winkler soil under a pressure, DX DY RZ
// restrained; its factorisation lasts a good part of a second. The solve
// is stopped at the second poll of the factorisation and must fail.
bool CancelSlabSolve(void* library, const std::string& results)
{
  auto setNum = reinterpret_cast<int (*)(int, int)>(dlsym(library, "ModelAPI_SetNumElement"));
  auto setNode = reinterpret_cast<int (*)(int, double*)>(dlsym(library, "ModelAPI_SetNodeCoord"));
  auto connect = reinterpret_cast<int (*)(int, int, int, int*)>(dlsym(library, "ModelAPI_SetElemConnection"));
  auto addProperty = reinterpret_cast<int (*)(int, int*, int*)>(dlsym(library, "ModelAPI_AddProperty"));
  auto setPlate =
      reinterpret_cast<int (*)(int, double*, double*)>(dlsym(library, "ModelAPI_SetPlateProperty"));
  auto setProperty = reinterpret_cast<int (*)(int, int, int)>(dlsym(library, "ModelAPI_SetElementProperty"));
  auto addAttribute = reinterpret_cast<int (*)(int, int, int, int, int, double*, bool*, int, int*)>(
      dlsym(library, "ModelAPI_AddAttribute"));
  auto setCases = reinterpret_cast<int (*)(int)>(dlsym(library, "ModelAPI_SetNumLoadCase"));
  auto setProblem = reinterpret_cast<int (*)(int, int)>(dlsym(library, "ModelAPI_SetProblem"));
  auto solve = reinterpret_cast<int (*)(const char*)>(dlsym(library, "ModelAPI_SolveProblem"));
  auto stdOut = reinterpret_cast<int (*)(void (*)(const char*))>(dlsym(library, "ModelAPI_StdOut"));
  auto stopProcess = reinterpret_cast<int (*)(bool (*)())>(dlsym(library, "ModelAPI_StopProcess"));
  if (!setNum || !setNode || !connect || !addProperty || !setPlate || !setProperty || !addAttribute ||
      !setCases || !setProblem || !solve || !stdOut || !stopProcess)
    return false;
  constexpr int kNode = 0, kPlate = 2, kRestraint = 0, kWinkler = 3, kFacePressure = 5;
  constexpr int n = 80;
  constexpr double h = 0.25;
  auto at = [](int i, int j) { return j * (n + 1) + i; };
  bool ok = setNum(kNode, (n + 1) * (n + 1)) == 0 && setNum(kPlate, n * n) == 0 && setCases(1) == 0;
  for (int j = 0; j <= n && ok; ++j)
    for (int i = 0; i <= n && ok; ++i) {
      double xyz[3] = {i * h, j * h, 0.0};
      ok = setNode(at(i, j), xyz) == 0;
    }
  int id = 0, property = 0;
  double material[128] = {30e9, 0.2}, section[20] = {0.2, 0.2};
  ok = ok && addProperty(kPlate, &id, &property) == 0 && setPlate(property, section, material) == 0;
  for (int j = 0; j < n && ok; ++j)
    for (int i = 0; i < n && ok; ++i) {
      int corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
      double soil[1] = {5e7}, pressure[3] = {1, -5e3, 0};
      ok = connect(kPlate, j * n + i, 4, corners) == 0 && setProperty(kPlate, j * n + i, property) == 0 &&
           addAttribute(kPlate, j * n + i, kWinkler, 0, 0, soil, nullptr, 0, &id) == 0 &&
           addAttribute(kPlate, j * n + i, kFacePressure, 0, 0, pressure, nullptr, 0, &id) == 0;
    }
  for (int node = 0; node < (n + 1) * (n + 1) && ok; ++node) {
    double values[12] = {};
    bool flags[12] = {true, true, false, false, false, true};
    ok = addAttribute(kNode, node, kRestraint, 0, 0, values, flags, 0, &id) == 0;
  }
  if (!ok || stdOut([](const char* text) { g_said += text; }) != 0 ||
      stopProcess([] { return g_said.ends_with("Soluzione in corso...") && ++g_solvingPolls == 2; }) != 0)
    return false;
  const bool stopped = setProblem(0, 1) == 0 && solve(results.c_str()) != 0 && g_solvingPolls == 2 &&
                       g_said.find("singolare") == std::string::npos;
  std::error_code ignored;
  std::filesystem::remove(results, ignored);
  return stopProcess(nullptr) == 0 && stdOut(nullptr) == 0 && stopped;
}

// The column's values from its open result file: the base pore pressure
// over the first step's at Tv 0.2 and 0.5, the top's settlement.
bool ColumnValues(void* library, double values[3])
{
  auto nodeResult = reinterpret_cast<int (*)(int, int, int, double*)>(dlsym(library, "ModelAPI_NodeResult"));
  double first[16] = {}, at02[16] = {}, at05[16] = {}, top[16] = {};
  if (!nodeResult || nodeResult(0, 0, 0, first) != 0 || nodeResult(0, 0, 99, at02) != 0 ||
      nodeResult(0, 0, 249, at05) != 0 || nodeResult(40, 0, 249, top) != 0 || first[6] == 0.0)
    return false;
  values[0] = at02[6] / first[6];
  values[1] = at05[6] / first[6];
  values[2] = top[1];
  return true;
}

// A column of twenty coupled plates stepped to Tv = 0.5: the base pore
// pressure over the first step's at Tv 0.2 and 0.5, the top's settlement.
// The steps are asked for when given, else the file brought them.
bool SolveColumn(void* library, const char* model, const std::string& results, int steps, double values[3])
{
  auto load = reinterpret_cast<int (*)(const char*, int)>(dlsym(library, "ModelAPI_Load"));
  auto timeTable = reinterpret_cast<int (*)(int, int*, double*)>(dlsym(library, "ModelAPI_SetTimeTable"));
  auto setProblem = reinterpret_cast<int (*)(int, int)>(dlsym(library, "ModelAPI_SetProblem"));
  auto solve = reinterpret_cast<int (*)(const char*)>(dlsym(library, "ModelAPI_SolveProblem"));
  auto open = reinterpret_cast<int (*)(const char*, int, int*)>(dlsym(library, "ModelAPI_OpenResultFile"));
  if (!load || !timeTable || !setProblem || !solve || !open || load(model, 0) != 0)
    return false;
  double increment = 0.002;
  int cases = 0;
  return (steps <= 0 || timeTable(1, &steps, &increment) == 0) && setProblem(4, 0xffff) == 0 &&
         solve(results.c_str()) == 0 && open(results.c_str(), 0, &cases) == 0 && cases == 250 &&
         ColumnValues(library, values);
}

// Spawns this program on the library with the arguments after it; true
// when it exits with status 0.
bool RunFresh(const char* libraryPath, std::initializer_list<const char*> arguments)
{
  char self[] = "/proc/self/exe";
  std::string own = libraryPath;
  std::vector<char*> args = {self, own.data()};
  std::vector<std::string> kept(arguments.begin(), arguments.end());
  for (std::string& a : kept)
    args.push_back(a.data());
  args.push_back(nullptr);
  pid_t child = 0;
  int status = 0;
  return posix_spawn(&child, self, nullptr, nullptr, args.data(), environ) == 0 &&
         waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int RoundTrip(void* library, const char* libraryPath, const char* column, const std::string& folder)
{
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  double solved[3] = {};
  const std::string saved = folder + "/saved.txt", values = folder + "/reloaded.values";
  if (!SolveColumn(library, column, folder + "/first.lsr", 250, solved))
    return Fail("solving the column");
  auto save = reinterpret_cast<int (*)(const char*, int)>(dlsym(library, "ModelAPI_Save"));
  if (save == nullptr || save(saved.c_str(), 0) != 0)
    return Fail("saving the column");
  // Terzaghi's column as a separate 1-D model of it solves it.
  if (std::fabs(solved[0] - 0.7750966) > 1e-6 || std::fabs(solved[1] - 0.3723178) > 1e-6 ||
      std::fabs(solved[2] / -7.635461e-5 - 1.0) > 1e-6)
    return Fail("the column's values");
  std::remove(values.c_str());
  if (!RunFresh(libraryPath, {"reload", saved.c_str(), folder.c_str()}))
    return Fail("the fresh process");
  double reloaded[3] = {};
  FILE* in = std::fopen(values.c_str(), "r");
  const bool read =
      in != nullptr && std::fscanf(in, "%lf %lf %lf", &reloaded[0], &reloaded[1], &reloaded[2]) == 3;
  if (in != nullptr)
    std::fclose(in);
  if (!read)
    return Fail("no values from the fresh process");
  for (int i = 0; i < 3; ++i)
    if (std::fabs(reloaded[i] - solved[i]) > 1e-9 * std::fabs(solved[i]))
      return Fail("the saved column solves otherwise");
  return 0;
}

// The fresh process: the saved file with its own time steps.
int Reload(void* library, const char* saved, const std::string& folder)
{
  double values[3] = {};
  if (!SolveColumn(library, saved, folder + "/reloaded.lsr", 0, values))
    return Fail("solving the saved column");
  FILE* out = std::fopen((folder + "/reloaded.values").c_str(), "w");
  if (out == nullptr)
    return Fail("writing the values");
  std::fprintf(out, "%.17g %.17g %.17g\n", values[0], values[1], values[2]);
  return std::fclose(out) == 0 ? 0 : Fail("writing the values");
}

// The column solved quasi-statically into its ".qsr" file; a later run of
// this program reopens the file for the same model, and reads the same
// values from it.
int QuasiStaticReopen(void* library, const char* libraryPath, const char* column, const std::string& folder)
{
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string results = folder + "/column.qsr", values = folder + "/reopened.values";
  double solved[3] = {};
  if (!SolveColumn(library, column, results, 250, solved))
    return Fail("solving the column");
  std::remove(values.c_str());
  if (!RunFresh(libraryPath, {"qsreopened", column, folder.c_str()}))
    return Fail("the later run");
  FILE* in = std::fopen(values.c_str(), "r");
  double reopened[6] = {};
  int read = 0;
  if (in != nullptr) {
    for (double& v : reopened)
      read += std::fscanf(in, "%lf", &v);
    std::fclose(in);
  }
  if (read != 6)
    return Fail("no values from the later run");
  for (int i = 0; i < 6; ++i)
    if (reopened[i] != solved[i % 3])
      return Fail("the reopened file reads otherwise");
  return 0;
}

// The later run: the column's model again, a damaged or absent results
// file refused (the model left without a problem, or with its problem not
// yet run), then its own file opened with no problem attached and with a
// fresh quasi-static problem attached.
int QuasiStaticReopened(void* library, const char* column, const std::string& folder)
{
  auto load = reinterpret_cast<int (*)(const char*, int)>(dlsym(library, "ModelAPI_Load"));
  auto setProblem = reinterpret_cast<int (*)(int, int)>(dlsym(library, "ModelAPI_SetProblem"));
  auto open = reinterpret_cast<int (*)(const char*, int, int*)>(dlsym(library, "ModelAPI_OpenResultFile"));
  auto isOpen = reinterpret_cast<int (*)(bool*)>(dlsym(library, "ModelAPI_IsOpenResultFile"));
  auto caseCount = reinterpret_cast<int (*)(int*)>(dlsym(library, "ModelAPI_NumResultCase"));
  auto close = reinterpret_cast<int (*)()>(dlsym(library, "ModelAPI_CloseResultFile"));
  if (!load || !setProblem || !open || !isOpen || !caseCount || !close || load(column, 0) != 0)
    return Fail("loading the column");
  const std::string results = folder + "/column.qsr", cut = folder + "/cut.qsr";
  // The file cut in its first case: no case is whole.
  std::error_code error;
  std::filesystem::copy_file(results, cut, std::filesystem::copy_options::overwrite_existing, error);
  std::filesystem::resize_file(cut, 2000, error);
  if (error)
    return Fail("cutting the file");
  int cases = -1, count = -1;
  double values[6] = {};
  for (const std::string& bad : {cut, folder + "/absent.qsr", std::string(column)}) {
    if (open(bad.c_str(), 9, &cases) != 13 || caseCount(&count) != 10)
      return Fail("a bad file without a problem");
  }
  cases = -1;
  if (open(results.c_str(), 9, &cases) != 0 || cases != 250 || caseCount(&count) != 0 || count != 250 ||
      !ColumnValues(library, values) || close() != 0)
    return Fail("reopening without a problem");
  bool opened = true;
  if (setProblem(4, 0xffff) != 0 || open(cut.c_str(), 9, &cases) != 13 || isOpen(&opened) != 0 || opened ||
      caseCount(&count) != 13)
    return Fail("a bad file with a problem not yet run");
  cases = -1;
  if (open(results.c_str(), 9, &cases) != 0 || cases != 250 || !ColumnValues(library, values + 3))
    return Fail("reopening with a problem not yet run");
  FILE* out = std::fopen((folder + "/reopened.values").c_str(), "w");
  if (out == nullptr)
    return Fail("writing the values");
  for (double v : values)
    std::fprintf(out, "%.17g\n", v);
  return std::fclose(out) == 0 ? 0 : Fail("writing the values");
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 3)
    return Fail("usage: DlopenHost <library> close|noclose|twice|idle|mesh|meshunload|cancel|cancelunload|"
                "roundtrip|qsreopen [copy|file|column folder]");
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
  if (std::strncmp(mode, "cancel", 6) == 0 && argc == 4) {
    if (!CancelSlabSolve(library, argv[3]))
      return Fail("the stopped solve");
    if (std::strcmp(mode, "cancelunload") == 0)
      return dlclose(library) == 0 ? 0 : Fail(dlerror());
    return 0;
  }
  if (std::strcmp(mode, "roundtrip") == 0 && argc == 5)
    return RoundTrip(library, path, argv[3], argv[4]);
  if (std::strcmp(mode, "reload") == 0 && argc == 5)
    return Reload(library, argv[3], argv[4]);
  if (std::strcmp(mode, "qsreopen") == 0 && argc == 5)
    return QuasiStaticReopen(library, path, argv[3], argv[4]);
  if (std::strcmp(mode, "qsreopened") == 0 && argc == 5)
    return QuasiStaticReopened(library, argv[3], argv[4]);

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
