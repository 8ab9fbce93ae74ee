#pragma once
// The one place where GDI+ status codes are checked. Every wrapper call passes its status through
// CheckStatus: a failure is kept as the object's last status (the GDI+ convention) and reported to
// the failure handler. By default a failure goes to the debug output and drawing goes on; a caller
// (a test, a tool) may ask for an exception instead.
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/gdiplus/base/GdiplusEnums.h"

namespace Gdiplus {

class GdiplusError : public std::runtime_error {
 public:
  GdiplusError(Status status, const std::string& call);
  Status status() const { return m_status; }
  const std::string& call() const { return m_call; }

 private:
  Status m_status;
  std::string m_call;
};

struct GdiplusFailure {
  Status status;
  const char* call;  // the flat function that failed
};

// Receives every failing call. An empty handler restores the default (debug output).
using GdiplusFailureHandler = std::function<void(const GdiplusFailure&)>;
GdiplusFailureHandler SetGdiplusFailureHandler(GdiplusFailureHandler handler);
// A handler that throws GdiplusError.
void ThrowOnGdiplusFailure(const GdiplusFailure& failure);
// Number of failed calls in this process so far.
unsigned long GdiplusFailureCount();

// Reports a failing status and returns it unchanged.
Status CheckStatus(Status status, const char* call);
// The same for releasing objects in destructors: a handler that throws is not let through.
void CheckReleaseStatus(Status status, const char* call) noexcept;

// Base of the wrapper classes: keeps the last failing status.
class GdiplusBase {
 public:
  // The last failing status since the previous call (then reset to Ok).
  Status GetLastStatus() const {
    Status s = m_lastResult;
    m_lastResult = Ok;
    return s;
  }

 protected:
  Status SetStatus(Status status, const char* call) const {
    if (status != Ok) m_lastResult = status;
    return CheckStatus(status, call);
  }
  mutable Status m_lastResult = Ok;
};

// Starts GDI+ once per process (version 1, no callbacks); later calls return the first result.
// The token is kept and never released.
Status GdiplusStartupOnce();
bool IsGdiplusStarted();

// A step run once, just before GDI+ starts, by whichever call starts it first (a program that
// defers drawing's start-up to its first drawing: fontconfig rules to install, for example). The
// step may itself call GDI+: such calls start GDI+ without running the step again. Set before the
// first drawing; set later, it runs at once.
void SetGdiplusBeforeStart(void (*step)());

}  // namespace Gdiplus

// Routes a flat call through the object's status check, naming the function in the report.
#define TW_GDIP(call, ...) SetStatus(::Gdiplus::call(__VA_ARGS__), #call)
