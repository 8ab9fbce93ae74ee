// A small VST 2 effect built on our plug-in base classes, used by the tests of the base classes
// and of the test host: a stereo gain with a few deliberately misbehaving parameters.
//   0 "Gain"      output = input * 2 * value (0.5: unity)
//   1 "Events"    MIDI events received (read only), shown as "count/offset of the last one";
//                 every event is echoed to the host
//   2 a name longer than the official limit, copied without a bound (writes past small buffers)
//   3 "Thrower"   asking its name throws
// The labels of parameters 1 and 3 show what the host answered during the last block: the
// process level, and the time information's sample position and flags ("none" without one).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"

namespace {

// A host gets this effect by calling TestGainEntry under one of its exported names, which builds a
// TestGain around the host's callback. MIDI events handed to processEvents are copied into m_echo
// and wait there for the next audio block. Both audio calls end in Run, which asks the host for
// time and process level, applies the gain and then sends the waiting events back. What Run
// learned stays in members until the parameter labels are read, so a label shows nothing new
// before a block has been processed.
constexpr VstInt32 kNumParams = 4;
constexpr VstInt32 kNumPrograms = 2;
const char* const kLongName = "An Overlong Parameter Name 12345678";

// The rectangle handed out by getRect is a member, so the host's pointer stays good only while the
// editor lives. ERect runs top, left, bottom, right: 100 high and 200 wide.
class TestEditor : public AEffEditor {
 public:
  explicit TestEditor(AudioEffect* effect) : AEffEditor(effect) {}
  bool getRect(ERect** rect) override {
    m_rect = {0, 0, 100, 200};
    *rect = &m_rect;
    return true;
  }
  bool open(void* window) override {
    AEffEditor::open(window);
    return true;
  }

 private:
  ERect m_rect{};
};

class TestGain : public AudioEffectX {
 public:
  explicit TestGain(audioMasterCallback master) : AudioEffectX(master, kNumPrograms, kNumParams) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(CCONST('T', 'w', 'G', 'n'));
    canProcessReplacing();
    programsAreChunks();
    setEditor(new TestEditor(this));
  }

  void processReplacing(float** in, float** out, VstInt32 frames) override { Run(in, out, frames, true); }
  void process(float** in, float** out, VstInt32 frames) override { Run(in, out, frames, false); }

