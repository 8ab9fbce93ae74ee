/*
 * Starts libcurl once for the process and gives transfer handles their common protocol, TLS and
 * signal settings.
 */
#include "io/net/CurlSession.h"

#include <mutex>

bool StartCurl() {
  static std::once_flag once;
  static bool started = false;
  // A failed start is kept too: later calls answer false without another try.
  std::call_once(once, [] { started = OpenCurlLibrary() && Curl().curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return started;
}

void LimitToHttp(CURL* curl) {
  Curl().curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}
