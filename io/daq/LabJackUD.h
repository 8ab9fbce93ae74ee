#pragma once
// The LabJack UD driver as the LabJack components call it, through an interface: the driver is a
// Windows library with no Linux build, so none is installed by default and the family's library
// check fails (warning once). Tests install a driver of their own; while one is installed the
// check passes. Every call answers the driver's error code, 0 for success.
class ILabJackUD {
 public:
  virtual ~ILabJackUD() = default;
  virtual int OpenLabJack(int deviceType, int connectionType, const char* address, int firstFound, int* handle) = 0;
  virtual int ePut(int handle, int ioType, int channel, double value, int x1) = 0;
  virtual int eDAC(int handle, int channel, double voltage, int binary, int reserved1, int reserved2) = 0;
  virtual int eDO(int handle, int channel, int state) = 0;
  virtual int AddRequest(int handle, int ioType, int channel, double value, int x1, double userData) = 0;
  virtual int GoOne(int handle) = 0;
  virtual int GetResult(int handle, int ioType, int channel, double* value) = 0;
  // Two of each array: timers 0 and 1, counters 0 and 1.
  virtual int eTCConfig(int handle, const int* enableTimers, const int* enableCounters, int pinOffset,
                        int clockBase, int clockDivisor, const int* timerModes, const double* timerValues,
                        int reserved1, int reserved2) = 0;
  virtual int eTCValues(int handle, const int* readTimers, const int* updateResetTimers, const int* readCounters,
                        const int* resetCounters, double* timerValues, double* counterValues, int reserved1,
                        int reserved2) = 0;
};

// The driver in use, null when none is installed (main thread).
ILabJackUD* LabJackDriver();
// Installs a driver (null: none) and answers the previous one; the caller keeps ownership.
ILabJackUD* SetLabJackDriver(ILabJackUD* driver);
// Makes the LabJack library check answer whether a driver is installed (registration).
void RegisterLabJackFamily();
