#include "platform/base/OnDemandLibrary.h"

#include "platform/base/DebugOutput.h"
#include "platform/base/LocalLibrary.h"
#include "platform/base/MemoryDll.h"

COnDemandLibrary::COnDemandLibrary(const char* soname, std::vector<LibraryCall> calls)
    : m_name(soname), m_calls(std::move(calls)) {}

COnDemandLibrary::COnDemandLibrary(const char* name, const void* image, size_t size, std::vector<LibraryCall> calls)
    : m_name(name), m_image(image), m_size(size), m_calls(std::move(calls)) {}

bool COnDemandLibrary::Open() {
  std::call_once(m_once, [this] { Bind(); });
  return m_bound.load(std::memory_order_acquire);
}

void COnDemandLibrary::Bind() {
  void* handle = nullptr;
  std::string failure;
  if (m_image) {
    // A library held in memory is copied to an anonymous file and loaded from there; the module
    // is kept for the life of the process.
    if ((m_module = CMemoryDll::Load(m_image, m_size))) {
      handle = m_module->NativeHandle();
    } else {
      failure = "cannot be opened: " + CMemoryDll::GetLastErrorText();
    }
  } else {
    handle = OpenLocalLibrary(m_name.c_str(), &failure);
  }
  std::vector<const char*> names;
  for (const LibraryCall& call : m_calls) names.push_back(call.name);
  std::vector<void*> found;
  if (handle && failure.empty()) FindLibraryFunctions(handle, names, found, &failure);
  // A library that lacks a function stays loaded but unused: closing it under other users of the
  // same file would be unsafe.
  if (failure.empty()) {
    for (size_t k = 0; k < m_calls.size(); ++k) *m_calls[k].slot = found[k];
  }
  m_bound.store(failure.empty(), std::memory_order_release);
  // One whole line: the debug sink, like the platform's, adds no line end of its own.
  if (!failure.empty()) DebugOutput("Library " + m_name + " " + failure + "\n");
}
