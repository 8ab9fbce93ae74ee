#pragma once
// The ZigBee device library as the sensor components call it: the network start and stop, nodes
// looked up by their IEEE address, a node's end points, report callbacks and the readings of each
// device class. Nodes and end points are opaque handles of the library. No Linux build of the
// library exists, so nothing is installed by default and the ZigBee check fails; tests install a
// library of their own.
#include <cstdint>
#include <string>

using ZigBeeNode = void*;
using ZigBeeEndPoint = void*;

// The start settings, 204 bytes: 0, the two settings of the network component, then 48 zeros.
struct ZigBeeSettings {
  int32_t fields[51] = {};
};
static_assert(sizeof(ZigBeeSettings) == 204, "settings record");

// A report configuration, 20 bytes, in the order of the cluster library's configure-reporting
// fields.
#pragma pack(push, 1)
struct ZigBeeReportConfig {
  uint8_t direction = 0;
  uint8_t reserved = 0;
  uint16_t attribute = 0;
  uint8_t dataType = 0;
  uint8_t reserved2 = 0;
  uint16_t minInterval = 0;
  uint16_t maxInterval = 0;
  uint16_t timeout = 0;
  int32_t reportableChange = 0;
  uint32_t reserved3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(ZigBeeReportConfig) == 20, "report configuration record");

// The status record of an alarm zone: nine 32-bit fields.
struct ZigBeeZoneStatus {
  int32_t fields[9] = {};
};

// Library threads: (user pointer, four values of the report). Answers 0.
using ZigBeeCallback = int (*)(void* user, int32_t, int32_t, int32_t, int32_t);

// Results of Initialize.
enum : int { kZigBeeStarted = 0, kZigBeeLibrariesMissing = -1, kZigBeeNoCoordinator = -2 };
// Clusters of the report configuration.
enum : int { kZigBeeLightCluster = 1024, kZigBeeTemperatureCluster = 1026 };

class IZigBeeLibrary {
 public:
  virtual ~IZigBeeLibrary() = default;
  virtual int Initialize(const ZigBeeSettings& settings, void* user) = 0;
  virtual void ClearNodes() = 0;
  virtual void Invalidate() = 0;
  // The address is a writable buffer of at least 64 characters that the library may rewrite.
  virtual ZigBeeNode FindNode(char* address) = 0;
  virtual void AddDevice(const char* address) = 0;
  // 0 when the device answered.
  virtual int CheckAlive(ZigBeeNode node, int tries) = 0;
  virtual int EndPointCount(ZigBeeNode node) = 0;
  virtual ZigBeeEndPoint EndPointAt(ZigBeeNode node, int index) = 0;
  virtual int PowerLevel(ZigBeeNode node) = 0;
  virtual std::string EndPointAddress(ZigBeeEndPoint endPoint) = 0;
  // The end point's refresh after a successful alive check.
  virtual void Refresh(ZigBeeEndPoint endPoint, int value) = 0;
  virtual void ConfigureReport(ZigBeeEndPoint endPoint, int cluster, int count, const ZigBeeReportConfig& config) = 0;
  virtual void AddCallback(ZigBeeEndPoint endPoint, void* user, ZigBeeCallback callback) = 0;
  // Once it returns, the callback of that user runs no more.
  virtual void DelCallback(ZigBeeEndPoint endPoint, void* user) = 0;
  // Alarm zones.
  virtual int ZoneType(ZigBeeEndPoint endPoint) = 0;
  virtual ZigBeeZoneStatus ZoneStatus(ZigBeeEndPoint endPoint) = 0;
  virtual int HeartBeatPeriod(ZigBeeEndPoint endPoint) = 0;
  virtual void WriteHeartBeatPeriod(ZigBeeEndPoint endPoint, int period) = 0;
  // Light sensors.
  virtual int Brightness(ZigBeeEndPoint endPoint) = 0;
  // Power outlets.
  virtual void TurnOn(ZigBeeEndPoint endPoint) = 0;
  virtual void TurnOff(ZigBeeEndPoint endPoint) = 0;
  virtual void Toggle(ZigBeeEndPoint endPoint) = 0;
  virtual int OutletStatus(ZigBeeEndPoint endPoint) = 0;  // 1: on
  virtual int Current(ZigBeeEndPoint endPoint) = 0;
  virtual int Voltage(ZigBeeEndPoint endPoint) = 0;
  virtual int Power(ZigBeeEndPoint endPoint) = 0;
  virtual float Energy(ZigBeeEndPoint endPoint) = 0;
  // Temperature sensors.
  virtual float Temperature(ZigBeeEndPoint endPoint) = 0;
  virtual float Humidity(ZigBeeEndPoint endPoint) = 0;
  virtual int UltraViolet(ZigBeeEndPoint endPoint) = 0;
};

// The installed library (null: none), UI thread. Answers the previous one; the caller keeps
// ownership.
IZigBeeLibrary* SetZigBeeLibrary(IZigBeeLibrary* library);
IZigBeeLibrary* ZigBeeLibrary();
// Makes the ZigBee check answer whether a library is installed (registration).
void RegisterZigBeeFamily();
