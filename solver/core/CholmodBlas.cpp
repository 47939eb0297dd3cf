#include "solver/core/CholmodBlas.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cholmod.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace Tarq {

namespace {

thread_local const std::atomic<bool>* t_stop = nullptr;

bool Stopped()
{
  const std::atomic<bool>* stop = t_stop;
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The routines CHOLMOD calls, as its header declares them (32-bit BLAS
// integers, no hidden string lengths).
using Dgemm = void(char*, char*, int*, int*, int*, double*, double*, int*, double*, int*, double*, double*,
                   int*);
using Dgemv = void(char*, int*, int*, double*, double*, int*, double*, int*, double*, double*, int*);
using Dsyrk = void(char*, char*, int*, int*, double*, double*, int*, double*, double*, int*);
using Dtrsm = void(char*, char*, char*, char*, int*, int*, double*, double*, int*, double*, int*);
using Dtrsv = void(char*, char*, char*, int*, double*, int*, double*, int*);
using Dpotrf = void(char*, int*, double*, int*, int*);

// Where each call went before the solver came between: the definition the
// dynamic linker finds for CHOLMOD.
Dgemm* g_dgemm = nullptr;
Dgemv* g_dgemv = nullptr;
Dsyrk* g_dsyrk = nullptr;
Dtrsm* g_dtrsm = nullptr;
Dtrsv* g_dtrsv = nullptr;
Dpotrf* g_dpotrf = nullptr;

void GateDgemm(char* ta, char* tb, int* m, int* n, int* k, double* alpha, double* a, int* lda, double* b,
               int* ldb, double* beta, double* c, int* ldc)
{
  if (!Stopped())
    g_dgemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

void GateDgemv(char* t, int* m, int* n, double* alpha, double* a, int* lda, double* x, int* incx,
               double* beta, double* y, int* incy)
{
  if (!Stopped())
    g_dgemv(t, m, n, alpha, a, lda, x, incx, beta, y, incy);
}

void GateDsyrk(char* uplo, char* t, int* n, int* k, double* alpha, double* a, int* lda, double* beta,
               double* c, int* ldc)
{
  if (!Stopped())
    g_dsyrk(uplo, t, n, k, alpha, a, lda, beta, c, ldc);
}

void GateDtrsm(char* side, char* uplo, char* t, char* diag, int* m, int* n, double* alpha, double* a,
               int* lda, double* b, int* ldb)
{
  if (!Stopped())
    g_dtrsm(side, uplo, t, diag, m, n, alpha, a, lda, b, ldb);
}

void GateDtrsv(char* uplo, char* t, char* diag, int* n, double* a, int* lda, double* x, int* incx)
{
  if (!Stopped())
    g_dtrsv(uplo, t, diag, n, a, lda, x, incx);
}

void GateDpotrf(char* uplo, int* n, double* a, int* lda, int* info)
{
  // A block "not positive definite at its first column": CHOLMOD frees its
  // work and returns (its common block asks it to return at once).
  if (Stopped()) {
    *info = 1;
    return;
  }
  g_dpotrf(uplo, n, a, lda, info);
}

struct Route {
  const char* name;
  void* gate;
  void** next;
};
const Route kRoutes[] = {
    {"dgemm_", reinterpret_cast<void*>(&GateDgemm), reinterpret_cast<void**>(&g_dgemm)},
    {"dgemv_", reinterpret_cast<void*>(&GateDgemv), reinterpret_cast<void**>(&g_dgemv)},
    {"dsyrk_", reinterpret_cast<void*>(&GateDsyrk), reinterpret_cast<void**>(&g_dsyrk)},
    {"dtrsm_", reinterpret_cast<void*>(&GateDtrsm), reinterpret_cast<void**>(&g_dtrsm)},
    {"dtrsv_", reinterpret_cast<void*>(&GateDtrsv), reinterpret_cast<void**>(&g_dtrsv)},
    {"dpotrf_", reinterpret_cast<void*>(&GateDpotrf), reinterpret_cast<void**>(&g_dpotrf)},
};
constexpr int kRouteCount = sizeof kRoutes / sizeof kRoutes[0];

#if defined(__x86_64__)
constexpr unsigned kJumpSlot = R_X86_64_JUMP_SLOT, kGlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned kJumpSlot = R_AARCH64_JUMP_SLOT, kGlobalData = R_AARCH64_GLOB_DAT;
#endif

// CHOLMOD's own table of the routines' addresses (its global offset
// table): each entry the dynamic linker fills for one of them, and the
// definition it fills it with.
struct Entry {
  void** slot;
  int route;
};
constexpr int kMostEntries = 2 * kRouteCount;
Entry g_entries[kMostEntries];
int g_entryCount = 0;
// The read-only part of CHOLMOD's data once it is relocated, in pages.
std::uintptr_t g_relroBegin = 0, g_relroEnd = 0;

struct Object {
  ElfW(Addr) base;
  const char* name;
  std::uintptr_t relroBegin = 0, relroEnd = 0;
  bool found = false;
};

int FindRelro(dl_phdr_info* info, size_t, void* data)
{
  auto& object = *static_cast<Object*>(data);
  if (info->dlpi_addr != object.base || std::strcmp(info->dlpi_name, object.name) != 0)
    return 0;
  object.found = true;
  const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  for (int k = 0; k < info->dlpi_phnum; ++k)
    if (info->dlpi_phdr[k].p_type == PT_GNU_RELRO) {
      // The dynamic linker protects whole pages within the segment.
      const std::uintptr_t begin = info->dlpi_addr + info->dlpi_phdr[k].p_vaddr;
      object.relroBegin = begin & ~(page - 1);
      object.relroEnd = (begin + info->dlpi_phdr[k].p_memsz) & ~(page - 1);
    }
  return 1;
}

bool Write(void** slot, void* value)
{
  const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
  void* start = reinterpret_cast<void*>(std::uintptr_t(slot) & ~(page - 1));
  const bool readOnly = std::uintptr_t(start) >= g_relroBegin && std::uintptr_t(start) < g_relroEnd;
  if (readOnly && mprotect(start, page, PROT_READ | PROT_WRITE) != 0)
    return false;
  __atomic_store_n(slot, value, __ATOMIC_RELEASE);
  if (readOnly)
    mprotect(start, page, PROT_READ);
  return true;
}

// CHOLMOD's own handle, for a look-up among its libraries; null when it
// cannot be had. `map` takes its link map.
void* CholmodHandle(link_map** map = nullptr)
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&cholmod_super_numeric), &info) == 0 || info.dli_fname == nullptr)
    return nullptr;
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr && map != nullptr && (dlinfo(handle, RTLD_DI_LINKMAP, map) != 0 || *map == nullptr)) {
    dlclose(handle);
    return nullptr;
  }
  return handle;
}

