#pragma once
// One VST 2 plug-in loaded by the test host: the library, its AEffect record, the host's
// configurable answers to the audioMaster callback, the advancing time information and a log of
// every callback the plug-in makes.
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Abi.h"

struct HostAnswers {
  VstIntPtr version = kVstVersion;
  std::string vendorString = "Tarnwick";
  std::string productString = "twhost";
  VstInt32 vendorVersion = 1;
  int processLevel = -1;  // -1: realtime while processing, user otherwise
  VstInt32 automationState = kVstAutomationOff;
  VstInt32 language = 1;  // English
  bool timeInfo = true;
  double tempo = 120.0;
  bool playing = false;
  VstInt32 timeSigNumerator = 4;
  VstInt32 timeSigDenominator = 4;
  std::set<std::string> canDo = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                 "receiveVstMidiEvent", "sizeWindow", "supplyIdle"};
};

struct HostCallRecord {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  VstIntPtr answer;
  bool onMainThread;
};

// A MIDI event the plug-in sent to the host: its offset in the block and its three bytes.
struct ReceivedMidi {
  VstInt32 deltaFrames;
  uint8_t bytes[3];
};

class HostedPlugin {
 public:
  HostedPlugin();
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  // Loads the library by absolute path, calls VSTPluginMain (else main) and checks the magic.
  bool Open(const std::string& path, std::string& error);
  // Suspends when running, sends effClose and unloads the library.
  void Close();
  bool IsOpen() const { return m_effect != nullptr; }
  AEffect* Effect() const { return m_effect; }
  const std::string& Path() const { return m_path; }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

  HostAnswers& Answers() { return m_answers; }
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 512;
  bool resumed = false;

  // Processing state, for the process level and the time information.
  void SetProcessing(bool on) { m_processing = on; }
  void AdvanceTime(VstInt32 frames);
  void SetPlaying(bool playing);

  // Callback log: every call is kept (and written to the log file when one is set).
  void SetLogFile(std::FILE* file) { m_logFile = file; }
  std::vector<HostCallRecord> LogSnapshot();
  void ClearLog();
  // Outgoing MIDI events the plug-in sent through audioMasterProcessEvents.
  size_t ReceivedEventCount() const { return m_receivedEvents; }
  // The MIDI events among them, in the order received (the first kMaxKeptMidi since ClearLog).
  std::vector<ReceivedMidi> ReceivedMidiSnapshot();
  static constexpr size_t kMaxKeptMidi = 100000;
  // Last window size asked for through audioMasterSizeWindow.
  VstInt32 requestedWidth = 0;
  VstInt32 requestedHeight = 0;

  static const char* HostOpcodeName(VstInt32 opcode);

 private:
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  void FillTimeInfo();

  void* m_library = nullptr;
  AEffect* m_effect = nullptr;
  std::string m_path;
  HostAnswers m_answers;
  std::thread::id m_mainThread;
  std::atomic<bool> m_processing{false};
  double m_samplePos = 0.0;
  bool m_transportChanged = true;
  VstTimeInfo m_timeInfo{};
  std::mutex m_logMutex;
  std::vector<HostCallRecord> m_log;
  std::vector<ReceivedMidi> m_receivedMidi;
  std::FILE* m_logFile = nullptr;
  std::atomic<size_t> m_receivedEvents{0};
};
