/*
 * Turns bytes in memory into a loaded library by giving the dynamic loader a path to a copy of
 * them. Load validates the image first, because the later header reads rely on those checks, then
 * collects the export names, tries a memory file and falls back to a temporary file.
 * GetProcAddress looks names up through the collected list, and Free unloads by deleting the
 * module. Load and GetProcAddress leave their outcome in per-thread error state, which a success
 * resets.
 */
#include "platform/base/MemoryDll.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

thread_local uint32_t t_lastError = ERROR_SUCCESS;
thread_local std::string t_lastErrorText;

void SetLastError(uint32_t code, std::string text) {
  t_lastError = code;
  t_lastErrorText = std::move(text);
}

// True when [offset, offset + length) lies inside an image of size bytes, without overflow.
bool InRange(uint64_t offset, uint64_t length, size_t size) { return offset <= size && length <= size - offset; }

// Copies instead of casting, since an offset in the image need not be aligned for T. The caller
// must have checked the range.
template <typename T>
T ReadAt(const uint8_t* data, uint64_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  // Equal only when both strings end together: "abc" and "abcd" leave the loop at different
  // characters. Only ASCII letters are folded, whatever the locale.
  return *a == *b;
}

// Names of the symbols the image defines in its dynamic symbol table; the image is validated.
std::vector<std::string> ReadExportNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  auto eh = ReadAt<Elf64_Ehdr>(data, 0);
  // Without section headers the list stays empty, which sends GetProcAddress to the loader
  // instead.
  if (eh.e_shoff == 0 || eh.e_shnum == 0) return names;
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    auto sh = ReadAt<Elf64_Shdr>(data, eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr));
    if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_link >= eh.e_shnum) continue;
    auto strtab = ReadAt<Elf64_Shdr>(data, eh.e_shoff + uint64_t(sh.sh_link) * sizeof(Elf64_Shdr));
    if (strtab.sh_type != SHT_STRTAB || !InRange(strtab.sh_offset, strtab.sh_size, size)) continue;
    const char* strings = reinterpret_cast<const char*>(data + strtab.sh_offset);
    uint64_t count = sh.sh_size / sizeof(Elf64_Sym);
    // Entry 0 of an ELF symbol table is the reserved null symbol.
    for (uint64_t k = 1; k < count; ++k) {
      auto sym = ReadAt<Elf64_Sym>(data, sh.sh_offset + k * sizeof(Elf64_Sym));
      unsigned bind = ELF64_ST_BIND(sym.st_info);
      // Undefined entries are imports from other libraries, and local ones are not visible outside
      // the image.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      if (sym.st_name >= strtab.sh_size) continue;
      // The name must end inside the string table, or building the string would read past it.
      const void* end = std::memchr(strings + sym.st_name, 0, strtab.sh_size - sym.st_name);
      if (!end) continue;
      names.emplace_back(strings + sym.st_name);
    }
  }
  return names;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  // write may accept fewer bytes than asked, so the loop continues from where it stopped.
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// True when the dynamic loader already holds a library under this path name. A library that
// stays loaded after its Free (marked "nodelete") keeps its name, and the loader would hand that
// old copy out again for the same name instead of loading the new image.
bool PathNameTaken(const std::string& path) {
  void* old = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!old) return false;
  dlclose(old);
  return true;
}

// Moves fd to a descriptor number whose /proc/self/fd path no loaded library uses.
int FreshDescriptor(int fd) {
  // Rejected descriptors stay open until a free name is found. With the paths of 5 and 6 taken, 5
  // is duplicated to 6 or higher, and so on; the duplicate keeps the same file open once the
  // spares are closed.
  std::vector<int> spare;
  for (int tries = 0; tries < 256 && PathNameTaken("/proc/self/fd/" + std::to_string(fd)); ++tries) {
    int other = fcntl(fd, F_DUPFD_CLOEXEC, fd + 1);
    if (other < 0) break;
    spare.push_back(fd);
    fd = other;
  }
  for (int s : spare) close(s);
  return fd;
}

