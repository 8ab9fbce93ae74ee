#include "io/wii/CwiidApi.h"

namespace {

CwiidApi g_cwiidTable;

COnDemandLibrary& CwiidLibrary() {
  static COnDemandLibrary library = [] {
    CwiidApi& t = g_cwiidTable;
    return COnDemandLibrary("libcwiid.so.1", {TW_CWIID_CALLS(TW_LIBRARY_CALL)});
  }();
  return library;
}

}  // namespace

bool OpenCwiidLibrary() { return CwiidLibrary().Open(); }
const CwiidApi& Cwiid() { return g_cwiidTable; }
