// The reference of the scan bench: a VST 2 plug-in as small as one is written by hand, one gain
// parameter over a stereo pass-through, opened and closed. A scan of it shows what loading any
// plug-in costs on this machine; the demos are measured against it.
#include <new>

#include "platform/vst2/Vst2Abi.h"

namespace {

struct Gain {
  AEffect effect{};
  float gain = 1.0f;
};

Gain* Of(AEffect* effect) { return static_cast<Gain*>(effect->object); }

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == effClose) delete Of(effect);
  return 0;
}

void SetParameter(AEffect* effect, VstInt32 index, float value) {
  if (index == 0) Of(effect)->gain = value;
}

float GetParameter(AEffect* effect, VstInt32 index) { return index == 0 ? Of(effect)->gain : 0.0f; }

void Process(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  const float gain = Of(effect)->gain;
  for (int channel = 0; channel < 2; ++channel)
    for (VstInt32 i = 0; i < frames; ++i) outputs[channel][i] = inputs[channel][i] * gain;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
  Gain* plugin = new (std::nothrow) Gain;
  if (!plugin) return nullptr;
  AEffect& e = plugin->effect;
  e.magic = kEffectMagic;
  e.dispatcher = Dispatch;
  e.setParameter = SetParameter;
  e.getParameter = GetParameter;
  e.processReplacing = Process;
  e.numParams = 1;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.flags = effFlagsCanReplacing;
  e.object = plugin;
  e.uniqueID = 0x48576e64;
  e.version = 1;
  return &e;
}
