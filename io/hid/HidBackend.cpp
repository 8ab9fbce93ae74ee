/*
 * Keeps the process-wide choice of HID back end in an atomic pointer, where null stands for
 * hidapi.
 */
#include "io/hid/HidBackend.h"

#include <atomic>

#include "io/hid/HidapiBackend.h"

namespace {
std::atomic<IHidBackend*> g_backend{nullptr};
}

IHidBackend* SetHidBackend(IHidBackend* backend) { return g_backend.exchange(backend); }

IHidBackend& HidBackend() {
  IHidBackend* backend = g_backend.load();
  return backend ? *backend : HidapiBackend();
}
