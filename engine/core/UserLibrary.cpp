/*
 * Turns the library names stored in schematics into absolute paths, checks a library for a
 * function by reading its ELF tables from the file, and loads it through dlopen. Every lookup
 * starts in ResolveUserLibraryPath, whose empty result means "not found" to the callers here. The
 * function check reads the whole file into memory and tries the section headers first, then the
 * dynamic segment, so the library's code does not run. LoadUserLibrary does not resolve names
 * itself and expects a path that is already absolute.
 */
#include "engine/core/UserLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/RunMode.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/PathParts.h"

namespace {

// stat follows symbolic links, so a link to a regular file counts as one, while folders and
// devices are turned down.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasDriveLetter(const std::string& text) {
  return text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// A folder usable as a base: absolute, without its trailing separator; empty means none.
std::string BaseFolder(const std::string& folder) {
  // "/home/a/" becomes "/home/a", while "/" stays as it is because the loop keeps the last
  // character.
  if (folder.empty() || folder[0] != '/') return std::string();
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// The slash is kept in the part handed to BaseFolder, so a plug-in at "/x.so" gives "/" and not an
// empty string, which would mean no folder.
std::string PluginFolder() {
  const std::string& file = GetPluginFilePath();
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string() : BaseFolder(file.substr(0, slash + 1));
}


// Looks the symbol up through the section headers: it finds a dynamic symbol section, follows its
// link to the string table and compares names. Structures are copied out with memcpy because their
// offsets in the image need not be aligned.
template <typename Ehdr, typename Shdr, typename Sym>
bool DynamicSymbolDefined(const std::vector<uint8_t>& image, const char* symbol) {
  if (image.size() < sizeof(Ehdr)) return false;
  Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0) return false;
  // The sum is made in 64 bits so that the 32-bit fields of an ELF32 header cannot wrap past the
  // size check.
  const uint64_t tableEnd = static_cast<uint64_t>(eh.e_shoff) + static_cast<uint64_t>(eh.e_shnum) * sizeof(Shdr);
  if (tableEnd > image.size()) return false;
  auto section = [&](unsigned k) {
    Shdr sh;
    std::memcpy(&sh, image.data() + eh.e_shoff + static_cast<uint64_t>(k) * sizeof(Shdr), sizeof sh);
    return sh;
  };
  const size_t wanted = std::strlen(symbol);
  for (unsigned k = 0; k < eh.e_shnum; ++k) {
    const Shdr sh = section(k);
    // For a dynamic symbol section, sh_link is the index of the section that holds its names, so
    // it must be a valid section index before it is used.
    if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Sym) || sh.sh_link >= eh.e_shnum) continue;
    const Shdr strtab = section(sh.sh_link);
    if (sh.sh_offset + sh.sh_size > image.size() || strtab.sh_offset + strtab.sh_size > image.size()) continue;
    const uint64_t count = sh.sh_size / sizeof(Sym);
    for (uint64_t s = 0; s < count; ++s) {
      Sym sym;
      std::memcpy(&sym, image.data() + sh.sh_offset + s * sizeof(Sym), sizeof sym);
      // An undefined entry is an import: the library uses that symbol but does not provide it.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strtab.sh_size) continue;
      // The upper four bits of st_info hold the binding and the lower four the type: 0x12 is a
      // global (1) function (2). Local symbols do not count, since dlsym would not find them.
      const int binding = sym.st_info >> 4;
      if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
      const char* name = reinterpret_cast<const char*>(image.data() + strtab.sh_offset + sym.st_name);
      const uint64_t room = strtab.sh_size - sym.st_name;
      // Comparing wanted + 1 bytes includes the closing zero, so "Run" does not match "RunAll".
      // The room test comes first and keeps the comparison inside the string table.
      if (wanted < room && std::memcmp(name, symbol, wanted + 1) == 0) return true;
    }
  }
  return false;
}