std::string DlErrorText() {
  const char* e = dlerror();
  return e ? e : "the dynamic loader refused the image";
}

}  // namespace

uint32_t CMemoryDll::GetLastError() { return t_lastError; }
// Refers to this thread's own string, so a later Load or GetProcAddress on the thread changes it;
// copy the text to keep it.
const std::string& CMemoryDll::GetLastErrorText() { return t_lastErrorText; }

std::string CMemoryDll::ValidateImage(const uint8_t* data, size_t size) {
  if (!data || size == 0) return "no image";
  // Tested before the ELF size check, so that even a very short PE image gets this specific
  // reason.
  if (size >= 2 && data[0] == 'M' && data[1] == 'Z') return "a Windows PE image cannot be loaded on this platform";
  if (size < sizeof(Elf64_Ehdr)) return "too short for an ELF header";
  auto eh = ReadAt<Elf64_Ehdr>(data, 0);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return "not an ELF image";
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_ident[EI_VERSION] != EV_CURRENT)
    return "not a 64-bit little-endian ELF image";
  if (eh.e_type != ET_DYN) return "not a shared object";
  if (eh.e_machine != EM_X86_64) return "not an x86_64 image";
  if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0) return "bad program header table";
  // The 16-bit count is widened before multiplying, so the product cannot overflow.
  if (!InRange(eh.e_phoff, uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr), size)) return "program headers outside the image";
  bool haveLoad = false;
  bool haveDynamic = false;
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    auto ph = ReadAt<Elf64_Phdr>(data, eh.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr));
    if (ph.p_type == PT_LOAD) {
      if (!InRange(ph.p_offset, ph.p_filesz, size)) return "a loadable segment lies outside the image";
      // A larger memory size is normal: the loader fills the rest with zeros, as for uninitialised
      // data.
      if (ph.p_filesz > ph.p_memsz) return "a loadable segment is larger in the file than in memory";
      haveLoad = true;
    } else if (ph.p_type == PT_DYNAMIC) {
      if (!InRange(ph.p_offset, ph.p_filesz, size)) return "the dynamic section lies outside the image";
      haveDynamic = true;
    }
  }
  if (!haveLoad) return "no loadable segment";
  if (!haveDynamic) return "no dynamic section";
  // Loading does not need section headers, but ReadExportNames reads them, so a table that is
  // present must be sound.
  if (eh.e_shoff != 0 && eh.e_shnum != 0) {
    if (eh.e_shentsize != sizeof(Elf64_Shdr)) return "bad section header table";
    if (!InRange(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr), size)) return "section headers outside the image";
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
      auto sh = ReadAt<Elf64_Shdr>(data, eh.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr));
      // A NOBITS section has a size but takes no bytes in the file, so its range is not tested.
      if (sh.sh_type != SHT_NOBITS && sh.sh_type != SHT_NULL && !InRange(sh.sh_offset, sh.sh_size, size))
        return "a section lies outside the image";
    }
  }
  return std::string();
}

