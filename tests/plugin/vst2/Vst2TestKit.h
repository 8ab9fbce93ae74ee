#pragma once
// Builds schematic streams for the plug-in instance and a recording engine and host around it.
#include <functional>
#include <memory>
#include <vector>

#include "engine/midi/MidiMessage.h"
#include "platform/mfc/CFile.h"
#include "plugin/vst2/PluginHeader.h"
#include "tests/plugin/vst2/FakeVst2Engine.h"
#include "plugin/vst2/Vst2Synth.h"

namespace vst2test {

struct StreamSpec {
  CPluginHeader header;
  FakeSchematic schematic;
  std::vector<int32_t> presetPath;
  std::vector<int32_t> delayPath;
};

// A demo-like spec: 2 in, 2 out, MIDI in and out, 2 parameters, 3 programs.
StreamSpec DefaultSpec();
// The plain (not zipped) stream of a spec.
std::unique_ptr<CMemFile> MakeStream(const StreamSpec& spec, bool zipped = false);

struct Piece {
  int32_t offset;
  int32_t length;
};

// The fake engine that also records what the instance asks of it.
class RecordingEngine : public CFakeVst2Engine {
 public:
  void ReceiveVstMidi(const CMidiMessage& message) override;
  void ProcessVstBlock(float** inputs, float** outputs, int32_t offset, int32_t count, bool replacing) override;
  int32_t GetVstOutputChannelCount() override {
    return outputChannels >= 0 ? outputChannels : CFakeVst2Engine::GetVstOutputChannelCount();
  }
  void SetHostPlaying(bool playing) override {
    playStates.push_back(playing);
    CFakeVst2Engine::SetHostPlaying(playing);
  }

  // (position of the event in pieces: the index of the piece it follows)
  std::vector<Piece> pieces;
  std::vector<std::pair<size_t, CMidiMessage>> midi;  // pieces seen before it, message
  std::vector<bool> playStates;
  int32_t outputChannels = -1;  // -1: the schematic's
  float fillValue = 0.5f;       // written into every output sample of a piece
  std::function<void()> onBlock;
};

// A host callback with scripted answers, recording the calls.
struct FakeHost {
  VstIntPtr version = 2400;
  std::string product = "twtest host";
  std::string vendor = "twtest";
  bool timeInfo = true;
  VstTimeInfo info{};
  VstInt32 processLevel = 2;
  std::vector<VstMidiEvent> received;
  int ioChanged = 0;
  std::vector<std::pair<VstInt32, float>> automated;

  static FakeHost*& Current();
  static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
};

// An instance on a RecordingEngine (engine kept for inspection).
struct Instance {
  std::unique_ptr<CVst2Synth> synth;
  RecordingEngine* engine = nullptr;
};
Instance MakeInstance(const StreamSpec& spec, FakeHost& host);

VstMidiEvent NoteOn(int32_t deltaFrames, int note = 60);

}  // namespace vst2test
