#pragma once
// libcurl, the HTTP components' library: opened the first time a component asks (see
// platform/base/OnDemandLibrary.h), through this table of the functions the room calls. Call
// OpenCurlLibrary where a component starts its work; Curl() is the bound table, used only after
// that answered true.
#define CURL_DISABLE_TYPECHECK  // the table's members are called like the functions
#include <curl/curl.h>

#include "platform/base/OnDemandLibrary.h"

#define TW_CURL_CALLS(X) \
  X(curl_easy_cleanup) \
  X(curl_easy_escape) \
  X(curl_easy_getinfo) \
  X(curl_easy_init) \
  X(curl_easy_perform) \
  X(curl_easy_setopt) \
  X(curl_free) \
  X(curl_global_init) \
  X(curl_slist_append) \
  X(curl_slist_free_all) \
  X(curl_url) \
  X(curl_url_cleanup) \
  X(curl_url_set)

struct CurlApi {
  TW_CURL_CALLS(TW_LIBRARY_MEMBER)
};

// Opens the library and binds the table on the first call (serialised); false when the library
// cannot be opened or lacks a function (reported once in the debug output).
bool OpenCurlLibrary();
// The bound table.
const CurlApi& Curl();