// The definition a call of CHOLMOD's reaches: the process's first (a host
// may define its own), else one among CHOLMOD's libraries.
void* Definition(void* cholmod, const char* name)
{
  void* definition = dlsym(RTLD_DEFAULT, name);
  return definition != nullptr || cholmod == nullptr ? definition : dlsym(cholmod, name);
}

// Finds CHOLMOD's entries for the routines and sends them through the
// gates. Nothing changes unless every routine's definition is found.
bool RouteCholmodCalls()
{
#if (defined(__x86_64__) || defined(__aarch64__)) && __WORDSIZE == 64
  link_map* map = nullptr;
  void* handle = CholmodHandle(&map);
  if (handle == nullptr)
    return false;
  void* next[kRouteCount] = {};
  for (int r = 0; r < kRouteCount; ++r)
    next[r] = Definition(handle, kRoutes[r].name);
  // CHOLMOD is one of this library's own: it stays loaded while it is.
  dlclose(handle);
  for (void* definition : next)
    if (definition == nullptr)
      return false;

  const ElfW(Addr) base = map->l_addr;
  // The dynamic linker has made most of these absolute in place; on some
  // systems they stay relative to the object.
  auto at = [base](ElfW(Addr) address) { return address < base ? address + base : address; };
  const ElfW(Sym)* symbols = nullptr;
  const char* names = nullptr;
  const ElfW(Rela) * tables[2] = {};
  size_t sizes[2] = {};
  bool rela = true;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
    case DT_SYMTAB:
      symbols = reinterpret_cast<const ElfW(Sym)*>(at(d->d_un.d_ptr));
      break;
    case DT_STRTAB:
      names = reinterpret_cast<const char*>(at(d->d_un.d_ptr));
      break;
    case DT_JMPREL:
      tables[0] = reinterpret_cast<const ElfW(Rela)*>(at(d->d_un.d_ptr));
      break;
    case DT_PLTRELSZ:
      sizes[0] = d->d_un.d_val;
      break;
    case DT_PLTREL:
      rela = d->d_un.d_val == DT_RELA;
      break;
    case DT_RELA:
      tables[1] = reinterpret_cast<const ElfW(Rela)*>(at(d->d_un.d_ptr));
      break;
    case DT_RELASZ:
      sizes[1] = d->d_un.d_val;
      break;
    default:
      break;
    }
  }
  if (symbols == nullptr || names == nullptr || !rela)
    return false;
  Entry found[kMostEntries];
  int count = 0;
  for (int t = 0; t < 2; ++t)
    for (size_t k = 0; tables[t] != nullptr && k < sizes[t] / sizeof(ElfW(Rela)); ++k) {
      const ElfW(Rela)& r = tables[t][k];
      const unsigned type = ELF64_R_TYPE(r.r_info);
      if (type != kJumpSlot && type != kGlobalData)
        continue;
      const char* name = names + symbols[ELF64_R_SYM(r.r_info)].st_name;
      for (int route = 0; route < kRouteCount; ++route)
        if (std::strcmp(name, kRoutes[route].name) == 0 && count < kMostEntries)
          found[count++] = {reinterpret_cast<void**>(base + r.r_offset), route};
    }
  if (count == 0)
    return false;
  Object object{base, map->l_name};
  dl_iterate_phdr(FindRelro, &object);
  if (!object.found)
    return false;
  g_relroBegin = object.relroBegin;
  g_relroEnd = object.relroEnd;
  for (int r = 0; r < kRouteCount; ++r)
    *kRoutes[r].next = next[r];
  for (int e = 0; e < count; ++e) {
    if (!Write(found[e].slot, kRoutes[found[e].route].gate))
      break;
    g_entries[g_entryCount++] = found[e];
  }
  return g_entryCount == count;
