#pragma once
// One host audio block, or one piece of it between MIDI events, for the engine's audio: the
// plug-in hands it the host's channel pointers on the host's audio thread.

class IVstBlockProcessor {
 public:
  virtual ~IVstBlockProcessor() = default;
  // Writes the engine's output channels from frame first for count frames; reads its inputs.
  virtual void ProcessVstBlock(float** inputs, float** outputs, int first, int count, bool replacing) = 0;
};
