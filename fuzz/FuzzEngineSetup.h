#pragma once
// The process set-up of the targets that build components: every component class registered,
// the engine settings bound and the drawing layer started, once, as the schematic tool does; and
// the symbol table built, since laying out every title and pin label with the drawing library is
// start-up work, not part of reading one input.
#include "catalogue/PrimitiveSymbol.h"
#include "plugin/classes/SystemStart.h"

namespace tw::fuzz {

inline void StartEngineOnce() {
  StartSystem(kSystemTool);
  GetPrimitiveSymbolTable();
}

}  // namespace tw::fuzz

#if defined(TW_FUZZ_LIBFUZZER)
// libFuzzer times every input, the first one too: the set-up runs before the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tw::fuzz::StartEngineOnce();
  return 0;
}
#endif
