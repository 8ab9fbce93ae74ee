/*
 * Answers the library that the board classes call: the installed one, or a fallback whose calls
 * all fail with the same code. Callers therefore need no null test, only a test of the result, and
 * after a fallback call their out value is still what they set before it.
 */
#include "io/daq/McUniversalLibrary.h"

#include <atomic>

namespace {
// No board answers: the library's "bad board" code for every call.
class CNoUniversalLibrary : public IMcUniversalLibrary {
 public:
  static constexpr int kNoBoard = 1;
  int cbAIn(int, int, int, uint16_t*) override { return kNoBoard; }
  int cbToEngUnits(int, int, uint16_t, float*) override { return kNoBoard; }
  int cbTIn(int, int, int, float*, int) override { return kNoBoard; }
  int cbVIn(int, int, int, float*, int) override { return kNoBoard; }
  int cbDIn(int, int, uint16_t*) override { return kNoBoard; }
  int cbDBitOut(int, int, int, uint16_t) override { return kNoBoard; }
  int cbDConfigPort(int, int, int) override { return kNoBoard; }
  int cbDConfigBit(int, int, int, int) override { return kNoBoard; }
  int cbSetConfig(int, int, int, int, int) override { return kNoBoard; }
  int cbAOut(int, int, int, uint16_t) override { return kNoBoard; }
  int cbCIn(int, int, uint16_t*) override { return kNoBoard; }
  int cbCLoad(int, int, unsigned) override { return kNoBoard; }
};

CNoUniversalLibrary g_none;
std::atomic<IMcUniversalLibrary*> g_library{nullptr};
}  // namespace

IMcUniversalLibrary& McUniversalLibrary() {
  IMcUniversalLibrary* library = g_library.load();
  return library ? *library : g_none;
}

// The previous pointer is answered as stored, so passing it to a later call restores the earlier
// state, even when that was the fallback.
IMcUniversalLibrary* SetMcUniversalLibrary(IMcUniversalLibrary* library) { return g_library.exchange(library); }
