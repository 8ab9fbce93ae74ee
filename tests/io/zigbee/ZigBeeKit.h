/*
 * Answers the library interface from nodes held in memory, so ZigBee components can run without a
 * radio. A test adds nodes, sets their readings, lets the components work and then compares the
 * log from Calls. The handles given to the components are plain pointers to Node and EndPoint,
 * which later calls cast back. Reports reach the registered callbacks from another thread, either
 * once through Report or continuously through Storm.
 */
#pragma once
// A ZigBee library for the tests: nodes known by address, each with end points whose readings the
// test sets; it records the calls the components make and fires report callbacks from threads of
// its own.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/zigbee/ZigBeeLibrary.h"

// Handles stay valid while nodes are added, because std::map does not move its elements and the
// end points are held through pointers.
class CFakeZigBee : public IZigBeeLibrary {
 public:
  // The getters return these values just as the test set them; commands such as TurnOn or
  // WriteHeartBeatPeriod are logged and change nothing here.
  struct EndPoint {
    std::string address;
    int zoneType = 0, heartBeat = 0, brightness = 0, status = 0, current = 0, voltage = 0, power = 0;
    int ultraViolet = 0;
    float energy = 0, temperature = 0, humidity = 0;
    ZigBeeZoneStatus zone;
    // The raw bytes of the last report configuration, so that a test can check the layout of the
    // structure and not only its fields.
    std::vector<uint8_t> lastConfig;
  };
  struct Node {
    std::vector<std::unique_ptr<EndPoint>> endPoints;
    int power = 0;
    int alive = 0;  // CheckAlive's answer
  };

  // The storm thread uses the members below, so it has to end before they are destroyed.
  ~CFakeZigBee() override { StopStorm(); }

