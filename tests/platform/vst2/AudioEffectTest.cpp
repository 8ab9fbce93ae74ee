/*
 * Drives VST 2 instances as a host would, through the function pointers of the AEffect record, and
 * checks what reaches the C++ object and what comes back. Calls the other way, from instance to
 * host, land in RecordingHost, which logs them in g_calls and returns g_answer. These globals are
 * shared, so the Vst2Base fixture resets them before each test. Instances made with new are ended
 * by dispatching effClose, which deletes them: neither the object nor its record may be touched
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"
#include "tests/support/TestSupport.h"

namespace {

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  void* ptr;
  float opt;
};
std::vector<HostCall> g_calls;
// Returned by RecordingHost for every opcode, so a test sets it before the call that needs it; a
// pointer answer is stored as an integer.
VstIntPtr g_answer = 0;

VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  g_calls.push_back({opcode, index, value, ptr, opt});
  // This query alone writes through ptr; the text needs 12 bytes with its terminator, which the
  // caller's buffer must hold.
  if (opcode == audioMasterGetVendorString && ptr) std::strcpy(static_cast<char*>(ptr), "Host Vendor");
  return g_answer;
}

int g_destroyed = 0;

// Records what the dispatcher turned each opcode into.
class Probe : public AudioEffectX {
 public:
  Probe() : AudioEffectX(RecordingHost, 3, 5) {}
  ~Probe() override { ++g_destroyed; }
  void processReplacing(float**, float**, VstInt32) override {}
  // The base is not called, so this list shows exactly which program changes the dispatcher let
  // through.
  void setProgram(VstInt32 p) override { programs.push_back(p); }
  // Hands out the address of a member, not a copy: the bytes stay valid only while the Probe
  // lives. The 4 is the length of chunk.
  VstInt32 getChunk(void** data, bool preset) override {
    *data = chunk;
    lastPreset = preset;
    return 4;
  }
  VstInt32 setChunk(void* data, VstInt32 size, bool preset) override {
    lastData = data;
    lastSize = size;
    lastPreset = preset;
    return 1;
  }
  bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override {
    arrangementIn = in;
    arrangementOut = out;
    return true;
  }
  VstInt32 canDo(char* text) override { return midiCapable && text && std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0; }
  // The parameter number lands in the record's first field, opcode, and the value in opt; the rest
  // stay zero.
  void setParameter(VstInt32 index, float value) override { parameterSets.push_back({index, 0, 0, nullptr, value}); }
  void setFlagsForTest(bool synth) { isSynth(synth); }

  std::vector<VstInt32> programs;
  std::vector<HostCall> parameterSets;
  char chunk[4] = {1, 2, 3, 4};
  void* lastData = nullptr;
  VstInt32 lastSize = 0;
  bool lastPreset = false;
  VstSpeakerArrangement* arrangementIn = nullptr;
  VstSpeakerArrangement* arrangementOut = nullptr;
  bool midiCapable = false;
};

// Every operation throws.
class Thrower : public AudioEffectX {
 public:
  Thrower() : AudioEffectX(RecordingHost, 1, 1) {}
  void processReplacing(float**, float**, VstInt32) override { throw std::runtime_error("process failed"); }
  // An int is not a std::exception, so a handler for that type alone would miss it; the entry
  // needs a catch-all too.
  void process(float**, float**, VstInt32) override { throw 42; }
  void setParameter(VstInt32, float) override { throw std::runtime_error("set failed"); }
  float getParameter(VstInt32) override { throw std::runtime_error("get failed"); }
  VstInt32 canDo(char*) override { throw std::runtime_error("canDo failed"); }
};

class Vst2Base : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_answer = 0;
    g_destroyed = 0;
  }
};

}  // namespace

TEST_F(Vst2Base, RecordDefaults) {
  Probe* p = new Probe;
  AEffect* e = p->getAeffect();
  EXPECT_EQ(e->magic, 0x56737450);
  EXPECT_EQ(e->uniqueID, 0x4E6F4566);  // 'NoEf'
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->numPrograms, 3);
  EXPECT_EQ(e->numParams, 5);
  EXPECT_EQ(e->numInputs, 1);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->flags, 0);
  EXPECT_FLOAT_EQ(e->ioRatio, 1.0f);
  EXPECT_EQ(e->object, p);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_EQ(e->processDoubleReplacing, nullptr);
  EXPECT_FLOAT_EQ(p->getSampleRate(), 44100.0f);
  EXPECT_EQ(p->getBlockSize(), 1024);
  EXPECT_EQ(e->dispatcher(e, effIdentify, 0, 0, nullptr, 0), 0x4E764566);  // 'NvEf'
  EXPECT_EQ(e->dispatcher(e, effGetVstVersion, 0, 0, nullptr, 0), 2400);
  EXPECT_EQ(e->dispatcher(e, effGetPlugCategory, 0, 0, nullptr, 0), kPlugCategUnknown);
  // The category follows the synth flag: the same query answered unknown just before.
  p->setFlagsForTest(true);
  EXPECT_EQ(e->dispatcher(e, effGetPlugCategory, 0, 0, nullptr, 0), kPlugCategSynth);
  p->canProcessReplacing();
  p->programsAreChunks();
  EXPECT_EQ(e->flags, effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks);
  EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(Vst2Base, DispatcherArgumentMapping) {
  Probe* p = new Probe;
  AEffect* e = p->getAeffect();
  // The rate travels in the float argument and the block size in value; swapping them would leave
  // the defaults of 44100 and 1024 or set zeros.
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  e->dispatcher(e, effSetBlockSize, 0, 256, nullptr, 0);
  EXPECT_FLOAT_EQ(p->getSampleRate(), 48000.0f);
  EXPECT_EQ(p->getBlockSize(), 256);

  // With 3 programs the valid numbers are 0 to 2, so this is the last one accepted.
  e->dispatcher(e, effSetProgram, 0, 2, nullptr, 0);
  e->dispatcher(e, effSetProgram, 0, 3, nullptr, 0);  // not below the number of programs: ignored
  EXPECT_EQ(p->programs, std::vector<VstInt32>{2});

  void* data = nullptr;
  // Index 1 asks for a single preset and 0 for the whole bank; the return value is the byte count.
  EXPECT_EQ(e->dispatcher(e, effGetChunk, 1, 0, &data, 0), 4);
  EXPECT_EQ(data, p->chunk);
  EXPECT_TRUE(p->lastPreset);
  char bytes[10];
  EXPECT_EQ(e->dispatcher(e, effSetChunk, 0, 10, bytes, 0), 1);
  EXPECT_EQ(p->lastData, bytes);
  EXPECT_EQ(p->lastSize, 10);
  EXPECT_FALSE(p->lastPreset);

  // Two pointers have to fit in one call: the input arrangement goes as an integer in value, the
  // output one in ptr.
  VstSpeakerArrangement in{}, out{};
  EXPECT_EQ(e->dispatcher(e, effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out, 0), 1);
  EXPECT_EQ(p->arrangementIn, &in);
  EXPECT_EQ(p->arrangementOut, &out);
  // Both start non-null, so finding null afterwards proves that the default answer wrote to them.
  VstSpeakerArrangement* gotIn = &in;
  VstSpeakerArrangement* gotOut = &out;
  EXPECT_EQ(e->dispatcher(e, effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&gotIn), &gotOut, 0), 0);
  EXPECT_EQ(gotIn, nullptr);
  EXPECT_EQ(gotOut, nullptr);
  EXPECT_EQ(e->dispatcher(e, effGetSpeakerArrangement, 0, 0, nullptr, 0), 0);  // null pointers are not followed

  char text[64] = "unchanged";
  e->dispatcher(e, effGetParamName, 0, 0, text, 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(e->dispatcher(e, effGetEffectName, 0, 0, text, 0), 0);
  EXPECT_EQ(e->dispatcher(e, 1000, 0, 0, nullptr, 0), 0);  // unknown opcodes answer 0
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);
}

TEST_F(Vst2Base, ResumeAsksForMidiOnlyForInstrumentsOrMidiReceivers) {
  struct Case {
    bool synth;
    bool midi;
    bool wants;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& c : cases) {
    // The check below looks at the first recorded call, so calls from the round before must be
    // gone.
    g_calls.clear();
    Probe* p = new Probe;
    p->setFlagsForTest(c.synth);
    // Set after construction yet still effective, because the instance asks canDo only when it is
    // switched on.
    p->midiCapable = c.midi;
    AEffect* e = p->getAeffect();
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    bool asked = !g_calls.empty() && g_calls[0].opcode == audioMasterWantMidi && g_calls[0].value == 1;
    EXPECT_EQ(asked, c.wants) << "synth " << c.synth << " midi " << c.midi;
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
  }
}

TEST_F(Vst2Base, HostServicesPassTheirArguments) {
  // Lives on the stack, so effClose must not be dispatched to it: that would delete it.
  Probe p;
  VstTimeInfo info{};
  g_answer = reinterpret_cast<VstIntPtr>(&info);
  EXPECT_EQ(p.getTimeInfo(0x2E03), &info);
  g_answer = 1;
  p.sizeWindow(640, 480);
  p.setParameterAutomated(3, 0.75f);
  char vendor[65];
  EXPECT_TRUE(p.getHostVendorString(vendor));
  EXPECT_STREQ(vendor, "Host Vendor");
  // Setting the parameter goes to parameterSets, not to the host, and construction calls no host
  // service, so four services give four entries in call order.
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].opcode, audioMasterGetTime);
  EXPECT_EQ(g_calls[0].value, 0x2E03);
  EXPECT_EQ(g_calls[1].opcode, audioMasterSizeWindow);
  EXPECT_EQ(g_calls[1].index, 640);
  EXPECT_EQ(g_calls[1].value, 480);
  EXPECT_EQ(g_calls[2].opcode, audioMasterAutomate);
  EXPECT_EQ(g_calls[2].index, 3);
  EXPECT_FLOAT_EQ(g_calls[2].opt, 0.75f);
  ASSERT_EQ(p.parameterSets.size(), 1u);  // setParameterAutomated sets the value first
  EXPECT_FLOAT_EQ(p.parameterSets[0].opt, 0.75f);
  EXPECT_EQ(g_calls[3].opcode, audioMasterGetVendorString);
}

TEST_F(Vst2Base, EditorOpcodesAndFlag) {
  class Editor : public AEffEditor {
   public:
    using AEffEditor::AEffEditor;
    bool getRect(ERect** r) override {
      *r = &rect;
      return true;
    }
    // The base is called as well because the test reads isOpen(), which this class does not
    // override.
    bool open(void* w) override {
      AEffEditor::open(w);
      return true;
    }
    ERect rect{0, 0, 160, 240};
  };
  Probe* p = new Probe;
  AEffect* e = p->getAeffect();
  EXPECT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, nullptr, 0), 0);  // no editor yet
  // Must come from new: the instance owns the editor once setEditor has it.
  auto* editor = new Editor(p);
  p->setEditor(editor);
  EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);
  ERect* rect = nullptr;
  EXPECT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->bottom, 160);
  EXPECT_EQ(rect->right, 240);
  // A made-up window address, good only for being passed along; nothing here may dereference it.
  EXPECT_EQ(e->dispatcher(e, effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234), 0), 1);
  EXPECT_TRUE(editor->isOpen());
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
  EXPECT_FALSE(editor->isOpen());
  EXPECT_EQ(e->dispatcher(e, effEditKeyDown, 'a', 0, nullptr, 0), 0);  // default: key not used
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);  // deletes the editor with the instance
}

TEST_F(Vst2Base, NoExceptionCrossesAnEntry) {
  // Has to exist before the failing calls, since their messages are looked up in it afterwards.
  twtest::DebugCapture capture;
  Thrower* t = new Thrower;
  AEffect* e = t->getAeffect();
  float buffer[4] = {};
  float* channels[2] = {buffer, buffer};
  e->processReplacing(e, channels, channels, 4);
  e->process(e, channels, channels, 4);
  e->setParameter(e, 0, 0.5f);
  // When the getter throws, the entry still has to return a number, and that is 0.
  EXPECT_EQ(e->getParameter(e, 0), 0.0f);
  char text[] = "receiveVstEvents";
  EXPECT_EQ(e->dispatcher(e, effCanDo, 0, 0, text, 0), 0);
  EXPECT_NE(capture.Text().find("process failed"), std::string::npos);
  EXPECT_NE(capture.Text().find("canDo failed"), std::string::npos);
  EXPECT_NE(capture.Text().find("unknown"), std::string::npos);  // a thrown non-exception value
  // A record without the magic is not taken for an instance.
  AEffect bogus{};
  // The object pointer is a live instance and the real record answers effIdentify with a non-zero
  // value, so the 0 can come only from the missing magic.
  bogus.object = t;
  EXPECT_EQ(e->dispatcher(&bogus, effIdentify, 0, 0, nullptr, 0), 0);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0);
}
