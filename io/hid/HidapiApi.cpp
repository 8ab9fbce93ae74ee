/*
 * Generates the on-demand binding of the hidapi functions the header lists.
 */
#include "io/hid/HidapiApi.h"

TW_ON_DEMAND_TABLE(HidapiApi, TW_HIDAPI_CALLS, "libhidapi-hidraw.so.0", OpenHidapiLibrary, Hidapi)