#else
  return false;
#endif
}

// Puts CHOLMOD's entries back as the library goes (unloaded, or at exit):
// those the gates still hold, which another copy of the library may have
// taken since.
struct Restore {
  ~Restore()
  {
    for (int e = 0; e < g_entryCount; ++e) {
      const Entry& entry = g_entries[e];
      if (__atomic_load_n(entry.slot, __ATOMIC_ACQUIRE) == kRoutes[entry.route].gate)
        Write(entry.slot, *kRoutes[entry.route].next);
    }
  }
};

bool Routed()
{
  static std::once_flag once;
  static bool routed = false;
  std::call_once(once, [] {
    static Restore restore;
    routed = RouteCholmodCalls();
  });
  return routed;
}

// OpenBLAS's work buffer (BUFFER_SIZE on x86-64 and others).
constexpr size_t kBlasWorkBufferBytes = size_t{128} << 20;
std::atomic<bool> g_bufferMade{false};

// Whether the address space has room for `bytes` now. Reserving the room
// commits no memory, and it is given back at once.
bool RoomFor(size_t bytes)
{
  void* room = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED)
    return false;
  munmap(room, bytes);
  return true;
}

} // namespace

CholmodStopScope::CholmodStopScope(const std::atomic<bool>& stop) : m_outer(t_stop)
{
  Routed();
  t_stop = &stop;
}

CholmodStopScope::~CholmodStopScope()
{
  t_stop = m_outer;
}

bool CholmodStopAsked()
{
  return Stopped();
}

bool CholmodCallsRouted()
{
  return Routed();
}

bool EnsureBlasWorkBuffer()
{
  if (g_bufferMade.load())
    return true;
  if (!RoomFor(kBlasWorkBufferBytes))
    return false;
  // A product large enough for every thread of a threaded BLAS: its
  // threads, which take buffers of their own for good as they start, have
  // all started once it returns, and the calling thread's buffer is the
  // one left free for its next call (a table of the process's).
  Dgemm* gemm = g_dgemm;
  void* cholmod = gemm == nullptr ? CholmodHandle() : nullptr;
  if (gemm == nullptr)
    gemm = reinterpret_cast<Dgemm*>(Definition(cholmod, "dgemm_"));
  if (cholmod != nullptr)
    dlclose(cholmod);
  if (gemm == nullptr)
    return true;
  constexpr int kOrder = 128;
  std::vector<double> a(kOrder * kOrder, 0.0), c(kOrder * kOrder, 0.0);
  char plain = 'N';
  int n = kOrder;
  double one = 1.0, zero = 0.0;
  gemm(&plain, &plain, &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
  g_bufferMade.store(true);
  return true;
}

} // namespace Tarq