// Libraries without section headers: the dynamic segment gives the symbol and string tables
// (by address, mapped to file offsets through the loaded segments) and the hash table their size.
template <typename Ehdr, typename Phdr, typename Dyn, typename Sym, typename Word>
bool DynamicSegmentSymbolDefined(const std::vector<uint8_t>& image, const char* symbol) {
  // The header is copied without a size check here; ElfDefinesDynamicSymbol has already made sure
  // that the image holds a whole one.
  Ehdr eh;
  std::memcpy(&eh, image.data(), sizeof eh);
  if (eh.e_phoff == 0 || eh.e_phentsize != sizeof(Phdr)) return false;
  if (static_cast<uint64_t>(eh.e_phoff) + static_cast<uint64_t>(eh.e_phnum) * sizeof(Phdr) > image.size()) return false;
  std::vector<Phdr> segments(eh.e_phnum);
  std::memcpy(segments.data(), image.data() + eh.e_phoff, eh.e_phnum * sizeof(Phdr));
  // File offset of a virtual address inside a loaded segment; 0 for none.
  auto offsetOf = [&](uint64_t address, uint64_t size) -> uint64_t {
    for (const Phdr& ph : segments) {
      if (ph.p_type != PT_LOAD || address < ph.p_vaddr || address - ph.p_vaddr + size > ph.p_filesz) continue;
      // With a segment at address 0x2000 and file offset 0x1000, address 0x2100 maps to offset
      // 0x1100. Zero can stand for "none" because the ELF header occupies the start of the file.
      const uint64_t offset = ph.p_offset + (address - ph.p_vaddr);
      return offset + size <= image.size() ? offset : 0;
    }
    return 0;
  };
  uint64_t symtab = 0, strtab = 0, strsz = 0, hash = 0, gnuHash = 0;
  for (const Phdr& ph : segments) {
    if (ph.p_type != PT_DYNAMIC || ph.p_offset + ph.p_filesz > image.size()) continue;
    for (uint64_t at = ph.p_offset; at + sizeof(Dyn) <= ph.p_offset + ph.p_filesz; at += sizeof(Dyn)) {
      Dyn d;
      std::memcpy(&d, image.data() + at, sizeof d);
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag == DT_SYMTAB) symtab = d.d_un.d_ptr;
      if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
      if (d.d_tag == DT_STRSZ) strsz = d.d_un.d_val;
      if (d.d_tag == DT_HASH) hash = d.d_un.d_ptr;
      if (d.d_tag == DT_GNU_HASH) gnuHash = d.d_un.d_ptr;
    }
  }
  // The tables are addressed as they will lie in memory, so each address has to go through
  // offsetOf before the image can be read.
  const uint64_t strOffset = offsetOf(strtab, strsz);
  if (!symtab || !strOffset) return false;
  auto word = [&](uint64_t offset) {
    uint32_t v;
    std::memcpy(&v, image.data() + offset, 4);
    return v;
  };
  uint64_t count = 0;
  // The older hash table states the symbol count directly: its second word, the chain count,
  // equals the number of symbols.
  if (const uint64_t h = hash ? offsetOf(hash, 8) : 0) {
    count = word(h + 4);  // nchain
  } else if (const uint64_t g = gnuHash ? offsetOf(gnuHash, 16) : 0) {
    // The GNU table has a 16-byte header, then the bloom filter in words of the ELF class's size,
    // then the buckets and chains. It stores no symbol count, so the count is worked out from the
    // highest chain.
    const uint32_t buckets = word(g), first = word(g + 4), bloomWords = word(g + 8);
    const uint64_t bucketAt = g + 16 + static_cast<uint64_t>(bloomWords) * sizeof(Word);
    if (bucketAt + 4ull * buckets > image.size()) return false;
    uint32_t last = 0;
    for (uint32_t b = 0; b < buckets; ++b) last = std::max(last, word(bucketAt + 4ull * b));
    // All buckets are empty, so the symbols present are those below the first hashed index.
    if (last < first) {
      count = first;
    } else {
      // Chain entries start at symbol "first", and a set low bit ends a chain. With first 5 and
      // highest bucket 7, reading starts at the third entry; if symbol 7's bit is clear and symbol
      // 8's is set, last becomes 8 and the count 9.
      uint64_t chainAt = bucketAt + 4ull * buckets + 4ull * (last - first);
      while (chainAt + 4 <= image.size() && (word(chainAt) & 1) == 0) {
        chainAt += 4;
        ++last;
      }
      count = static_cast<uint64_t>(last) + 1;
    }
  }
  const uint64_t symOffset = count ? offsetOf(symtab, count * sizeof(Sym)) : 0;
  if (!symOffset) return false;
  const size_t wanted = std::strlen(symbol);
  for (uint64_t s = 0; s < count; ++s) {
    Sym sym;
    std::memcpy(&sym, image.data() + symOffset + s * sizeof(Sym), sizeof sym);
    const int binding = sym.st_info >> 4;
    if (sym.st_shndx == SHN_UNDEF || sym.st_name >= strsz || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
    if (wanted < strsz - sym.st_name && std::memcmp(image.data() + strOffset + sym.st_name, symbol, wanted + 1) == 0)
      return true;
  }
  return false;
}

}  // namespace

