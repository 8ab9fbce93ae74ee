#pragma once
// libcurl for the HTTP components: started once per process on first use (never while a host only
// scans the library), and the request settings both components share.
#include "io/net/CurlApi.h"

// Starts libcurl on first use; false when it cannot be started.
bool StartCurl();
// Only http and https, also for redirects; TLS peers and host names verified; no signals.
void LimitToHttp(CURL* curl);
