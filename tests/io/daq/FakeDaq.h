/*
 * Replaces two data-acquisition driver interfaces with recorders, so tests can check which calls
 * the code makes and choose what it reads. Constructing a fake installs it as the current driver
 * and keeps the previous one, which its destructor puts back; nested fakes must therefore be
 * destroyed in reverse order. Most calls append one formatted line to calls, and tests pick lines
 * out by prefix. Answers come from public fields that a test fills in before the code under test
 * reads them.
 */
#pragma once
// Stand-ins for the data-acquisition drivers: each records its calls as text lines and answers
// from values the test sets. Installed for the life of the object.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "io/daq/LabJackUD.h"
#include "io/daq/McUniversalLibrary.h"

// Declared apart from the definition because GCC does not accept the attribute there; it has the
// compiler check the arguments against the format.
inline std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Fmt(const char* format, ...) {
  // Longer lines are cut to 511 characters.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Calls whose text begins with prefix.
inline std::vector<std::string> CallsOf(const std::vector<std::string>& calls, const std::string& prefix) {
  // Keeps the order of the calls. The prefix is plain text, so "eDO 7 1" also finds "eDO 7 10 1";
  // end it with a space to match a whole number.
  std::vector<std::string> found;
  for (const std::string& c : calls) {
    if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
  }
  return found;
}

class FakeLabJack : public ILabJackUD {
 public:
  // Given out by a successful open, so a recorded line that starts its arguments with 7 shows that
  // the caller passed on the handle it received.
  static constexpr int kHandle = 7;
  FakeLabJack() { m_previous = SetLabJackDriver(this); }
  ~FakeLabJack() override { SetLabJackDriver(m_previous); }

  std::vector<std::string> calls;
  // When not 0, OpenLabJack returns it and leaves the caller's handle unwritten.
  int openResult = 0;
  // Indexed by channel, 0 to 19. Analogue and digital reads share the array, so one channel number
  // gives the same value to both.
  double lines[20] = {};        // volts of analogue reads, 1.0 / 0.0 of digital reads
  double temperatureK = 0.0;
  double timers[2] = {}, counters[2] = {};

  std::vector<std::string> Calls(const std::string& prefix) const { return CallsOf(calls, prefix); }

  int OpenLabJack(int deviceType, int connectionType, const char* address, int firstFound, int* handle) override {
    calls.push_back(Fmt("OpenLabJack %d %d %s %d", deviceType, connectionType, address, firstFound));
    if (openResult == 0) *handle = kHandle;
    return openResult;
  }
  int ePut(int handle, int ioType, int channel, double value, int x1) override {
    // %g keeps six significant digits and drops trailing zeros: 2.50 is recorded as 2.5 and 1.0 as
    // 1.
    calls.push_back(Fmt("ePut %d %d %d %g %d", handle, ioType, channel, value, x1));
    return 0;
  }
  int eDAC(int handle, int channel, double voltage, int binary, int, int) override {
    calls.push_back(Fmt("eDAC %d %d %g %d", handle, channel, voltage, binary));
    return 0;
  }
  int eDO(int handle, int channel, int state) override {
    calls.push_back(Fmt("eDO %d %d %d", handle, channel, state));
    return 0;
  }
  int AddRequest(int handle, int ioType, int channel, double, int x1, double) override {
    // Held back from calls until GoOne, so a test sees which requests were batched together. The
    // handle and the two double arguments are not part of the text.
    m_requests.push_back(Fmt("%d %d %d", ioType, channel, x1));
    (void)handle;
    return 0;
  }
  int GoOne(int) override {
    // Requests appear in the order they were added, such as "GoOne [10 30 0]"; clearing them makes
    // the next batch start empty.
    std::string batch = "GoOne";
    for (const std::string& r : m_requests) batch += " [" + r + "]";
    calls.push_back(batch);
    m_requests.clear();
    return 0;
  }
  int GetResult(int, int ioType, int channel, double* value) override {
    // This pair reads the temperature and must be tested first, since 30 lies beyond the end of
    // lines. The answer does not depend on an earlier GoOne, and the call is not recorded.
    if (ioType == 10 && channel == 30)
      *value = temperatureK;
    else
      *value = lines[channel];
    return 0;
  }
  int eTCConfig(int handle, const int* et, const int* ec, int offset, int base, int divisor, const int* modes,
                const double* values, int, int) override {
    // Two timers and two counters are read here, so each array passed in needs at least two
    // elements.
    calls.push_back(Fmt("eTCConfig %d T[%d %d] C[%d %d] %d %d %d M[%d %d] V[%g %g]", handle, et[0], et[1], ec[0],
                        ec[1], offset, base, divisor, modes[0], modes[1], values[0], values[1]));
    return 0;
  }
  int eTCValues(int handle, const int* rt, const int* resetT, const int* rc, const int* resetC, double* tv,
                double* cv, int, int) override {
    calls.push_back(Fmt("eTCValues %d R[%d %d] RT[%d %d] C[%d %d] RC[%d %d]", handle, rt[0], rt[1], resetT[0],
                        resetT[1], rc[0], rc[1], resetC[0], resetC[1]));
    // Both pairs are filled whatever the read flags say, and a reset flag is recorded without
    // zeroing the preset values.
    for (int k = 0; k < 2; ++k) {
      tv[k] = timers[k];
      cv[k] = counters[k];
    }
    return 0;
  }

 private:
  ILabJackUD* m_previous;
  std::vector<std::string> m_requests;
};

class FakeUniversalLibrary : public IMcUniversalLibrary {
 public:
  FakeUniversalLibrary() { m_previous = SetMcUniversalLibrary(this); }
  ~FakeUniversalLibrary() override { SetMcUniversalLibrary(m_previous); }

  std::vector<std::string> calls;
  // When not 0, cbAIn, cbTIn, cbVIn and cbDIn still record the call but return this and leave the
  // caller's value unwritten. cbCIn does not consult it.
  int readResult = 0;                 // of every read call
  std::map<int, uint16_t> ports;      // port -> value of cbDIn
  // Channels run from 0 to 7. Passed through cbToEngUnits, 0 becomes -10 V, 2048 becomes 0 V and
  // 3072 becomes 5 V.
  uint16_t raw[8] = {};               // counts of cbAIn per channel
  float temperatures[8] = {};         // of cbTIn and cbVIn per channel
  uint16_t count = 0;

  std::vector<std::string> Calls(const std::string& prefix) const { return CallsOf(calls, prefix); }

  int cbAIn(int board, int channel, int range, uint16_t* value) override {
    calls.push_back(Fmt("cbAIn %d %d %d", board, channel, range));
    if (readResult == 0) *value = raw[channel];
    return readResult;
  }
  // Counts to volts as a ±10 V, 12-bit converter would give them.
  int cbToEngUnits(int, int, uint16_t value, float* volts) override {
    *volts = static_cast<float>(value) * 20.0f / 4096.0f - 10.0f;
    // Conversions leave no line in calls and succeed whatever readResult holds.
    return 0;
  }
  int cbTIn(int board, int channel, int scale, float* value, int options) override {
    calls.push_back(Fmt("cbTIn %d %d %d %d", board, channel, scale, options));
    if (readResult == 0) *value = temperatures[channel];
    return readResult;
  }
  int cbVIn(int board, int channel, int range, float* value, int options) override {
    calls.push_back(Fmt("cbVIn %d %d %d %d", board, channel, range, options));
    if (readResult == 0) *value = temperatures[channel];
    return readResult;
  }
  int cbDIn(int board, int port, uint16_t* value) override {
    calls.push_back(Fmt("cbDIn %d %d", board, port));
    // A port the test has not set reads as 0, because the map creates the missing entry.
    if (readResult == 0) *value = ports[port];
    return readResult;
  }
  int cbDBitOut(int board, int port, int bit, uint16_t value) override {
    calls.push_back(Fmt("cbDBitOut %d %d %d %d", board, port, bit, value));
    return 0;
  }
  int cbDConfigPort(int board, int port, int direction) override {
    calls.push_back(Fmt("cbDConfigPort %d %d %d", board, port, direction));
    return 0;
  }
  int cbDConfigBit(int board, int port, int bit, int direction) override {
    calls.push_back(Fmt("cbDConfigBit %d %d %d %d", board, port, bit, direction));
    return 0;
  }
  int cbSetConfig(int info, int board, int device, int item, int value) override {
    calls.push_back(Fmt("cbSetConfig %d %d %d %d %d", info, board, device, item, value));
    return 0;
  }
  int cbAOut(int board, int channel, int range, uint16_t value) override {
    calls.push_back(Fmt("cbAOut %d %d %d %d", board, channel, range, value));
    return 0;
  }
  int cbCIn(int board, int counter, uint16_t* value) override {
    calls.push_back(Fmt("cbCIn %d %d", board, counter));
    *value = count;
    return 0;
  }
  int cbCLoad(int board, int reg, unsigned value) override {
    calls.push_back(Fmt("cbCLoad %d %d %u", board, reg, value));
    return 0;
  }

 private:
  IMcUniversalLibrary* m_previous;
};
