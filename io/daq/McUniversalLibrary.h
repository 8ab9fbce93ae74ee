#pragma once
// The Measurement Computing Universal Library as the board components call it, through an
// interface: the library is a Windows DLL with no Linux build, so the library in use by default
// answers every call with 1 ("no board") and leaves its out values alone. Tests install a library
// of their own. Every call answers the library's error code, 0 for success.
#include <cstdint>

class IMcUniversalLibrary {
 public:
  virtual ~IMcUniversalLibrary() = default;
  virtual int cbAIn(int board, int channel, int range, uint16_t* value) = 0;
  virtual int cbToEngUnits(int board, int range, uint16_t count, float* value) = 0;
  virtual int cbTIn(int board, int channel, int scale, float* value, int options) = 0;
  virtual int cbVIn(int board, int channel, int range, float* value, int options) = 0;
  virtual int cbDIn(int board, int port, uint16_t* value) = 0;
  virtual int cbDBitOut(int board, int port, int bit, uint16_t value) = 0;
  virtual int cbDConfigPort(int board, int port, int direction) = 0;
  virtual int cbDConfigBit(int board, int port, int bit, int direction) = 0;
  virtual int cbSetConfig(int infoType, int board, int device, int item, int value) = 0;
  virtual int cbAOut(int board, int channel, int range, uint16_t value) = 0;
  virtual int cbCIn(int board, int counter, uint16_t* count) = 0;
  virtual int cbCLoad(int board, int reg, unsigned value) = 0;
};

// The library in use (main thread).
IMcUniversalLibrary& McUniversalLibrary();
// Installs a library (null: the default one) and answers the previous one installed (null for
// the default); the caller keeps ownership.
IMcUniversalLibrary* SetMcUniversalLibrary(IMcUniversalLibrary* library);
