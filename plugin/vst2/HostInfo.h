#pragma once
// Process-wide information about the host (vendor text, product text, vendor version), set by
// each plug-in instance at construction, read by the host-information components.
#include <cstdint>

#include "platform/mfc/CString.h"

struct HostInfoValues {
  CString product;
  CString vendor;
  int32_t vendorVersion = 0;
  bool known = false;
};

// Stores the values and fires the outputs of the live host-information components.
void SetHostInfo(const CString& product, const CString& vendor, int32_t vendorVersion);
HostInfoValues GetHostInfo();
// Back to unknown (tests).
void ResetHostInfo();

// Observers told after SetHostInfo stored new values (the host-information components).
using HostInfoObserver = void (*)();
void SetHostInfoObserver(HostInfoObserver observer);