  // Events are copied because the echo happens later, in Run, when the host's list need not exist
  // any more. Events of other types are neither counted nor echoed, and m_lastDelta keeps the
  // offset of the last MIDI event.
  VstInt32 processEvents(VstEvents* events) override {
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
      if (events->events[i]->type != kVstMidiType) continue;
      m_echo.push_back(*reinterpret_cast<VstMidiEvent*>(events->events[i]));
      m_lastDelta = events->events[i]->deltaFrames;
      ++m_eventCount;
    }
    return 1;
  }

  // The value is stored without clamping, and writes to the other parameters are dropped without
  // notice.
  void setParameter(VstInt32 index, float value) override {
    if (index == 0) m_gain = value;
  }
  // Five received events read as 0.005; the value passes 1 after a thousand. Parameters 2 and 3
  // read as 0.
  float getParameter(VstInt32 index) override {
    if (index == 0) return m_gain;
    if (index == 1) return static_cast<float>(m_eventCount) / 1000.0f;
    return 0.0f;
  }
  void getParameterName(VstInt32 index, char* text) override {
    static const char* const names[] = {"Gain", "Events"};
    // The throw comes before anything is written, so the caller's buffer is unchanged for
    // parameter 3.
    if (index == 3) throw std::runtime_error("parameter 3 has no name");
    std::strcpy(text, index == 2 ? kLongName : names[index & 1]);  // parameter 2 overruns on purpose
  }
  // A gain of 0.5 becomes "1.000000" and is cut to "1.000". The other parameters show the event
  // text, "0/-1" before the first event. The buffer needs kVstMaxParamStrLen + 1 bytes, as the
  // terminator is written at that index.
  void getParameterDisplay(VstInt32 index, char* text) override {
    std::string s = index == 0 ? std::to_string(2.0 * m_gain).substr(0, 5)
                             : std::to_string(m_eventCount) + "/" + std::to_string(m_lastDelta);
    std::strncpy(text, s.c_str(), kVstMaxParamStrLen);
    text[kVstMaxParamStrLen] = 0;
  }
  void getParameterLabel(VstInt32 index, char* text) override {
    std::string s = index == 0 ? "x" : index == 1 ? std::to_string(m_processLevel) : index == 3 ? m_timeSeen : "";
    std::strcpy(text, s.c_str());
  }
  // atof yields 0 for text that is not a number, so such text silences the output. The answer is
  // true even when nothing was changed.
  bool string2parameter(VstInt32 index, char* text) override {
    if (text && index == 0) setParameter(index, static_cast<float>(std::atof(text)));
    return true;
  }
  bool canParameterBeAutomated(VstInt32 index) override { return index == 0; }
  bool getParameterProperties(VstInt32 index, VstParameterProperties* p) override {
    if (index != 0) return false;
    p->stepFloat = 0.01f;
    p->smallStepFloat = 0.001f;
    p->largeStepFloat = 0.1f;
    std::strcpy(p->label, "Gain");
    std::strcpy(p->shortLabel, "Gn");
    p->flags = kVstParameterUsesFloatStep;
    return true;
  }

  // Selecting a program replaces the current gain, so an edited value is lost. Program 0 gives 2 *
  // 0.5 = 1, any other number 2 * 0.25 = 0.5.
  void setProgram(VstInt32 program) override {
    curProgram = program;
    m_gain = program == 0 ? 0.5f : 0.25f;
  }
  void getProgramName(char* name) override { std::strcpy(name, curProgram == 0 ? "Unity" : "Half"); }
  bool getProgramNameIndexed(VstInt32, VstInt32 index, char* text) override {
    if (index < 0 || index >= kNumPrograms) return false;
    std::strcpy(text, index == 0 ? "Unity" : "Half");
    return true;
  }
  // The host gets a pointer to a copy, so later gain changes do not alter a chunk it still holds;
  // the next getChunk does. Bank and program requests yield the same four bytes.
  VstInt32 getChunk(void** data, bool) override {
    m_chunk = m_gain;
    *data = &m_chunk;
    return sizeof m_chunk;
  }
  VstInt32 setChunk(void* data, VstInt32 size, bool) override {
    // Any size but that of one float is refused before data is read, leaving the gain as it was.
    if (size != sizeof(float)) return 0;
    std::memcpy(&m_gain, data, sizeof(float));
    return 1;
  }

  bool getEffectName(char* name) override { return std::strcpy(name, "Tarnwick Test Gain"), true; }
  bool getVendorString(char* text) override { return std::strcpy(text, "Tarnwick Tests"), true; }
  bool getProductString(char* text) override { return std::strcpy(text, "TestGain"), true; }
  VstInt32 getVendorVersion() override { return 1234; }
  VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }
  VstInt32 canDo(char* text) override {
    if (!text) return -1;
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1;
  }
  bool getInputProperties(VstInt32 index, VstPinProperties* p) override { return Pin("In", index, p); }
  bool getOutputProperties(VstInt32 index, VstPinProperties* p) override { return Pin("Out", index, p); }
  // Only stereo in and out is accepted. The arrangements are stored before ioChanged, so a host
  // that asks again in response already gets the new ones.
  bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override {
    if (!in || !out || in->numChannels != 2 || out->numChannels != 2) return false;
    m_in = *in;
    m_out = *out;
    ioChanged();
    return true;
  }
  bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) override {
    // Accepted arrangements have two channels, so zero means none was set yet and the base class
    // answers.
    if (m_in.numChannels == 0) return AudioEffectX::getSpeakerArrangement(in, out);
    *in = &m_in;
    *out = &m_out;
    return true;
  }

 private:
  void Run(float** in, float** out, VstInt32 frames, bool replacing) {
    VstTimeInfo* time = getTimeInfo(kVstTempoValid | kVstPpqPosValid);
    char seen[32] = "none";
    // A null time leaves "none". Position 48000 with flags 0x600 gives "48000 0x600", and snprintf
    // cuts the text at 31 characters.
    if (time) std::snprintf(seen, sizeof seen, "%.0f 0x%X", time->samplePos, static_cast<unsigned>(time->flags));
    m_timeSeen = seen;
    m_processLevel = getCurrentProcessLevel();
    // The gain is read once per block, so a change during the block is heard in the next one.
    float gain = 2.0f * m_gain;
    for (int ch = 0; ch < 2; ++ch)
      for (VstInt32 i = 0; i < frames; ++i) out[ch][i] = (replacing ? 0.0f : out[ch][i]) + in[ch][i] * gain;
    if (!m_echo.empty()) {
      // VstEvents ends in an array of pointers, so room for one pointer per event is added to the
      // struct. The vector also zeroes the header fields not set here.
      std::vector<uint8_t> storage(sizeof(VstEvents) + m_echo.size() * sizeof(VstEvent*));
      auto* events = reinterpret_cast<VstEvents*>(storage.data());
      events->numEvents = static_cast<VstInt32>(m_echo.size());
      // These pointers lead into m_echo, which must therefore stay unchanged until the host has
      // returned; only then is it cleared.
      for (size_t k = 0; k < m_echo.size(); ++k) events->events[k] = reinterpret_cast<VstEvent*>(&m_echo[k]);
      sendVstEventsToHost(events);
      m_echo.clear();
    }
  }
  bool Pin(const char* prefix, VstInt32 index, VstPinProperties* p) {
    if (index < 0 || index > 1) return false;
    std::string label = std::string(prefix) + " " + std::to_string(index + 1);
    std::strcpy(p->label, label.c_str());
    p->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
  }

  float m_gain = 0.5f;
  float m_chunk = 0.0f;
  int m_eventCount = 0;
  int m_lastDelta = -1;
  int m_processLevel = -1;
  std::string m_timeSeen = "none";
  std::vector<VstMidiEvent> m_echo;
  VstSpeakerArrangement m_in{};
  VstSpeakerArrangement m_out{};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* TestGainEntry(audioMasterCallback master) {
  // The version is asked with a null effect since none exists yet. A host that answers 0 gets no
  // plug-in, and nothing has been allocated.
  if (!master || !master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f)) return nullptr;
  return (new TestGain(master))->getAeffect();
}

#ifndef TW_TEST_MAIN_ONLY
// An alias needs its target defined in the same source file under its plain symbol name, which
// extern "C" provides. With TW_TEST_MAIN_ONLY defined, a host cannot find VSTPluginMain and has to
// try "main".
extern "C" __attribute__((visibility("default"), alias("TestGainEntry"))) AEffect* VSTPluginMain(audioMasterCallback);
#endif
// Exported under the name "main" as hosts on Linux also look for it.
extern "C" __attribute__((visibility("default"), alias("TestGainEntry"))) AEffect* MainEntry(audioMasterCallback) __asm__("main");
