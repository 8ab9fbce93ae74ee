#pragma once
// Libraries loaded from bytes held in memory (payload items, embedded libraries), never from a
// file the user can see. The image must be an ELF x86_64 shared object; every header, segment
// and section range is checked against the given length before it is used. The bytes are
// handed to the system's dynamic loader through an anonymous memory file (memfd_create, then
// dlopen("/proc/self/fd/N")); where that is not possible, through a private temporary file
// that is unlinked as soon as it is loaded. Each load is a separate copy with its own globals.
// Windows PE images are refused with ERROR_BAD_EXE_FORMAT.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reasons a load or lookup failed, as CMemoryDll::GetLastError reports them.
constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_OUTOFMEMORY = 14;
constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;
constexpr uint32_t ERROR_PROC_NOT_FOUND = 127;
constexpr uint32_t ERROR_BAD_EXE_FORMAT = 193;
constexpr uint32_t ERROR_DLL_INIT_FAILED = 1114;

class CMemoryDll {
 public:
  enum class Transport { Automatic, TemporaryFile };

  // Loads the image; null on failure with the reason in GetLastError() (and GetLastErrorText()).
  // ERROR_BAD_EXE_FORMAT: not a valid ELF x86_64 shared object (PE images included);
  // ERROR_OUTOFMEMORY: no memory file or temporary file could be made;
  // ERROR_MOD_NOT_FOUND: the dynamic loader refused it (a missing dependency, a failing
  // constructor). Load runs the library's constructors, Free its destructors.
  static CMemoryDll* Load(const void* data, size_t size, Transport transport = Transport::Automatic);
  // Address of an exported symbol; the name is matched exactly first, else ignoring letter case
  // over the image's dynamic symbol table. Null with ERROR_PROC_NOT_FOUND when there is none.
  static void* GetProcAddress(CMemoryDll* module, const char* name);
  // Unloads; null is ignored.
  static void Free(CMemoryDll* module);

  // The failure reason of the last Load or GetProcAddress on this thread.
  static uint32_t GetLastError();
  static const std::string& GetLastErrorText();

  // Checks the image only: empty when it is a loadable ELF x86_64 shared object, else the reason.
  static std::string ValidateImage(const uint8_t* data, size_t size);

  // How the image reached the loader ("memfd" or "tempfile"), for diagnostics.
  const char* TransportName() const { return m_transport; }
  void* NativeHandle() const { return m_handle; }

 private:
  CMemoryDll() = default;
  ~CMemoryDll();

  void* m_handle = nullptr;
  int m_fd = -1;  // the memory file stays open while loaded, so its path is never reused meanwhile
  const char* m_transport = "";
  std::vector<std::string> m_exportNames;  // defined dynamic symbols, in symbol-table order
};

using HMEMORYDLL = CMemoryDll*;
