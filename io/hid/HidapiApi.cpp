#include "io/hid/HidapiApi.h"

namespace {

HidapiApi g_hidapiTable;

COnDemandLibrary& HidapiLibrary() {
  static COnDemandLibrary library = [] {
    HidapiApi& t = g_hidapiTable;
    return COnDemandLibrary("libhidapi-hidraw.so.0", {TW_HIDAPI_CALLS(TW_LIBRARY_CALL)});
  }();
  return library;
}

}  // namespace

bool OpenHidapiLibrary() { return HidapiLibrary().Open(); }
const HidapiApi& Hidapi() { return g_hidapiTable; }
