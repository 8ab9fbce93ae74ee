/*
 * Ties each shim function name to its slot in one shared table. The library object is built on
 * first use, and OpenVisionShim has to succeed before the slots are called.
 */
#include "io/vision/VisionShim.h"

#include "platform/base/OnDemandLibrary.h"

// The shim's bytes, linked in by the build.
extern "C" const unsigned char tw_cvshim_image_start[];
extern "C" const unsigned char tw_cvshim_image_end[];

namespace {

VisionShimApi g_visionShimTable;

COnDemandLibrary& VisionShimLibrary() {
  static COnDemandLibrary library = [] {
    VisionShimApi& t = g_visionShimTable;
// One list yields both name and slot, so the two cannot drift apart.
#define TW_SHIM_CALL(name, type) LibraryCall{#name, reinterpret_cast<void**>(&t.name)},
    return COnDemandLibrary("the OpenCV shim", tw_cvshim_image_start,
                            static_cast<size_t>(tw_cvshim_image_end - tw_cvshim_image_start),
                            {TW_VISION_SHIM_CALLS(TW_SHIM_CALL)});
#undef TW_SHIM_CALL
  }();
  return library;
}

}  // namespace

bool OpenVisionShim() { return VisionShimLibrary().Open(); }
const VisionShimApi& VisionShim() { return g_visionShimTable; }
