#pragma once
// The OpenCV shim's table (io/vision/VisionShimApi.h). The shim is carried inside this library and
// opened from memory, with OpenCV behind it, the first time a vision component asks (see
// platform/base/OnDemandLibrary.h); an exported plug-in copied anywhere finds it so.
#include "io/vision/VisionShimApi.h"

struct VisionShimApi {
#define TW_SHIM_MEMBER(name, type) type name = nullptr;
  TW_VISION_SHIM_CALLS(TW_SHIM_MEMBER)
#undef TW_SHIM_MEMBER
};

// Opens the shim and OpenCV and binds the table on the first call; false when they cannot be
// opened (reported once in the debug output).
bool OpenVisionShim();
// The bound table, used only after OpenVisionShim answered true.
const VisionShimApi& VisionShim();