CMemoryDll* CMemoryDll::Load(const void* data, size_t size, Transport transport) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string invalid = ValidateImage(bytes, size);
  if (!invalid.empty()) {
    SetLastError(ERROR_BAD_EXE_FORMAT, invalid);
    return nullptr;
  }
  CMemoryDll* module = new (std::nothrow) CMemoryDll;
  if (!module) {
    SetLastError(ERROR_OUTOFMEMORY, "out of memory");
    return nullptr;
  }
  try {
    module->m_exportNames = ReadExportNames(bytes, size);
  } catch (const std::bad_alloc&) {
    delete module;
    SetLastError(ERROR_OUTOFMEMORY, "out of memory");
    return nullptr;
  }

  // Tells the two final errors apart: false means no copy could be written, true that the loader
  // refused one.
  bool madeFile = false;
  std::string loaderError;
  if (transport == Transport::Automatic) {
    int fd = memfd_create("tw-memory-dll", MFD_CLOEXEC);
    if (fd >= 0 && WriteAll(fd, bytes, size)) {
      madeFile = true;
      // Must come before the path is built, as the descriptor number is part of the name the
      // loader remembers.
      fd = FreshDescriptor(fd);
      std::string path = "/proc/self/fd/" + std::to_string(fd);
      module->m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module->m_handle) {
        module->m_fd = fd;
        module->m_transport = "memfd";
      } else {
        loaderError = DlErrorText();
      }
    }
    // On success the module owns the descriptor; after a failed write or load it is closed here.
    if (!module->m_handle && fd >= 0) close(fd);
  }
  // Reached for TemporaryFile and also after any failed memory file attempt, including a refusal
  // by the loader.
  if (!module->m_handle) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tw-memory-dll-XXXXXX";
    std::string path = pattern;
    int fd = mkstemp(path.data());
    for (int tries = 0; fd >= 0 && tries < 16 && PathNameTaken(path); ++tries) {
      // The name of an unlinked file that a kept library still uses: take another.
      unlink(path.c_str());
      close(fd);
      // mkstemp has overwritten the X's with a real name, so each retry starts again from the
      // pattern.
      path = pattern;
      fd = mkstemp(path.data());
    }
    if (fd >= 0) {
      if (WriteAll(fd, bytes, size)) {
        madeFile = true;
        module->m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module->m_handle)
          module->m_transport = "tempfile";
        else
          loaderError = DlErrorText();
      }
      // A loaded library's mappings survive the unlink and the close, so m_fd stays -1 for this
      // transport.
      unlink(path.c_str());
      close(fd);
    }
  }
  if (!module->m_handle) {
    delete module;
    if (!madeFile)
      SetLastError(ERROR_OUTOFMEMORY, "no memory file or temporary file could be written");
    else
      SetLastError(ERROR_MOD_NOT_FOUND, loaderError);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS, std::string());
  return module;
}

void* CMemoryDll::GetProcAddress(CMemoryDll* module, const char* name) {
  if (!module || !name) {
    SetLastError(ERROR_PROC_NOT_FOUND, "no module or no name");
    return nullptr;
  }
  // Two full passes, so an exact match late in the list beats an earlier one that differs in case:
  // with "Open" before "open", asking for "open" finds the second.
  const char* found = nullptr;
  for (const std::string& n : module->m_exportNames)
    if (n == name) {
      found = n.c_str();
      break;
    }
  if (!found)
    for (const std::string& n : module->m_exportNames)
      if (EqualsNoCase(n.c_str(), name)) {
        found = n.c_str();
        break;
      }
  void* address = nullptr;
  if (found) {
    dlerror();
    address = dlsym(module->m_handle, found);
  } else if (module->m_exportNames.empty()) {
    // An image without section headers: ask the loader, but only accept this image's own symbols.
    dlerror();
    address = dlsym(module->m_handle, name);
    // dlsym on a handle also searches the library's dependencies, so the link map owning the
    // address is compared with the module's own.
    struct link_map* own = nullptr;
    struct link_map* owner = nullptr;
    Dl_info info;
    if (!address || dlinfo(module->m_handle, RTLD_DI_LINKMAP, &own) != 0 ||
        !dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != own)
      address = nullptr;
  }
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND, std::string("no exported symbol ") + name);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS, std::string());
  return address;
}

void CMemoryDll::Free(CMemoryDll* module) { delete module; }

// Also runs for a module whose load failed, when both members may still be unset. The library is
// closed before the descriptor, so the path stays occupied while it is loaded.
CMemoryDll::~CMemoryDll() {
  if (m_handle) dlclose(m_handle);
  if (m_fd >= 0) close(m_fd);
}
