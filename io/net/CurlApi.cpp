/*
 * Defines OpenCurlLibrary and Curl over the listed calls of libcurl.so.4.
 */
#include "io/net/CurlApi.h"

TW_ON_DEMAND_TABLE(CurlApi, TW_CURL_CALLS, "libcurl.so.4", OpenCurlLibrary, Curl)
