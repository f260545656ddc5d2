#include "qt/desktop/resident_memory.h"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace zwc::qt {

namespace {

// A debugger's breakpoints are private copies of code pages; dropping them
// would take the breakpoints away.
bool traced() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
  }
  return false;
}

// An object with text relocations wrote into its code pages when it was
// loaded; those copies are not the file's pages.
bool has_text_relocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_DYNAMIC) continue;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_TEXTREL) return true;
      if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)) return true;
    }
  }
  return false;
}

// The vDSO is the kernel's, not a file's.
bool is_vdso(const dl_phdr_info& info, uintptr_t vdso) {
  for (int i = 0; vdso && i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const uintptr_t from = info.dlpi_addr + segment.p_vaddr;
    if (vdso >= from && vdso < from + segment.p_memsz) return true;
  }
  return false;
}

struct Walk {
  uintptr_t page = 0;
  uintptr_t vdso = 0;
  // Only the object whose file name holds this, when set.
  const char* only = nullptr;
  std::size_t released = 0;
};

// The web engine's library, the one large object that a minute's frame runs.
constexpr const char* kEngineLibrary = "/libQt6WebEngineCore.so";

// Runs with the loader's lock held, so no object is loaded or unloaded
// while its segments are handed back.
int release_object(dl_phdr_info* info, size_t, void* data) {
  Walk& walk = *static_cast<Walk*>(data);
  if (walk.only && !(info->dlpi_name && std::strstr(info->dlpi_name, walk.only))) return 0;
  if (is_vdso(*info, walk.vdso) || has_text_relocations(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    // Writable segments hold the relocated data and the variables; the
    // read-only part after relocation lies inside one of them.
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W)) continue;
    // Whole pages inside the segment only: a page it shares with its
    // neighbour may hold writable data.
    const uintptr_t from = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t begin = (from + walk.page - 1) & ~(walk.page - 1);
    const uintptr_t end = (from + segment.p_memsz) & ~(walk.page - 1);
    if (end <= begin) continue;
    if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0)
      walk.released += end - begin;
  }
  return 0;
}

std::size_t release_objects(const char* only) {
  if (traced()) return 0;
  Walk walk;
  walk.page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  walk.vdso = static_cast<uintptr_t>(getauxval(AT_SYSINFO_EHDR));
  walk.only = only;
  dl_iterate_phdr(release_object, &walk);
  return walk.released;
}

}  // namespace

std::size_t LinuxResidentMemory::release() { return release_objects(nullptr); }

std::size_t LinuxResidentMemory::release_engine() { return release_objects(kEngineLibrary); }

}  // namespace zwc::qt
