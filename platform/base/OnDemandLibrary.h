#pragma once
// Outside libraries that a schematic may never use (the I/O families, the sound and MIDI devices,
// MP3 and SVG reading), opened the first time a component or service asks, never at load time, so
// that a host scanning plug-ins maps none of them. Each family keeps one table of the library's functions that it calls; the first Open binds the table: the library is
// opened with RTLD_NOW | RTLD_LOCAL (its symbols never join the host's global scope) and every
// function is looked up. Opening is serialised: instances asking at once open it once. An opened
// library stays open for the life of the process. A library that cannot be opened, or lacks a
// function of the table, leaves the table unbound; the reason (the library's name and the loader's
// text) goes to the debug output once, and every later Open answers false at once.
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

// One function of a table: its name in the library and the table member that receives it.
struct LibraryCall {
  const char* name;
  void** slot;
};

// Table members typed after the library's own declarations (which are only read at compile time),
// and the matching list of calls: `#define MY_CALLS(X) X(fn_a) X(fn_b)`, then
// `struct MyApi { MY_CALLS(TW_LIBRARY_MEMBER) };` and `{MY_CALLS(TW_LIBRARY_CALL)}` over a table t.
#define TW_LIBRARY_MEMBER(f) decltype(&::f) f = nullptr;
#define TW_LIBRARY_CALL(f) LibraryCall{#f, reinterpret_cast<void**>(&t.f)},

// Defines a family's table of the type API, its calls listed by CALLS, bound from the library
// SONAME on first use: `bool OPEN()` opens and binds it, `const API& ACCESS()` is the table. The
// library object is never destroyed: another thread may still be binding while the process exits.
#define TW_ON_DEMAND_TABLE(API, CALLS, SONAME, OPEN, ACCESS)               \
  namespace {                                                              \
  API g_##API;                                                             \
  COnDemandLibrary& API##Library() {                                       \
    static COnDemandLibrary& library = []() -> COnDemandLibrary& {         \
      API& t = g_##API;                                                    \
      return *new COnDemandLibrary(SONAME, {CALLS(TW_LIBRARY_CALL)});      \
    }();                                                                   \
    return library;                                                        \
  }                                                                        \
  }                                                                        \
  bool OPEN() { return API##Library().Open(); }                            \
  const API& ACCESS() { return g_##API; }

class COnDemandLibrary {
 public:
  // A library found by its file name (soname) through the dynamic loader's search, as a direct
  // dependency would be: LD_LIBRARY_PATH, the loader's cache, the system folders.
  COnDemandLibrary(const char* soname, std::vector<LibraryCall> calls);
  // A library held in this program's memory (image, size), named `name` in messages.
  COnDemandLibrary(const char* name, const void* image, size_t size, std::vector<LibraryCall> calls);
  COnDemandLibrary(const COnDemandLibrary&) = delete;
  COnDemandLibrary& operator=(const COnDemandLibrary&) = delete;

  // Opens and binds on the first call; true when the table is bound. Call it from the thread
  // where the component starts its work, never from the audio thread.
  bool Open();

 private:
  void Bind();

  std::string m_name;
  const void* m_image = nullptr;
  size_t m_size = 0;
  // The module loaded from memory, kept for the life of the process (and so reachable).
  class CMemoryDll* m_module = nullptr;
  std::vector<LibraryCall> m_calls;
  std::once_flag m_once;
  std::atomic<bool> m_bound{false};
};