  // A node that lookups find, with `endPoints` end points.
  EndPoint* AddNode(const std::string& address, int endPoints = 1) {
    std::lock_guard<std::mutex> hold(m_lock);
    // A second call with the same address adds its end points to the node already there.
    Node& node = m_nodes[address];
    for (int k = 0; k < endPoints; ++k) {
      node.endPoints.push_back(std::make_unique<EndPoint>());
      node.endPoints.back()->address = address;
    }
    // This is the node's first end point, which is an older one if the node had any before. With
    // endPoints 0 the node is still made and the result is null.
    return endPoints ? node.endPoints[0].get() : nullptr;
  }
  // An unknown address makes a new node without end points, which FindNode then finds as well.
  Node& NodeOf(const std::string& address) { return m_nodes[address]; }
  // Empties the log as it hands it out, so the next call shows only what came after.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> got;
    got.swap(m_calls);
    return got;
  }
  size_t Registered() {
    std::lock_guard<std::mutex> hold(m_callbackLock);
    return m_callbacks.size();
  }
  // A report from a library thread to every callback of the end point.
  void Report(ZigBeeEndPoint endPoint, int32_t value) {
    // The thread is joined, so the callbacks have finished when Report returns. They run with
    // m_callbackLock held and must not add or delete callbacks themselves, since that would wait
    // for the same mutex.
    std::thread([=, this] {
      std::lock_guard<std::mutex> hold(m_callbackLock);
      for (auto& [key, callback] : m_callbacks)
        if (key.first == endPoint) callback(key.second, 1, 2, 3, value);
    }).join();
  }
  // Reports without pause from a thread of its own until StopStorm.
  void Storm(ZigBeeEndPoint endPoint) {
    // Cleared here so that a new storm can start after StopStorm; a running one has to be stopped
    // first, as assigning to a joinable thread ends the program.
    m_stop = false;
    m_storm = std::thread([=, this] {
      for (int32_t k = 0; !m_stop; ++k) {
        {
          // Held for one round only and released before the pause, which is when DelCallback gets
          // its turn.
          std::lock_guard<std::mutex> hold(m_callbackLock);
          for (auto& [key, callback] : m_callbacks)
            if (key.first == endPoint) callback(key.second, 0, 0, 0, k);
        }
        // A pause between reports, as a radio has, so that an unregistration is not starved.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    });
  }
  void StopStorm() {
    m_stop = true;
    if (m_storm.joinable()) m_storm.join();
  }

  int initResult = 0;
  ZigBeeSettings lastSettings;

  int Initialize(const ZigBeeSettings& settings, void*) override {
    lastSettings = settings;
    Log("init");
    return initResult;
  }
  // Only logged: nodes added by the test are still found afterwards.
  void ClearNodes() override { Log("clear"); }
  void Invalidate() override { Log("invalidate"); }
  // Returns null for an address that no test code has added. AddDevice does not change that, as it
  // only writes to the log.
  ZigBeeNode FindNode(char* address) override {
    Log(std::string("find ") + address);
    auto found = m_nodes.find(address);
    return found == m_nodes.end() ? nullptr : &found->second;
  }
  void AddDevice(const char* address) override { Log(std::string("add ") + address); }
  int CheckAlive(ZigBeeNode node, int tries) override {
    Log("alive " + std::to_string(tries));
    return static_cast<Node*>(node)->alive;
  }
  int EndPointCount(ZigBeeNode node) override { return static_cast<int>(static_cast<Node*>(node)->endPoints.size()); }
  // The index is not checked and must be below EndPointCount.
  ZigBeeEndPoint EndPointAt(ZigBeeNode node, int index) override {
    return static_cast<Node*>(node)->endPoints[static_cast<size_t>(index)].get();
  }
  int PowerLevel(ZigBeeNode node) override { return static_cast<Node*>(node)->power; }
  std::string EndPointAddress(ZigBeeEndPoint e) override { return Ep(e)->address; }
  void Refresh(ZigBeeEndPoint, int value) override { Log("refresh " + std::to_string(value)); }
  void ConfigureReport(ZigBeeEndPoint e, int cluster, int count, const ZigBeeReportConfig& config) override {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&config);
    Ep(e)->lastConfig.assign(bytes, bytes + sizeof config);
    Log("configure " + std::to_string(cluster) + " " + std::to_string(count));
  }
  // The end point and the user pointer together form the key, so registering the same pair again
  // replaces its callback, while two users of one end point both get the reports.
  void AddCallback(ZigBeeEndPoint e, void* user, ZigBeeCallback callback) override {
    Log("addcallback");
    std::lock_guard<std::mutex> hold(m_callbackLock);
    m_callbacks[{e, user}] = callback;
  }
  // Waits for a report in progress, so once this returns the pair's callback is no longer called
  // and its user may be deleted.
  void DelCallback(ZigBeeEndPoint e, void* user) override {
    Log("delcallback");
    std::lock_guard<std::mutex> hold(m_callbackLock);
    m_callbacks.erase({e, user});
  }
  int ZoneType(ZigBeeEndPoint e) override { return Ep(e)->zoneType; }
  ZigBeeZoneStatus ZoneStatus(ZigBeeEndPoint e) override { return Ep(e)->zone; }
  int HeartBeatPeriod(ZigBeeEndPoint e) override { return Ep(e)->heartBeat; }
  void WriteHeartBeatPeriod(ZigBeeEndPoint, int period) override { Log("heartbeat " + std::to_string(period)); }
  int Brightness(ZigBeeEndPoint e) override { return Ep(e)->brightness; }
  void TurnOn(ZigBeeEndPoint) override { Log("on"); }
  void TurnOff(ZigBeeEndPoint) override { Log("off"); }
  void Toggle(ZigBeeEndPoint) override { Log("toggle"); }
  int OutletStatus(ZigBeeEndPoint e) override { return Ep(e)->status; }
  int Current(ZigBeeEndPoint e) override { return Ep(e)->current; }
  int Voltage(ZigBeeEndPoint e) override { return Ep(e)->voltage; }
  int Power(ZigBeeEndPoint e) override { return Ep(e)->power; }
  float Energy(ZigBeeEndPoint e) override { return Ep(e)->energy; }
  float Temperature(ZigBeeEndPoint e) override { return Ep(e)->temperature; }
  float Humidity(ZigBeeEndPoint e) override { return Ep(e)->humidity; }
  int UltraViolet(ZigBeeEndPoint e) override { return Ep(e)->ultraViolet; }

 private:
  static EndPoint* Ep(ZigBeeEndPoint e) { return static_cast<EndPoint*>(e); }
  void Log(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_calls.push_back(line);
  }
  // A callback may lead to a logged call while m_callbackLock is held. AddCallback and DelCallback
  // therefore write their log line before they take that mutex, so the two are never taken in the
  // opposite order.
  std::mutex m_lock, m_callbackLock;
  std::vector<std::string> m_calls;
  std::map<std::string, Node> m_nodes;
  std::map<std::pair<ZigBeeEndPoint, void*>, ZigBeeCallback> m_callbacks;
  std::thread m_storm;
  std::atomic<bool> m_stop{false};
};
