#pragma once
// The plug-in's audio input (type 207): a stream component whose code copies one sample of each
// host input channel per frame into all four lanes of its Mono outputs. The engine creates it in
// the root module and appends one output per channel the plug-in describes.
#include <cstdint>

#include "audio/stream/InstStreamBase.h"
#include "engine/runtime/AudioOutputProcessing.h"

class CInstStreamVstInput : public CInstStreamBase, public IVstStreamInput {
 public:
  static constexpr int kMaxChannels = 64;
  // The code's text: the original 32-bit form and our x86_64 form (8-byte host pointers, every
  // field address loaded into a register first).
  static const char* const kCodeText;

  CInstStreamVstInput(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamVstInput() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;

  // IVstStreamInput
  CInst* AsInst() override { return this; }
  int AppendChannel(const CString& name) override;
  // The host block (or the piece of it up to a MIDI event) the code reads: frames first ..
  // first + count - 1 of each channel. Null inputs: the code reads nothing.
  void SetBlock(float** inputs, int first, int count) override;
  void SetHostInputChannels(int count) override { m_hostChannels = count; }

 private:
  // Fields the code reads and writes through their addresses.
  int32_t m_channels = 0;
  int32_t m_hostChannels = -1;
  int32_t m_curIndex = 0;
  int32_t m_lastIndex = -1;
  float** m_buffers = nullptr;
  int32_t m_outOffsets[kMaxChannels] = {};
};
