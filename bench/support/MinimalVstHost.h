#pragma once
// The host callback of the benchmarks that drive exported plug-ins directly: it answers
// the VST 2.4 version and a product and vendor name, and nothing else, as a small host does.
#include <cstring>

#include "platform/vst2/Vst2Abi.h"

namespace twbench {

inline VstIntPtr MinimalVstHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetProductString:
    case audioMasterGetVendorString:
      std::strcpy(static_cast<char*>(ptr), "test host");
      return 1;
    default:
      return 0;
  }
}

}  // namespace twbench