// Tries the places in a fixed order and returns the first regular file. An absolute name is final:
// when it is missing, no other folder is tried.
std::string ResolveUserLibraryPath(const CString& name, const CString& schematicFolder) {
  const std::string text = name.str();
  if (text.empty()) return std::string();
  if (text[0] == '/') return IsRegularFile(text) ? text : std::string();

  const std::vector<std::string> parts = SplitPathParts(text);
  const std::string& bare = parts.back();
  // Names in Windows absolute form skip the schematic's folder and can match only by their last
  // part next to the plug-in.
  if (!HasDriveLetter(text) && text[0] != '\\') {
    // A relative name below the schematic's folder; it may not climb out of it.
    std::string relative;
    bool safe = true;
    for (const std::string& part : parts) {
      // A ".." part anywhere rules this folder out, even in "a/../b.so", which would end up inside
      // it again. The last part may still be found next to the plug-in.
      if (part == "..") safe = false;
      if (part.empty() || part == ".") continue;
      relative += (relative.empty() ? "" : "/") + part;
    }
    const std::string folder = BaseFolder(schematicFolder.str());
    if (safe && !relative.empty() && !folder.empty()) {
      const std::string candidate = folder + "/" + relative;
      if (IsRegularFile(candidate)) return candidate;
    }
  }
  // The file-name part next to the plug-in.
  if (IsExportedRunTime() && !bare.empty() && bare != "." && bare != "..") {
    const std::string folder = PluginFolder();
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + bare;
      if (IsRegularFile(candidate)) return candidate;
    }
  }
  return std::string();
}

bool ExternalDllExists(const CString& name, const CString& schematicFolder) {
  return !ResolveUserLibraryPath(name, schematicFolder).empty();
}

bool ExternalDllHasFunction(const CString& name, const char* function, const CString& schematicFolder) {
  const std::string path = ResolveUserLibraryPath(name, schematicFolder);
  return !path.empty() && function && ElfDefinesDynamicSymbol(path, function);
}

// Accepts little-endian ELF files of both classes. The structures are copied as stored, with no
// byte swapping, so big-endian files give false.
bool ElfDefinesDynamicSymbol(const std::string& path, const char* symbol) {
  if (!symbol || !*symbol) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The identification bytes must all be present before the class and byte order are read from
  // them below.
  if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return false;
  if (image[EI_DATA] != ELFDATA2LSB) return false;
  if (image[EI_CLASS] == ELFCLASS64) {
    if (image.size() < sizeof(Elf64_Ehdr)) return false;
    // The dynamic segment is tried whenever the section headers give no match, whether they are
    // absent or just do not list the symbol.
    return DynamicSymbolDefined<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(image, symbol) ||
           DynamicSegmentSymbolDefined<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn, Elf64_Sym, uint64_t>(image, symbol);
  }
  if (image[EI_CLASS] == ELFCLASS32) {
    if (image.size() < sizeof(Elf32_Ehdr)) return false;
    return DynamicSymbolDefined<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(image, symbol) ||
           DynamicSegmentSymbolDefined<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn, Elf32_Sym, uint32_t>(image, symbol);
  }
  return false;
}

// The path must start with a slash because dlopen searches the system's library folders for a name
// without one. The caller owns the returned handle.
void* LoadUserLibrary(const std::string& absolutePath, std::string* refusal) {
  if (absolutePath.empty() || absolutePath[0] != '/') {
    if (refusal) *refusal = "no such file";
    return nullptr;
  }
  std::ifstream file(absolutePath, std::ios::binary);
  char magic[2] = {};
  // A file that cannot be read falls through to dlopen, whose error text then becomes the reason.
  if (file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z') {
    if (refusal)
      *refusal = "a Windows DLL";
    else
      DebugOutput("User library is a Windows DLL and cannot be loaded: " + absolutePath);
    return nullptr;
  }
  // RTLD_NOW resolves all functions at load time, so a missing one fails here and not at its first
  // call. RTLD_LOCAL keeps the library's symbols from satisfying those of libraries loaded later.
  void* handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    const std::string text = error ? std::string(error) : absolutePath;
    if (refusal)
      *refusal = text;
    else
      DebugOutput("User library could not be loaded: " + text);
  }
  return handle;
}
