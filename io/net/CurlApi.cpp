#include "io/net/CurlApi.h"

namespace {

CurlApi g_curlTable;

COnDemandLibrary& CurlLibrary() {
  static COnDemandLibrary library = [] {
    CurlApi& t = g_curlTable;
    return COnDemandLibrary("libcurl.so.4", {TW_CURL_CALLS(TW_LIBRARY_CALL)});
  }();
  return library;
}

}  // namespace

bool OpenCurlLibrary() { return CurlLibrary().Open(); }
const CurlApi& Curl() { return g_curlTable; }
