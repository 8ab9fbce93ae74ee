#include "ruby/link/RubyLibrary.h"

#include <cstdlib>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/base/OnDemandLibrary.h"

// Debian's Ruby 3.1, the interpreter the host is built against (ruby/CMakeLists.txt).
#define TW_RUBY_SONAME "libruby-3.1.so.3.1"

#define TW_RUBY_SLOT(name) extern "C" __attribute__((visibility("hidden"))) void* tw_ruby_slot_##name;
TW_RUBY_FUNCTIONS(TW_RUBY_SLOT)
#undef TW_RUBY_SLOT

namespace {
// What a variable reads before the library is bound.
uintptr_t g_unbound = 0;
}  // namespace

#define TW_RUBY_VARIABLE(name) uintptr_t* tw_ruby_var_##name = &g_unbound;
TW_RUBY_VARIABLES(TW_RUBY_VARIABLE)
#undef TW_RUBY_VARIABLE

namespace {

// Never destroyed: the Ruby thread may still be binding while the process exits.
COnDemandLibrary& RubyLibrary() {
#define TW_RUBY_CALL(name) LibraryCall{#name, &tw_ruby_slot_##name},
#define TW_RUBY_VAR(name) LibraryCall{#name, reinterpret_cast<void**>(&tw_ruby_var_##name)},
  static COnDemandLibrary& library =
      *new COnDemandLibrary(TW_RUBY_SONAME, {TW_RUBY_FUNCTIONS(TW_RUBY_CALL) TW_RUBY_VARIABLES(TW_RUBY_VAR)});
#undef TW_RUBY_CALL
#undef TW_RUBY_VAR
  return library;
}

}  // namespace

bool OpenRubyLibrary() { return RubyLibrary().Open(); }

// Called by a stub whose slot is not bound yet.
extern "C" __attribute__((visibility("hidden"))) void tw_bind_ruby_library() {
  if (OpenRubyLibrary()) return;
  // Only a call that skipped the interpreter's start gets here without the library.
  DebugOutput("The Ruby interpreter library " TW_RUBY_SONAME " is needed but cannot be used\n");
  std::abort();
}
