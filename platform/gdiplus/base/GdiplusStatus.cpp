#include "platform/gdiplus/base/GdiplusStatus.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/base/DebugOutput.h"
#include "platform/gdiplus/base/GdiplusFlat.h"

namespace Gdiplus {

namespace {
std::mutex g_handlerMutex;
GdiplusFailureHandler g_handler;
std::atomic<unsigned long> g_failures{0};

void DefaultHandler(const GdiplusFailure& f) {
  DebugOutput(std::string("GDI+ call ") + f.call + " failed: " + StatusName(f.status) + "\n");
}
}  // namespace

GdiplusError::GdiplusError(Status status, const std::string& call)
    : std::runtime_error("GDI+ call " + call + " failed: " + StatusName(status)), m_status(status), m_call(call) {}

bool GUID::operator==(const GUID& o) const { return std::memcmp(this, &o, sizeof(GUID)) == 0; }

const GUID ImageFormatMemoryBMP = {0xb96b3caa, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatBMP = {0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatJPEG = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatPNG = {0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatGIF = {0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatTIFF = {0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

const char* StatusName(Status status) {
  static const char* const kNames[] = {
      "Ok", "GenericError", "InvalidParameter", "OutOfMemory", "ObjectBusy", "InsufficientBuffer", "NotImplemented",
      "Win32Error", "WrongState", "Aborted", "FileNotFound", "ValueOverflow", "AccessDenied", "UnknownImageFormat",
      "FontFamilyNotFound", "FontStyleNotFound", "NotTrueTypeFont", "UnsupportedGdiplusVersion",
      "GdiplusNotInitialized", "PropertyNotFound", "PropertyNotSupported", "ProfileNotFound"};
  int i = static_cast<int>(status);
  if (i < 0 || i >= static_cast<int>(sizeof kNames / sizeof kNames[0])) return "UnknownStatus";
  return kNames[i];
}

GdiplusFailureHandler SetGdiplusFailureHandler(GdiplusFailureHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  GdiplusFailureHandler previous = std::move(g_handler);
  g_handler = std::move(handler);
  return previous;
}

void ThrowOnGdiplusFailure(const GdiplusFailure& failure) { throw GdiplusError(failure.status, failure.call); }

unsigned long GdiplusFailureCount() { return g_failures.load(); }

Status CheckStatus(Status status, const char* call) {
  if (status == Ok) return status;
  g_failures.fetch_add(1);
  GdiplusFailureHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    handler = g_handler;
  }
  GdiplusFailure failure{status, call};
  if (handler) {
    handler(failure);
  } else {
    DefaultHandler(failure);
  }
  return status;
}

void CheckReleaseStatus(Status status, const char* call) noexcept {
  try {
    CheckStatus(status, call);
  } catch (...) {
    // Reported already; a destructor cannot pass the exception on.
  }
}

namespace {
std::once_flag g_startOnce;
Status g_startStatus = GenericError;
uintptr_t g_token = 0;
std::once_flag g_beforeOnce;
std::atomic<void (*)()> g_before{nullptr};
std::atomic<bool> g_beforeDone{false};
thread_local bool t_inBefore = false;

void RunBeforeStart() {
  if (t_inBefore) return;
  std::call_once(g_beforeOnce, [] {
    t_inBefore = true;
    struct Leave {
      ~Leave() { t_inBefore = false; }
    } leave;
    if (void (*step)() = g_before.load()) step();
    g_beforeDone = true;
  });
}
}  // namespace

void SetGdiplusBeforeStart(void (*step)()) {
  g_before = step;
  if (g_beforeDone && step) step();
}

Status GdiplusStartupOnce() {
  RunBeforeStart();
  std::call_once(g_startOnce, [] {
    GdiplusStartupInput input;
    GdiplusStartupOutput output;
    g_startStatus = CheckStatus(GdiplusStartup(&g_token, &input, &output), "GdiplusStartup");
  });
  return g_startStatus;
}

bool IsGdiplusStarted() { return GdiplusStartupOnce() == Ok; }

}  // namespace Gdiplus
